#!/bin/sh
# The man page's EXIT STATUS and ERROR CODES list the same numbers as the README's tables.
# Usage: man_tables.sh SOURCE_DIR
set -u
readme=$1/README.md man=$1/man/crc24.1
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"

# The first cells of the numbered rows of the README table whose header row is $1.
readme_numbers() {
    awk -v header="$1" '
        index($0, header) == 1 { inside = 1; next }
        inside && /^\|---/ { next }
        inside && /^\| [0-9]+ \|/ { split($0, cell, "|"); gsub(/ /, "", cell[2]); print cell[2]; next }
        { inside = 0 }' "$readme" | LC_ALL=C sort
}

# The ".TP" / ".B number" tags of the man page's section $1.
man_numbers() {
    awk -v section="$1" '
        /^\.SH / { inside = ($0 == ".SH \"" section "\""); next }
        inside && previous == ".TP" && /^\.B [0-9]+$/ { print $2 }
        { previous = $0 }' "$man" | LC_ALL=C sort
}

# same WHAT README_HEADER MAN_SECTION
same() {
    readme_numbers "$2" >"$scratch/readme"
    man_numbers "$3" >"$scratch/man"
    [ -s "$scratch/readme" ] || fail "README.md has no table headed '$2'"
    [ -s "$scratch/man" ] || fail "man/crc24.1 has no $3 section with .TP/.B entries"
    diff -u --label "README.md $1" --label "man/crc24.1 $1" "$scratch/readme" "$scratch/man" ||
        fail "README.md and man/crc24.1 list different $1"
    echo "$1: $(tr '\n' ' ' <"$scratch/man")"
}

same "exit statuses" "| status | when |" "EXIT STATUS"
same "error codes" "| code | meaning |" "ERROR CODES"
