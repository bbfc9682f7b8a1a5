"""One query through pyvisa's pure-Python backend, repeated: prints the
median seconds per query. Arguments: resource, query, count."""
import statistics
import sys
import time

import pyvisa


def main():
    resource, query, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    manager = pyvisa.ResourceManager("@py")
    instrument = manager.open_resource(resource, read_termination="\n", write_termination="\n")
    for _ in range(50):
        float(instrument.query(query))
    samples = []
    for _ in range(count):
        start = time.perf_counter()
        float(instrument.query(query))
        samples.append(time.perf_counter() - start)
    instrument.close()
    manager.close()
    print(statistics.median(samples))


if __name__ == "__main__":
    main()
