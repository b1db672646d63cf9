#!/bin/sh
# Checks that a shared library exports exactly the functions listed in a file.
set -eu
lib=$1
expected=$2
actual=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[TtWwDdBbVv]$/ {print $3}' | sort)
want=$(sort "$expected")
if [ "$actual" != "$want" ]; then
  echo "exported symbols differ from $expected:"
  printf '%s\n' "$actual" > /tmp/exports.actual.$$
  printf '%s\n' "$want" | diff - /tmp/exports.actual.$$ || true
  rm -f /tmp/exports.actual.$$
  exit 1
fi
echo "1 passed, 0 failed"
