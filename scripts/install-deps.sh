#!/usr/bin/env bash
# Installs the Debian packages the build, the show and the tests need.
# Only missing packages are installed; when everything is present this does
# nothing and needs no network.
set -euo pipefail

packages=(
  build-essential cmake pkg-config make
  libsdl1.2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libglx-mesa0
  libpng-dev libjpeg-dev libvorbis-dev lib3ds-dev libexpat1-dev libebur128-dev
  libfreetype-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth ffmpeg parallel rsync openssh-client openssh-server
  python3 python3-numpy
  clang libclang-rt-14-dev valgrind
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
# Packages that carry a service (openssh-server, for the test's own sshd)
# are installed without starting it: the tests start what they need on
# 127.0.0.1, and a machine gains no listening server by `make deps`. A
# policy of the system's own is left as it is.
policy=/usr/sbin/policy-rc.d
if [ ! -e "$policy" ]; then
  printf '#!/bin/sh\n# made by vendra make deps during its install; removed after\nexit 101\n' | $sudo tee "$policy" >/dev/null
  $sudo chmod 755 "$policy"
  trap '$sudo rm -f "$policy"' EXIT
fi
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
