#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build/fuzz, every file instrumented) and runs one target, or
# all of them one after the other, for SECONDS of processor time each, in one process on one core:
#
#   scripts/fuzz.sh [TARGET] [SECONDS]      TARGET: a name of tests/fuzz/*.cpp, or "all" (the default);
#                                           SECONDS: 60 by default
#
# Processor time rather than wall time, so that a campaign on a busy machine (run it with nice) does
# the same work as on a quiet one; a run is stopped at 20 times SECONDS of wall time all the same.
# Each run starts from the committed seeds (tests/fuzz/corpus/TARGET) and the corpus that earlier runs
# grew (build/fuzz/corpus/TARGET, outside the repository, where new entries go). A crash, leak, timeout
# or memory blow-up is saved as tests/fuzz/regressions/TARGET/<kind>-<hash>: fix it and commit the file,
# which the test command then replays. The full log is build/fuzz/logs/TARGET.log; a summary line per
# target (runs, executions per second, coverage, findings) ends the output.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-all}
seconds=${2:-60}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
    echo "usage: scripts/fuzz.sh [TARGET|all] [SECONDS]" >&2
    exit 2
fi
targets=()
for source in tests/fuzz/*.cpp; do
    name=$(basename "$source" .cpp)
    [ "$name" = ReplayMain ] && continue
    if [ "$target" = all ] || [ "$target" = "$name" ]; then
        targets+=("$name")
    fi
done
if [ ${#targets[@]} -eq 0 ]; then
    echo "scripts/fuzz.sh: no fuzz target named $target (tests/fuzz/$target.cpp)" >&2
    exit 2
fi

scripts/install-deps.sh
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_FUZZ=ON -DQM_BUILD_BENCHMARKS=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"

summary=()
for name in "${targets[@]}"; do
    corpus=build/fuzz/corpus/$name
    findings=tests/fuzz/regressions/$name
    log=build/fuzz/logs/$name.log
    mkdir -p "$corpus" "$findings" build/fuzz/logs
    before=$(find "$findings" -type f | wc -l)
    echo "fuzzing $name for $seconds s (log: $log)"
    # One process on one core; an input that takes 25 s or 2 GB, or asks for 512 MB at once, is a
    # finding like a crash (no file of a few kilobytes should need that much, and one that does may
    # not raise the process's size far enough to be seen before the next input frees it).
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build/fuzz/tests/fuzz/fuzz_$name" -max_total_time=$((seconds * 20)) -timeout=25 -rss_limit_mb=2048 \
        -malloc_limit_mb=512 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "tests/fuzz/corpus/$name" \
        >"$log" 2>&1 &
    pid=$!
    cpu=0
    ending="its time was up"
    while kill -0 "$pid" 2>/dev/null; do
        sleep 2
        # Fields 14 and 15 of /proc/PID/stat: user and system time in clock ticks.
        ticks=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo "")
        [ -n "$ticks" ] && cpu=$((ticks / $(getconf CLK_TCK)))
        if [ "$cpu" -ge "$seconds" ]; then
            kill -INT "$pid" 2>/dev/null || true # libFuzzer prints its final figures and exits
            break
        fi
    done
    status=0
    wait "$pid" || status=$?
    # libFuzzer exits with 72 when interrupted (our stop), 0 at its own time limit; anything else is a
    # finding or a failure to run, which the log explains.
    if [ "$status" -ne 0 ] && [ "$status" -ne 72 ]; then
        ending="it stopped with status $status (see the log)"
    elif [ "$cpu" -lt "$seconds" ]; then
        ending="it was stopped before its time (by hand, or at its limit of wall time)"
    fi
    after=$(find "$findings" -type f | wc -l)
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    corpusSize=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
    speed="?"
    [ -n "$runs" ] && [ "$cpu" -gt 0 ] && speed=$((runs / cpu))
    summary+=("$name: ${cpu} s of processor time, ${runs:-?} runs, $speed runs a processor second, coverage ${cov:-?} points (${features:-?} features), corpus ${corpusSize:-?}, $((after - before)) new findings; $ending")
    # The log keeps the figures too, with the processor time libFuzzer itself does not print.
    echo "scripts/fuzz.sh: ${summary[-1]}" >>"$log"
done
printf '%s\n' "${summary[@]}"
