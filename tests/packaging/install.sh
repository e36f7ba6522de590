#!/bin/sh
# cmake --install puts the command, its man page, its documents and its shell completions under
# the prefix, and libcrc24: its header, libraries, pkg-config and CMake files and man page; and
# nothing else.
# Usage: install.sh CMAKE BUILD_DIR SOURCE_DIR [CONFIG]
set -u
cmake=$1 build=$2 source=$3 config=${4:-}
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need man

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" ${config:+--config "$config"} >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }

# The library's folder is lib, or on Debian its multiarch folder.
libdir=$(cd "$prefix" && dirname "$(find lib -name 'libcrc24.so.1')")
# CMake's file of the targets' locations is named after the build's configuration.
build_type=$(printf '%s' "${config:-noconfig}" | tr '[:upper:]' '[:lower:]')
sort_list() { sed "s|^LIB/|$libdir/|; s|-CONFIG\.cmake$|-$build_type.cmake|" | LC_ALL=C sort; }
sort_list >"$scratch/expected" <<'LIST'
bin/crc24
include/crc24.h
LIB/cmake/crc24/crc24-config-version.cmake
LIB/cmake/crc24/crc24-config.cmake
LIB/cmake/crc24/crc24-targets-CONFIG.cmake
LIB/cmake/crc24/crc24-targets.cmake
LIB/libcrc24.a
LIB/libcrc24.so
LIB/libcrc24.so.1
LIB/libcrc24.so.1.0.0
LIB/pkgconfig/crc24.pc
share/bash-completion/completions/crc24
share/doc/crc24/LICENSE
share/doc/crc24/README.md
share/fish/vendor_completions.d/crc24.fish
share/man/man1/crc24.1
share/man/man3/crc24.3
share/zsh/site-functions/_crc24
LIST
(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed"
diff -u "$scratch/expected" "$scratch/installed" || fail "the installed files (+) differ from the expected ones (-)"

for document in README.md LICENSE; do
    cmp "$source/$document" "$prefix/share/doc/crc24/$document" || fail "$document is not installed as it is"
done
while read -r original installed; do
    cmp "$source/$original" "$prefix/$installed" || fail "$original is not installed as it is"
done <<FILES
man/crc24.1 share/man/man1/crc24.1
man/crc24.3 share/man/man3/crc24.3
src/libcrc24/include/crc24.h include/crc24.h
completions/crc24.bash share/bash-completion/completions/crc24
completions/_crc24 share/zsh/site-functions/_crc24
completions/crc24.fish share/fish/vendor_completions.d/crc24.fish
FILES
# Where man looks for it, when the prefix is on its path.
[ "$(MANPATH=$prefix/share/man man -w crc24)" = "$prefix/share/man/man1/crc24.1" ] ||
    fail "man -w does not find the installed page"
# Where bash and fish look for it, when the prefix is among XDG_DATA_DIRS, as /usr/local is by
# default; each is checked where the shell is installed. zsh looks only in its fpath.
loader=/usr/share/bash-completion/bash_completion
if command -v bash >/dev/null 2>&1 && [ -f "$loader" ]; then
    XDG_DATA_DIRS=$prefix/share bash --norc --noprofile -c '. "$1" && __load_completion crc24 && complete -p crc24' \
        bash "$loader" | grep -q ' crc24$' || fail "bash-completion does not load the installed completion"
fi
if command -v fish >/dev/null 2>&1; then
    got=$(HOME=$scratch XDG_DATA_DIRS=$prefix/share PATH=$prefix/bin:$PATH fish -c 'complete -C "crc24 --che"' | cut -f1)
    [ "$got" = --check ] || fail "fish does not load the installed completion: '$got'"
fi
check_binary "$prefix/bin/crc24"
echo "installed: $(tr '\n' ' ' <"$scratch/installed")"
