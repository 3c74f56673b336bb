#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages the build and the tests need.
# Idempotent: quiet and quick when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format lld
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin qt6-pdf-dev qt6-translations-l10n
    libsqlite3-dev sqlite3 libpq-dev postgresql
    googletest libgtest-dev libbenchmark-dev
    xvfb xauth xdotool openbox poppler-utils fonts-dejavu-core xdg-utils desktop-file-utils locales
    libreofficekit-dev libreoffice-core libreoffice-writer libreoffice-calc libreoffice-draw
    libmicrohttpd-dev zlib1g-dev libssl-dev chromium libpoppler-cpp-dev
    libxlsxwriter-dev nlohmann-json3-dev libsodium-dev
    libcurl4-openssl-dev python3 openssl
    libstemmer-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
