#!/usr/bin/env bash
# Fails, naming them, when tracked C++ files differ from .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."

unformatted=()
while IFS= read -r -d '' file; do
    clang-format --dry-run -Werror "$file" >/dev/null 2>&1 || unformatted+=("$file")
done < <(git ls-files -z '*.cpp' '*.h' '*.cc')

if [ ${#unformatted[@]} -gt 0 ]; then
    echo "Not formatted with clang-format (${#unformatted[@]} files):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
