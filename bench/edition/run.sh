#!/usr/bin/env bash
# Benchmark of `qelmcat diferencas` (not a test): two editions of the sample made a
# hundred times larger (qelmcat sample DIR --scale 100, then --edicao 2: about
# 110,000 services and 100,000 materials each, some 130,000 changes between them)
# compared as catalogue files and as CD folders (documents by content too), in
# each output form, and stored with --gravar. Prints the median wall time and the
# median processor time (user + system) of each; the goal is under 2 s. On a
# machine busy with other work the wall time counts the waits for a processor
# too: the load average is printed beside.
#
# Usage: bench/edition/run.sh [BUILD_DIR]     (default: build; qelmcat must be built)
#   QELM_BENCH_ROUNDS   runs of each form (default 5)
#   QELM_BENCH_DIR      where the two samples are made (default: a temporary folder, removed at the end);
#                       samples already there are reused
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build}
rounds=${QELM_BENCH_ROUNDS:-5}
qelmcat=$build/tools/qelmcat/qelmcat
[ -x "$qelmcat" ] || { echo "build qelmcat first: $qelmcat is missing" >&2; exit 1; }

if [ -n "${QELM_BENCH_DIR:-}" ]; then
    dir=$QELM_BENCH_DIR
    mkdir -p "$dir"
else
    dir=$(mktemp -d)
    trap 'rm -rf "$dir"' EXIT
fi
for edition in 1 2; do
    if [ ! -f "$dir/e$edition/dbqelmcd.swd" ]; then
        echo "making edition $edition of the sample at scale 100 in $dir/e$edition ..."
        "$qelmcat" sample "$dir/e$edition" --scale 100 --edicao "$edition" >/dev/null
    fi
done

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs the command rounds times; prints "wall cpu" medians in seconds.
measure() {
    local walls=() cpus=() line
    for _ in $(seq "$rounds"); do
        line=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 )
        read -r real user sys <<<"$line"
        walls+=("$real")
        cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.3f", u + s }')")
    done
    printf '%s %s\n' "$(printf '%s\n' "${walls[@]}" | median)" "$(printf '%s\n' "${cpus[@]}" | median)"
}

changes=$("$qelmcat" diferencas "$dir/e1/dbqelmcd.swd" "$dir/e2/dbqelmcd.swd" --json | grep -c '^{"tipo"' || true)
echo "qelmcat diferencas, two scale-100 editions ($changes changes), median of $rounds runs"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-44s %10s %10s\n' "form" "wall (s)" "cpu (s)"
report() {
    local name=$1
    shift
    read -r wall cpu < <(measure "$@")
    printf '%-44s %10s %10s\n' "$name" "$wall" "$cpu"
}
report "catalogue files, summary" "$qelmcat" diferencas "$dir/e1/dbqelmcd.swd" "$dir/e2/dbqelmcd.swd"
report "CD folders (documents too), summary" "$qelmcat" diferencas "$dir/e1" "$dir/e2"
report "CD folders, --json" "$qelmcat" diferencas "$dir/e1" "$dir/e2" --json
report "CD folders, --planilha" "$qelmcat" diferencas "$dir/e1" "$dir/e2" --planilha "$dir/mudancas.csv"
cp "$dir/e2/dbqelmcd.swd" "$dir/gravar.swd"
report "catalogue files, --gravar" "$qelmcat" diferencas "$dir/e1/dbqelmcd.swd" "$dir/gravar.swd" --gravar
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "goal: under 2 s"
