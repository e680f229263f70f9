#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when missing.
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config libncurses-dev libxml2-dev libxml2-utils
          libssl-dev libgtest-dev libgmock-dev libbenchmark-dev libsqlite3-dev python3 python3-dbf
          libdbd-xbase-perl tmux ccache libqrencode-dev zbar-tools
          libcurl4-openssl-dev nlohmann-json3-dev lld clang libclang-rt-14-dev llvm locales
          python3-pyftpdlib librapidcheck-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
# The tests and the end-to-end scripts run as a Polish station does, under pl_PL.UTF-8.
if ! locale -a 2>/dev/null | grep -qix 'pl_PL\.utf-\?8'; then
  echo "Making the locale pl_PL.UTF-8"
  $sudo localedef -i pl_PL -c -f UTF-8 -A /usr/share/locale/locale.alias pl_PL.UTF-8
fi
