#!/usr/bin/env bash
# The C++ sources keep the project's .clang-format: clang-format changes none of them (what it
# would change is printed, file and line).
#   format_check.sh SOURCE_DIR [CLANG_FORMAT]
set -u
cd "$1" || exit 1
tool=${2:-clang-format}
git ls-files -z '*.cpp' '*.h' | xargs -0 -n 25 -P "$(nproc)" "$tool" --dry-run --Werror
