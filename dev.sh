#!/usr/bin/env bash
# Set-up, build, run and test of CALVORIN on Debian 12.
#   ./dev.sh run    install what is missing, build, start the desktop calculator
#   ./dev.sh test   install what is missing, build and run every test (the C++ suites,
#                   then the Python package's), then again under AddressSanitizer and
#                   UndefinedBehaviorSanitizer
#   ./dev.sh build  install what is missing and build (build/)
#   ./dev.sh fuzz   install clang and its fuzzing runtime, build the fuzz targets with CMake
#                   (fuzz-build/)
set -euo pipefail
cd "$(dirname "$0")"

packages=(g++ cmake ninja-build pkg-config libgtest-dev libbenchmark-dev qt6-base-dev
          libgl-dev libcli11-dev nlohmann-json3-dev fonts-liberation
          pybind11-dev python3-dev python3-numpy python3-pandas python3-dask
          python3-distributed python3-pytest help2man python3-venv python3-setuptools
          python3-wheel python3-build mypy)

install_missing() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$(nproc)"
}

run_tests() {
  local dir=$1
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)")
}

# The Python package's tests with Debian's Python, against the package and calvorin-cli of
# build dir $1; the further arguments NAME=VALUE are environment settings, the rest pytest's.
# pytest's status 5 means it found no tests, which is a failure here.
run_python_tests() {
  local dir=$1 status=0 settings=()
  shift
  while (($#)) && [[ $1 == *=* ]]; do
    settings+=("$1")
    shift
  done
  env PYTHONPATH="$PWD/$dir/python" CALVORIN_CLI="$PWD/$dir/calvorin-cli" "${settings[@]}" \
    /usr/bin/python3 -m pytest -q -p no:cacheprovider "$@" tests/python || status=$?
  if [ "$status" -eq 5 ]; then
    echo "pytest found no tests in tests/python" >&2
    return 1
  fi
  return "$status"
}

case "${1:-}" in
  run)
    install_missing
    build build >/dev/null
    exec build/src/app/calvorin
    ;;
  build)
    install_missing
    build build
    ;;
  test)
    install_missing
    build build
    run_tests build
    run_python_tests build
    build build-asan -DCALVORIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
    export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    run_tests build-asan
    # The instrumented extension in Debian's uninstrumented Python: the sanitizer runtimes
    # loaded first; no leak check, since the interpreter keeps its objects to the end. The
    # tests that install the package anew ran in the normal build (they would build it under
    # the preloaded runtimes).
    run_python_tests build-asan \
      LD_PRELOAD="$(g++ -print-file-name=libasan.so) $(g++ -print-file-name=libubsan.so)" \
      ASAN_OPTIONS=detect_leaks=0:abort_on_error=0 -m "not install"
    ;;
  fuzz)
    packages=(clang libclang-rt-14-dev g++ cmake ninja-build libcli11-dev nlohmann-json3-dev)
    install_missing
    exec fuzz/build.sh
    ;;
  *)
    echo "usage: $0 run|test|build|fuzz" >&2
    exit 2
    ;;
esac
