#!/bin/sh
# The progress indicator on a real terminal, a tmux pane: it shows while a large
# file is read, after the last result line, and afterwards the pane holds exactly
# what a run without a terminal writes. Narrowed while it stands, it is drawn no
# more; interrupted, it is taken back and the command ends as Ctrl-C ends it.
# Usage: progress_on_terminal_test.sh [--wine] COMMAND...  (the binary, or an emulator and the binary)
# --wine: wine's console keeps its width when the pane is resized, so that part is
# skipped, and it hands on the low byte of Windows' Ctrl-C status.
set -eu
on_wine=false
if [ "$1" = --wine ]; then
    on_wine=true
    shift
fi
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
    for f in narrowed during after expected; do
        [ -f $f ] && { echo "--- $f"; cat $f; }
    done
    exit 1
}

printf abc >small
truncate -s 16G big  # sparse: long to read, no room on the disk
"$@" small big >expected 2>&1 &
without_terminal=$!

# The command runs in the foreground, so that Ctrl-C reaches it; the shell outlives it.
cat >run.sh <<END
trap : INT
sh -c 'echo \$\$ >pid; exec "\$@"' sh $command small big
echo \$? >status
exec sleep 600
END

# Starts the command in a new pane, 100 columns wide, with CRC24_THREADS=$1, and returns
# once the indicator stands after the first result line; the command is then stopped.
start_and_see_indicator() {
    $tmux kill-server 2>/dev/null || true
    rm -f pid status narrowed during after
    $tmux new-session -d -x 100 -y 30 "CRC24_THREADS=$1 sh run.sh"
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
}

ended_with() {
    kill -CONT "$pid"
    until [ -s status ]; do sleep 0.05; done
    [ "$(cat status)" = "$1" ] || fail "status $(cat status), not $1"
    sleep 0.5  # for the last of it to reach the pane
    $tmux capture-pane -p >after
}

# The pane's unused rows at the bottom are no output; a CR before a line end is how a
# Windows program ends its lines in a file.
trim() { tr -d '\r' <"$1" | awk '{ line[NR] = $0 } NF { last = NR } END { for (i = 1; i <= last; i++) print line[i] }'; }
wait $without_terminal

# The default threads read the big file together, while the indicator follows them.
start_and_see_indicator ""
looks=$tries
ended_with 0
[ "$(trim after)" = "$(trim expected)" ] || fail "the pane differs from a run without a terminal"
echo "indicator seen after $looks looks; the pane ends as without a terminal"

if $on_wine; then
    echo "resize skipped: wine's console keeps its width"
else
    start_and_see_indicator 1  # one thread: the read outlasts the looks
    # 60 columns leave no room after "small: 1077960", in column 51: the drawn indicator
    # wraps to the next row, and no more is written there, where backspaces cannot reach.
    $tmux resize-window -x 60
    sleep 0.1
    $tmux capture-pane -p >narrowed
    kill -CONT "$pid"
    sleep 1.5  # six quarter seconds
    kill -STOP "$pid"
    $tmux capture-pane -p >during
    [ ! -s status ] || fail "the read ended before the indicator was looked at"
    cmp -s narrowed during || fail "the indicator was drawn again at the new width"
    $tmux resize-window -x 100
    ended_with 0
    # Widened again, the pane rejoins the line, with the indicator left as it was drawn.
    sed -E 's/(small: 1077960)  +[0-9]+%  +[0-9.]+ [kMGT]?B\/s$/\1/' after >after-line
    [ "$(trim after-line)" = "$(trim expected)" ] || fail "the pane shows more than the indicator left alone"
    echo "narrowed: the indicator was left alone"
fi

start_and_see_indicator 1
$tmux send-keys C-c  # the signal waits for the stopped command to go on
if $on_wine; then ended_with 58; else ended_with 130; fi
! grep -Eq '[0-9]%|B/s' after || fail "the indicator stands after Ctrl-C"
grep -Eq '^ +small: 1077960( *\^C)? *$' after || fail "the result line after Ctrl-C is not as written"
echo "interrupted: the indicator was taken back"
