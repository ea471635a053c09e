# Sourced by the Ardour tests: a private Ardour environment in a work folder with a copy of the
# bundle, found the way Ardour finds each format.
#   ardour_prepare FORMAT BUNDLE WORK      (FORMAT: VST3 or LV2)
# Exports XDG_CONFIG_HOME, XDG_CACHE_HOME, HOLLOWAVE_WORK, HOLLOWAVE_FORMAT and the format's plug-in
# path; for VST3 it runs Ardour's scanner first (the Lua tool and the GUI never scan by themselves).
ardour_prepare() {
  local format=$1 bundle=$2 work=$3
  mkdir -p "$work/plugins" "$work/cache" "$work/config/ardour7/scripts" "$work/config/ardour7/export"
  cp -r "$bundle" "$work/plugins/"
  export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" HOLLOWAVE_WORK="$work" HOLLOWAVE_FORMAT="$format"
  case $format in
    VST3)
      local module="$work/plugins/Morvane-Hollowave.vst3/Contents/x86_64-linux/Morvane-Hollowave.so"
      # Ardour ignores an index entry that is not strictly newer, in whole seconds, than the module.
      touch -d '-1 minute' "$module"
      export VST3_PATH="$work/plugins"
      LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$work/plugins/Morvane-Hollowave.vst3" \
        >"$work/scan.log" 2>&1 || true
      ;;
    # Ardour reads LV2 bundles itself at start-up; only this folder and the system's are searched.
    LV2) export LV2_PATH="$work/plugins:/usr/lib/lv2" ;;
    *) echo "unknown format $format"; return 2 ;;
  esac
}

# The start of every headless session test: skips (exit 77) without Ardour, sets `work` to a new
# folder (removed on exit unless HOLLOWAVE_KEEP is set) holding the prepared environment, the
# player script and the float export format, and tells the session scripts where their shared
# Lua lives.
#   ardour_session_work FORMAT BUNDLE SCRIPT_DIR
ardour_session_work() {
  local format=$1 bundle=$2 here=$3
  if ! command -v ardour7-lua >/dev/null || ! command -v sox >/dev/null || [[ ! -x /usr/lib/ardour7/ardour-vst3-scanner ]]; then
    echo "Ardour is not installed (scripts/install-deps --hosts)"
    exit 77
  fi
  work=$(mktemp -d)
  [[ -n "${HOLLOWAVE_KEEP:-}" ]] || trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/export"
  ardour_prepare "$format" "$bundle" "$work"
  cp "$here/hollowave_player.lua" "$work/config/ardour7/scripts/"
  cp "$here/hollowave-float.format" "$here/hollowave-float.preset" "$work/config/ardour7/export/"
  export HOLLOWAVE_SCRIPTS=$here
}
