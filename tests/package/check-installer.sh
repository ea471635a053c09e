#!/usr/bin/env bash
# The Windows installer under wine, in a fresh private prefix, as a user or an IT department runs
# it: silent with /S, it puts the VST3 bundle and the CLAP module into the 64-bit Common Files
# folders, where the Windows test hosts load them and they render the same bits as the Linux
# modules, and the VST3 module reports the version the installer registers; a second install
# over the first replaces it (a file an older version left in the bundle goes, the registered
# version is the new one); the uninstaller, silent too, removes both plug-ins and its own entry.
# On 32-bit Windows (a 32-bit wine prefix) the installer refuses and installs nothing.
# usage: check-installer.sh <dist folder> <windows module-render.paths> <windows package-tests.paths>
#                           <linux module-render.paths> <wine-run> <folder for the wine prefixes>
set -euo pipefail
dist=$(realpath "$1") windows_paths=$2 windows_tests=$3 linux_paths=$4 wine_run=$(realpath "$5") prefixes=$6
windows_program=$(sed -n 's/^program=//p' "$windows_paths")
module_version=$(sed -n 's/^module_version=//p' "$windows_tests")
linux_program=$(sed -n 's/^program=//p' "$linux_paths")
linux_clap=$(sed -n 's/^clap=//p' "$linux_paths")

shopt -s nullglob
installers=("$dist"/Morvane-Hollowave-*-windows-x64-setup.exe)
((${#installers[@]} == 1)) || { echo "expected one installer in $dist (scripts/package writes it)"; exit 1; }
installer=${installers[0]}
version=${installer##*/Morvane-Hollowave-}
version=${version%-windows-x64-setup.exe}

rm -rf "$prefixes"
mkdir -p "$prefixes"
prefix=$(realpath "$prefixes")/win64
export WINEDEBUG=-all
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
wine() { "$wine_run" "$prefix" "$@"; }
# Everything the installer or the uninstaller started has ended.
settle() { WINEPREFIX=$prefix "$wineserver" -w; }
common="$prefix/drive_c/Program Files/Common Files"
vst3_module="$common/VST3/Morvane-Hollowave.vst3/Contents/x86_64-win/Morvane-Hollowave.vst3"
clap_module="$common/CLAP/Morvane-Hollowave.clap"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Morvane-Hollowave'
registered() { wine reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r' | awk '$1 == "DisplayVersion" {print $3}'; }
fail=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux_program" material "$work/material.raw"
"$linux_program" clap "$linux_clap" "$work/material.raw" "$work/linux.raw"

install() {
  local status=0
  wine "$installer" /S || status=$?
  settle
  check "the installer with /S ends with status 0" "((status == 0))"
  check "the VST3 bundle is in Common Files\\VST3" '[[ -f $vst3_module ]]'
  check "the CLAP module is in Common Files\\CLAP" '[[ -f $clap_module ]]'
  check "nothing went to the 32-bit Common Files" '[[ ! -e "$prefix/drive_c/Program Files (x86)/Common Files/VST3/Morvane-Hollowave.vst3" ]]'
  check "the uninstall entry names version $version" '[[ $(registered) == "$version" ]]'
  local format path
  for format in clap vst3; do
    if [[ $format == clap ]]; then path='C:\Program Files\Common Files\CLAP\Morvane-Hollowave.clap'
    else path='C:\Program Files\Common Files\VST3\Morvane-Hollowave.vst3'; fi
    rm -f "$work/windows.raw"
    wine "$windows_program" "$format" "$path" "$work/material.raw" "$work/windows.raw"
    check "the installed $format module renders the Linux CLAP module's bits" \
      '"$linux_program" compare "$work/linux.raw" "$work/windows.raw" >/dev/null'
  done
  check "the installed VST3 module reports version $version" \
    '[[ $(wine "$module_version" "C:\Program Files\Common Files\VST3\Morvane-Hollowave.vst3" | tr -d "\r") == "$version" ]]'
}

echo "first install:"
install
# What an older version would have left: a file of its own in the bundle, its version registered.
touch "$common/VST3/Morvane-Hollowave.vst3/Contents/x86_64-win/left-by-0.0.9.txt"
wine reg add "$key" /v DisplayVersion /d 0.0.9 /f >/dev/null
echo "install over it:"
install
check "the older version's file is gone" '[[ ! -e "$common/VST3/Morvane-Hollowave.vst3/Contents/x86_64-win/left-by-0.0.9.txt" ]]'

echo "uninstall:"
uninstaller=$(wine reg query "$key" /v QuietUninstallString | tr -d '\r' | sed -n 's/.*REG_SZ *//p')
check "the uninstall entry has a silent uninstaller: $uninstaller" '[[ $uninstaller == *"Uninstall.exe\" /S" ]]'
wine 'C:\Program Files\Morvane\Hollowave\Uninstall.exe' /S
settle
check "the VST3 bundle is gone" '[[ ! -e "$common/VST3/Morvane-Hollowave.vst3" ]]'
check "the CLAP module is gone" '[[ ! -e $clap_module ]]'
check "the uninstall entry is gone" '! wine reg query "$key" >/dev/null 2>&1'
check "the program folder is gone" '[[ ! -e "$prefix/drive_c/Program Files/Morvane" ]]'

echo "32-bit Windows:"
prefix32=$(realpath "$prefixes")/win32
status=0
WINEARCH=win32 WINEPREFIX=$prefix32 /usr/lib/wine/wine wineboot --init >/dev/null 2>&1
WINEARCH=win32 WINEPREFIX=$prefix32 /usr/lib/wine/wine "$installer" /S || status=$?
WINEPREFIX=$prefix32 "$wineserver" -w
check "the installer refuses (status 2)" '((status == 2))'
check "and installs nothing" '[[ ! -e "$prefix32/drive_c/Program Files/Common Files/VST3/Morvane-Hollowave.vst3" && ! -e "$prefix32/drive_c/Program Files/Common Files/CLAP" ]]'
exit $fail
