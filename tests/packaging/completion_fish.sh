#!/bin/sh
# The fish completion, asked as fish asks it: `complete -C LINE` with the file loaded.
# Usage: completion_fish.sh SOURCE_DIR CRC24
set -u
source=$1 crc24=$2
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
prepare_completion_test fish "$crc24"

# complete_line LINE: the candidates for LINE, without their descriptions, sorted.
complete_line() {
    (cd "$scratch/tree" && fish --no-config -c "source \$argv[1]; complete -C \$argv[2]" \
        "$source/completions/crc24.fish" "$1") | cut -f1 | LC_ALL=C sort | paste -sd ' ' -
}

failures=0
# The line up to the cursor | the candidates.
while IFS='|' read -r line expected; do
    got=$(complete_line "$line")
    [ "$got" = "$expected" ] || { echo "FAIL: '$line' gives '$got', expected '$expected'"; failures=1; }
done <<'CASES'
crc24 --che|--check
crc24 -C |other/ sub/
crc24 --directory=|--directory=other/ --directory=sub/
crc24 --new s|sub/
crc24 --new=s|--new=sub/
crc24 @s|@sub/
crc24 @a|@a.crc
crc24 -c a|a.crc
crc24 -C sub |deep/ x
crc24 -qC sub |deep/ x
crc24 --directory=sub |deep/ x
crc24 -C sub --new=|--new=deep/
crc24 -C sub -c |--c-file a.crc other/ sub/
crc24 -cC sub |--c-file a.crc other/ sub/
crc24 -C sub @s|@sub/
CASES

# Every option that --help names is offered.
offered=" $(complete_line 'crc24 -') "
while read -r option; do
    case $offered in *" $option "*) ;; *)
        echo "FAIL: --help names $option, the fish completion does not offer it:$offered"
        failures=1 ;;
    esac
done <"$scratch/help_options"
exit $failures
