#!/usr/bin/env bash
# Builds the fuzz preset (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every fuzz target for SECONDS each
# (default 60), as many at once as there are cores. Fails on any finding; the
# input that found it is kept in build/fuzz/runs/<target>/findings/, and a
# copy of it in tests/fuzz_regressions/inputs/<target>/ makes it a case of the
# ordinary tests. Usage: fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
targets=(reader differential store)

bash scripts/ensure-tools.sh fuzz
export KM_WARNINGS_AS_ERRORS=${KM_WARNINGS_AS_ERRORS:-ON}
echo "=== fuzz: configure and build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

bin=$PWD/build/fuzz/bin
runs=$PWD/build/fuzz/runs
# A short allocation stack keeps the allocations of every input cheap; the
# reports still name the allocating function.
export ASAN_OPTIONS=malloc_context_size=2:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LC_ALL= LC_MESSAGES= LANG=C.UTF-8

run_target() {
    local target=$1 dir=$runs/$1
    local options=(-max_total_time="$seconds" -timeout=20 -print_final_stats=1
                   -artifact_prefix="$dir/findings/")
    # Only the reader takes the text of a settings file as it stands.
    [ "$target" = reader ] && options+=(-dict=fuzz/settings.dict)
    rm -rf "$dir/findings"  # a run reports its own findings; the corpus grows from run to run
    mkdir -p "$dir/corpus" "$dir/findings"
    "$bin/${target}_fuzzer" "${options[@]}" "$dir/corpus" "fuzz/corpus/$target" >"$dir/log" 2>&1
}

echo "=== fuzz: ${targets[*]}, ${seconds} s each"
slots=$(nproc)
pids=()
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do
        wait -n || true
    done
    run_target "$target" &
    pids+=($!)
done

failed=0
for index in "${!targets[@]}"; do
    target=${targets[$index]}
    dir=$runs/$target
    status=0
    wait "${pids[$index]}" || status=$?
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log")
    # libFuzzer's findings; its slow-unit notes are none.
    findings=$(find "$dir/findings" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
    echo "$target: ${executions:-?} executions (${rate:-?} a second), exit status $status, $findings finding(s)"
    if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
        failed=1
        grep -E -m 20 -A 12 'harness failure|ERROR: |runtime error' "$dir/log" || tail -n 40 "$dir/log"
        find "$dir/findings" -type f ! -name 'slow-unit-*' -exec echo "  input: {}" \;
    fi
done
if [ "$failed" -ne 0 ]; then
    echo "fuzz: findings above; copy each input to tests/fuzz_regressions/inputs/<target>/ once mended"
    exit 1
fi
echo "fuzz: no findings"
