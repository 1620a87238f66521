#!/usr/bin/env bash
# Builds the two libFuzzer targets with clang into fuzz-build/, from CMake's own source lists
# (the CALVORIN_FUZZ option: AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer's
# coverage on the engine and the command line's library).
#   fuzz/build.sh                      build fuzz-build/form_fuzz and fuzz-build/batch_fuzz
#   fuzz-build/form_fuzz -dict=fuzz/form.dict fuzz-build/corpus-form fuzz/corpus-seed/form
#   fuzz-build/batch_fuzz -dict=fuzz/batch.dict fuzz-build/corpus-batch fuzz/corpus-seed/batch
# For a long run add -max_total_time=1800 -timeout=10 -jobs=4 -workers=4; -jobs writes its
# fuzz-N.log files into the current directory, so run the two from different directories.
# Keep every input that crashed, hung or leaked (the crash-*, timeout-*, leak-* files), and
# one of each fatal program error it reached, under
# fuzz/corpus-regressions/{form,batch}/: test_cli replays them, and the seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
out=fuzz-build
mkdir -p "$out/corpus-form" "$out/corpus-batch"

# A source clang cannot compile is built by g++ (fuzz/compile.sh).
cmake -S . -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
  -DCMAKE_CXX_COMPILER_LAUNCHER="$PWD/fuzz/compile.sh" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DCALVORIN_FUZZ=ON -DCALVORIN_GUI=OFF -DCALVORIN_TESTS=OFF -DCALVORIN_BENCH=OFF >/dev/null
cmake --build "$out" --target form_fuzz batch_fuzz
