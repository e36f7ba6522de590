#!/bin/sh
# Each kernel built with instruction sets of its own defines no global or weak symbol besides
# its entry. An inline or template function emitted there carries those instructions, and the
# linker may pick that copy for code that must run on any CPU.
# Usage: kernel_symbols.sh NM OBJECTS   (OBJECTS: the checksum's object files, ;-separated;
# every kernel_NAME object but the portable one is checked, and without one the check skips)
set -u
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
nm=$1 objects=$2
need "$nm"

folding=$(printf '%s\n' "$objects" | tr ';' '\n' | grep '/kernel_[a-z0-9]*\.cpp\.o[bj]*$' | grep -v '/kernel_portable\.')
[ -n "$folding" ] || { echo "skipped: this build has no kernel with instruction sets of its own"; exit 77; }
for object in $folding; do
    kernel=$(basename "$object" | sed 's/^kernel_//; s/\.cpp\.o[bj]*$//')
    entry="T crc24::$kernel("
    # Type and name of each symbol, without the address. A DW.ref. symbol is no code: the
    # pointer to the exception personality routine that clang's thread sanitizer adds.
    "$nm" -C --defined-only --extern-only "$object" >"$scratch/$kernel.nm" || fail "$nm cannot read $object"
    sed 's/^[0-9a-fA-F]* //' "$scratch/$kernel.nm" | grep -v '^V DW\.ref\.' >"$scratch/$kernel"
    grep -qF "$entry" "$scratch/$kernel" || fail "$object does not define crc24::$kernel"
    if grep -vF "$entry" "$scratch/$kernel" >"$scratch/$kernel.more"; then
        cat "$scratch/$kernel.more"
        fail "$object defines the symbols above besides its entry"
    fi
    echo "$kernel: $(cat "$scratch/$kernel")"
done
