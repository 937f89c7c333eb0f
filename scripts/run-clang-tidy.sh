#!/usr/bin/env bash
# Runs clang-tidy (checks in .clang-tidy) over every source file of src/, with the compile
# commands of the dev build. Extra arguments go to run-clang-tidy (e.g. -fix, -checks=...).
# Prints the findings and a count per check; exits 1 when there are findings.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/dev
if [ ! -f "$build/compile_commands.json" ]; then
  cmake --preset dev >/dev/null
fi
# Generated moc sources must exist before their including files can be parsed.
cmake --build --preset dev --target leitkern-cli leitkern >/dev/null

runner=$(command -v run-clang-tidy || command -v run-clang-tidy-14 || true)
# The full output stays in the build folder for reading.
log=$build/clang-tidy.log
: >"$log"
if [ -n "$runner" ]; then
  "$runner" -quiet -p "$build" -j "$(nproc 2>/dev/null || echo 2)" "$@" "$PWD/src/" >"$log" 2>&1 || true
else
  for f in $(find src -name '*.cpp' | sort); do
    clang-tidy --quiet -p "$build" "$@" "$f" >>"$log" 2>&1 || true
  done
fi
grep -E '(warning|error): .* \[[A-Za-z0-9.,-]+\]$' "$log" | sort -u >"$log.findings" || true
cat "$log.findings"
count=$(wc -l <"$log.findings")
if [ "$count" -eq 0 ]; then
  echo "clang-tidy: no findings in src/"
  rm -f "$log.findings"
  exit 0
fi
echo
echo "clang-tidy: $count findings, per check:"
sed -E 's/.*\[([A-Za-z0-9.,-]+)\]$/\1/' "$log.findings" | sort | uniq -c | sort -rn
rm -f "$log.findings"
exit 1
