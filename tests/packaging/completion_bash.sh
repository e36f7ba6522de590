#!/bin/sh
# The bash completion, asked as bash asks it: COMP_WORDS split at the = as bash splits them
# (--new= is --new and =, the cursor on the =), COMP_CWORD, then the function that
# `complete -p crc24` names; COMPREPLY, sorted, is compared.
# Usage: completion_bash.sh SOURCE_DIR CRC24
set -u
source=$1 crc24=$2
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
prepare_completion_test bash "$crc24"

cd "$scratch/tree" && bash --norc --noprofile -s "$source/completions/crc24.bash" "$scratch/help_options" <<'BASH'
set -u
source "$1" || exit 1
failures=0
function=$(complete -p crc24 | sed -n 's/.*-F \([^ ]*\) crc24$/\1/p')
[[ $function ]] || { echo "FAIL: the file does not register a function for crc24"; exit 1; }
# compopt works only inside real completion: note what is asked instead.
compopt() { asked+=" $*"; }

# ask WORD...: the completion of the last WORD, into $got (sorted) and $asked (what compopt was told).
ask() {
    COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE="$*" COMP_POINT=${#COMP_LINE}
    COMPREPLY=() asked=''
    "$function" crc24 "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
}

# The words up to the cursor | the replies.
while IFS='|' read -r line expected; do
    read -ra words <<<"$line"
    [[ $line == *' ' ]] && words+=('')
    ask "${words[@]}"
    [[ $got == "$expected" ]] || { echo "FAIL: '$line' gives '$got', expected '$expected'"; failures=1; }
done <<'CASES'
crc24 --che|--check
crc24 -C |other sub
crc24 --directory =|other sub
crc24 --dire = s|sub
crc24 -C sub --new =|deep
crc24 -C sub |deep x
crc24 -qC sub |deep x
crc24 -Csub |deep x
crc24 --directory = sub --new |deep
crc24 -C sub -c |--c-file a.crc other sub
crc24 -C sub --check -- |--c-file a.crc other sub
crc24 @s|@sub/
crc24 @a|@a.crc 
crc24 --n|--new= --null
crc24 --c|--check
crc24 -- --c|--c-file
crc24 a.crc --c|--c-file
crc24 -c -q a.crc -|--c-file
CASES

# An option that takes its directory after = leaves the cursor after it.
ask crc24 --dir
[[ $got == --directory= && $asked == *nospace* ]] ||
    { echo "FAIL: '--dir' gives '$got' with '$asked', expected '--directory=' with nospace"; failures=1; }

# Every option that --help names is offered.
ask crc24 -
while read -r option; do
    [[ " $got " == *" $option "* || " $got " == *" $option= "* ]] ||
        { echo "FAIL: --help names $option, the completion does not offer it: $got"; failures=1; }
done <"$2"
exit $failures
BASH
