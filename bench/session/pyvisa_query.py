"""One query through pyvisa's pure-Python backend, repeated: prints the
median wall seconds per query and the mean CPU seconds of the process per
query. Arguments: resource, query, count, and "block" to read the reply as
a definite-length block of big-endian int16 values with
query_binary_values instead of as one number."""
import statistics
import sys
import time

import pyvisa


def main():
    resource, query, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    block = len(sys.argv) > 4 and sys.argv[4] == "block"
    manager = pyvisa.ResourceManager("@py")
    instrument = manager.open_resource(resource, read_termination="\n", write_termination="\n")
    instrument.timeout = 20000

    def run():
        if block:
            instrument.query_binary_values(query, datatype="h", is_big_endian=True)
        else:
            float(instrument.query(query))

    for _ in range(1 if block else 50):
        run()
    samples = []
    cpu_start = time.process_time()
    for _ in range(count):
        start = time.perf_counter()
        run()
        samples.append(time.perf_counter() - start)
    cpu = (time.process_time() - cpu_start) / count
    instrument.close()
    manager.close()
    print(statistics.median(samples), cpu)


if __name__ == "__main__":
    main()
