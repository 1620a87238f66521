#!/usr/bin/env bash
# Compiler launcher of the fuzz build: runs clang's compile command as it is; a source clang
# cannot compile (clang 14 lacks some C++20 the code may use, such as a lambda capturing a
# structured binding) is compiled by g++ instead, without instrumentation, and said so.
set -u
if errors=$("$@" 2>&1); then
  [ -n "$errors" ] && printf '%s\n' "$errors" >&2
  exit 0
fi
shift   # clang++
args=()
source=""
while (($#)); do
  case $1 in
    -MT | -MF | -o | -isystem) args+=("$1" "$2"); shift ;;
    -c) args+=("$1" "$2"); source=$2; shift ;;
    -I* | -D* | -std=* | -g | -O* | -MD) args+=("$1") ;;
    *) ;;   # the sanitizers and clang's other flags
  esac
  shift
done
echo "note: $source built by g++ without instrumentation" >&2
exec g++ "${args[@]}"
