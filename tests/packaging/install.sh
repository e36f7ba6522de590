#!/bin/sh
# cmake --install puts the command, its man page and its documents under the prefix, and nothing else.
# Usage: install.sh CMAKE BUILD_DIR SOURCE_DIR [CONFIG]
set -u
cmake=$1 build=$2 source=$3 config=${4:-}
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need man

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" ${config:+--config "$config"} >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }

cat >"$scratch/expected" <<'LIST'
bin/crc24
share/doc/crc24/LICENSE
share/doc/crc24/README.md
share/man/man1/crc24.1
LIST
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed"
diff -u "$scratch/expected" "$scratch/installed" || fail "the installed files (+) differ from the expected ones (-)"

for document in README.md LICENSE; do
    cmp "$source/$document" "$prefix/share/doc/crc24/$document" || fail "$document is not installed as it is"
done
cmp "$source/man/crc24.1" "$prefix/share/man/man1/crc24.1" || fail "the man page is not installed as it is"
# Where man looks for it, when the prefix is on its path.
[ "$(MANPATH=$prefix/share/man man -w crc24)" = "$prefix/share/man/man1/crc24.1" ] ||
    fail "man -w does not find the installed page"
check_binary "$prefix/bin/crc24"
echo "installed: $(tr '\n' ' ' <"$scratch/installed")"
