#!/usr/bin/env python3
"""kill_loop.py - kill leitkern-cli in the middle of apply, adopt and undo.

Runs the three commands that change instruction files in a loop on a generated root and
kills each run with SIGKILL after a random delay. After every kill it checks:

- every instruction file is byte-identical to its state before the action or to the state
  the same action leaves when it runs to the end (computed on a copy of the root made just
  before; the time stamp line of an adopted proposal is compared without its time);
- "korrekturen.json" parses as a JSON array (or is absent when it was absent before);
- it also counts temporary files that an interrupted atomic replace left beside a target.

Usage: kill_loop.py [--cli PATH] [--kills N] [--seed N] [--keep DIR]
Exit status 0 when every check held, 1 otherwise.
"""

from __future__ import annotations

import argparse
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
DEFAULT_CLI = HERE.parent / "build" / "dev" / "bin" / "leitkern-cli"
MAKE_ROOT = Path("/work/shared/bench/make_root.py")
HISTORY = Path("versionierung/leitkerne-korrekturen/korrekturen.json")
# The adoption writes the moment it composed the section; a run on a copy may be a second apart.
STAMP = re.compile(rb"^((?:Accepted at|\xc3\x9cbernommen am): )\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d$", re.M)


def cli_json(cli: Path, root: Path, *args: str):
    out = subprocess.run([str(cli), *args, "--root", str(root)], capture_output=True, check=True)
    return json.loads(out.stdout)


def snapshot(root: Path, files: list[str]) -> dict[str, bytes | None]:
    state = {}
    for rel in files:
        p = root / rel
        state[rel] = p.read_bytes() if p.exists() else None
    return state


def read_or_none(path: Path) -> bytes | None:
    return path.read_bytes() if path.exists() else None


def normalise(data: bytes | None) -> bytes | None:
    return None if data is None else STAMP.sub(rb"\1<zeit>", data)


def history_state(root: Path) -> str:
    p = root / HISTORY
    if not p.exists():
        return "absent"
    try:
        value = json.loads(p.read_bytes().decode("utf-8"))
    except (ValueError, UnicodeDecodeError) as e:
        return f"broken: {e}"
    return "ok" if isinstance(value, list) else "not an array"


def copy_root(root: Path, copy: Path) -> None:
    if copy.exists():
        shutil.rmtree(copy)
    shutil.copytree(root, copy, symlinks=True)
    # The history holds absolute paths; the copy's undo must find its own backups.
    h = copy / HISTORY
    if h.exists():
        text = h.read_bytes().replace(str(root).encode(), str(copy).encode())
        h.write_bytes(text)


def leftovers(root: Path, files: list[str]) -> list[str]:
    names = {Path(f).name for f in files}
    found = []
    for rel in files:
        folder = (root / rel).parent
        for entry in folder.iterdir():
            if entry.name not in names and any(entry.name.startswith(n + ".") for n in names):
                found.append(str(entry.relative_to(root)))
    return sorted(set(found))


def main() -> int:
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--cli", type=Path, default=DEFAULT_CLI)
    ap.add_argument("--kills", type=int, default=200, help="killed runs wanted (default 200)")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--keep", type=Path, help="work in this folder and keep it")
    args = ap.parse_args()
    rng = random.Random(args.seed)

    work = args.keep or Path(tempfile.mkdtemp(prefix="leitkern-kill-"))
    work.mkdir(parents=True, exist_ok=True)
    root = work / "root"
    copy = work / "copy"
    if root.exists():
        shutil.rmtree(root)
    subprocess.run([sys.executable, str(MAKE_ROOT), str(root), "--size", "tiny", "--quiet"], check=True)
    env = dict(os.environ, APPDATA=str(work / "appdata"))

    files = sorted(os.path.relpath(r["path"], root) for r in cli_json(args.cli, root, "list"))
    issues = [i["id"] for i in cli_json(args.cli, root, "issues")]
    print(f"root {root}: {len(files)} instruction files, {len(issues)} issues")

    counts = {"runs": 0, "killed": 0, "killed_partial": 0, "killed_after": 0, "killed_before": 0,
              "finished": 0, "failures": 0}
    durations: list[float] = []
    seen_leftovers: set[str] = set()
    typical = 0.05
    started = time.monotonic()
    while counts["killed"] < args.kills:
        kind = rng.choices(["apply", "adopt", "undo"], weights=[4, 3, 3])[0]
        if kind == "apply":
            cmd = ["apply", rng.choice(issues)]
        elif kind == "adopt":
            cmd = ["adopt", str(rng.randrange(6)), "--lang", rng.choice(["de", "en"])]
        else:
            cmd = ["undo"]
        cmd += ["--yes", "--root"]

        before = snapshot(root, files)
        history_before = history_state(root)
        history_bytes = read_or_none(root / HISTORY)
        copy_root(root, copy)
        t0 = time.monotonic()
        subprocess.run([str(args.cli), *cmd, str(copy)], capture_output=True, env=env)
        durations.append(time.monotonic() - t0)
        typical = sorted(durations[-50:])[len(durations[-50:]) // 2]
        after = {k: normalise(v) for k, v in snapshot(copy, files).items()}

        proc = subprocess.Popen([str(args.cli), *cmd, str(root)], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=env)
        # Start-up (reading the root, evaluating the rules) takes most of a run; half of the
        # kills aim at its last part, where the files are written.
        if rng.random() < 0.5:
            time.sleep(rng.uniform(0.0, 1.1 * typical))
        else:
            time.sleep(rng.uniform(0.6 * typical, 1.05 * typical))
        try:
            proc.send_signal(signal.SIGKILL)
        except ProcessLookupError:
            pass
        code = proc.wait()
        counts["runs"] += 1
        killed = code == -signal.SIGKILL

        now = snapshot(root, files)
        problems = []
        changed = same_after = 0
        for rel in files:
            if now[rel] == before[rel]:
                continue
            changed += 1
            if normalise(now[rel]) == after[rel]:
                same_after += 1
            else:
                problems.append(f"{rel}: neither before nor after")
        hist = history_state(root)
        if hist not in ("ok",) and not (hist == "absent" and history_before == "absent"):
            problems.append(f"history {hist}")
        # A kill between Qt's link of the finished temporary file and its rename leaves that
        # file ("NAME.XXXXXX") beside the target; the target itself is intact. Counted, not failed.
        for name in leftovers(root, files):
            if name not in seen_leftovers:
                seen_leftovers.add(name)
                print(f"run {counts['runs']} {' '.join(cmd[:-2])}: temporary file left: {name}")

        history_changed = read_or_none(root / HISTORY) != history_bytes
        if killed:
            counts["killed"] += 1
            if history_changed:
                counts["killed_after"] += 1
            elif changed:
                counts["killed_partial"] += 1
            else:
                counts["killed_before"] += 1
        else:
            counts["finished"] += 1
        if problems:
            counts["failures"] += 1
            print(f"run {counts['runs']} {' '.join(cmd[:-2])} (killed={killed}): " + "; ".join(problems))

    elapsed = time.monotonic() - started
    median = sorted(durations)[len(durations) // 2] * 1000
    print(f"runs {counts['runs']}, killed {counts['killed']}: before any instruction file or history change "
          f"{counts['killed_before']}, with files changed but the history not yet written {counts['killed_partial']}, "
          f"after the history was written {counts['killed_after']}; finished before the kill {counts['finished']}")
    print(f"median run {median:.1f} ms, loop {elapsed:.1f} s, temporary files left {len(seen_leftovers)}, "
          f"failed checks {counts['failures']}")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if counts["failures"] else 0


if __name__ == "__main__":
    sys.exit(main())
