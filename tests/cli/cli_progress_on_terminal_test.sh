#!/bin/sh
# The progress meter on a real terminal, a tmux pane: it shows while a large file is
# read, on a line of its own right below the last result line, which has left whole,
# and afterwards the pane holds exactly what a run without a terminal writes. Narrowed
# while it stands, it is drawn no more; interrupted, it is taken back, the command ends
# as Ctrl-C ends it, and the last result line stays whole.
# The test hands out the large file's reads itself, so the pane is looked at while the
# command waits for the next one, and no timing decides what the test sees.
# Usage: cli_progress_on_terminal_test.sh [--gate LIBRARY] [--wine] COMMAND...
#   (the binary, or an emulator and the binary)
# --gate: LIBRARY is the io_fault library. Preloaded into the command, it holds each read
#   of the large file, a sparse regular file, until the test lets it through, and tells
#   when the next one waits. Without it, the large file is a FIFO that the test fills,
#   and the resize is skipped: it needs to know which read each look comes at.
# --wine: wine's console keeps its width when the pane is resized, so that part is
#   skipped, and it hands on the low byte of Windows' Ctrl-C status.
set -eu
on_wine=false
gate=""
while :; do
    case $1 in
    --wine) on_wine=true ;;
    --gate)
        gate=$2
        shift
        ;;
    *) break ;;
    esac
    shift
done
command=""
for word in "$@"; do
    command="$command '$word'"
done
if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed"
    exit 77
fi

work=$(mktemp -d)
# Each run has a server of its own: a new one on the socket of one still shutting down
# may exit at once.
runs=0
tmux_run() { tmux -S "$work/socket$runs" -f /dev/null "$@"; }
trap 'tmux_run kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"
fail() {
    echo "FAIL: $*"
    for f in narrowed during after expected; do
        [ -f $f ] && { echo "--- $f"; cat $f; }
    done
    exit 1
}

# Until "$2"... holds; false once $1 seconds have gone by.
await() {
    give_up=$(($(date +%s) + $1))
    shift
    until "$@"; do
        [ "$(date +%s)" -lt $give_up ] || return 1
        sleep 0.02
    done
}

printf abc >small
big=the-big-file-with-a-long-name  # long enough to be cut on a narrower pane
if [ -n "$gate" ]; then
    size=256M  # holes, no room on the disk; a thousand reads of a block
    truncate -s $size $big
    meter="$big  +[0-9]+%  +[0-9.]+ [kMGT]?B/s *"
    # On a disk said not to spin, so that the default threads share the file on any machine.
    preload="env LD_PRELOAD='$gate' IO_FAULT_FILE=$big IO_FAULT_GATE='$work/gate' IO_FAULT_ROTATIONAL=0"
    preload="$preload ASAN_OPTIONS=verify_asan_link_order=0"
else
    size=64M
    total=67108864
    chunk=65536  # what a pipe holds
    mkfifo $big
    meter="$big  +[0-9.]+ [kMGT]?B  +[0-9.]+ [kMGT]?B/s *"
    preload=""
fi
mkdir plain
(cd plain && printf abc >small && truncate -s $size $big && "$@" small $big) >expected 2>&1

# The command runs in the foreground, so that Ctrl-C reaches it; the shell outlives it.
cat >run.sh <<END
trap : INT
$preload $command small $big
echo \$? >status
exec sleep 600
END

# Starts the command in a new pane, 100 columns wide, with CRC24_THREADS=$1. Descriptor 3
# is then the write end of the gate, or of the FIFO: held before the command opens its
# read end, which wine would otherwise find at its end.
start_run() {
    if [ $runs -gt 0 ]; then
        exec 3>&-
        tmux_run kill-server 2>/dev/null || true
    fi
    runs=$((runs + 1))
    rm -f status narrowed during after gate
    if [ -n "$gate" ]; then
        mkfifo gate
        : >gate.arrived
        exec 3<>gate
    else
        exec 3<>$big
        fed=0
    fi
    tmux_run new-session -d -x 100 -y 30 "CRC24_THREADS=$1 sh run.sh" 3>&-
    tty=$(tmux_run display -p '#{pane_tty}')
}

ended() { [ -s status ]; }
reads_waiting() { [ $(($(wc -c <gate.arrived))) -ge "$1" ] || ended; }

# Lets one more read of the large file through; with the gate, returns once another
# waits, or the command has ended.
let_through() {
    if [ -n "$gate" ]; then
        waiting=$(($(wc -c <gate.arrived)))
        printf x >&3
        await 60 reads_waiting $((waiting + 1)) || fail "no read of the large file came after one let through"
    else
        fed=$((fed + chunk))
        [ "$fed" -lt "$total" ] || fail "no meter while the FIFO was filled"
        timeout 60 head -c "$chunk" /dev/zero >&3 || fail "the command took no bytes from the FIFO"
    fi
}

# Lets the rest of the reads through: the command goes on to its end.
let_all_through() {
    if [ -z "$gate" ]; then
        timeout 120 head -c $((total - fed)) /dev/zero >&3 || fail "the command took no bytes from the FIFO"
    fi
    exec 3>&-
}

# Returns once tmux has taken in everything the command wrote so far: the title that the
# test writes to the pane's terminal after it has come through.
settled=0
pane_settled() {
    settled=$((settled + 1))
    # From a child: opening a terminal never makes it the controlling one of a process that
    # is not the leader of its session.
    (printf '\033]2;look %d\033\134' "$settled" >"$tty")
    await 20 title_is "look $settled" || fail "tmux took in nothing more"
}
title_is() { [ "$(tmux_run display -p '#{pane_title}')" = "$1" ]; }
cursor() { tmux_run display -p '#{cursor_x} #{cursor_y}'; }

result_line=' +small: 1077960'
shows_meter() {
    tmux_run capture-pane -p >during
    grep -Ex -A 1 "$result_line" during | tail -n 1 | grep -Eqx "$meter"
}

# Lets reads through until the meter stands right below the first result line.
see_meter() {
    if [ -n "$gate" ]; then
        # The first read waits: the file has started. The meter keeps quiet for half a
        # second after that, so only a read let through later can draw it.
        await 60 reads_waiting 1 || fail "the large file was never read"
        sleep 0.6
    fi
    steps=0
    until shows_meter; do
        ! ended || fail "the command ended before the meter was seen"
        let_through
        if [ -n "$gate" ]; then pane_settled; else sleep 0.05; fi
        steps=$((steps + 1))
        [ $steps -lt 400 ] || fail "no meter right below the first result line after 400 reads"
    done
}

# The pane's unused rows at the bottom are no output; a CR before a line end is how a
# Windows program ends its lines in a file.
trim() { tr -d '\r' <"$1" | awk '{ line[NR] = $0 } NF { last = NR } END { for (i = 1; i <= last; i++) print line[i] }'; }
# The pane once the command has ended, when it holds what it should; the last output can
# reach it after the status.
pane_after() {
    tmux_run capture-pane -p >after
    "$@"
}
as_expected() { [ "$(trim after)" = "$(trim expected)" ]; }
ended_with() {
    await 300 ended || fail "the command did not end"
    [ "$(cat status)" = "$1" ] || fail "status $(cat status), not $1"
}

# The default threads read the large file together, while the meter follows them.
start_run ""
see_meter
if [ -n "$gate" ] && [ "$(nproc)" -gt 2 ]; then
    await 60 reads_waiting 3 || fail "the large file was read by one thread alone"
fi
let_all_through
ended_with 0
await 20 pane_after as_expected || fail "the pane differs from a run without a terminal"
echo "meter seen after $steps reads let through; the pane ends as without a terminal"

if $on_wine; then
    echo "resize skipped: wine's console keeps its width"
elif [ -z "$gate" ]; then
    echo "resize skipped: without the gate no look is known to come at a read"
else
    start_run 1
    see_meter
    # At 45 columns the meter's line of 49 no longer fits in its row, though a cut one
    # would: it is left as it stands, a line end goes below it, and it is drawn no more.
    tmux_run resize-window -x 45
    narrower() { [ "$(stty -F "$tty" size)" = "30 45" ]; }
    await 20 narrower || fail "the terminal never got narrower"
    pane_settled
    tmux_run capture-pane -p >narrowed
    before=$(cursor)
    # The meter looks at the width at most four times a second: each read let through
    # after a pause as long comes at a look.
    sleep 0.3
    let_through
    pane_settled
    tmux_run capture-pane -p >during
    cmp -s narrowed during || fail "the meter was drawn again at the new width"
    [ "$(cursor)" = "0 $((${before#* } + 1))" ] || fail "the cursor went from $before to $(cursor), not below the meter"
    for _ in 1 2 3; do
        sleep 0.3
        let_through
    done
    pane_settled
    tmux_run capture-pane -p >during
    cmp -s narrowed during || fail "the meter was drawn again at a later look"
    tmux_run resize-window -x 100
    let_all_through
    ended_with 0
    # Widened again, the pane rejoins its lines: the meter's line stands where it was
    # left, and every result line is whole.
    left_alone() {
        [ "$(grep -Ecx "$meter" after)" = 1 ] || return 1
        grep -Evx "$meter" after >after-lines
        [ "$(trim after-lines)" = "$(trim expected)" ]
    }
    await 20 pane_after left_alone || fail "the pane shows more than the meter left alone"
    echo "narrowed: the meter was left alone"
fi

start_run 1
see_meter
tmux_run send-keys C-c
if $on_wine; then ended_with 58; else ended_with 130; fi
# The terminal's ^C lands on the meter's line, below the whole result line.
taken_back() { ! grep -Eq '[0-9]%|B/s' after && grep -Eqx "$result_line" after; }
await 20 pane_after taken_back || fail "the meter stands after Ctrl-C, or the result line is not as written"
echo "interrupted: the meter was taken back"
