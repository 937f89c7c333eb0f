#!/usr/bin/env python3
"""kill_loop.py - kill leitkern-cli in the middle of apply, adopt, stage and undo.

Runs the four commands that change a root in a loop on a generated root and kills each run
with SIGKILL after a random delay. Right after every kill it checks:

- every instruction file is byte-identical to its state before the action or to the state
  the same action leaves when it runs to the end (computed on a copy of the root made just
  before; the time stamp line of an adopted proposal is compared without its time): no file
  is torn;
- "korrekturen.json" parses as a JSON array (or is absent when it was absent before).

Then it runs "history" (the next start: every command begins with the retention cleanup,
which settles an interrupted correction) and checks again:

- the instruction files are all as before with the history unchanged, or all as after with
  the history holding the action's entry (or the undone mark): a change without its history
  entry cannot be undone and is counted;
- no temporary file of ours (".NAME.lk-tmp-PID-XXXXXX") or of Qt ("NAME.XXXXXX") is left
  anywhere in the root, no intent record "korrekturen-vorgang.json" (a lock file left by the
  killed process is counted apart: the next writer takes it over);
- no backup folder without its history entry, no staged note without its entry.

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


OWN_TEMP = re.compile(r"^\..*\.lk-tmp-\d+-[a-z0-9]{6}$")
QT_TEMP = re.compile(r"^.+\.[A-Za-z0-9]{6}$")
CORRECTIONS = Path("versionierung/leitkerne-korrekturen")


def leftovers(root: Path, files: list[str]) -> list[str]:
    names = {Path(f).name for f in files} | {"korrekturen.json", "config.json", "review_status.json"}
    found = []
    for dirpath, _dirs, filenames in os.walk(root):
        for name in filenames:
            qt_temp = QT_TEMP.match(name) and any(name.startswith(n + ".") for n in names)
            if OWN_TEMP.match(name) or qt_temp or name == "korrekturen-vorgang.json":
                found.append(str((Path(dirpath) / name).relative_to(root)))
    return sorted(set(found))


def history_entries(root: Path) -> list[dict]:
    p = root / HISTORY
    try:
        value = json.loads(p.read_bytes().decode("utf-8"))
    except (OSError, ValueError, UnicodeDecodeError):
        return []
    return [e for e in value if isinstance(e, dict)] if isinstance(value, list) else []


def orphans(root: Path) -> list[str]:
    """Backup folders and staged notes that no history entry names."""
    entries = history_entries(root)
    ids = {e.get("id") for e in entries}
    created = {os.path.normpath(f) for e in entries for f in e.get("created_files", []) if isinstance(f, str)}
    found = []
    backups = root / CORRECTIONS / "backups"
    if backups.is_dir():
        found += [f"backups/{d.name}" for d in backups.iterdir() if d.name not in ids]
    notes = root / CORRECTIONS / "notizen"
    if notes.is_dir():
        found += [f"notizen/{n.name}" for n in notes.iterdir()
                  if n.name.endswith("-perfekte-fassung.md") and os.path.normpath(str(n)) not in created]
    return found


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
              "finished": 0, "failures": 0, "torn": 0, "unparseable": 0, "without_entry": 0, "leftovers": 0,
              "orphans": 0, "stale_locks": 0}
    per_kind = {k: 0 for k in ("apply", "adopt", "stage", "undo")}
    durations: list[float] = []
    typical = 0.05
    started = time.monotonic()
    while counts["killed"] < args.kills:
        kind = rng.choices(["apply", "adopt", "stage", "undo"], weights=[3, 3, 2, 3])[0]
        stage_file = rng.choice(files)
        if kind == "apply":
            cmd = ["apply", rng.choice(issues)]
        elif kind == "adopt":
            cmd = ["adopt", str(rng.randrange(6)), "--lang", rng.choice(["de", "en"])]
        elif kind == "stage":
            cmd = ["stage", "FILE"]
        else:
            cmd = ["undo"]
        cmd += ["--yes", "--root"]

        def for_root(where: Path) -> list[str]:
            return [str(where / stage_file) if c == "FILE" else c for c in cmd] + [str(where)]

        before = snapshot(root, files)
        history_before = history_state(root)
        history_bytes = read_or_none(root / HISTORY)
        copy_root(root, copy)
        t0 = time.monotonic()
        subprocess.run([str(args.cli), *for_root(copy)], capture_output=True, env=env)
        durations.append(time.monotonic() - t0)
        typical = sorted(durations[-50:])[len(durations[-50:]) // 2]
        after = {k: normalise(v) for k, v in snapshot(copy, files).items()}

        entries_before = history_entries(root)
        undone_before = sum(1 for e in entries_before if e.get("status") == "undone")
        proc = subprocess.Popen([str(args.cli), *for_root(root)], stdout=subprocess.DEVNULL,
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
        changed = 0
        for rel in files:
            if now[rel] == before[rel]:
                continue
            changed += 1
            if normalise(now[rel]) != after[rel]:
                problems.append(f"{rel}: torn (neither before nor after)")
                counts["torn"] += 1
        hist = history_state(root)
        if hist not in ("ok",) and not (hist == "absent" and history_before == "absent"):
            problems.append(f"history {hist}")
            counts["unparseable"] += 1
        history_changed = read_or_none(root / HISTORY) != history_bytes

        # The next start settles what the kill left.
        subprocess.run([str(args.cli), "history", "--root", str(root)], capture_output=True, env=env)
        settled = snapshot(root, files)
        entries_now = history_entries(root)
        undone_now = sum(1 for e in entries_now if e.get("status") == "undone")
        recorded = len(entries_now) > len(entries_before) or undone_now > undone_before
        files_changed = any(settled[rel] != before[rel] for rel in files)
        if files_changed and not recorded:
            problems.append("files changed without a history entry")
            counts["without_entry"] += 1
        if recorded and any(normalise(settled[rel]) != after[rel] for rel in files):
            problems.append("history entry written but the files are not as after")
            counts["without_entry"] += 1
        left = leftovers(root, files)
        if left:
            problems.append("left over: " + ", ".join(left))
            counts["leftovers"] += len(left)
        if (root / CORRECTIONS / "korrekturen.lock").exists():
            counts["stale_locks"] += 1
        orphaned = orphans(root)
        if orphaned:
            problems.append("without history entry: " + ", ".join(orphaned))
            counts["orphans"] += len(orphaned)

        if killed:
            counts["killed"] += 1
            per_kind[kind] += 1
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
    print(f"runs {counts['runs']}, killed {counts['killed']} "
          f"({', '.join(f'{k} {v}' for k, v in per_kind.items())}): before any instruction file or history "
          f"change {counts['killed_before']}, with files changed but the history not yet written "
          f"{counts['killed_partial']}, after the history was written {counts['killed_after']}; finished before "
          f"the kill {counts['finished']}")
    print(f"after the next start: files torn {counts['torn']}, histories unparseable {counts['unparseable']}, "
          f"changes without history entry {counts['without_entry']}, leftovers {counts['leftovers']}, "
          f"backups or notes without entry {counts['orphans']}, runs leaving a stale lock {counts['stale_locks']}")
    print(f"median run {median:.1f} ms, loop {elapsed:.1f} s, failed checks {counts['failures']}")
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if counts["failures"] else 0


if __name__ == "__main__":
    sys.exit(main())
