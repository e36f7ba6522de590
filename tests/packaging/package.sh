#!/bin/sh
# cpack -G DEB makes crc24_<version>_<arch>.deb: the installed files under /usr in Debian's layout,
# owned by root, the control fields, a Depends computed from the binary, and a stripped binary that works.
# Usage: package.sh CPACK BUILD_DIR SOURCE_DIR VERSION [CONFIG]
set -u
cpack=$1 build=$2 source=$3 version=$4 config=${5:-}
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need dpkg dpkg-deb dpkg-shlibdeps dpkg-parsechangelog file gzip od

# A cross build names its target's architecture; otherwise the package is for this machine's.
arch=$(sed -n 's/^set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$arch" ] || arch=$(dpkg --print-architecture)
contact=$(sed -n 's/^CRC24_PACKAGE_CONTACT:STRING=//p' "$build/CMakeCache.txt")
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" ${config:+-C "$config"} \
    >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack failed"; }
deb=$scratch/out/crc24_${version}_$arch.deb
[ -f "$deb" ] || fail "no $(basename "$deb") among: $(ls "$scratch/out")"
echo "$(basename "$deb"): $(wc -c <"$deb") bytes"

cat >"$scratch/expected" <<'LIST'
./usr/
./usr/bin/
./usr/bin/crc24
./usr/share/
./usr/share/bash-completion/
./usr/share/bash-completion/completions/
./usr/share/bash-completion/completions/crc24
./usr/share/doc/
./usr/share/doc/crc24/
./usr/share/doc/crc24/README.md.gz
./usr/share/doc/crc24/changelog.gz
./usr/share/doc/crc24/copyright
./usr/share/fish/
./usr/share/fish/vendor_completions.d/
./usr/share/fish/vendor_completions.d/crc24.fish
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/crc24.1.gz
./usr/share/zsh/
./usr/share/zsh/vendor-completions/
./usr/share/zsh/vendor-completions/_crc24
LIST
dpkg-deb -c "$deb" >"$scratch/listing"
awk '{ print $6 }' "$scratch/listing" | LC_ALL=C sort >"$scratch/contents"
diff -u "$scratch/expected" "$scratch/contents" || fail "the package's contents (+) differ from the expected ones (-)"
awk '$2 != "root/root"' "$scratch/listing" | grep . && fail "entries not owned by root/root"

field() { dpkg-deb -f "$deb" "$1"; }
while read -r name value; do
    [ "$(field "$name")" = "$value" ] || fail "$name is '$(field "$name")', expected '$value'"
done <<FIELDS
Package crc24
Version $version
Architecture $arch
Section utils
Priority optional
Maintainer $contact
FIELDS
depends=$(field Depends)
echo "Depends: $depends"
printf '%s\n' "$depends" | grep -Eq '(^|, )libc6( |,|$)' || fail "Depends does not name libc6"
# What a cross build links comes from the cross packages, which the target system never has.
printf '%s\n' "$depends" | grep -Eq -- '-cross|:' && fail "Depends names a cross package or an architecture"

dpkg-deb -x "$deb" "$scratch/root"
doc=$scratch/root/usr/share/doc/crc24 man=$scratch/root/usr/share/man/man1/crc24.1.gz

# Compressed as they were installed, without the name or time that would make two builds differ.
while read -r packed original; do
    gzip -dc "$packed" | cmp -s - "$original" || fail "$(basename "$packed") does not hold $original"
    header=$(od -An -tx1 -N8 "$packed" | tr -d ' ')
    [ "$header" = 1f8b080000000000 ] || fail "$(basename "$packed") has a name or a time in its header: $header"
done <<FILES
$man $source/man/crc24.1
$doc/README.md.gz $source/README.md
FILES

# The copyright file in the machine-readable format, with LICENSE's holder and terms.
head -n 1 "$doc/copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable: $(head -n 1 "$doc/copyright")"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qx "Copyright: $holder" "$doc/copyright" || fail "the copyright file does not name '$holder'"
sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' >"$scratch/terms"
sed '1,/^Copyright (c) /d' "$source/LICENSE" | sed '1{/^$/d;}' | cmp -s - "$scratch/terms" ||
    fail "the copyright file's Expat terms are not those of LICENSE: $(cat "$scratch/terms")"

# The changelog of a native package, for this version, signed by the maintainer.
gzip -dc "$doc/changelog.gz" >"$scratch/changelog"
for name in Version Maintainer; do
    got=$(dpkg-parsechangelog -l "$scratch/changelog" -S "$name") || fail "dpkg-parsechangelog failed"
    [ "$got" = "$(field "$name")" ] || fail "the changelog's $name is '$got', the package's '$(field "$name")'"
done

summary=$(field Description | head -n 1)
name_line=$(gzip -dc "$man" | sed -n '/^\.SH NAME/{n;s/^crc24 \\- //p;}')
[ "$summary" = "$name_line" ] || fail "the summary '$summary' is not the man page's NAME line '$name_line'"
field Description | tail -n +2 >"$scratch/long"
if ! grep -q 'RFC 4880' "$scratch/long" || ! grep -q '0xFF' "$scratch/long"; then
    fail "the long description does not say what is computed: $(cat "$scratch/long")"
fi
# The completions as they are, zsh's where Debian's zsh looks for those of packages.
share=$scratch/root/usr/share
while read -r original shipped; do
    cmp -s "$source/$original" "$share/$shipped" || fail "the package's $shipped is not $original"
done <<FILES
completions/crc24.bash bash-completion/completions/crc24
completions/_crc24 zsh/vendor-completions/_crc24
completions/crc24.fish fish/vendor_completions.d/crc24.fish
FILES
file "$scratch/root/usr/bin/crc24" | grep -q ', stripped' || fail "the packaged binary is not stripped"
check_binary "$scratch/root/usr/bin/crc24"

# libcrc24 in Debian's split: the runtime with its shlibs and ldconfig trigger, and the
# development files depending on exactly that runtime; each with its copyright and changelog.
multiarch=$(sed -n 's/^CMAKE_LIBRARY_ARCHITECTURE:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -n "$multiarch" ] || multiarch=$(awk -F'"' '/CMAKE_LIBRARY_ARCHITECTURE /{ print $2 }' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake)
runtime=$scratch/out/libcrc24-1_${version}_$arch.deb dev=$scratch/out/libcrc24-dev_${version}_$arch.deb
files_of() { dpkg-deb -c "$1" | awk '$6 !~ /\/$/ { print $6 }' | LC_ALL=C sort; }
lib=./usr/lib/$multiarch
printf '%s\n' "$lib/libcrc24.so.1" "$lib/libcrc24.so.1.0.0" ./usr/share/doc/libcrc24-1/changelog.gz \
    ./usr/share/doc/libcrc24-1/copyright | LC_ALL=C sort >"$scratch/expected"
files_of "$runtime" | diff -u "$scratch/expected" - || fail "libcrc24-1's files (+) differ from the expected ones (-)"
printf '%s\n' ./usr/include/crc24.h "$lib/libcrc24.a" "$lib/libcrc24.so" "$lib/pkgconfig/crc24.pc" \
    "$lib/cmake/crc24/crc24-config.cmake" "$lib/cmake/crc24/crc24-config-version.cmake" \
    "$lib/cmake/crc24/crc24-targets.cmake" "$lib/cmake/crc24/crc24-targets-$(printf '%s' "${config:-noconfig}" | tr '[:upper:]' '[:lower:]').cmake" \
    ./usr/share/man/man3/crc24.3.gz ./usr/share/doc/libcrc24-dev/changelog.gz ./usr/share/doc/libcrc24-dev/copyright |
    LC_ALL=C sort >"$scratch/expected"
files_of "$dev" | diff -u "$scratch/expected" - || fail "libcrc24-dev's files (+) differ from the expected ones (-)"
dpkg-deb -e "$runtime" "$scratch/runtime-control"
grep -qx "libcrc24 1 libcrc24-1 (>= $version)" "$scratch/runtime-control/shlibs" || fail "libcrc24-1's shlibs: $(cat "$scratch/runtime-control/shlibs")"
grep -qx 'activate-noawait ldconfig' "$scratch/runtime-control/triggers" || fail "libcrc24-1 has no ldconfig trigger"
[ ! -e "$scratch/runtime-control/postinst" ] || fail "libcrc24-1 has a postinst"
[ "$(dpkg-deb -f "$dev" Depends)" = "libcrc24-1 (= $version)" ] || fail "libcrc24-dev depends on '$(dpkg-deb -f "$dev" Depends)'"
printf '%s\n' "$depends" | grep -q libcrc24 && fail "the command's package depends on the library: $depends"
echo "libcrc24-1: Depends: $(dpkg-deb -f "$runtime" Depends)"
