#!/usr/bin/env python3
"""Prints the whole-root cost table for an instruction root: each command against
reading the catalogue's files once into one reused buffer (warm cache, best of RUNS),
with the peak resident memory of the command's process.

    bench/cli_table.py ROOT [RUNS]

The programs come from build/dev/bin (or the folder in $BIN). Run it under the build
lock, so no compilation disturbs the timings:
    bench/cli_table.py /tmp/lk-large
"""

import os
import re
import subprocess
import sys
import time


def run(argv):
    """Seconds, CPU seconds (user and system, all threads) and peak memory (MB) of one
    run; output is discarded."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        process = subprocess.Popen(argv, stdout=null, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        err = process.stderr.read().decode("utf-8", "replace")
        process.stderr.close()
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode not in (0, 1):
        sys.exit(f"{' '.join(argv)} failed ({process.returncode}): {err}")
    return seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024.0


def best(argv, runs):
    results = [run(argv) for _ in range(runs)]
    return min(r[0] for r in results), min(r[1] for r in results), max(r[2] for r in results)


def output_of(argv):
    return subprocess.run(argv, check=True, capture_output=True, text=True).stdout


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    root = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    here = os.path.dirname(os.path.abspath(__file__))
    bin_dir = os.environ.get("BIN", os.path.join(here, "..", "build", "dev", "bin"))
    cli = os.path.join(bin_dir, "leitkern-cli")

    floor = output_of([os.path.join(bin_dir, "bench_read"), root, str(max(runs, 5))])
    read_s = float(floor.split()[0]) / 1000.0
    print(f"root: {root}  ({floor.strip()})")
    print(f"read floor: {read_s:.3f} s")
    print()
    # The floor is read on one thread; the commands use every core. The CPU time says what
    # the same work would take on one.
    print("| Operation | Time | x read | CPU time | CPU x read | Peak memory |")
    print("|---|---|---|---|---|---|")
    for label, args in [
        ("`leitkern-cli issues` (catalogue + rules)", ["issues"]),
        ("`leitkern-cli list`", ["list"]),
        ("`leitkern-cli audit` (json)", ["audit", "--format", "json"]),
    ]:
        seconds, cpu, mb = best([cli, *args, "--root", root], runs)
        print(f"| {label} | {seconds:.3f} s | {seconds / read_s:.1f}x | {cpu:.3f} s | {cpu / read_s:.1f}x | {mb:.0f} MB |")

    contrast = output_of([os.path.join(bin_dir, "bench_contrast"), "--rounds", str(runs), "--no-generated", root])
    times = [float(m) for m in re.findall(r"^\s*([0-9.]+) ms", contrast, re.M)]
    if times:
        print(f"| contrast of one 250,000-byte file (slowest of {len(times)}) | {max(times):.1f} ms | | | | |")
    else:
        print("| contrast of one 250,000-byte file | (none in this root) | | | | |")

    catalogue = output_of([os.path.join(bin_dir, "bench_catalogue"), root, str(runs)])
    build = re.search(r"catalogue build:\s*([0-9.]+) ms", catalogue)
    peak = re.search(r"peak memory:\s*([0-9.]+) MB", catalogue)
    if build:
        seconds = float(build.group(1)) / 1000.0
        memory = f"{float(peak.group(1)):.0f} MB" if peak else ""
        print(f"| catalogue build in the window (`bench_catalogue`) | {seconds:.3f} s | {seconds / read_s:.1f}x | | | {memory} |")
    return 0


if __name__ == "__main__":
    sys.exit(main())
