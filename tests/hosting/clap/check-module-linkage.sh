#!/usr/bin/env bash
# One file is all a user installs: the module exports clap_entry and nothing else, and needs no
# library beyond the C library, libm, pthread and the dynamic loader.
set -euo pipefail
module=${1:?usage: check-module-linkage.sh MODULE}
fail=0

exported=$(nm -D --defined-only "$module" | awk '{print $NF}' | sort)
if [[ "$exported" != "clap_entry" ]]; then
  echo "exported symbols other than clap_entry:"; echo "$exported"; fail=1
fi

while read -r library; do
  case "$library" in
    libc.so.6|libm.so.6|libpthread.so.0|ld-linux-x86-64.so.2) ;;
    *) echo "needs $library"; fail=1 ;;
  esac
done < <(readelf -d "$module" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
exit $fail
