#!/bin/sh
# The card's udev rules on a plug: the add events of the card in its modem
# face (the USB device, then its modem and interface-1 ports) replayed with
# "udevadm test" against umockdev devices, with the card's rules and without
# them; each run repeated, the median printed. Needs root, udev and umockdev.
#
#   bench/udev_replay.sh [build folder] [runs]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-9}
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
rules=$folder/61-velmarit-card.rules
"$build/bin/velmarit-setup" print rules > "$rules"
devices=$here/installer/tests/udev-devices.umockdev
events="/devices/pci0000:00/usb1/1-1 /devices/pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0
        /devices/pci0000:00/usb1/1-1/1-1:1.1/ttyUSB1/tty/ttyUSB1"

# Milliseconds of one replay of the three events.
replay() {
    start=$(date +%s%N)
    for event in $events; do
        unshare -m sh "$here/installer/tests/udev-replay.sh" "$1" "$devices" "$event" >/dev/null 2>&1
    done
    echo $((($(date +%s%N) - start) / 1000000))
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

for with in "$rules" -; do
    times=$(i=0; while [ $i -lt "$runs" ]; do replay "$with"; i=$((i + 1)); done)
    label=$([ "$with" = - ] && echo "udev's own rules only" || echo "with the card's rules")
    echo "$label: median $(echo "$times" | median) ms for the three add events ($runs runs)"
done
