#!/bin/sh
# Replays an add event of a umockdev device with "udevadm test" in the
# private mount namespace it is run in (unshare -m), with /run and /dev of
# its own, so that neither the machine's udev sees the rules nor its /dev the
# links udevadm makes.
#
#   unshare -m sh udev-replay.sh RULES|- DEVICES /devices/...
#
# RULES is a rules file put in /run/udev/rules.d ("-": none, udev's own
# only); DEVICES a umockdev description ('#' comment lines allowed).
set -e
mount -t tmpfs tmpfs /run
mkdir -p /run/udev/rules.d /run/hostdev
[ "$1" = - ] || cp "$1" /run/udev/rules.d/
grep -v '^#' "$2" > /run/devices.umockdev
mount --rbind /dev /run/hostdev
mount -t tmpfs tmpfs /dev
for node in null zero random urandom tty; do
    touch "/dev/$node"
    mount --bind "/run/hostdev/$node" "/dev/$node"
done
mkdir /dev/pts
mount -t devpts -o newinstance,ptmxmode=0666 devpts /dev/pts
ln -s pts/ptmx /dev/ptmx
exec umockdev-run -d /run/devices.umockdev -- udevadm test --action=add "/sys$3"
