#!/usr/bin/env bash
# One command to set up, build and start glintmarsh, or to build and run the whole test suite.
#   ./setup.sh run    install what is missing, build the game, start it
#   ./setup.sh test   check that no include crosses a layer upward, install what is missing,
#                     build everything, run the tests (twice: a plain build with warnings as
#                     errors, and a build with address and undefined-behaviour sanitizers),
#                     then run each fuzz target briefly
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
  run|test) ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac

# The layering needs nothing installed or built: fail before the long part.
if [ "$mode" = test ]; then
  tools/check_layers.sh
fi

# Debian 12 packages the build needs (the last two lines only for tests, fuzzing and benchmarks).
packages=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev zlib1g-dev libminizip-dev libpng-dev libjpeg-dev libpugixml-dev
  libopenmpt-dev libvorbis-dev libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev libmuparser-dev
  clang libclang-rt-14-dev locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing; install them, then run this command again:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The tests read and write numbers under a locale with a decimal comma; a fresh machine has none.
if [ "$mode" = test ] && ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "The locale de_DE.UTF-8 that the tests use is missing; make it, then run this command again:" >&2
    echo "  sudo localedef -i de_DE -f UTF-8 de_DE.UTF-8" >&2
    exit 1
  fi
  echo "Making the locale de_DE.UTF-8"
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}

if [ "$mode" = run ]; then
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DGLINT_BUILD_TESTS=OFF -DGLINT_BUILD_BENCH=OFF
  cmake --build build/release --target game_folder -j "$jobs"
  exec build/release/game/glintmarsh
fi

# Tests: the plain build first (it also builds the tools and benchmarks), then the sanitizers.
cmake -S . -B build/ci -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLINT_WERROR=ON
cmake --build build/ci -j "$jobs"
ctest --test-dir build/ci -j "$jobs" --output-on-failure --timeout 300

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLINT_WERROR=ON \
      -DGLINT_SANITIZE=ON -DGLINT_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600

# Fuzzing: clang with libFuzzer, each target for a few seconds (FUZZ_SECONDS to change it).
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DGLINT_FUZZ=ON -DGLINT_BUILD_TESTS=OFF -DGLINT_BUILD_BENCH=OFF
cmake --build build/fuzz --target fuzz_all -j "$jobs"
for target in build/fuzz/fuzz/*_fuzz; do
  [ -x "$target" ] || continue
  name=$(basename "$target" _fuzz)
  corpus=build/fuzz/corpus/$name
  mkdir -p "$corpus"
  seeds=tests/fuzz/corpus/$name
  [ -d "$seeds" ] || seeds=
  echo "fuzzing $name"
  "$target" -max_total_time="${FUZZ_SECONDS:-10}" -timeout=5 -rss_limit_mb=1024 \
            -print_final_stats=0 "$corpus" $seeds 2>build/fuzz/$name.log \
    || { tail -50 build/fuzz/$name.log; exit 1; }
done
echo "all tests and fuzz runs passed"
