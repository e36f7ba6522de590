#!/bin/sh
# Times crc24 beside the read-only baseline and other checksum tools, on a
# 1 GiB file in the page cache and on 20,000 files of 1 to 4 KB (stdout to a
# file), and prints a table of medians and ratios. Ratios of commands run
# side by side are what carry over to another machine; the times do not.
#
# Usage: bench/run.sh [BUILD_DIR]   (default build-bench; configured and built here)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}

need=""
command -v hyperfine >/dev/null 2>&1 || need="$need hyperfine"
command -v xxhsum >/dev/null 2>&1 || need="$need xxhash"
command -v b3sum >/dev/null 2>&1 || need="$need b3sum"
command -v perl >/dev/null 2>&1 || need="$need perl"
if [ -n "$need" ]; then
    apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y $need
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCRC24_BENCH=ON >/dev/null
cmake --build "$build" --parallel >/dev/null

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
trap 'exit 1' INT TERM

echo "making the data in $data ..." >&2
head -c 1073741824 /dev/urandom >"$data/big"
mkdir "$data/small"
# Four-character names keep the 20,000 of them within one argument's size limit.
perl -e 'open(my $r, "<", "/dev/urandom") or die; read($r, my $pool, 8192);
         srand(7);
         for my $i (0 .. 19999) {
             open(my $f, ">", sprintf("%s/%04x", $ARGV[0], $i)) or die;
             print $f substr($pool, int(rand(4096)), 1024 + int(rand(3073)));
         }' "$data/small"
sync  # no write-back of the new data while the commands are timed

# time_set NAME DATA...: every command over the same data, in rounds, so that
# a slow spell of the shared machine does not fall on one command alone.
rounds=5
time_set() {
    name=$1
    shift
    for round in $(seq "$rounds"); do
        hyperfine -N --warmup 1 --runs 5 --output="$data/stdout" --export-csv "$data/$name.$round.csv" \
            -n crc24 "$build/crc24 $*" \
            -n read_baseline "$build/bench/read_baseline $*" \
            -n cksum "cksum $*" \
            -n "xxhsum -H3" "xxhsum -H3 $*" \
            -n "b3sum --num-threads 1" "b3sum --num-threads 1 $*" \
            -n md5sum "md5sum $*" >&2
    done
}

time_set big "$data/big"
cd "$data/small"
# shellcheck disable=SC2046
time_set small $(ls)

# Each cell: the median over the rounds of each round's median.
for name in big small; do
    cat "$data/$name".*.csv | awk -F, -v set="$name" '$1 != "command" { print set "," $1 "," $4 }'
done | sort -t, -k1,1 -k2,2 -k3,3g | awk -F, -v rounds="$rounds" '
    { key = $1 SUBSEP $2; seen[key]++; if (seen[key] == int((rounds + 1) / 2)) median[key] = $3 }
    function cell(s, c) {
        return sprintf("%.1f ms | %.2f | %.2f", median[s, c] * 1000,
                       median[s, c] / median[s, "read_baseline"], median[s, c] / median[s, "cksum"])
    }
    END {
        n = split("crc24,read_baseline,cksum,xxhsum -H3,b3sum --num-threads 1,md5sum", order, ",")
        print "| command | 1 GiB file: median | / read_baseline | / cksum | 20,000 small files: median | / read_baseline | / cksum |"
        print "|---|---|---|---|---|---|---|"
        for (i = 1; i <= n; i++)
            printf "| `%s` | %s | %s |\n", order[i], cell("big", order[i]), cell("small", order[i])
    }'
