#!/bin/sh
# The shared library exports the C interface alone: every defined dynamic symbol is a crc24_
# function under the version node CRC24_1, and each of the header's functions is there.
# Usage: library_exports.sh NM LIBRARY HEADER
set -u
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
nm=$1 library=$2 header=$3
need "$nm"

"$nm" -D --defined-only "$library" >"$scratch/symbols" || fail "$nm cannot read $library"
# llvm-nm names the version node's own symbol with its version, as GNU nm does not.
awk '{ print $NF }' "$scratch/symbols" | sed 's/^CRC24_1@@CRC24_1$/CRC24_1/' | LC_ALL=C sort >"$scratch/exported"
sed -n 's/^CRC24_API [^(]* \**\(crc24_[a-z0-9_]*\)(.*/\1@@CRC24_1/p' "$header" | LC_ALL=C sort >"$scratch/declared"
echo CRC24_1 >>"$scratch/declared"
LC_ALL=C sort -o "$scratch/declared" "$scratch/declared"
[ "$(wc -l <"$scratch/declared")" -gt 5 ] || fail "too few functions read from $header: $(cat "$scratch/declared")"
diff -u "$scratch/declared" "$scratch/exported" || fail "$library exports (+) other than the header's functions (-)"
echo "exported: $(tr '\n' ' ' <"$scratch/exported")"
