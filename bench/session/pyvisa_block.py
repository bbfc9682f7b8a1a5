"""One definite-length block of big-endian int16 values read with pyvisa's
query_binary_values (pure-Python backend), repeated: prints the median
seconds per read. Arguments: resource, query, count."""
import statistics
import sys
import time

import pyvisa


def main():
    resource, query, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    manager = pyvisa.ResourceManager("@py")
    instrument = manager.open_resource(resource, read_termination="\n", write_termination="\n")
    instrument.timeout = 20000
    samples = []
    for _ in range(count):
        start = time.perf_counter()
        instrument.query_binary_values(query, datatype="h", is_big_endian=True)
        samples.append(time.perf_counter() - start)
    instrument.close()
    manager.close()
    print(statistics.median(samples))


if __name__ == "__main__":
    main()
