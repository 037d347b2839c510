#!/usr/bin/env bash
# Times codeprobe on random recordings (no code found: every detector runs) of
# each modulation with SIZE 0 and SIZE 1, beside the time to merely read the
# same file (the I/O floor). Prints wall time (median of REPEATS runs) and peak
# resident memory. Usage: bench/codeprobe/run-codeprobe.sh [REPEATS]
set -euo pipefail
cd "$(dirname "$0")/../.."
REPEATS=${1:-3}
BUILD=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" --target codeprobe codeprobe_bench_data codeprobe_read_floor >/dev/null
PROG="$BUILD/bin/Analysis/codeprobe"
DATA="$BUILD/bench-bin/codeprobe_bench_data"
FLOOR="$BUILD/bench-bin/codeprobe_read_floor"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# median wall seconds and largest peak RSS (KiB) of REPEATS runs of a command
measure() {
    local times=() peak=0 kib t0 t1
    for ((i = 0; i < REPEATS; ++i)); do
        t0=$(date +%s%N)
        kib=$(/usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1)
        t1=$(date +%s%N)
        times+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", (b - a) / 1e9 }')")
        ((kib > peak)) && peak=$kib
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | sed -n "$(((REPEATS + 1) / 2))p")" "$peak"
}

names=(QPSK OQPSK BPSK 8PSK 16QAM)
printf '%-6s %-4s %10s %9s %9s %10s %8s %9s\n' type SIZE bytes wall_s peak_MiB floor_s ratio floor_MiB
for size in 0 1; do
    for type in 0 1 2 3 4; do
        if [ "$type" = 2 ]; then bytes=$((size ? 32768000 : 524288)); else bytes=$((size ? 16384000 : 262144)); fi
        "$DATA" "$WORK/in.pcm" "$bytes" $((type + 1))
        read -r wall peak < <(measure "$PROG" "$WORK/in.pcm" "$type" "$WORK/out.txt" "$size")
        read -r fwall fpeak < <(measure "$FLOOR" "$WORK/in.pcm" "$bytes")
        ratio=$(awk -v a="$wall" -v b="$fwall" 'BEGIN { printf "%.1f", a / b }')
        printf '%-6s %-4s %10s %9s %9.1f %10s %8s %9.1f\n' "${names[$type]}" "$size" "$bytes" "$wall" \
            "$(awk -v k="$peak" 'BEGIN { print k / 1024 }')" "$fwall" "$ratio" \
            "$(awk -v k="$fpeak" 'BEGIN { print k / 1024 }')"
        report=$(iconv -f CP1251 -t UTF-8 "$WORK/out.txt" | tr -d '\r' | tr '\n' ' ')
        [ -n "$report" ] && printf '       report: %s\n' "$report"
    done
done
