#!/usr/bin/env bash
# Installs what the build needs (Debian packages), when something is missing;
# further packages may be named as arguments.
set -euo pipefail

packages=(cmake ninja-build g++ pkg-config libsdl2-dev libgtest-dev libgmock-dev libpng-dev zlib1g-dev
          libcli11-dev console-setup-linux "$@")
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
