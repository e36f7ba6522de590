#!/bin/sh
# Times an audit (--check --new=DIR) of a report of ENTRIES files (default 1,000,000)
# beside a plain check of the same report, side by side in hyperfine, and measures the
# peak memory of each with /usr/bin/time -v. Prints the medians, their ratio, and the
# memory that the audit takes beyond the check, per entry and beyond the names' bytes.
# The figures go into the notes of bench/RESULTS.md by hand.
#
# Usage: bench/audit.sh [BUILD_DIR [ENTRIES]]   (default build-bench; configured and built here)
# The tree goes into a folder under $TMPDIR (default /tmp).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
entries=${2:-1000000}

command -v hyperfine >/dev/null 2>&1 || { echo "bench/audit.sh: hyperfine is needed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench/audit.sh: /usr/bin/time is needed" >&2; exit 1; }

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --parallel --target crc24 >/dev/null
crc24="$build/crc24"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
trap 'exit 1' INT TERM

echo "making $entries files in $data ..." >&2
# 1,000 files a directory, each of 0 to 63 bytes, so that the names and the walk weigh
# as much as they can against the reads.
mkdir "$data/tree"
perl -e 'my ($top, $n) = @ARGV; srand(7);
         for my $i (0 .. $n - 1) {
             my $dir = sprintf("%s/%04d", $top, int($i / 1000));
             mkdir $dir unless -d $dir;
             open(my $f, ">", sprintf("%s/%06d.dat", $dir, $i)) or die;
             print $f "x" x int(rand(64));
         }' "$data/tree" "$entries"
cd "$data"
"$crc24" -r tree >r.crc
name_bytes=$(sed -n 's/^ *\(tree\/[^:]*\): [0-9]*$/\1/p' r.crc | wc -c)

hyperfine --warmup 1 --runs 10 --export-json times.json \
    -n check "$crc24 --check r.crc" \
    -n audit "$crc24 --check --new=tree r.crc" >&2
median() { perl -MJSON::PP -e 'local $/; my $r = decode_json(<STDIN>);
    for (@{$r->{results}}) { print $_->{median}, "\n" if $_->{command} eq $ARGV[0] }' "$1" <times.json; }
peak_kib() { /usr/bin/time -v "$@" >/dev/null 2>rss.txt || true; sed -n 's/.*Maximum resident set size (kbytes): //p' rss.txt; }

check_s=$(median check)
audit_s=$(median audit)
check_kib=$(peak_kib "$crc24" --check r.crc)
audit_kib=$(peak_kib "$crc24" --check --new=tree r.crc)
perl -e 'my ($n, $bytes, $cs, $as, $ck, $ak) = @ARGV;
    printf "entries %d, name bytes %d\n", $n, $bytes - $n;
    printf "median: check %.3f s, audit %.3f s, ratio %.3f\n", $cs, $as, $as / $cs;
    printf "peak RSS: check %d KiB, audit %d KiB\n", $ck, $ak;
    printf "audit beyond check: %.1f bytes an entry, %.1f beyond the names\n",
        ($ak - $ck) * 1024 / $n, (($ak - $ck) * 1024 - ($bytes - $n)) / $n;' \
    "$entries" "$name_bytes" "$check_s" "$audit_s" "$check_kib" "$audit_kib"
