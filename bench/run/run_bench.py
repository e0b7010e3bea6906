#!/usr/bin/env python3
"""Measures `marvolt run` with many active car tasks against the site stand-in.

Creates a fresh database with N active car tasks spread over the reference makes, starts
`marvolt-simulator` on a free port, points `marvolt run` at it through a marvolt.ini named by
MARVOLT_CONFIG, lets it scan for a fixed time, stops it with SIGTERM and reports:

  passes        search requests the stand-in served (one per scanner pass), from its /stats
  CPU per pass  utime+stime of `marvolt run` over the passes, for the whole run and for the
                steady part after the warm-up (goal: at most 200 us, HTTP included)
  memory        peak and final RSS, and the final RSS per scanner (goal: at most 150 KB), also
                less the RSS of `marvolt run` on an empty database (a short first run)
  threads       of `marvolt run`, from /proc/PID/status, and its open files at most
  stop          how long `marvolt run` took to end after SIGTERM (SIGKILL after --stop-timeout)
  stand-in      whether it answered everything: failed answers, requests that waited for a
                worker, the longest such wait, its own threads, RSS and CPU, and the connections
                it accepted (a scanner keeps its connection from pass to pass)

With --database it scans an existing database's active tasks instead (no set-up time, and
the vehicles an earlier run stored are known). `marvolt run`'s output goes to run.log in the
work folder, never to the terminal. Run it by
hand on an otherwise idle machine (on a shared one, under the build lock:
`flock /tmp/marvolt-build.lock bench/run/run_bench.py`).
"""

import argparse
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TICKS = os.sysconf("SC_CLK_TCK")
GOAL_MICROS_PER_PASS = 200
GOAL_KB_PER_SCANNER = 150
MEAN_PAUSE_SECONDS = (3.0 + 9.999) / 2  # a scanner pauses 3000 to 9999 ms after each pass


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--bin", default=os.path.join(REPO, "build", "default", "bin"),
                        help="folder of marvolt and marvolt-simulator (default: %(default)s)")
    parser.add_argument("--tasks", type=int, default=1000, help="active car tasks (1000)")
    parser.add_argument("--seconds", type=float, default=120, help="time to scan (120)")
    parser.add_argument("--warmup", type=float, default=20,
                        help="seconds before the steady part of the run starts (20)")
    parser.add_argument("--stop-timeout", type=float, default=60,
                        help="seconds to wait for the end after SIGTERM before SIGKILL (60)")
    parser.add_argument("--rate", default="3", help="stand-in's new listings a minute (3)")
    parser.add_argument("--backlog", default="40", help="stand-in's listings at start (40)")
    parser.add_argument("--run-arg", action="append", default=[],
                        help="one more argument for `marvolt run` (may be repeated)")
    parser.add_argument("--database", help="scan the active tasks of this existing database "
                        "instead of creating one (--tasks is then ignored)")
    parser.add_argument("--workdir", help="keep database, marvolt.ini and logs in this folder "
                        "(default: a temporary folder, removed at the end)")
    parser.add_argument("--json", help="also write the figures to this file")
    arguments = parser.parse_args()
    if arguments.tasks < 1 or arguments.seconds <= arguments.warmup:
        parser.error("need at least one task and --seconds above --warmup")
    return arguments


def car_makes():
    with open(os.path.join(REPO, "db", "makes.csv"), encoding="utf-8") as table:
        rows = [line.rstrip("\n").split(";") for line in table][1:]
    return [int(row[0]) for row in rows if len(row) >= 3 and row[2] == "1"]


def marvolt(bin_dir, *arguments, env=None):
    done = subprocess.run([os.path.join(bin_dir, "marvolt"), *arguments], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if done.returncode != 0:
        sys.exit("marvolt %s failed (%d): %s" % (" ".join(arguments), done.returncode,
                                                 done.stdout.strip()))


def proc_figures(pid):
    """CPU seconds (utime+stime, and each), RSS and peak RSS in KiB, and threads of a process."""
    try:
        with open("/proc/%d/stat" % pid) as stat:
            # The command name in parentheses may hold blanks; the fields follow its ")".
            fields = stat.read().rsplit(")", 1)[1].split()
        status = {}
        with open("/proc/%d/status" % pid) as lines:
            for line in lines:
                name, _, value = line.partition(":")
                status[name] = value.split()[0] if value.split() else ""
        files = len(os.listdir("/proc/%d/fd" % pid))
    except (OSError, IndexError):
        return None
    return {
        "cpu": (int(fields[11]) + int(fields[12])) / TICKS,
        "user": int(fields[11]) / TICKS,
        "system": int(fields[12]) / TICKS,
        "rss_kb": int(status.get("VmRSS", 0)),
        "peak_rss_kb": int(status.get("VmHWM", 0)),
        "threads": int(status.get("Threads", 0)),
        "files": files,
    }


def stand_in_stats(base_url):
    with urllib.request.urlopen(base_url + "/stats", timeout=10) as answer:
        text = answer.read().decode()
    return {name: int(value) for name, value in
            (line.split() for line in text.splitlines() if line.strip())}


def wait_for_port(log_path, process, seconds=15):
    until = time.monotonic() + seconds
    while time.monotonic() < until:
        with open(log_path, encoding="utf-8", errors="replace") as log:
            found = re.search(r"listening on (http://127\.0\.0\.1:\d+)", log.read())
        if found:
            return found.group(1)
        if process.poll() is not None:
            break
        time.sleep(0.05)
    sys.exit("marvolt-simulator did not start; see " + log_path)


def stop(process, timeout):
    """SIGTERM, then SIGKILL after the timeout; returns (seconds until it ended, killed)."""
    started = time.monotonic()
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=timeout)
        return time.monotonic() - started, False
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        return time.monotonic() - started, True


def idle_rss_kb(bin_dir, workdir, seconds=5):
    """RSS of `marvolt run` without any task, after a few seconds."""
    database = os.path.join(workdir, "EMPTY.FDB")
    marvolt(bin_dir, "init-db", database)
    # Nothing to scan, so no site is needed; the default address is never asked.
    with open(os.path.join(workdir, "idle-run.log"), "w") as log:
        run = subprocess.Popen([os.path.join(bin_dir, "marvolt"), "run", "--database", database],
                               stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
    try:
        time.sleep(seconds)
        figures = proc_figures(run.pid)
    finally:
        stop(run, 10)
        os.remove(database)
    return figures["rss_kb"] if figures else None


def add_tasks(bin_dir, database, count):
    makes = car_makes()
    print("adding %d active car tasks over %d car makes ..." % (count, len(makes)), flush=True)
    for i in range(count):
        marvolt(bin_dir, "task", "add", "--database", database, "--kind", "0",
                "--make", str(makes[i % len(makes)]))
        if (i + 1) % 100 == 0:
            print("  %d tasks" % (i + 1), flush=True)


def scan(arguments, workdir, database):
    bin_dir = arguments.bin
    simulator_log = os.path.join(workdir, "simulator.log")
    run_log = os.path.join(workdir, "run.log")
    figures = {"tasks": arguments.tasks, "seconds": arguments.seconds,
               "warmup": arguments.warmup}
    simulator = run = None
    try:
        with open(simulator_log, "w") as log:
            simulator = subprocess.Popen(
                [os.path.join(bin_dir, "marvolt-simulator"), "--port", "0", "--quiet",
                 "--rate", arguments.rate, "--backlog", arguments.backlog],
                stdout=log, stderr=subprocess.STDOUT)
        base_url = wait_for_port(simulator_log, simulator)
        config = os.path.join(workdir, "marvolt.ini")
        with open(config, "w") as ini:
            ini.write("[site]\nBaseUrl=%s\n[sms]\nBaseUrl=%s\nUser=demo\nPassword=demo\n"
                      % (base_url, base_url))
        env = dict(os.environ, MARVOLT_CONFIG=config)

        print("scanning for %g s against %s; output in %s" % (arguments.seconds, base_url,
                                                             run_log), flush=True)
        with open(run_log, "w") as log:
            run = subprocess.Popen([os.path.join(bin_dir, "marvolt"), "run", "--database",
                                    database, *arguments.run_arg],
                                   env=env, stdin=subprocess.DEVNULL, stdout=log,
                                   stderr=subprocess.STDOUT)
        started = time.monotonic()
        peak_threads = peak_rss = peak_files = stand_in_peak_threads = stand_in_peak_rss = 0
        warm = None
        last = None
        while True:
            elapsed = time.monotonic() - started
            if run.poll() is not None:
                sys.exit("marvolt run ended by itself after %.1f s (status %d); see %s"
                         % (elapsed, run.returncode, run_log))
            now = proc_figures(run.pid)
            site = proc_figures(simulator.pid)
            if now:
                last = now
                peak_threads = max(peak_threads, now["threads"])
                peak_files = max(peak_files, now["files"])
                peak_rss = max(peak_rss, now["peak_rss_kb"])
            if site:
                stand_in_peak_threads = max(stand_in_peak_threads, site["threads"])
                stand_in_peak_rss = max(stand_in_peak_rss, site["peak_rss_kb"])
            if warm is None and elapsed >= arguments.warmup and now:
                warm = (now["cpu"], stand_in_stats(base_url)["search"], elapsed)
            if elapsed >= arguments.seconds:
                break
            time.sleep(min(1.0, arguments.seconds - elapsed))

        # The last figures before SIGTERM.
        final = proc_figures(run.pid) or last
        served = stand_in_stats(base_url)
        ended = time.monotonic() - started
        site = proc_figures(simulator.pid)
        stop_seconds, killed = stop(run, arguments.stop_timeout)
        exit_status = run.returncode
        run = None

        tasks = active_tasks(run_log) or arguments.tasks
        figures["tasks"] = tasks
        passes = served["search"]
        steady_passes = passes - warm[1]
        figures.update({
            "passes": passes,
            "passes_per_second": passes / ended,
            "expected_passes_per_second": tasks / MEAN_PAUSE_SECONDS,
            "cpu_seconds": final["cpu"],
            "user_seconds": final["user"],
            "system_seconds": final["system"],
            "micros_per_pass": 1e6 * final["cpu"] / passes if passes else None,
            "steady_passes": steady_passes,
            "steady_micros_per_pass":
                1e6 * (final["cpu"] - warm[0]) / steady_passes if steady_passes else None,
            "steady_cpu_share": (final["cpu"] - warm[0]) / (ended - warm[2]),
            "peak_rss_kb": max(peak_rss, final["peak_rss_kb"]),
            "final_rss_kb": final["rss_kb"],
            "kb_per_scanner": final["rss_kb"] / tasks,
            "threads": final["threads"],
            "peak_threads": peak_threads,
            "peak_open_files": peak_files,
            "stop_seconds": stop_seconds,
            "killed": killed,
            "exit_status": exit_status,
            "found_lines": count_lines(run_log, r"task \d+\tlisting "),
            # Scanner trace lines of failed requests ("GET address: message"), when printed.
            "request_errors": count_lines(run_log, r"\[Marvolt Scanner\] GET \S+: "),
            "stand_in": {
                "detail": served["detail"], "picture": served["picture"],
                "failed": served["failed"], "full_pool_waits": served["full-pool-waits"],
                "longest_worker_wait_ms": served["longest-worker-wait-us"] / 1000,
                "workers_peak": served["workers-peak"],
                # Not counted by a stand-in that closed every connection.
                "connections_accepted": served.get("connections-accepted"),
                "connections_peak": served.get("connections-peak"),
                "peak_threads": stand_in_peak_threads, "peak_rss_kb": stand_in_peak_rss,
                "cpu_seconds": site["cpu"] if site else None,
            },
        })
        return figures
    finally:
        for process in (run, simulator):
            if process is not None and process.poll() is None:
                stop(process, 10)


def active_tasks(run_log):
    with open(run_log, encoding="utf-8", errors="replace") as log:
        found = re.search(r"marvolt run: (\d+) active task", log.read())
    return int(found.group(1)) if found else None


def count_lines(run_log, pattern):
    with open(run_log, encoding="utf-8", errors="replace") as log:
        return sum(1 for line in log if re.match(pattern, line))


def report(figures):
    site = figures["stand_in"]
    verdict = lambda ok: "ok" if ok else "MISSED"
    micros = figures["steady_micros_per_pass"]
    print()
    print("marvolt run, %d active tasks, %g s (steady part after %g s):"
          % (figures["tasks"], figures["seconds"], figures["warmup"]))
    print("  passes            %d (%.1f a second; the pacing allows about %.1f)"
          % (figures["passes"], figures["passes_per_second"],
             figures["expected_passes_per_second"]))
    print("  CPU time          %.2f s: user %.2f s, system %.2f s (%.1f%% of one core in the "
          "steady part)" % (figures["cpu_seconds"], figures["user_seconds"],
                            figures["system_seconds"], 100 * figures["steady_cpu_share"]))
    print("  CPU per pass      %.0f us whole run, %s us steady  [goal <= %d us: %s]"
          % (figures["micros_per_pass"] or 0, "%.0f" % micros if micros is not None else "-",
             GOAL_MICROS_PER_PASS, verdict(micros is not None and micros <= GOAL_MICROS_PER_PASS)))
    print("  RSS               peak %.1f MiB, final %.1f MiB, %.0f KB per scanner  "
          "[goal <= %d KB: %s]"
          % (figures["peak_rss_kb"] / 1024, figures["final_rss_kb"] / 1024,
             figures["kb_per_scanner"], GOAL_KB_PER_SCANNER,
             verdict(figures["kb_per_scanner"] <= GOAL_KB_PER_SCANNER)))
    if figures["added_kb_per_scanner"] is not None:
        print("                    %.0f KB per scanner above the %.1f MiB of a run without tasks"
              % (figures["added_kb_per_scanner"], figures["idle_rss_kb"] / 1024))
    print("  threads           %d at the end, %d at most; %d open files at most"
          % (figures["threads"], figures["peak_threads"], figures["peak_open_files"]))
    print("  stop after SIGTERM %.2f s, %s"
          % (figures["stop_seconds"], "did not end in time: SIGKILLed" if figures["killed"]
             else "exit status %d" % figures["exit_status"]))
    print("  found vehicles    %d printed; %d detail and %d picture requests"
          % (figures["found_lines"], site["detail"], site["picture"]))
    print("  request errors    %d in the scanners' trace lines (those at the stop included)"
          % figures["request_errors"])
    print("  stand-in          %s: %d failed answers, %d requests waited for a worker "
          "(longest wait %.1f ms); %d workers at most, %d threads, peak RSS %.1f MiB, CPU %.2f s"
          % ("answered everything" if site["failed"] == 0 and site["full_pool_waits"] == 0
             else "did NOT answer everything", site["failed"], site["full_pool_waits"],
             site["longest_worker_wait_ms"], site["workers_peak"], site["peak_threads"],
             site["peak_rss_kb"] / 1024, site["cpu_seconds"] or 0))
    if site["connections_accepted"] is not None:
        print("  connections       %d accepted by the stand-in, %d open at most"
              % (site["connections_accepted"], site["connections_peak"]))


def main():
    arguments = parse_arguments()
    for program in ("marvolt", "marvolt-simulator"):
        if not os.access(os.path.join(arguments.bin, program), os.X_OK):
            sys.exit("no %s in %s: build first (cmake --build --preset default)"
                     % (program, arguments.bin))
    workdir = arguments.workdir or tempfile.mkdtemp(prefix="marvolt-run-bench-")
    os.makedirs(workdir, exist_ok=True)
    database = arguments.database or os.path.join(workdir, "BENCH.FDB")
    if not arguments.database and os.path.exists(database):
        sys.exit(database + " exists: give an empty --workdir, or pass it as --database")
    try:
        idle_kb = idle_rss_kb(arguments.bin, workdir)
        if not arguments.database:
            marvolt(arguments.bin, "init-db", database)
            add_tasks(arguments.bin, database, arguments.tasks)
        figures = scan(arguments, workdir, database)
        figures["idle_rss_kb"] = idle_kb
        figures["added_kb_per_scanner"] = (
            (figures["final_rss_kb"] - idle_kb) / figures["tasks"] if idle_kb else None)
        report(figures)
        if arguments.json:
            with open(arguments.json, "w") as out:
                json.dump(figures, out, indent=2)
    finally:
        if not arguments.workdir:
            shutil.rmtree(workdir, ignore_errors=True)


if __name__ == "__main__":
    main()
