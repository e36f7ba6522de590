#!/bin/sh
# Times crc24 beside the read baselines and other checksum tools, on a 1 GiB
# file in the page cache and on 20,000 files of 1 to 4 KB (stdout to a file),
# then a 4 GiB file out of the cache, on two CPUs, one small file, lists and a
# report of names that do not exist, crc24 -r over 20,000 files in 200
# directories beside a list of the same names, and the peak memory, and writes
# bench/RESULTS.md: a table of medians and ratios and one of the targets they
# meet, beside the figures of the run before, and the machine they come from.
# Ratios of commands run side by side are what carry over to another machine;
# the times do not. The notes at the end of RESULTS.md, from its "## Notes"
# heading on, are written by hand and kept as they are.
#
# Usage: bench/run.sh [BUILD_DIR [BEFORE_BUILD_DIR]]   (default build-bench; configured and
# built here; the kernels are held against BEFORE_BUILD_DIR's bench/kernels_bench, if given)
# The data goes into a folder under $TMPDIR (default /tmp), so that is the disk
# whose cold reads are timed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build-bench"}
before_build=${2:-}
results=$root/bench/RESULTS.md

need=""
command -v hyperfine >/dev/null 2>&1 || need="$need hyperfine"
command -v xxhsum >/dev/null 2>&1 || need="$need xxhash"
command -v b3sum >/dev/null 2>&1 || need="$need b3sum"
command -v perl >/dev/null 2>&1 || need="$need perl"
command -v taskset >/dev/null 2>&1 || need="$need util-linux"
[ -x /usr/bin/time ] || need="$need time"
if [ -n "$need" ]; then
    apt-get update
    # shellcheck disable=SC2086
    DEBIAN_FRONTEND=noninteractive apt-get install -y $need
fi

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCRC24_BENCH=ON >/dev/null
cmake --build "$build" --parallel >/dev/null
crc24="$build/crc24"
# The parallel floor gets as many threads as the command's default: the CPUs
# this process may use, up to 16.
threads=$(nproc)
[ "$threads" -le 16 ] || threads=16
parallel="read_parallel $threads"

data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
trap 'exit 1' INT TERM

echo "making the data in $data ..." >&2
head -c 1073741824 /dev/urandom >"$data/big"
cat "$data/big" "$data/big" "$data/big" "$data/big" >"$data/cold"
mkdir "$data/small"
# Four-character names keep the 20,000 of them within one argument's size limit.
perl -e 'open(my $r, "<", "/dev/urandom") or die; read($r, my $pool, 8192);
         srand(7);
         for my $i (0 .. 19999) {
             open(my $f, ">", sprintf("%s/%04x", $ARGV[0], $i)) or die;
             print $f substr($pool, int(rand(4096)), 1024 + int(rand(3073)));
         }' "$data/small"
(cd "$data/small" && for _ in 1 2 3 4 5; do ls; done) >"$data/names"  # 100,000 names
head -c 3000 /dev/urandom >"$data/one"
# Names under a folder that does not exist, so that none of them can be found.
seq -f "missing/%g" 200000 >"$data/missing.list"
seq -f "missing/%g" 20000 >"$data/missing20k.list"
# Their report, with a value for each; run from $data, like the lists.
(cd "$data" && env CRC24_THREADS=1 "$crc24" "@missing20k.list" 2>/dev/null | sed 's/error 23$/1/' >missing.report) || true
yes "" | head -n 1000000 >"$data/empty.list"
# The same kind of files in 200 directories of 100, and their names in the order of the walk.
mkdir "$data/tree"
perl -e 'open(my $r, "<", "/dev/urandom") or die; read($r, my $pool, 8192);
         srand(11);
         open(my $list, ">", "$ARGV[0]/tree.lst") or die;
         for my $d (0 .. 199) {
             my $dir = sprintf("tree/d%03d", $d);
             mkdir("$ARGV[0]/$dir") or die;
             for my $i (0 .. 99) {
                 my $name = sprintf("%s/%04x", $dir, $d * 100 + $i);
                 open(my $f, ">", "$ARGV[0]/$name") or die;
                 print $f substr($pool, int(rand(4096)), 1024 + int(rand(3073)));
                 print $list "$name\n";
             }
         }' "$data"
sync  # no write-back of the new data while the commands are timed

# time_set NAME DATA...: every command over the same data, in rounds, so that
# a slow spell of the shared machine does not fall on one command alone.
rounds=5
time_set() {
    name=$1
    shift
    for round in $(seq "$rounds"); do
        hyperfine -N --warmup 1 --runs 5 --output="$data/stdout" --export-csv "$data/$name.$round.csv" \
            -n crc24 "$crc24 $*" \
            -n "crc24 CRC24_THREADS=1" "env CRC24_THREADS=1 $crc24 $*" \
            -n "crc24 CRC24_THREADS=8" "env CRC24_THREADS=8 $crc24 $*" \
            -n "crc24 on CPUs 0-1" "taskset -c 0,1 $crc24 $*" \
            -n "crc24 CRC24_THREADS=1 on CPUs 0-1" "taskset -c 0,1 env CRC24_THREADS=1 $crc24 $*" \
            -n read_baseline "$build/bench/read_baseline $*" \
            -n cksum "cksum $*" \
            -n "xxhsum -H3" "xxhsum -H3 $*" \
            -n b3sum "b3sum $*" \
            -n "b3sum --num-threads 1" "b3sum --num-threads 1 $*" \
            -n md5sum "md5sum $*" >&2
        # It splits each file, which is no floor for small ones: their threads wait on each other.
        if [ "$name" = big ]; then
            hyperfine -N --warmup 1 --runs 5 --output="$data/stdout" --export-csv "$data/$name.split.$round.csv" \
                -n "$parallel" "$build/bench/read_parallel $threads 256 $*" >&2
        fi
    done
}

# time_rounds SET RUNS -n NAME COMMAND...: those commands side by side, in rounds,
# each round led by the next command in turn: on the shared machine the command that
# runs first in a set was often the slower, whichever it was. A status other than 0
# is expected of names that do not exist.
time_rounds() {
    set_name=$1 runs=$2
    shift 2
    for round in $(seq "$rounds"); do
        hyperfine -N -i --warmup 1 --runs "$runs" --output="$data/stdout" \
            --export-csv "$data/$set_name.$round.csv" "$@" >&2
        set -- "$@" "$1" "$2" "$3"
        shift 3
    done
}

time_set big "$data/big"
cd "$data/small"
# shellcheck disable=SC2046
time_set small $(ls)
# shellcheck disable=SC2046
time_rounds many 5 -n crc24 "$crc24 $(ls)" -n "read_many $threads" "$build/bench/read_many $threads $(ls)"
# The list mode beside the floor whose threads each open and close in a descriptor table of their own.
ls >"$data/small.list"
# shellcheck disable=SC2046
time_rounds private 5 -n "crc24 @LIST" "$crc24 @$data/small.list" \
    -n "read_many --private-tables $threads" "$build/bench/read_many --private-tables $threads $(ls)"
cd "$data"
# One small file: the start-up is the whole run. Both thread settings go through env alike.
time_rounds one 40 -n crc24 "$crc24 one" -n cksum "cksum one" \
    -n "crc24 CRC24_THREADS=1" "env CRC24_THREADS=1 $crc24 one" \
    -n "crc24 CRC24_THREADS=1024" "env CRC24_THREADS=1024 $crc24 one"
for set in "missing @missing.list" "check --check missing.report" "empty @empty.list"; do
    # shellcheck disable=SC2086
    time_rounds ${set%% *} 3 -n crc24 "env $crc24 ${set#* }" \
        -n "crc24 CRC24_THREADS=1" "env CRC24_THREADS=1 $crc24 ${set#* }"
done

# Each "set,command,seconds": the median over the rounds of each round's median.
for name in big small many private one missing check empty; do
    cat "$data/$name".*.csv | awk -F, -v set="$name" '$1 != "command" { print set "," $1 "," $4 }'
done | sort -t, -k1,1 -k2,2 -k3,3g | awk -F, '
    { key = $1 "," $2; seen[key]++; median[key, seen[key]] = $3 }
    END { for (key in seen) print key "," median[key, int((seen[key] + 1) / 2)] }' >"$data/medians"

# Out of the cache, in pairs of the default and one thread, each pair in
# turn order, since cold reads swing by a third from run to run.
evict() { dd if="$1" iflag=nocache count=0 status=none; }  # posix_fadvise(POSIX_FADV_DONTNEED)
cold_run() {
    evict "$data/cold"
    start=$(date +%s%N)
    "$@" "$data/cold" >/dev/null
    echo $(($(date +%s%N) - start))
}
pairs=15
echo "timing $pairs pairs of cold reads ..." >&2
for pair in $(seq "$pairs"); do
    if [ $((pair % 2)) = 1 ]; then
        default=$(cold_run "$crc24")
        one=$(cold_run env CRC24_THREADS=1 "$crc24")
    else
        one=$(cold_run env CRC24_THREADS=1 "$crc24")
        default=$(cold_run "$crc24")
    fi
    echo "$default $one"
done | awk '{ print $1 / $2 }' | sort -g | awk -v pairs="$pairs" '
    NR == int((pairs + 1) / 2) { print "cold,ratio," $1 }' >>"$data/medians"

# The small files with their data dropped before each run (their names and metadata stay
# cached): the list mode, the io_uring floor and the thread floor in turn, each round led by
# the next and every other round in the reverse order, since a cold run after another may
# start slower or faster for what ran before it; then the median, quartiles and extremes of
# each and of the ratios within a round.
cold_files() {
    "$build/bench/drop_cached" "@$data/small.list"
    start=$(date +%s%N)
    "$@" >/dev/null
    echo $(($(date +%s%N) - start))
}
cold_rounds=15
echo "timing $cold_rounds rounds of the small files out of the cache ..." >&2
cd "$data/small"
for round in $(seq "$cold_rounds"); do
    for turn in 0 1 2; do
        # shellcheck disable=SC2046
        case $(((round + (round % 2 ? turn : 3 - turn)) % 3)) in
        0) echo "$round crc24 $(cold_files "$crc24" "@$data/small.list")" ;;
        1) echo "$round uring $(cold_files "$build/bench/read_uring" "$threads" $(ls))" ;;
        2) echo "$round many $(cold_files "$build/bench/read_many" "$threads" $(ls))" ;;
        esac
    done
done | awk '
    function sort(a, n, i, j, v) {
        for (i = 2; i <= n; i++) {
            v = a[i]
            for (j = i - 1; j >= 1 && a[j] > v; j--)
                a[j + 1] = a[j]
            a[j + 1] = v
        }
    }
    function rank(a, n, q) { return a[int(q * (n - 1) + 1.5)] }
    function spread(label, a, n) {
        sort(a, n)
        printf "dropped,%s,%s\ndropped.q1,%s,%s\ndropped.q3,%s,%s\ndropped.min,%s,%s\ndropped.max,%s,%s\n", label,
               rank(a, n, .5), label, rank(a, n, .25), label, rank(a, n, .75), label, a[1], label, a[n]
    }
    { took[$1, $2] = $3 / 1e9; rounds = $1 }
    END {
        print "dropped.rounds,count," rounds
        split("crc24 uring many", labels, " ")
        for (l = 1; l <= 3; l++) {
            for (r = 1; r <= rounds; r++)
                times[r] = took[r, labels[l]]
            spread(labels[l], times, rounds)
        }
        for (l = 2; l <= 3; l++) {
            for (r = 1; r <= rounds; r++)
                times[r] = took[r, "crc24"] / took[r, labels[l]]
            spread("crc24/" labels[l], times, rounds)
        }
    }' >>"$data/medians"

# The walk beside the list mode over the same names in the same order, in pairs in
# turn order as above: on a shared machine single runs swing more than the two differ.
pair_run() {
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    echo $(($(date +%s%N) - start))
}
pairs=31
echo "timing $pairs pairs of the walk and the list ..." >&2
cd "$data"
for pair in $(seq "$pairs"); do
    if [ $((pair % 2)) = 1 ]; then
        walked=$(pair_run "$crc24" -r tree)
        listed=$(pair_run "$crc24" @tree.lst)
    else
        listed=$(pair_run "$crc24" @tree.lst)
        walked=$(pair_run "$crc24" -r tree)
    fi
    echo "$walked $listed"
done | awk '{ print $1 / $2 }' | sort -g | awk -v pairs="$pairs" '
    NR == int((pairs + 1) / 2) { print "tree,ratio," $1 }' >>"$data/medians"

# peak_rss LABEL COMMAND...: the most memory the command held at once, in KiB.
peak_rss() {
    label=$1
    shift
    /usr/bin/time -o "$data/rss" -f %M "$@" >/dev/null
    echo "rss,$label,$(cat "$data/rss")" >>"$data/medians"
}
peak_rss big "$crc24" "$data/big"
(cd "$data/small" && peak_rss names "$crc24" "@$data/names")
peak_rss one1024 env CRC24_THREADS=1024 "$crc24" "$data/one"
# shellcheck disable=SC2046
(cd "$data/small" && peak_rss files "$crc24" $(ls))

# libcrc24's crc24_update beside libgcrypt's CRC-24 and zlib's crc32 on the same buffers: ten
# repetitions of each, interleaved at random, and the median of each.
"$build/bench/library_bench" --benchmark_repetitions=10 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '$1 ~ /_median"$/ { gsub(/"|_median/, "", $1); split($1, n, "/"); ns[n[1], n[2]] = $3 }
        END {
            print "| buffer | `crc24_update` | libgcrypt CRC-24 | / libgcrypt | zlib `crc32` | / zlib |"
            print "|---|---|---|---|---|---|"
            split("64 4096 1048576", size, " ")
            for (i = 1; i <= 3; i++) {
                s = size[i]
                printf "| %d B | %.1f ns | %.1f ns | %.2f | %.1f ns | %.2f |\n", s, ns["libcrc24", s],
                       ns["libgcrypt", s], ns["libcrc24", s] / ns["libgcrypt", s], ns["zlib_crc32", s],
                       ns["libcrc24", s] / ns["zlib_crc32", s]
            }
        }' >"$data/library"

# The kernels in the cache, beside their fold floors (the fold loop alone at each width)
# and, given a build from before, beside its kernels: in rounds that alternate the
# programs, each with five repetitions; "kernel,NAME/SIZE,bytes per second", medians.
echo "timing the kernels ..." >&2
kernel_runs() {
    for program in "$build/bench/kernels_bench" "$build/bench/fold_floor" ${before_build:+"$before_build/bench/kernels_bench"}; do
        [ -x "$program" ] || continue
        tag=now
        [ "$program" = "$before_build/bench/kernels_bench" ] && tag=before
        "$program" --benchmark_repetitions=5 --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true \
            --benchmark_format=csv \
            2>/dev/null | awk -F, -v tag="$tag" '$1 ~ /_median"$/ { gsub(/"|_median/, "", $1); print tag "," $1 "," $6 }'
    done
}
for round in $(seq 3); do kernel_runs; done | sort -t, -k1,2 -k3,3g | awk -F, '
    { key = $1 "," $2; seen[key]++; rate[key, seen[key]] = $3 }
    END { for (key in seen) print "kernel," key "," rate[key, int((seen[key] + 1) / 2)] }' >"$data/kernels"

# The measured column of the target table that RESULTS.md holds now, by label, and the notes.
touch "$results"
awk -F'|' '
    /^\| target \|/ { inside = 1; next }
    inside && /^\|---/ { next }
    inside && /^\| / { label = $2; measured = $3; gsub(/^ +| +$/, "", label); gsub(/^ +| +$/, "", measured)
                      print label "\t" measured; next }
    { inside = 0 }' "$results" >"$data/before"
sed -n '/^## Notes$/,$p' "$results" >"$data/notes"

# The machine, for the reader who compares the times.
machine() {
    cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
    os=$(sed -n 's/^PRETTY_NAME="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/os-release)
    cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
    printf '%s, %s CPUs, load average %s; %s; %s; %s; %s; %s' "${cpu:-unknown CPU}" "$(nproc)" \
        "$(cut -d' ' -f1-3 /proc/loadavg)" "$os" "$("$cxx" --version | head -n 1)" \
        "$(cksum --version | head -n 1)" "$(xxhsum --version 2>&1 | head -n 1)" "$(b3sum --version)"
}

tables() {
awk -F, -v parallel="$parallel" -v many="read_many $threads" -v threads="$threads" -v before="$data/before" '
    BEGIN {
        while ((getline line < before) > 0) {
            split(line, field, "\t")
            prior[field[1]] = field[2]
        }
    }
    { value[$1, $2] = $3 }
    function earlier(label) {
        return (label in prior) ? prior[label] : "–"
    }
    function cell(s, c) {
        if (!((s, c) in value))
            return "– | – | –"
        return sprintf("%.1f ms | %.2f | %.2f", value[s, c] * 1000,
                       value[s, c] / value[s, "read_baseline"], value[s, c] / value[s, "cksum"])
    }
    function target(label, measured, limit, unit) {
        printf "| %s | %.2f%s | %s | %.2f%s | %s |\n", label, measured, unit, earlier(label), limit, unit,
               measured <= limit ? "yes" : "no"
        if (label ~ /^P/ && measured > limit)
            speed_rows_missed++
    }
    function dropped(label, key, scale, format) {
        printf "| %s | " format " | " format " – " format " | " format " – " format " |\n", label,
               value["dropped", key] * scale, value["dropped.q1", key] * scale, value["dropped.q3", key] * scale,
               value["dropped.min", key] * scale, value["dropped.max", key] * scale
    }
    function against_one(set, label, limit) {
        target("S6: " label ", `crc24` / `CRC24_THREADS=1`",
               value[set, "crc24"] / value[set, "crc24 CRC24_THREADS=1"], limit, "")
    }
    END {
        n = split("crc24,crc24 CRC24_THREADS=1,crc24 CRC24_THREADS=8,crc24 on CPUs 0-1," \
                  "crc24 CRC24_THREADS=1 on CPUs 0-1,read_baseline," parallel ",cksum,xxhsum -H3,b3sum," \
                  "b3sum --num-threads 1,md5sum", order, ",")
        print "| command | 1 GiB file: median | / read_baseline | / cksum | 20,000 small files: median | / read_baseline | / cksum |"
        print "|---|---|---|---|---|---|---|"
        for (i = 1; i <= n; i++)
            printf "| `%s` | %s | %s |\n", order[i], cell("big", order[i]), cell("small", order[i])
        print ""
        print "| target | measured | in the run before | at most | met |"
        print "|---|---|---|---|---|"
        target("P1: 1 GiB cached, `crc24` / `b3sum` (aim 0.40)", value["big", "crc24"] / value["big", "b3sum"], 0.50, "")
        target("P1: 1 GiB cached, `crc24` / `read_baseline`",
               value["big", "crc24"] / value["big", "read_baseline"], 0.30, "")
        label = "P1: 1 GiB cached, `crc24` / `" parallel "`"
        printf "| %s | %.2f | %s | | |\n", label, value["big", "crc24"] / value["big", parallel], earlier(label)
        target("P2: 20,000 small files, `crc24` / `cksum`", value["small", "crc24"] / value["small", "cksum"], 0.40, "")
        target("P2: 20,000 small files, `crc24` / `CRC24_THREADS=1`",
               value["small", "crc24"] / value["small", "crc24 CRC24_THREADS=1"], 0.50, "")
        target("P3: 4 GiB out of the cache, `crc24` / `CRC24_THREADS=1`, median of the pairs",
               value["cold", "ratio"], 1.05, "")
        target("P4: CPUs 0-1, 1 GiB cached, `crc24` / `CRC24_THREADS=1`",
               value["big", "crc24 on CPUs 0-1"] / value["big", "crc24 CRC24_THREADS=1 on CPUs 0-1"], 1.00, "")
        target("P4: CPUs 0-1, 20,000 small files, `crc24` / `CRC24_THREADS=1`",
               value["small", "crc24 on CPUs 0-1"] / value["small", "crc24 CRC24_THREADS=1 on CPUs 0-1"], 1.00, "")
        target("P5: peak RSS, 1 GiB file", value["rss", "big"] / 1024, 16, " MiB")
        target("P5: peak RSS, a list of 100,000 names", value["rss", "names"] / 1024, 16, " MiB")
        target("P6: `CRC24_THREADS=1` / `read_baseline`, 1 GiB cached",
               value["big", "crc24 CRC24_THREADS=1"] / value["big", "read_baseline"], 1.15, "")
        target("P7: 20,000 small files cached, `crc24 @LIST` / `read_many --private-tables " threads "`",
               value["private", "crc24 @LIST"] / value["private", "read_many --private-tables " threads], 1.25, "")
        target("P8: 20,000 small files, data dropped, `crc24 @LIST` / `read_uring " threads "`, median of the rounds",
               value["dropped", "crc24/uring"], 1.30, "")
        target("P8: 20,000 small files, data dropped, `crc24 @LIST` / `read_many " threads "`, median of the rounds",
               value["dropped", "crc24/many"], 0.35, "")
        target("S1: one small file, `crc24` / `cksum`", value["one", "crc24"] / value["one", "cksum"], 1.00, "")
        target("S2: one small file, `CRC24_THREADS=1024` / `CRC24_THREADS=1`",
               value["one", "crc24 CRC24_THREADS=1024"] / value["one", "crc24 CRC24_THREADS=1"], 1.50, "")
        target("S3: peak RSS, one small file at `CRC24_THREADS=1024`", value["rss", "one1024"] / 1024, 16, " MiB")
        target("S3: peak RSS, 20,000 small files", value["rss", "files"] / 1024, 16, " MiB")
        target("S4: 20,000 small files, `crc24` / `" many "`", value["many", "crc24"] / value["many", many], 1.15, "")
        label = "S5: the P rows above, the speed table so far, not met"
        printf "| %s | %d | %s | 0 | %s |\n", label, speed_rows_missed, earlier(label),
               speed_rows_missed == 0 ? "yes" : "no"
        against_one("missing", "200,000 missing names in a list", 1.20)
        against_one("check", "20,000 missing entries in `--check`", 1.20)
        against_one("empty", "1,000,000 empty lines in a list", 1.20)
        target("20,000 files in 200 directories, `crc24 -r` / `crc24 @LIST` of the same names, median of the pairs",
               value["tree", "ratio"], 1.15, "")
        print ""
        printf "| %d rounds, the data of the small files dropped before each run | median | quartiles | least – most |\n",
               value["dropped.rounds", "count"]
        print "|---|---|---|---|"
        dropped("`crc24 @LIST`", "crc24", 1000, "%.1f ms")
        dropped("`read_uring " threads "`", "uring", 1000, "%.1f ms")
        dropped("`read_many " threads "`", "many", 1000, "%.1f ms")
        dropped("`crc24 @LIST` / `read_uring " threads "`, in each round", "crc24/uring", 1, "%.2f")
        dropped("`crc24 @LIST` / `read_many " threads "`, in each round", "crc24/many", 1, "%.2f")
    }' "$data/medians"
}

# Each kernel's rate at 64 B, 4 KiB and 1 MiB (each call chained on the last one's
# register), as a fraction of its fold floor, and the kernel targets, which are "at least".
kernel_tables() {
awk -F, '
    { rate[$2, $3] = $4; if ($2 == "now") names[$3] = 1 }
    function gb(tag, name) { return ((tag, name) in rate) ? sprintf("%.1f", rate[tag, name] / 1e9) : "–" }
    function ratio(a, b) { return (a in rate && b in rate) ? rate[a] / rate[b] : -1 }
    function row(label, measured, least) {
        if (measured < 0)
            printf "| %s | – | %.2f | – |\n", label, least
        else
            printf "| %s | %.2f | %.2f | %s |\n", label, measured, least, (measured >= least ? "yes" : "no")
    }
    END {
        floor_of["pclmul"] = "floor128"; floor_of["vpclmul"] = "floor256"; floor_of["avx512"] = "floor512"
        print "| kernel, GB/s | 64 B | 4 KiB | 1 MiB | 1 MiB / its floor | 64 B, before | 4 KiB, before | 1 MiB, before |"
        print "|---|---|---|---|---|---|---|---|"
        n = split("crcupdate portable pclmul vpclmul avx512 pmull", order, " ")
        fastest = ""
        for (i = 1; i <= n; i++) {
            k = order[i]
            if (!(("now", k "/64") in rate))
                continue
            f = (k in floor_of) ? ratio("now" SUBSEP k "/1048576", "now" SUBSEP floor_of[k] "/1048576") : -1
            printf "| `%s` | %s | %s | %s | %s | %s | %s | %s |\n", k, gb("now", k "/64"), gb("now", k "/4096"),
                   gb("now", k "/1048576"), f < 0 ? "–" : sprintf("%.2f", f), gb("before", k "/64"),
                   gb("before", k "/4096"), gb("before", k "/1048576")
            if (k != "crcupdate" && (fastest == "" || rate["now", k "/1048576"] > rate["now", fastest "/1048576"]))
                fastest = k
        }
        for (i = 128; i <= 512; i *= 2)
            if (("now", "floor" i "/1048576") in rate)
                printf "| `floor%d`, the fold loop alone | | | %s | | | | |\n", i, gb("now", "floor" i "/1048576")
        print ""
        print "| kernel target (fastest kernel: `" fastest "`) | measured | at least | met |"
        print "|---|---|---|---|"
        row("1 MiB, fastest / `floor512`", ratio("now" SUBSEP fastest "/1048576", "now" SUBSEP "floor512/1048576"), 0.85)
        row("1 MiB, fastest / `vpclmul` before", ratio("now" SUBSEP fastest "/1048576", "before" SUBSEP "vpclmul/1048576"), 1.8)
        row("4 KiB, fastest / `vpclmul` before", ratio("now" SUBSEP fastest "/4096", "before" SUBSEP "vpclmul/4096"), 1.5)
        row("64 B, fastest / `vpclmul` before", ratio("now" SUBSEP fastest "/64", "before" SUBSEP "vpclmul/64"), 1.5)
    }' "$data/kernels"
}

{
    cat <<'HEAD'
# Speed

Written by `bench/run.sh`. It times `crc24` with hyperfine (standard output
to a file) beside `read_baseline`, which reads the files the same way on one
thread and touches every byte without computing anything, beside its parallel
floor `read_parallel` and beside other checksum tools: over a 1 GiB file in
the page cache and over 20,000 files of 1 to 4 KB, then the 20,000 files
beside `read_many`, one 3 KB file, a list of 200,000 names that do not exist,
a report of 20,000 of them and a list of 1,000,000 empty lines (each set in
five rounds, each round led by the next command in turn). Then come 15 pairs
of cold reads of a 4 GiB file (evicted with `posix_fadvise(POSIX_FADV_DONTNEED)`
before each run, in alternating order), 31 pairs of `crc24 -r` over 20,000
such files in 200 directories beside `crc24 @LIST` of the same names, and the
peak memory. The small files are also timed as `crc24 @LIST` beside `read_many
--private-tables` (each thread with a descriptor table of its own), and in 15
rounds with their data dropped before each run beside `read_uring` (io_uring)
and `read_many`. The times belong to the machine and the day; the ratios,
measured side by side, are what carry over.

HEAD
    echo "Machine: $(machine). Build: $(git -C "$root" describe --always --dirty 2>/dev/null || echo unknown), $(date -u +%Y-%m-%d)."
    echo
    tables
    echo
    echo "libcrc24 on one core, medians of \`bench/library_bench\` (each library's set-up outside the timing):"
    echo
    cat "$data/library"
    echo
    kernel_tables
    if [ -s "$data/notes" ]; then
        echo
        cat "$data/notes"
    fi
} >"$data/RESULTS.md"
mv "$data/RESULTS.md" "$results"
cat "$results"
