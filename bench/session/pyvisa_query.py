"""One query through pyvisa's pure-Python backend, in batches on request:
prints "ready" once the resource is open, then for every count read from
stdin runs that many queries and prints the wall and the process CPU
seconds of the batch. Arguments: resource, query."""
import sys
import time

import pyvisa


def main():
    resource, query = sys.argv[1], sys.argv[2]
    manager = pyvisa.ResourceManager("@py")
    instrument = manager.open_resource(resource, read_termination="\n", write_termination="\n")
    instrument.timeout = 20000
    for _ in range(50):
        float(instrument.query(query))
    print("ready", flush=True)
    for line in sys.stdin:
        count = int(line)
        cpu = time.process_time()
        wall = time.perf_counter()
        for _ in range(count):
            float(instrument.query(query))
        print(time.perf_counter() - wall, time.process_time() - cpu, flush=True)
    instrument.close()
    manager.close()


if __name__ == "__main__":
    main()
