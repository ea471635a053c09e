#!/usr/bin/env bash
# One file is all a user installs. Checks a built module (ELF on Linux, PE on Windows):
#  - it exports exactly its entry points, nothing of the plug-in's own or of the C++ runtime;
#  - it needs nothing but the system's libraries: libc, libm, libX11, libXext and the loader's
#    own (ld-linux, libpthread, libdl) on Linux; kernel32, user32, gdi32 and the system C runtime
#    on Windows (no libstdc++, libgcc or winpthread DLL beside it, and nothing else a module
#    does not declare as EXTRA_LIBRARIES);
#  - a release module carries no debug sections (they would only make the download larger and
#    show our internals): given "release" as the fifth argument.
# usage: check-module-linkage.sh MODULE "ENTRY;POINTS" ["EXTRA;LIBRARIES"] [OBJDUMP] [release]
set -euo pipefail
module=${1:?usage: check-module-linkage.sh MODULE ENTRY_POINTS [EXTRA_LIBRARIES] [OBJDUMP] [release]}
entry_points=${2:?entry points missing}
extra_libraries=${3:-}
objdump=${4:-objdump}
release=${5:-}
fail=0

expected=$(tr ';' '\n' <<<"$entry_points" | sed '/^$/d' | sort)
allowed_extra=" $(tr ';' ' ' <<<"$extra_libraries" | tr '[:upper:]' '[:lower:]') "

if "$objdump" -f "$module" | grep -q 'file format pei-'; then
  # PE: the export table's name list, and the DLL of every import descriptor.
  headers=$("$objdump" -p "$module")
  exported=$(awk '/\[Ordinal\/Name Pointer\] Table/{table=1; next} table && /^[ \t]*\[/{print $NF; next} table{table=0}' \
               <<<"$headers" | sort)
  libraries=$(sed -n 's/^\s*DLL Name: \(.*\)$/\1/p' <<<"$headers")
  is_system() {
    case "${1,,}" in
      kernel32.dll|user32.dll|gdi32.dll|msvcrt.dll|ucrtbase.dll|api-ms-win-crt-*.dll) return 0 ;;
    esac
    return 1
  }
else
  exported=$(nm -D --defined-only "$module" | awk '{print $NF}' | sort)
  libraries=$(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  is_system() {
    case "$1" in
      libc.so.6|libm.so.6|libX11.so.6|libXext.so.6|ld-linux-x86-64.so.2|ld-linux-aarch64.so.1|libpthread.so.0|libdl.so.2)
        return 0 ;;
    esac
    return 1
  }
fi

if [[ "$exported" != "$expected" ]]; then
  echo "exports differ from the entry points."
  echo "expected:"; sed 's/^/  /' <<<"$expected"
  echo "exported:"; sed 's/^/  /' <<<"$exported"
  fail=1
fi

while read -r library; do
  [[ -z "$library" ]] && continue
  if is_system "$library" || [[ "$allowed_extra" == *" ${library,,} "* ]]; then
    continue
  fi
  echo "needs a library that is not the system's: $library"
  fail=1
done <<<"$libraries"

if [[ "$release" == release ]]; then
  debug_sections=$("$objdump" -h "$module" | awk '$2 ~ /^\.z?debug/ {print $2}' | tr '\n' ' ')
  if [[ -n "$debug_sections" ]]; then
    echo "a release module with debug sections: $debug_sections"
    fail=1
  fi
fi

[[ $fail == 0 ]] && echo "$(basename "$module"): exports exactly $(tr '\n' ' ' <<<"$expected")and needs only system libraries${release:+, no debug sections}"
exit $fail
