#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test scanshow; does nothing when all
# of them are there already.
set -euo pipefail

packages=(
	cmake g++ make
	libglfw3-dev libglew-dev libfreeimage-dev libjsoncpp-dev
	libgtest-dev libbenchmark-dev libtiff-dev libjpeg62-turbo-dev zlib1g-dev
	xvfb xauth libgl1-mesa-dri
	libx11-dev libxext-dev libxtst-dev libxfixes-dev
)

missing=()
for package in "${packages[@]}"; do
	if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
		missing+=("$package")
	fi
done
if ((${#missing[@]} == 0)); then
	exit 0
fi

as_root=()
if ((EUID != 0)); then
	as_root=(sudo)
fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
