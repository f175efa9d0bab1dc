# Sourced by the end-to-end scripts after they have checked their tools:
# re-runs the calling script, once, on a virtual X server of its own (at most
# E2E_SECONDS seconds, default 60), then gives it $work, a fresh folder that
# is removed on exit, with the program's temporary, settings, output and
# runtime folders in it, and the X11 platform for Qt.
if [ -z "${TESSALY_E2E_INNER:-}" ]; then
  TESSALY_E2E_INNER=1 exec timeout "${E2E_SECONDS:-60}" \
    xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/tmp" "$work/config" "$work/out" "$work/runtime"
chmod 700 "$work/runtime"
export TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
export QT_QPA_PLATFORM=xcb
