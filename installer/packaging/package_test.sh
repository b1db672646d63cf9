#!/bin/sh
# Builds the .deb, checks its maintainer scripts, unpacks it with
# dpkg-deb -x into a scratch root, runs the installer's Linux steps from the
# unpacked tree against that root (velmarit-setup, then Installer /u) and
# checks that removal leaves exactly the unpacked files.
set -eu
cmake=$1
build=$2
"$cmake" --build "$build" --target package >/dev/null
deb=$(ls -t "$build"/packages/velmarit_*.deb | head -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg-deb -I "$deb" | grep -q 'Depends: .*ppp' || fail "no dependency on ppp"
dpkg-deb -e "$deb" "$scratch/control"
grep -q 'velmarit-setup install' "$scratch/control/postinst" || fail "postinst does not run the Linux steps"
grep -q 'velmarit-setup remove' "$scratch/control/prerm" || fail "prerm does not remove them"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
prefix="$root/usr/lib/velmarit"
for file in bin/CardDash bin/QuickDial \
            bin/Installer bin/velmarit-setup bin/DiskMonitor bin/libProgressPane.so bin/libWizWatch.so \
            bin/libDrvSetup.so velmarit-modeswitch Driver/WinXP/velmarmtser.inf Driver/Win2K/velmarmtmdm.inf \
            Localize/installer/Setup.ini Localize/installer/en/Setup.ini Localize/resource/resource.txt; do
    [ -e "$prefix/$file" ] || fail "missing $file"
done
(cd "$root" && find . ! -type d | sort) > "$scratch/unpacked"

# The Linux steps against the scratch root, from the unpacked programs.
"$prefix/bin/velmarit-setup" install --root "$root" --dns1 61.139.2.69 >/dev/null
for file in etc/udev/rules.d/61-velmarit-card.rules "etc/ppp/peers/High Speed Data" etc/chatscripts/velmarit \
            etc/ppp/ip-up.d/velmarit-dns etc/ppp/ip-down.d/velmarit-dns \
            usr/share/applications/velmarit-carddash.desktop usr/share/applications/velmarit-quickdial.desktop \
            usr/share/icons/hicolor/scalable/apps/velmarit-carddash.svg; do
    [ -f "$root/$file" ] || fail "the Linux steps did not write $file"
done
grep -q 'RUN+="/usr/lib/velmarit/velmarit-modeswitch /dev/%k"' "$root/etc/udev/rules.d/61-velmarit-card.rules" \
    || fail "the rules do not run the packaged helper"
grep -q '^replacedefaultroute$' "$root/etc/ppp/peers/High Speed Data" || fail "no replacedefaultroute"
[ "$(stat -c %a "$root/etc/ppp/peers/High Speed Data")" = 644 ] || fail "peer file mode"
[ "$(stat -c %a "$root/etc/ppp/ip-up.d/velmarit-dns")" = 755 ] || fail "hook mode"
[ "$(stat -c %u "$root/etc/ppp/peers/High Speed Data")" = "$(id -u)" ] || fail "peer file owner"
grep -q '^Exec=.*/bin/QuickDial$' "$root/usr/share/applications/velmarit-quickdial.desktop" \
    || fail "QuickDial's desktop entry does not start QuickDial"
[ -L "$root/usr/bin/QuickDial" ] || fail "no QuickDial link in /usr/bin"

# The installer's removal from the unpacked tree takes them away again.
home="$scratch/home"
mkdir -p "$home"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    CARDDASH_SYSTEM_ROOT="$scratch/system" CARDDASH_DEVICE_TABLE="$scratch/devices.txt" VELMARIT_ROOT="$root" \
    "$prefix/bin/Installer" /u </dev/null >/dev/null || fail "Installer /u failed"
(cd "$root" && find . ! -type d | sort) > "$scratch/after"
diff "$scratch/unpacked" "$scratch/after" >&2 || fail "removal did not leave exactly the unpacked files"
echo "package OK: $(basename "$deb")"
