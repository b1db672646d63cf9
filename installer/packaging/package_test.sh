#!/bin/sh
# The Debian package as Debian and an administrator see it. Builds the .deb,
# checks its control data and runs lintian (no error; every warning must be
# explained in installer/packaging/README.md), then installs it into a
# scratch root with dpkg (--instdir, the maintainer scripts run against that
# root through DPKG_ROOT) and checks there: the mode-switch helper starts
# from where it is installed and fails clearly on a node it cannot open, the
# set-up generated the pppd files from card.conf, an upgrade over itself
# keeps a changed card.conf, the installer's removal and dpkg's remove and
# purge leave exactly what they should.
#
#   package_test.sh <cmake> <build folder> <packaging source folder>
set -eu
cmake=$1
build=$2
source=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --build "$build" --target package >/dev/null
deb=$(ls -t "$build"/packages/velmarit_*.deb | head -n 1)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# --- Control data: dependencies from dpkg-shlibdeps, a real description.
dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' > "$scratch/depends"
for dependency in ppp udev libc6 libstdc++6 libqt6widgets6 libqt6dbus6 libasound2 libudev1 libcanberra0; do
    grep -Fqx "$dependency" "$scratch/depends" || fail "Depends lacks $dependency: $(tr '\n' ' ' < "$scratch/depends")"
done
dpkg-deb -f "$deb" Recommends | grep -q fonts-wqy-microhei || fail "fonts-wqy-microhei is not recommended"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 3 ] || fail "no extended description"
size=$(dpkg-deb -f "$deb" Installed-Size)
echo "Installed-Size: $size KiB"
[ "$size" -lt 15360 ] || fail "installed size $size KiB is not under 15 MiB"
dpkg-deb -c "$deb" | grep -q 'usr/lib/velmarit/bin/cardsim' && fail "the simulated card is in the product package"

# --- lintian: no error, every warning explained.
command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps.sh installs it)"
lintian --tag-display-limit 0 "$deb" > "$scratch/lintian" 2>&1 || true
cat "$scratch/lintian"
if grep -q '^E: ' "$scratch/lintian"; then fail "lintian reports errors"; fi
for tag in $(sed -n 's/^W: [^ ]* [^ ]*: \([^ ]*\).*/\1/p; s/^W: [^ ]*: \([^ ]*\).*/\1/p' "$scratch/lintian" | sort -u); do
    grep -q "\`$tag\`" "$source/README.md" || fail "lintian warning $tag is not explained in installer/packaging/README.md"
done

# --- Installed into a scratch root.
root="$scratch/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
# dpkg on the scratch root (which has none of the dependencies installed).
dpkg_root() {
    dpkg --instdir="$root" --admindir="$admin" --force-script-chrootless --force-depends \
        --force-not-root --log=/dev/null "$@" > "$scratch/dpkg.log" 2>&1 ||
        fail "dpkg $*: $(cat "$scratch/dpkg.log")"
}
# Every file under the root but dpkg's own records.
files() { (cd "$root" && find . ! -type d ! -path './var/lib/dpkg/*' | sort); }
package_files() {
    dpkg-query --admindir="$admin" -L velmarit | while read -r path; do
        [ -d "$root$path" ] && [ ! -L "$root$path" ] || echo ".$path"
    done | sort
}
dpkg_root -i "$deb"

# The helper starts (no missing library) and fails clearly on a node it
# cannot open, noting why for the dashboard.
helper="$root/usr/lib/velmarit/velmarit-modeswitch"
status=0
VELMARIT_ROOT="$root" "$helper" /dev/sg250 2> "$scratch/helper" || status=$?
[ "$status" = 1 ] || fail "the helper ended with $status: $(cat "$scratch/helper")"
grep -q 'cannot send the switch to /dev/sg250: No such file or directory (errno 2)' "$scratch/helper" ||
    fail "the helper said: $(cat "$scratch/helper")"
grep -q '^2 ' "$root/run/velmarit/modeswitch-sg250" || fail "the helper left no note of its failure"
status=0
"$helper" /etc/passwd 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "the helper took a path that is no SCSI generic node"
rm -rf "$root/run"

# The set-up generated its files from card.conf; the rules are the package's.
for file in "etc/ppp/peers/High Speed Data" etc/chatscripts/velmarit etc/ppp/ip-up.d/velmarit-dns \
            etc/ppp/ip-down.d/velmarit-dns var/lib/velmarit/setup-files; do
    [ -f "$root/$file" ] || fail "the set-up did not write $file"
done
grep -q 'chat -v -s -S -T' "$root/etc/ppp/peers/High Speed Data" || fail "chat does not report to pppd"
[ -f "$root/usr/lib/udev/rules.d/61-velmarit-card.rules" ] || fail "no udev rules in the package"
[ -e "$root/etc/udev" ] && fail "something wrote into /etc/udev"
[ "$(readlink "$root/usr/bin/CardDash")" = ../lib/velmarit/bin/CardDash ] || fail "/usr/bin/CardDash is not a relative link"
[ -f "$root/usr/lib/velmarit/Localize/resource/resource.txt" ] || fail "the texts are not beside the programs"
# The command line: its link, completion, manual page and bus interface; it
# runs from the package and finds its texts.
[ "$(readlink "$root/usr/bin/velmarit")" = ../lib/velmarit/bin/velmarit ] || fail "/usr/bin/velmarit is not a relative link"
for file in usr/share/bash-completion/completions/velmarit usr/share/man/man1/velmarit.1.gz \
            usr/share/dbus-1/interfaces/org.velmarit.Card1.xml; do
    [ -f "$root/$file" ] || fail "no $file in the package"
done
CARDDASH_LANG=en "$root/usr/lib/velmarit/bin/velmarit" --help | grep -q '^Usage: velmarit COMMAND' ||
    fail "the packaged velmarit does not show its help"
# What is on the disk is the package's files and what the set-up recorded.
{ package_files; sed 's|^|./|' "$root/var/lib/velmarit/setup-files"; echo ./var/lib/velmarit/setup-files; } |
    sort > "$scratch/expected"
files > "$scratch/installed"
diff "$scratch/expected" "$scratch/installed" >&2 || fail "installed files are not the package's and the set-up's"

# An upgrade over itself keeps the administrator's card.conf.
sed -i 's/^NUMBER=.*/NUMBER=*99#/; s/^DNS1=.*/DNS1=61.139.2.69/' "$root/etc/velmarit/card.conf"
dpkg_root -i "$deb"
grep -q '^NUMBER=\*99#$' "$root/etc/velmarit/card.conf" || fail "the upgrade reset card.conf"
grep -q ':-\*99#}' "$root/etc/ppp/peers/High Speed Data" || fail "the upgrade did not regenerate from card.conf"
grep -q 'up "61.139.2.69"' "$root/etc/ppp/ip-up.d/velmarit-dns" || fail "the DNS hook lost the servers"

# The installer's removal takes the set-up away and leaves the package's files.
home="$scratch/home"
mkdir -p "$home"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    CARDDASH_SYSTEM_ROOT="$scratch/system" CARDDASH_DEVICE_TABLE="$scratch/devices.txt" VELMARIT_ROOT="$root" \
    "$root/usr/lib/velmarit/bin/Installer" /u </dev/null >/dev/null || fail "Installer /u failed"
package_files > "$scratch/expected"
files > "$scratch/after"
diff "$scratch/expected" "$scratch/after" >&2 || fail "Installer /u did not leave exactly the package's files"

# remove takes away what the set-up generated and keeps card.conf; purge
# takes that too.
"$root/usr/lib/velmarit/bin/velmarit-setup" configure --root "$root"
dpkg_root -r velmarit
[ "$(files)" = "./etc/velmarit/card.conf" ] || fail "remove left: $(files | tr '\n' ' ')"
dpkg_root -P velmarit
[ -z "$(files)" ] || fail "purge left: $(files | tr '\n' ' ')"
echo "package OK: $(basename "$deb")"
