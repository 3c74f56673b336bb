#!/usr/bin/env bash
# Fails, naming them, when tracked C++ files differ from .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
report=$(git ls-files -z '*.cpp' '*.h' '*.cc' | xargs -0 -r clang-format --dry-run -Werror 2>&1) || status=$?
[ "$status" -eq 0 ] && exit 0

# clang-format reports each difference as "FILE:LINE:COLUMN: error: ...".
files=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if [ -z "$files" ]; then
    printf '%s\n' "$report" >&2
    echo "clang-format failed." >&2
    exit 1
fi
echo "Not formatted with clang-format ($(printf '%s\n' "$files" | wc -l) files):" >&2
printf '%s\n' "$files" | sed 's/^/  /' >&2
exit 1
