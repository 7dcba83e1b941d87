#!/usr/bin/env bash
# Builds the libFuzzer targets of test/fuzz in build-fuzz (clang++, AddressSanitizer and UBSan) and runs every
# target at the same time for FUZZ_SECONDS seconds (default 60), each from its seed corpus in
# test/fuzz/corpus/<target>. Fails when any target finds anything: a crash, a sanitizer report, a leak, an input
# that runs longer than 10 s, or more than 2 GB of memory. Findings are kept in build-fuzz/findings/; inputs
# the fuzzers add are kept in build-fuzz/corpus/ (the committed seed corpora are only read).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSIRO_FUZZ=ON \
    -DTESSIRO_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_genome_loader fuzz_ranges_reader fuzz_template_reader fuzz_whole_run \
    fuzz_bed_reader fuzz_vcf_template fuzz_sv_table fuzz_sv_library

declare -A max_len=([fuzz_genome_loader]=4096 [fuzz_ranges_reader]=1024 [fuzz_template_reader]=4096
    [fuzz_whole_run]=8192 [fuzz_bed_reader]=4096 [fuzz_vcf_template]=4096 [fuzz_sv_table]=4096
    [fuzz_sv_library]=4096)
declare -A dict=([fuzz_template_reader]=test/fuzz/gff.dict [fuzz_whole_run]=test/fuzz/gff.dict
    [fuzz_vcf_template]=test/fuzz/vcf.dict [fuzz_sv_table]=test/fuzz/sv.dict)
# htslib sizes its record buffers by the lengths a BCF states, before it finds the file too short: a damaged
# BCF asks for gigabytes it never touches. Such a request is no finding; the resident limit still holds.
declare -A extra=([fuzz_vcf_template]=-malloc_limit_mb=16384)
targets=(fuzz_genome_loader fuzz_ranges_reader fuzz_template_reader fuzz_whole_run fuzz_bed_reader fuzz_vcf_template
    fuzz_sv_table fuzz_sv_library)
logs=build-fuzz/logs
rm -rf "$logs" build-fuzz/findings
mkdir -p "$logs" build-fuzz/findings

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1
declare -A pids
for t in "${targets[@]}"; do
    mkdir -p "build-fuzz/corpus/$t"
    options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="${max_len[$t]}"
        -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$t-")
    [ -n "${dict[$t]:-}" ] && options+=(-dict="${dict[$t]}")
    [ -n "${extra[$t]:-}" ] && options+=("${extra[$t]}")
    (
        TIMEFORMAT='%U %S'
        { time "build-fuzz/test/fuzz/$t" "${options[@]}" "build-fuzz/corpus/$t" "test/fuzz/corpus/$t" \
            >"$logs/$t.log" 2>&1; } 2>"$logs/$t.cpu"
    ) &
    pids[$t]=$!
done

failed=0
printf '%-22s %10s %12s  %s\n' target "cpu (s)" executions outcome
for t in "${targets[@]}"; do
    status=0
    wait "${pids[$t]}" || status=$?
    cpu=$(awk '{ printf "%.1f", $1 + $2 }' "$logs/$t.cpu" 2>/dev/null || echo "?")
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$logs/$t.log" | tail -1)
    outcome="no finding"
    if [ "$status" -ne 0 ] || grep -qE 'SUMMARY: |runtime error:|ERROR: libFuzzer' "$logs/$t.log" ||
        compgen -G "build-fuzz/findings/$t-*" >/dev/null; then
        outcome="FINDING (status $status; log $logs/$t.log)"
        failed=1
    fi
    printf '%-22s %10s %12s  %s\n' "$t" "$cpu" "${runs:-?}" "$outcome"
done
if [ "$failed" -ne 0 ]; then
    for t in "${targets[@]}"; do
        if grep -qE 'SUMMARY: |runtime error:|ERROR: ' "$logs/$t.log"; then
            echo "---- $t"
            grep -E -A25 'ERROR: |runtime error:' "$logs/$t.log" | head -60
        fi
    done
    ls -l build-fuzz/findings
    exit 1
fi
