#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# any of them is missing. Safe to run repeatedly.
set -euo pipefail

packages=(
  cmake ninja-build ccache g++ pkgconf
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libudev-dev umockdev libumockdev-dev libasound2-dev libcanberra-dev
  fonts-wqy-microhei xvfb xauth imagemagick xdotool ppp
  # The end-to-end runs (e2e/): a window manager, an XEmbed notification
  # area, a session bus with the accessibility bus, and the Python
  # bindings the runner drives the windows with.
  openbox tint2 dbus-daemon at-spi2-core python3 python3-gi python3-pyatspi python3-xlib
)
# The Debian package and its test (installer/packaging): dpkg-shlibdeps and
# file for CPack, lintian for the package test; udev (udevadm) to replay the
# card's rules in the installer's tests.
packages+=(dpkg-dev file lintian udev)
# The card's bus contract: qdbusxml2cpp makes the client's proxies from it,
# gdbus introspects a face for the check against it, and the tests run
# their own bus (dbus-daemon, above).
packages+=(qt6-base-dev-tools libglib2.0-bin)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
