#!/usr/bin/env bash
# Installs what the build and the tests need and a fresh machine may lack
# (Debian packages). Does nothing when everything is present.
set -euo pipefail

packages=(cmake ninja-build time g++ clang libgtest-dev libbenchmark-dev libclang-rt-14-dev libcli11-dev libtbb-dev nlohmann-json3-dev python3-jsonschema libplplot-dev plplot-driver-cairo libpng-dev libtomlplusplus-dev libboost-math-dev librandom123-dev libkainjow-mustache-dev libssl-dev python3-html5lib tidy chromium poppler-utils libopenmpi-dev openmpi-bin libceres-dev pybind11-dev python3-dev python3-numpy python3-pytest python3-matplotlib)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
