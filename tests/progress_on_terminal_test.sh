#!/bin/sh
# The progress indicator on a real terminal, a tmux pane: it shows while a large
# file is read, after the last result line, and afterwards the pane holds exactly
# what a run without a terminal writes.
# Usage: progress_on_terminal_test.sh COMMAND...  (the binary, or an emulator and the binary)
set -eu
command=""
for word in "$@"; do
    command="$command '$word'"
done
if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
tmux="tmux -S $work/socket -f /dev/null"
trap '$tmux kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*"
    for f in during after expected; do
        [ -f $f ] && { echo "--- $f"; cat $f; }
    done
    exit 1
}

printf abc >small
truncate -s 4G big  # sparse: long to read, no room on the disk
"$@" small big >expected 2>&1 &
without_terminal=$!

cat >run.sh <<EOF
$command small big & echo \$! >pid
wait \$!
echo \$? >status
exec sleep 600
EOF
$tmux new-session -d -x 100 -y 30 "sh run.sh"
until [ -s pid ]; do sleep 0.01; done
pid=$(cat pid)

# Let the command run in short slices and look at the pane while it is stopped, so
# that its end cannot come between the indicator being drawn and the look.
tries=0
while :; do
    kill -STOP "$pid"
    sleep 0.05  # for tmux to take in what was written
    $tmux capture-pane -p >during
    if grep -Eq '^ +small: 1077960  +[0-9]+%  +[0-9.]+ [kMGT]?B/s$' during; then
        break
    fi
    [ ! -s status ] || fail "the read ended before the indicator was seen"
    tries=$((tries + 1))
    [ $tries -lt 2000 ] || fail "no indicator within 2000 looks"
    kill -CONT "$pid"
    sleep 0.02
done
kill -CONT "$pid"

until [ -s status ]; do sleep 0.05; done
[ "$(cat status)" = 0 ] || fail "status $(cat status)"
sleep 0.5  # for the last of it to reach the pane
$tmux capture-pane -p >after
wait $without_terminal

# The pane's unused rows at the bottom are no output; a CR before a line end is how a
# Windows program ends its lines in a file.
trim() { tr -d '\r' <"$1" | awk '{ line[NR] = $0 } NF { last = NR } END { for (i = 1; i <= last; i++) print line[i] }'; }
[ "$(trim after)" = "$(trim expected)" ] || fail "the pane differs from a run without a terminal"
echo "indicator seen after $tries looks; the pane ends as without a terminal"
