#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job: the sample CD's
# setup, which installs the catalogue and the support library into QELM_ROOT
# and starts the viewer. On a machine without a display the whole run happens
# unattended under Xvfb, and a screenshot of the main window is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build build --target all -j "$(nproc)"

cd_dir=$PWD/build/cd
reg=$PWD/build/tools/reg/reg
reader_key='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\AcroRd32.exe'

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=1
    screenshot=$PWD/build/main-window.png
    rm -f "$screenshot"
    export QELM_UNATTENDED=1 QELM_VIEWER_SCREENSHOT=$screenshot
    for display in $(seq 90 120); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
    done
    Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
    export DISPLAY=":$display"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
    echo "No display: running unattended on Xvfb $DISPLAY (message boxes answered yes on standard error)."
fi

# The first run on a machine without a PDF reader offers the reader's
# installer; the second then installs the catalogue and starts the viewer.
if ! "$reg" query "$reader_key" /v Path >/dev/null 2>&1; then
    "$cd_dir/setup" || { echo "setup ended without installing the reader." >&2; exit 1; }
fi
"$cd_dir/setup"

if [ "$headless" = 1 ]; then
    # The viewer writes the screenshot once its main window shows the home page, then ends.
    for _ in $(seq 600); do
        [ -s "$screenshot" ] && break
        sleep 0.2
    done
    if [ -s "$screenshot" ]; then
        echo "The viewer ran on the installed catalogue; screenshot of its main window: $screenshot"
    else
        echo "The viewer did not show its main window within two minutes." >&2
        exit 1
    fi
fi
