#!/usr/bin/env bash
# Builds the two libFuzzer targets with clang into fuzz-build/, apart from the CMake build.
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
mkdir -p "$out/obj" "$out/corpus-form" "$out/corpus-batch"

CXX=${CXX:-clang++}
flags=(-std=c++20 -g -O1 -fno-omit-frame-pointer -Isrc -Ifuzz
       -DCALVORIN_VERSION='"fuzz"'
       -fsanitize=address,undefined -fno-sanitize-recover=all)

sources=(src/core/*.cpp src/formulas/*.cpp src/input/*.cpp src/reports/*.cpp
         src/cli/batch.cpp src/cli/csv.cpp src/cli/request.cpp src/cli/json_output.cpp
         src/cli/inputs.cpp src/cli/messages.cpp src/cli/results.cpp)
objects=()
for src in "${sources[@]}"; do
  obj="$out/obj/$(echo "$src" | tr / _).o"
  objects+=("$obj")
  if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ]; then
    echo "$CXX -c $src"
    # A source clang cannot compile (it lacks some C++20 the code may use, such as a
    # lambda capturing a structured binding) is built by g++, uninstrumented, and said so.
    { "$CXX" "${flags[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$obj" 2>"$obj.log" ||
      { echo "note: $src built by g++ without instrumentation"
        g++ -std=c++20 -g -O1 -Isrc -DCALVORIN_VERSION='"fuzz"' -c "$src" -o "$obj"; }; } &
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do wait -n; done
done
wait

for target in form_fuzz batch_fuzz; do
  echo "$CXX $target"
  "$CXX" "${flags[@]}" -fsanitize=fuzzer "fuzz/$target.cpp" "${objects[@]}" -pthread \
    -o "$out/$target"
done
