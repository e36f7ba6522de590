#!/bin/sh
# The progress meter on a real terminal, a tmux pane: it shows while a large file is
# read, on a line of its own below the last result line, which has left whole, and
# afterwards the pane holds exactly what a run without a terminal writes. Narrowed
# while it stands, it is drawn no more; interrupted, it is taken back, the command ends
# as Ctrl-C ends it, and the last result line stays whole.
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
big=the-big-file-with-a-long-name  # long enough to be cut on a narrower pane
truncate -s 16G $big               # sparse: long to read, no room on the disk
"$@" small $big >expected 2>&1 &
without_terminal=$!

# The command runs in the foreground, so that Ctrl-C reaches it; the shell outlives it.
cat >run.sh <<END
trap : INT
sh -c 'echo \$\$ >pid; exec "\$@"' sh $command small $big
echo \$? >status
exec sleep 600
END

# Starts the command in a new pane, 100 columns wide, with CRC24_THREADS=$1, and returns
# once the meter stands below the first result line; the command is then stopped.
start_and_see_meter() {
    $tmux kill-server 2>/dev/null || true
    rm -f pid status narrowed during after
    $tmux new-session -d -x 100 -y 30 "CRC24_THREADS=$1 sh run.sh"
    until [ -s pid ]; do sleep 0.01; done
    pid=$(cat pid)
    # Let the command run in short slices and look at the pane while it is stopped, so
    # that its end cannot come between the meter being drawn and the look.
    tries=0
    while :; do
        kill -STOP "$pid"
        sleep 0.05  # for tmux to take in what was written
        $tmux capture-pane -p >during
        if grep -Eqx ' +small: 1077960' during && grep -Eqx "$meter" during; then
            break
        fi
        [ ! -s status ] || fail "the read ended before the meter was seen"
        tries=$((tries + 1))
        [ $tries -lt 2000 ] || fail "no meter within 2000 looks"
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

meter="$big  +[0-9]+%  +[0-9.]+ [kMGT]?B/s *"

# The pane's unused rows at the bottom are no output; a CR before a line end is how a
# Windows program ends its lines in a file.
trim() { tr -d '\r' <"$1" | awk '{ line[NR] = $0 } NF { last = NR } END { for (i = 1; i <= last; i++) print line[i] }'; }
wait $without_terminal

# The default threads read the big file together, while the meter follows them.
start_and_see_meter ""
looks=$tries
ended_with 0
[ "$(trim after)" = "$(trim expected)" ] || fail "the pane differs from a run without a terminal"
echo "meter seen after $looks looks; the pane ends as without a terminal"

if $on_wine; then
    echo "resize skipped: wine's console keeps its width"
else
    start_and_see_meter 1  # one thread: the read outlasts the looks
    # At 45 columns the meter's line of 49 no longer fits in its row, though a cut one
    # would: it is left as it stands, and drawn no more at the new width.
    $tmux resize-window -x 45
    sleep 0.1
    $tmux capture-pane -p >narrowed
    kill -CONT "$pid"
    sleep 1.5  # six quarter seconds
    kill -STOP "$pid"
    $tmux capture-pane -p >during
    [ ! -s status ] || fail "the read ended before the meter was looked at"
    cmp -s narrowed during || fail "the meter was drawn again at the new width"
    $tmux resize-window -x 100
    ended_with 0
    # Widened again, the pane rejoins its lines: the meter's line stands where it was
    # left, and every result line is whole.
    grep -Evx "$meter" after >after-lines
    [ "$(trim after-lines)" = "$(trim expected)" ] || fail "the pane shows more than the meter left alone"
    echo "narrowed: the meter was left alone"
fi

start_and_see_meter 1
$tmux send-keys C-c  # the signal waits for the stopped command to go on
if $on_wine; then ended_with 58; else ended_with 130; fi
! grep -Eq '[0-9]%|B/s' after || fail "the meter stands after Ctrl-C"
# The terminal's ^C lands on the meter's line, below the whole result line.
grep -Eqx ' +small: 1077960' after || fail "the result line after Ctrl-C is not as written"
echo "interrupted: the meter was taken back"
