# shellcheck shell=sh
# Sourced by the packaging tests: skip or fail with a reason, a scratch folder, and the
# check that a shipped binary is a working crc24.

# CTest counts status 77 as a skipped test.
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

fail() {
    echo "FAIL: $*"
    exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# target PROGRAM ARGS...: runs a binary built here, under EMULATOR (a command line, such as
# qemu-user's with its options) when the build is for another CPU.
target() {
    # shellcheck disable=SC2086
    ${EMULATOR:-} "$@"
}

# check_binary PATH: the version texts name PATH, and a file holding "abc" gets its value.
check_binary() {
    expected="$1: \$Revision: 1.4 \$"
    got=$(target "$1" -v 2>&1 >/dev/null) && fail "$1 -v exited with status 0, expected 1"
    [ "$(printf '%s\n' "$got" | head -n 1)" = "$expected" ] || fail "$1 -v wrote '$got', expected '$expected' first"
    got_out=$(target "$1" --version 2>/dev/null) || fail "$1 --version failed"
    printf '%s\n' "$got_out" | head -n 1 | grep -qx 'crc24 [0-9][0-9.]*' ||
        fail "$1 --version wrote '$got_out', not 'crc24 VERSION' first"
    [ "$(printf '%s\n' "$got_out" | tail -n +2)" = "$got" ] || fail "$1 --version wrote '$got_out', unlike -v after its first line"
    printf abc >"$scratch/abc"
    target "$1" "$scratch/abc" 2>/dev/null | grep -q ': 1077960$' || fail "$1 gives a wrong value for \"abc\""
}

# help_options BINARY: every option that BINARY's --help names, one a line, without its
# argument: the word after the program name in the usage lines, and the leading words of
# the option lines, up to the blanks before their description.
help_options() {
    target "$1" --help | awk '
        /^(usage:| +)[^ -][^ ]* -/ { sub(/^(usage:)? +[^ ]+ /, ""); print $1; next }
        /^  -/ { sub(/^  /, ""); sub(/   .*/, ""); print }' |
        grep -oE -- '--?[[:alnum:]][[:alnum:]-]*' | LC_ALL=C sort -u
}

# prepare_completion_test SHELL CRC24: skips without SHELL, writes to $scratch/help_options
# the options that CRC24's --help names, and makes a small tree for the completions,
# $scratch/tree: a report, a file named like an option, and directories.
prepare_completion_test() {
    need "$1"
    help_options "$2" >"$scratch/help_options" || fail "$2 --help failed"
    mkdir -p "$scratch/tree/sub/deep" "$scratch/tree/other"
    : >"$scratch/tree/a.crc"
    : >"$scratch/tree/--c-file"
    : >"$scratch/tree/sub/x"
}
