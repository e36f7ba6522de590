#!/bin/sh
# The zsh completion loads both ways, from fpath by compinit as installed and by source,
# binds crc24, and gives _arguments every option that --help names.
# Usage: completion_zsh.sh SOURCE_DIR CRC24
set -u
source=$1 crc24=$2
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
prepare_completion_test zsh "$crc24"
file=$source/completions/_crc24

zsh -n "$file" || fail "$file is not valid zsh"
zsh -fc 'fpath=($1 $fpath); autoload -U compinit; compinit -u -d $2; [[ $_comps[crc24] == _crc24 ]]' \
    zsh "$source/completions" "$scratch/zcompdump" || fail "compinit does not bind crc24 to _crc24 from fpath"
# Sourced, the file binds crc24; _crc24 then hands its specs to _arguments, here one a line.
zsh -fc 'autoload -U compinit; compinit -u -d $2; source $1 || exit 1
    [[ $_comps[crc24] == _crc24 ]] || { print "FAIL: sourced, $1 does not bind crc24"; exit 1 }
    _arguments() { print -rl -- "$@" }
    _crc24' zsh "$file" "$scratch/zcompdump" >"$scratch/specs" || { cat "$scratch/specs"; fail "sourcing $file failed"; }
# A spec is (EXCLUDED)*OPTION then + or = for an argument, then [DESCRIPTION].
sed -n 's/^\(([^)]*)\)\{0,1\}\*\{0,1\}\(-[^[+=]*\)[+=]\{0,1\}\[.*/\2/p' "$scratch/specs" | LC_ALL=C sort -u >"$scratch/offered"
failures=0
while read -r option; do
    grep -qxF -- "$option" "$scratch/offered" ||
        { echo "FAIL: --help names $option, the zsh completion does not offer it: $(paste -sd ' ' "$scratch/offered")"; failures=1; }
done <"$scratch/help_options"
exit $failures
