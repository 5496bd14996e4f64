#!/usr/bin/env bash
# Fails when the product code or the benchmarks spell a compiler extension that MSVC rejects (GCC's
# attributes, builtins, inline assembly, vector types, typeof) or one that only MSVC knows
# (__declspec). The one header that keys such spellings on the compiler, and gives each compiler
# its own form, is the exception.
#
#   tools/check-portable-source.sh [ROOT]    (ROOT: the repository, by default this one)
set -eu
root=${1:-"$(dirname "$0")/.."}
cd "$root"

allowed=source/engine/blocks/CompilerSpecific.h
pattern='__attribute__|__builtin_|\b(__)?asm(__)?\b|vector_size|\b(__)?typeof(__)?\b|__declspec'

found=$(grep -rnE --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.cc' "$pattern" source bench |
    grep -v "^$allowed:" || true)
if [ -n "$found" ]; then
    echo "Compiler-specific spellings outside $allowed (use or extend that header instead):" >&2
    echo "$found" >&2
    exit 1
fi
echo "portable source: no compiler-specific spellings outside $allowed"
