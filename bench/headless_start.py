#!/usr/bin/env python3
"""Start-up cost of `vokemu --headless --frames 1`: wall time, CPU time and peak
resident memory of whole runs, each program run many times, the programs alternating
run by run, all pinned to one core; medians are reported.

Each run is started through GNU time (/usr/bin/time), a small C program: a child
forked from this Python and then exec'd would report Python's own resident
maximum, which the kernel carries across exec into the child's ru_maxrss.

    bench/headless_start.py [--runs N] [--cpu C] VOKEMU [VOKEMU...]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

TIME = "/usr/bin/time"


def one_run(program, cpu, folder):
    shot = os.path.join(folder, "shot.png")
    report = os.path.join(folder, "time.txt")
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.sched_setaffinity(0, {cpu})
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.dup2(devnull, 2)
        os.execv(TIME, [TIME, "-o", report, "-f", "%M", program,
                        "--headless", "--frames", "1", "--screenshot", shot])
    _, status, usage = os.wait4(pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{program} failed")
    # The CPU time from wait4 (GNU time's own is in hundredths): it holds the
    # run's and the small wrapper's, which time reaps.
    cpu_ms = (usage.ru_utime + usage.ru_stime) * 1000
    with open(report) as f:
        max_kib = f.read().split()[-1]
    return wall * 1000, int(max_kib) / 1024, cpu_ms  # ms, MiB, ms


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--cpu", type=int, default=2)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing (Debian package time)")
    walls = {p: [] for p in args.programs}
    rss = {p: [] for p in args.programs}
    cpu = {p: [] for p in args.programs}
    with tempfile.TemporaryDirectory() as folder:
        for p in args.programs:  # a first run of each fills the page cache
            one_run(p, args.cpu, folder)
        for _ in range(args.runs):
            for p in args.programs:
                w, r, c = one_run(p, args.cpu, folder)
                walls[p].append(w)
                rss[p].append(r)
                cpu[p].append(c)
    for p in args.programs:
        w = sorted(walls[p])
        print(f"{p}: wall median {statistics.median(w):.1f} ms "
              f"(quartiles {w[len(w) // 4]:.1f}-{w[3 * len(w) // 4]:.1f}), "
              f"CPU time median {statistics.median(cpu[p]):.1f} ms, "
              f"peak resident median {statistics.median(rss[p]):.1f} MiB, {args.runs} runs")


if __name__ == "__main__":
    main()
