#!/bin/sh
# A notice holding quotes, backslashes and CMake's own special bytes builds, and the usage and
# version texts show it byte for byte.
# Usage: notice.sh CMAKE SOURCE_DIR CXX [TOOLCHAIN_FILE]
set -u
cmake=$1 source=$2 cxx=$3 toolchain=${4:-}
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need make

notice='(c) "Q" \ \\ \n \" ; ${x} @x@ $y'
build=$scratch/build
{ "$cmake" -S "$source" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" -DCRC24_TESTS=OFF \
      ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain"} \
      -DCRC24_NOTICE="$notice" && "$cmake" --build "$build" --target crc24 --parallel 4; } >"$scratch/log" 2>&1 ||
    { cat "$scratch/log"; fail "the build with the notice '$notice' failed"; }

# same WHAT EXPECTED GOT: cat shows the bytes, where echo would turn \n into a line end.
same() {
    printf '%s\n' "$2" | cmp -s - "$3" || { cat "$3"; fail "$1 differs from the lines above"; }
}
crc24=$build/crc24
target "$crc24" --version | tail -n +2 >"$scratch/version" || fail "--version failed"
same "--version after its first line" "$crc24: \$Revision: 1.4 \$
$notice" "$scratch/version"
target "$crc24" 2>&1 >/dev/null | tail -n 2 >"$scratch/usage"
same "the notice line of the usage text and the line after it" "$crc24 $notice
Try 'crc24 --help' for more." "$scratch/usage"
