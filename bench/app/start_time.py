#!/usr/bin/env python3
"""Start time of the tray program on an empty store and on a large one.

Usage: bench/app/start_time.py BUILD_DIR [RUNS]

Makes an empty database and one with 100,000 found vehicles (make_large_store), then starts
marvolt-scanner on each RUNS times (offscreen, with a private configuration naming the
database) and measures the time from the start to its "Started" line, which it writes once its
event loop runs with the tray icon (or, without a tray, the window) up. Prints the medians and
their ratio.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time


def start_seconds(binary, config):
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", MARVOLT_CONFIG=config)
    began = time.monotonic()
    program = subprocess.Popen([binary], env=env, stderr=subprocess.PIPE, text=True)
    try:
        for line in program.stderr:
            if "] Started" in line:
                return time.monotonic() - began
        raise RuntimeError("marvolt-scanner ended before it started: exit %s" % program.wait())
    finally:
        program.send_signal(signal.SIGTERM)
        program.wait(timeout=10)


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    binary = os.path.join(build, "bin", "marvolt-scanner")
    generator = os.path.join(build, "bin", "make_large_store")
    with tempfile.TemporaryDirectory() as folder:
        medians = {}
        for name, vehicles in (("empty", 0), ("100,000 vehicles", 100000)):
            store = os.path.join(folder, "%d.fdb" % vehicles)
            subprocess.run([generator, store, str(vehicles)], check=True)
            config = os.path.join(folder, "%d.ini" % vehicles)
            with open(config, "w") as ini:
                ini.write("[database]\nPath=%s\n" % store)
            start_seconds(binary, config)  # warms the file cache and the engine
            times = [start_seconds(binary, config) for _ in range(runs)]
            medians[name] = statistics.median(times)
            print("%-18s median %.3f s  (%s)" % (name, medians[name],
                                                 ", ".join("%.3f" % t for t in times)))
        print("ratio %.2f" % (medians["100,000 vehicles"] / medians["empty"]))


if __name__ == "__main__":
    main()
