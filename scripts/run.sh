#!/usr/bin/env bash
# Installs what is missing, builds scanshow and starts it from bin/. Without a display it
# runs on a virtual Xvfb screen.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build
cmake --build build --target scanshow -j"$(nproc)"

cd bin
if [[ -n "${DISPLAY:-}" ]]; then
	exec ./scanshow
fi
echo "No DISPLAY: starting scanshow on a virtual 1920x1080 Xvfb screen; nothing is shown there, its log is below. Stop it with Ctrl+C."
exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24 +extension GLX" ./scanshow
