#!/bin/sh
# CI runs the README's test command exactly as a newcomer would type it, and no ctest call
# there passes when it finds no test at all.
# Usage: ci_run.sh SOURCE_DIR
set -u
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
run=$1/.ci/run

command=$(sed -n '/^# build, then run every test$/{n;p;}' "$1/README.md")
[ -n "$command" ] || fail "README.md has no command after '# build, then run every test'"
# `|| exit 1`, because `set -e` does not stop at a failing command inside an && chain; the
# line may stand indented in the step's function.
sed 's/^[[:space:]]*//' "$run" | grep -qxF "$command || exit 1" ||
    fail ".ci/run does not run the README's test command: $command"

grep -E '(^|[ &|;])ctest ' "$run" | grep -v -- '--no-tests=error' >"$scratch/lax"
[ ! -s "$scratch/lax" ] || fail "ctest without --no-tests=error in .ci/run: $(cat "$scratch/lax")"
echo "$command"
