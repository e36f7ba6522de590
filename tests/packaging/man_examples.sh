#!/bin/sh
# Every example of the man page runs as written: each block between .EX and .EE under
# EXAMPLES, in the page's order, with sh -e, in one scratch folder holding a few .txt files,
# with crc24 on PATH. The trees /a and /b that the examples name are made in the scratch
# folder, /b an exact copy of /a: those two paths are the only words changed, so that a
# check of the copy finds everything OK and every example exits with status 0.
# Usage: man_examples.sh MAN_PAGE CRC24
set -u
page=$1 crc24=$2
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need awk sed cp

# The examples as the reader sees them: roff's escapes replaced by their characters. An
# escape or a request not known here stops the test, rather than run a command it mangled.
mkdir "$scratch/examples"
awk -v out="$scratch/examples" '
    BEGIN { split("aq \047 dq \" ti ~ ga ` ha ^ rs \\\\", pairs, " ")
            for (i = 1; i in pairs; i += 2) named[pairs[i]] = pairs[i + 1] }
    function unescaped(line,    text, c, name) {
        text = ""
        while ((i = index(line, "\\")) > 0) {
            text = text substr(line, 1, i - 1)
            c = substr(line, i + 1, 1)
            if (c == "-") text = text "-"
            else if (c == "e") text = text "\\"
            else if (c == "&") {}
            else if (c == "(" && (name = substr(line, i + 2, 2)) in named) { text = text named[name]; i += 2 }
            else { print "unknown escape \\" c " in: " line > "/dev/stderr"; exit 2 }
            line = substr(line, i + 2)
        }
        return text line
    }
    /^\.SH/ { examples = $2 == "EXAMPLES" }
    examples && /^\.EX/ { n++; file = sprintf("%s/%02d.sh", out, n); inside = 1; next }
    inside && /^\.EE/ { inside = 0; close(file); next }
    inside && /^\.\\"/ { next }
    inside && /^\./ { print "a request inside an example: " $0 > "/dev/stderr"; exit 2 }
    inside { print unescaped($0) > file }
' "$page" || fail "the examples of $page could not be read"
set -- "$scratch"/examples/*.sh
[ -f "$1" ] || fail "$page has no example under EXAMPLES between .EX and .EE"

mkdir -p "$scratch/bin" "$scratch/work" "$scratch/a/photos/2024"
if [ -n "${EMULATOR:-}" ]; then
    printf '#!/bin/sh\nexec %s "%s" "$@"\n' "$EMULATOR" "$crc24" >"$scratch/bin/crc24"
    chmod +x "$scratch/bin/crc24"
else
    ln -s "$crc24" "$scratch/bin/crc24"
fi
printf abc >"$scratch/work/notes.txt"
printf 'one\ntwo\n' >"$scratch/work/todo.txt"
printf '\377\330\377' >"$scratch/a/photos/cat.jpg"
printf 'beach' >"$scratch/a/photos/2024/beach.jpg"
cp -R "$scratch/a" "$scratch/b"

# /a or /b as a whole path or its first part, after a blank, a parenthesis or =; twice,
# since one match takes the blank that the next one starts with.
root="s#(^|[[:space:](=])/([ab])([/[:space:])]|\$)#\\1$scratch/\\2\\3#g"
failures=0
for example in "$@"; do
    sed -E "$root; $root" "$example" >"$example.run"
    echo "== example $(basename "$example" .sh):" && cat "$example"
    (cd "$scratch/work" && PATH=$scratch/bin:$PATH sh -e "$example.run") >"$example.log" 2>&1 && continue
    status=$?
    cat "$example.log"
    echo "FAIL: the example above exits with status $status"
    failures=1
done
echo "ran $# examples"
exit $failures
