#!/bin/sh
# The zsh completion: it loads both ways, from fpath by compinit as installed and by source,
# binds crc24, gives _arguments every option that --help names, and answers as zsh asks it:
# an interactive zsh in a pseudo-terminal completes each line with TAB, and every match that
# reaches compadd is noted.
# Usage: completion_zsh.sh SOURCE_DIR CRC24
set -u
source=$1 crc24=$2
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
prepare_completion_test zsh "$crc24"
need timeout
file=$source/completions/_crc24

zsh -n "$file" || fail "$file is not valid zsh"
zsh -fc 'fpath=($1 $fpath); autoload -U compinit; compinit -u -d $2; [[ $_comps[crc24] == _crc24 ]]' \
    zsh "$source/completions" "$scratch/zcompdump" || fail "compinit does not bind crc24 to _crc24 from fpath"
# Sourced, the file binds crc24; _crc24 then hands its specs to _arguments, here one a line.
zsh -fc 'autoload -U compinit; compinit -u -d $2; source $1 || exit 1
    [[ $_comps[crc24] == _crc24 ]] || { print "FAIL: sourced, $1 does not bind crc24"; exit 1 }
    _arguments() { print -rl -- "$@" }
    _crc24' zsh "$file" "$scratch/zcompdump" >"$scratch/specs" || { cat "$scratch/specs"; fail "sourcing $file failed"; }
# An _arguments entry is (EXCLUDED)*OPTION then + or = for an argument, then [DESCRIPTION].
sed -n 's/^\(([^)]*)\)\{0,1\}\*\{0,1\}\(-[^[+=]*\)[+=]\{0,1\}\[.*/\2/p' "$scratch/specs" | LC_ALL=C sort -u >"$scratch/offered"
failures=0
while read -r option; do
    grep -qxF -- "$option" "$scratch/offered" ||
        { echo "FAIL: --help names $option, the zsh completion does not offer it: $(paste -sd ' ' "$scratch/offered")"; failures=1; }
done <"$scratch/help_options"

# The line up to the cursor | the matches, sorted, without a prefix that compset took off.
cat >"$scratch/cases" <<'CASES'
crc24 --che|--check
crc24 -C |other sub
crc24 --directory=s|sub
crc24 -C sub --new=|deep
crc24 -C sub |deep x
crc24 -qC sub |deep x
crc24 --directory=sub |deep x
crc24 -C sub -c a|a.crc
crc24 @s|sub
CASES
# Each case's TAB, then a line that prints an end mark, which the driver waits for. The
# marks and the matches are spelt apart where they are typed, so that the echo of the typing
# never passes for them.
timeout 60 zsh -f -c '
    zmodload zsh/zpty || exit 77
    zpty shell zsh -f -i
    zpty -w shell "PS1=; fpath=($1 \$fpath); autoload -U compinit; compinit -u -d $3; cd $4"
    zpty -w shell "compadd() { if [[ \" \$* \" == *\" -\"[OAD]\" \"* ]]; then builtin compadd \"\$@\"; return; fi
        local -a hits; builtin compadd -A hits \"\$@\"; (( \$#hits )) && print -rl -- \"<\"\"match>\"\${^hits}
        builtin compadd \"\$@\"; }"
    # Typing ahead of the first prompt may be lost: the cases wait for it.
    zpty -w shell "print \"<\"\"ready>\""
    zpty -r shell out "*<ready>*" || exit 1
    n=0
    while IFS="|" read -r line expected; do
        zpty -w -n shell "$line"$'\''\t'\''
        zpty -w shell $'\''\C-u'\''"print \"<\"\"end$((++n))>\""
        zpty -r shell out "*<end$n>*" || exit 1
        print -r -- "$out" | tr -d "\r" | sed -n "s/^.*<match>//p" | LC_ALL=C sort -u | paste -sd " " - >$2/got$n
    done <$2/cases
    zpty -d shell' zsh "$source/completions" "$scratch" "$scratch/zcompdump" "$scratch/tree"
status=$?
[ $status = 0 ] || { [ $status = 77 ] && exit 77; fail "the interactive zsh did not answer (status $status)"; }
n=0
while IFS='|' read -r line expected; do
    n=$((n + 1))
    got=$(cat "$scratch/got$n")
    [ "$got" = "$expected" ] || { echo "FAIL: '$line' gives '$got', expected '$expected'"; failures=1; }
done <"$scratch/cases"
exit $failures
