#!/bin/sh
# cpack -G DEB makes crc24_<version>_<arch>.deb: the installed files under /usr, owned by root,
# the control fields, a Depends computed from the binary, and a stripped binary that works.
# Usage: package.sh CPACK BUILD_DIR VERSION [CONFIG]
set -u
cpack=$1 build=$2 version=$3 config=${4:-}
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need dpkg dpkg-deb dpkg-shlibdeps file

arch=$(dpkg --print-architecture)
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
./usr/share/doc/
./usr/share/doc/crc24/
./usr/share/doc/crc24/LICENSE
./usr/share/doc/crc24/README.md
./usr/share/man/
./usr/share/man/man1/
./usr/share/man/man1/crc24.1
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

dpkg-deb -x "$deb" "$scratch/root"
summary=$(field Description | head -n 1)
name_line=$(sed -n '/^\.SH NAME/{n;s/^crc24 \\- //p;}' "$scratch/root/usr/share/man/man1/crc24.1")
[ "$summary" = "$name_line" ] || fail "the summary '$summary' is not the man page's NAME line '$name_line'"
field Description | tail -n +2 >"$scratch/long"
if ! grep -q 'RFC 4880' "$scratch/long" || ! grep -q '0xFF' "$scratch/long"; then
    fail "the long description does not say what is computed: $(cat "$scratch/long")"
fi
file "$scratch/root/usr/bin/crc24" | grep -q ', stripped' || fail "the packaged binary is not stripped"
check_binary "$scratch/root/usr/bin/crc24"
