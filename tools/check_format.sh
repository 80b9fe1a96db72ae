#!/usr/bin/env bash
# Checks that the C++ files of src/, tests/, bench/ and fuzz/ are formatted as the repository's
# .clang-format says (clang-format 14, the version the project pins). Prints each file that
# differs and how to fix it, and exits 1 if there is any; the tests run it
# (FormatTest.TheSourcesFollowClangFormat).
#   tools/check_format.sh [ROOT]
set -euo pipefail
root="${1:-$(dirname "$0")/..}"
cd "$root"
formatter=$(command -v clang-format-14 || true)
[[ -n "$formatter" ]] || { echo "clang-format-14 is missing (scripts/install-deps.sh --tests installs it)" >&2; exit 2; }
mapfile -d '' files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
# One run over every file; each difference is reported as "FILE:LINE:COL: error: ...".
mapfile -t differ < <("$formatter" --style=file --dry-run --Werror "${files[@]}" 2>&1 |
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)
if ((${#differ[@]})); then
  printf '%s\n' "${differ[@]}"
  echo "${#differ[@]} of ${#files[@]} files differ from .clang-format; run: clang-format-14 -i FILE..." >&2
  exit 1
fi
echo "format fine: ${#files[@]} files"
