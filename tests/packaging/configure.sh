#!/bin/sh
# Which targets each set of build options gives, and what configure says when GoogleTest is missing.
# Usage: configure.sh CMAKE SOURCE_DIR CXX
set -u
cmake=$1 source=$2 cxx=$3
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need make

# The Makefile generator, for its `help` target that lists every target.
targets() {
    "$cmake" --build "$1" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p'
}

fuzz="fuzz_split fuzz_listline fuzz_match fuzz_kernels"
row=0
# options | configure succeeds | it says | among the targets | not among them
while IFS='|' read -r options succeeds says present absent; do
    row=$((row + 1))
    build=$scratch/build$row
    # shellcheck disable=SC2086
    "$cmake" -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" $options \
        >"$scratch/log" 2>&1
    status=$?
    [ $status = 0 ] && succeeded=yes || succeeded=no
    [ "$succeeded" = "$succeeds" ] ||
        { cat "$scratch/log"; fail "options '$options': configure exited with $status"; }
    # CMake wraps its messages, so they are compared with every run of blanks made one space.
    said=$(tr -s ' \n' '  ' <"$scratch/log")
    case $said in *"$says"*) ;; *) cat "$scratch/log"; fail "options '$options': configure did not say '$says'" ;; esac
    echo "ok: $options"
    [ "$succeeds" = yes ] || continue
    targets "$build" >"$scratch/targets"
    for target in $present; do
        grep -qx "$target" "$scratch/targets" || fail "options '$options': no target $target"
    done
    for target in $absent; do
        grep -qx "$target" "$scratch/targets" && fail "options '$options': an unexpected target $target"
    done
done <<ROWS
-DCRC24_TESTS=OFF -DCRC24_FUZZ=ON|yes||crc24 $fuzz|unit_tests fuzz_split_replay
-DCRC24_TESTS=OFF|yes||crc24|unit_tests $fuzz fuzz_split_replay
-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|yes|The tests are skipped, because GoogleTest was not found: install libgtest-dev|crc24|unit_tests cli_tests fuzz_split_replay
-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCRC24_TESTS=ON|no|CRC24_TESTS is ON, but GoogleTest was not found: install libgtest-dev||
-DCRC24_GTEST_SOURCE=$scratch/none|yes|The tests are skipped, because there is no GoogleTest source tree in $scratch/none: install googletest|crc24|unit_tests
-DCRC24_GTEST_SOURCE=$scratch/none -DCRC24_TESTS=ON|no|there is no GoogleTest source tree in $scratch/none: install googletest||
ROWS
