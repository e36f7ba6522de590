#!/bin/sh
# The man page formats without a single groff warning.
# Usage: man_format.sh MAN_PAGE
set -u
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need groff

groff -man -ww -z "$1" >"$scratch/out" 2>&1 || { cat "$scratch/out"; fail "groff failed on $1"; }
[ ! -s "$scratch/out" ] || { cat "$scratch/out"; fail "groff warns about $1"; }
