#!/bin/sh
# cmake --install puts libcrc24 under a prefix, and tests/consumer, a project of its own,
# builds against it there with find_package and with pkg-config, and passes its checks; a
# cross build's consumer is built with the same toolchain and run under its emulator.
# Usage: consumer.sh CMAKE CTEST BUILD_DIR SOURCE_DIR [CONFIG [TOOLCHAIN]]
set -u
cmake=$1 ctest=$2 build=$3 source=$4 config=${5:-} toolchain=${6:-}
# shellcheck source=tests/packaging/common.sh
. "$(dirname "$0")/common.sh"
need pkg-config

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" ${config:+--config "$config"} >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; fail "cmake --install failed"; }
config_dir=$(dirname "$(find "$prefix" -name crc24-config.cmake)")
pc_dir=$(dirname "$(find "$prefix" -name crc24.pc)")
# A cross toolchain searches only its target's root, and below the staging prefix.
PKG_CONFIG_LIBDIR=$pc_dir "$cmake" -S "$source/tests/consumer" -B "$scratch/consumer" -DCMAKE_BUILD_TYPE=Release \
    -Dcrc24_DIR="$config_dir" ${toolchain:+-DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_STAGING_PREFIX="$prefix"} \
    >"$scratch/configure.log" 2>&1 || { cat "$scratch/configure.log"; fail "the consumer does not configure"; }
"$cmake" --build "$scratch/consumer" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "the consumer does not build"; }
# A cross build's programs have no run path to a staged prefix; qemu-user hands the target's
# loader this variable alone.
lib=$(dirname "$(find "$prefix" -name 'libcrc24.so.1' | head -n 1)")
QEMU_SET_ENV=LD_LIBRARY_PATH=$lib "$ctest" --test-dir "$scratch/consumer" --output-on-failure -V >"$scratch/test.log" 2>&1 ||
    { cat "$scratch/test.log"; fail "the consumer's checks fail"; }
grep -E ': kernel .*failed$' "$scratch/test.log" | sed 's/^[0-9]*: //'
