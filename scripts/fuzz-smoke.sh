#!/usr/bin/env bash
# Builds the fuzz preset (clang 14, libFuzzer, ASan and UBSan) and runs every fuzz target for
# a few seconds on a copy of its seed corpus in fuzz/corpus/. Exits 1 when a target finds a
# crash, a leak or a broken invariant; the input that did it is left in build/fuzz/smoke/.
#
#   scripts/fuzz-smoke.sh [SECONDS]     seconds per target, 30 unless given
#
# With LEITKERN_BUILD_LOCK set to a file, the build step (only) runs under flock on it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake --preset fuzz >/dev/null
build=(cmake --build --preset fuzz -j "$(nproc 2>/dev/null || echo 2)" --target leitkern_fuzzers)
if [ -n "${LEITKERN_BUILD_LOCK:-}" ]; then
  flock "$LEITKERN_BUILD_LOCK" "${build[@]}"
else
  "${build[@]}"
fi

# Longest input per target: the contrast and the ratio grow quadratically with their input.
declare -A max_len=([fuzz_text]=4096 [fuzz_stores]=4096 [fuzz_html]=4096 [fuzz_contrast]=2048
                    [fuzz_ratio]=1024)
declare -A dict=([fuzz_stores]=fuzz/json.dict [fuzz_html]=fuzz/html.dict)

out=build/fuzz/smoke
rm -rf "$out"
failed=()
for target in fuzz_text fuzz_stores fuzz_html fuzz_contrast fuzz_ratio; do
  mkdir -p "$out/$target"
  args=(-max_total_time="$seconds" -max_len="${max_len[$target]}" -artifact_prefix="$out/$target-")
  if [ -n "${dict[$target]:-}" ]; then
    args+=(-dict="${dict[$target]}")
  fi
  echo "== $target (${seconds}s)"
  if build/fuzz/bin/"$target" "${args[@]}" "$out/$target" "fuzz/corpus/$target" >"$out/$target.log" 2>&1; then
    grep -E '^#[0-9]+ +DONE' "$out/$target.log" || tail -n 1 "$out/$target.log"
  else
    tail -n 30 "$out/$target.log"
    failed+=("$target")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]} (inputs and logs in $out)" >&2
  exit 1
fi
