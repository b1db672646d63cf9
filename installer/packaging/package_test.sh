#!/bin/sh
# The Debian packages as Debian and an administrator see them. Builds the
# .deb and its -dbgsym, checks their control data, runs lintian --pedantic
# on both (no error, no hardening tag, every other tag explained in
# installer/packaging/README.md), checks that every picture the user guides
# name is in the package, then installs into a scratch root with dpkg
# (--instdir; the maintainer scripts run against that root through
# DPKG_ROOT) and checks there, against the state before:
#   install        the helper starts, the set-up is generated from card.conf,
#                  no group changes although the installing user is known;
#   upgrades       a changed card.conf (number, servers and entry name) is
#                  kept and generated again; a card.conf that cannot be set
#                  up keeps the previous set-up and the package configured;
#   Installer /u   removes exactly the set-up;
#   remove         while "connected" (a stand-in pppd with the DNS hook's
#                  state): the connection ends while its hooks are there and
#                  the name servers come back, then the set-up goes;
#   purge          /etc/group, the file list and the network files are as
#                  they were before the installation.
#
#   package_test.sh <cmake> <build folder> <packaging source folder>
set -eu
cmake=$1
build=$2
source=$3
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --build "$build" --target package >/dev/null
# shellcheck disable=SC2012 # the package names are the build's own
deb=$(ls -t "$build"/packages/velmarit_*.deb | head -n 1)
dbgsym=$(echo "$deb" | sed 's|/velmarit_\([^/]*\)\.deb$|/velmarit-dbgsym_\1.ddeb|')
[ -f "$dbgsym" ] || fail "no debugging symbols package $dbgsym"
version=$(dpkg-deb -f "$deb" Version)
scratch=$(mktemp -d)
standin=
cleanup() {
    [ -z "$standin" ] || kill "$standin" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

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
dpkg-deb -c "$deb" > "$scratch/contents"
grep -q 'usr/lib/velmarit/bin/cardsim' "$scratch/contents" && fail "the simulated card is in the product package"
grep -qi '\.inf$' "$scratch/contents" && fail "Windows driver files (.inf) are in the package"
[ "$(dpkg-deb -f "$dbgsym" Depends)" = "velmarit (= $version)" ] ||
    fail "the debugging symbols do not depend on exactly this velmarit: $(dpkg-deb -f "$dbgsym" Depends)"
[ "$(dpkg-deb -f "$dbgsym" Section)" = debug ] || fail "the debugging symbols are not in section debug"
# No maintainer script changes anyone's groups (in a scratch root the scripts
# leave the running system alone, so this is read from them).
mkdir "$scratch/control"
dpkg-deb -e "$deb" "$scratch/control"
grep -nE '\b(gpasswd|adduser|addgroup|usermod|groupmod)\b' "$scratch/control/postinst" "$scratch/control/prerm" \
    "$scratch/control/postrm" && fail "a maintainer script changes groups"

# --- Every file was compiled hardened (what makes the one override of
# hardening-no-fortify-functions, for a library with no call to fortify, true).
python3 - "$build/compile_commands.json" <<'EOF' || fail "files compiled without the hardening flags"
import json, sys
flags = ("-D_FORTIFY_SOURCE=2", "-fstack-protector-strong", "-fstack-clash-protection", "-fcf-protection")
bare = [e["file"] for e in json.load(open(sys.argv[1])) if not all(f in e["command"] for f in flags)]
print("\n".join(bare[:10]), file=sys.stderr)
sys.exit(1 if bare else 0)
EOF

# --- lintian --pedantic on both packages: no error, no hardening tag, every
# tag of any other kind explained in the README.
command -v lintian >/dev/null || fail "lintian is missing (scripts/install-deps.sh installs it)"
for package in "$deb" "$dbgsym"; do
    name=$(basename "$package")
    lintian --pedantic -I -E --tag-display-limit 0 "$package" > "$scratch/lintian" 2>&1 || true
    echo "lintian $name:"
    cat "$scratch/lintian"
    grep -q '^E: ' "$scratch/lintian" && fail "lintian reports errors on $name"
    grep -q '^[A-Z]: [^ ]*: hardening-' "$scratch/lintian" && fail "lintian reports hardening tags on $name"
    for tag in $(sed -n 's/^[WIPX]: [^ ]*: \([^ ]*\).*/\1/p' "$scratch/lintian" | sort -u); do
        grep -q "\`$tag\`" "$source/README.md" || fail "lintian tag $tag ($name) is not explained in installer/packaging/README.md"
    done
done

# --- The user guides: every picture they name is in the package.
mkdir "$scratch/unpacked"
dpkg-deb -x "$deb" "$scratch/unpacked"
guides=0
for guide in "$scratch"/unpacked/usr/share/velmarit/Localize/resource/help.html \
             "$scratch"/unpacked/usr/share/velmarit/Localize/en/help.html; do
    [ -f "$guide" ] || fail "no user guide $guide"
    guides=$((guides + 1))
    for picture in $(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$guide"); do
        [ -f "$(dirname "$guide")/$picture" ] || fail "$(basename "$(dirname "$guide")")/help.html shows $picture, which is not in the package"
    done
    [ -n "$(sed -n 's/.*<img src="\([^"]*\)".*/\1/p' "$guide")" ] || fail "$guide shows no picture"
done

# --- The scratch root: what the machine had before the package.
root="$scratch/root"
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers" "$root/etc" "$root/var/run"
touch "$admin/status" "$admin/available"
printf 'root:x:0:\ndip:x:30:\ndialout:x:20:\nalice:x:1000:\n' > "$root/etc/group"
printf '# the machine'"'"'s own\nnameserver 192.168.1.1\n' > "$root/etc/resolv.conf"
# Every file under the root but dpkg's own records.
files() { (cd "$root" && find . ! -type d ! -path './var/lib/dpkg/*' | sort); }
snapshot() { files > "$1.list"; cp "$root/etc/group" "$1.group"; cp "$root/etc/resolv.conf" "$1.resolv"; }
snapshot "$scratch/before"
# dpkg on the scratch root (which has none of the dependencies installed);
# the installing user is known, as with sudo.
dpkg_root() {
    SUDO_USER=alice dpkg --instdir="$root" --admindir="$admin" --force-script-chrootless --force-depends \
        --force-not-root --log=/dev/null "$@" > "$scratch/dpkg.log" 2>&1 ||
        fail "dpkg $*: $(cat "$scratch/dpkg.log")"
}
package_files() {
    dpkg-query --admindir="$admin" -L velmarit | while read -r path; do
        [ -d "$root$path" ] && [ ! -L "$root$path" ] || echo ".$path"
    done | sort
}
dpkg_root -i "$deb"
cmp -s "$root/etc/group" "$scratch/before.group" || fail "the installation changed /etc/group: $(cat "$root/etc/group")"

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
# What is on the disk is what was there, the package's files and what the
# set-up recorded.
{ cat "$scratch/before.list"; package_files; sed 's|^|./|' "$root/var/lib/velmarit/setup-files"
  echo ./var/lib/velmarit/setup-files; } | sort > "$scratch/expected"
files > "$scratch/installed"
diff "$scratch/expected" "$scratch/installed" >&2 || fail "installed files are not the package's and the set-up's"

# The debugging symbols install beside it and hold those of every program
# and library, by build id.
dpkg_root -i "$dbgsym"
for program in "$root"/usr/lib/velmarit/bin/* "$helper"; do
    [ -L "$program" ] || ! file -b "$program" | grep -q '^ELF' || {
        id=$(readelf -n "$program" | sed -n 's/.*Build ID: \([0-9a-f]*\).*/\1/p')
        [ -n "$id" ] || fail "$program has no build id"
        rest=${id#??}
        [ -f "$root/usr/lib/debug/.build-id/${id%"$rest"}/$rest.debug" ] || fail "no debugging symbols for $program"
    }
done
dpkg_root -r velmarit-dbgsym

# Upgrades keep the administrator's card.conf, a new entry name too: the
# set-up is generated for it and the old entry's peer file goes.
conf="$root/etc/velmarit/card.conf"
sed -i 's/^NUMBER=.*/NUMBER=*99#/; s/^DNS1=.*/DNS1=61.139.2.69/; s/^ENTRY=.*/ENTRY=Office Link/' "$conf"
dpkg_root -i "$deb"
grep -q '^NUMBER=\*99#$' "$conf" || fail "the upgrade reset card.conf"
grep -q '^ENTRY=Office Link$' "$conf" || fail "the upgrade reset the entry name"
peer="$root/etc/ppp/peers/Office Link"
grep -q ':-\*99#}' "$peer" || fail "the upgrade did not generate the new entry from card.conf"
[ -e "$root/etc/ppp/peers/High Speed Data" ] && fail "the old entry's peer file stayed"
grep -q 'up "61.139.2.69"' "$root/etc/ppp/ip-up.d/velmarit-dns" || fail "the DNS hook lost the servers"

# A card.conf that cannot be set up: reported, the set-up kept as it was,
# the package configured all the same.
cp "$conf" "$scratch/card.conf.good"
echo 'DNS2=not-an-ip' >> "$conf"
(cd "$root" && find etc/ppp etc/chatscripts -type f -exec md5sum {} + | sort) > "$scratch/setup.before"
dpkg_root -i "$deb"
grep -q 'DNS2 "not-an-ip"' "$scratch/dpkg.log" || fail "the bad card.conf was not reported: $(cat "$scratch/dpkg.log")"
(cd "$root" && find etc/ppp etc/chatscripts -type f -exec md5sum {} + | sort) > "$scratch/setup.after"
diff "$scratch/setup.before" "$scratch/setup.after" >&2 || fail "a bad card.conf changed the set-up"
[ "$(dpkg-query --admindir="$admin" -W -f '${Status}' velmarit)" = "install ok installed" ] ||
    fail "a bad card.conf left the package $(dpkg-query --admindir="$admin" -W -f '${Status}' velmarit)"
cp "$scratch/card.conf.good" "$conf"

# The installer's removal takes the set-up away and leaves the package's files.
home="$scratch/home"
mkdir -p "$home"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/.config" \
    CARDDASH_SYSTEM_ROOT="$scratch/system" CARDDASH_DEVICE_TABLE="$scratch/devices.txt" VELMARIT_ROOT="$root" \
    "$root/usr/lib/velmarit/bin/Installer" /u </dev/null >/dev/null || fail "Installer /u failed"
{ cat "$scratch/before.list"; package_files; } | sort > "$scratch/expected"
files > "$scratch/after"
diff "$scratch/expected" "$scratch/after" >&2 || fail "Installer /u did not leave exactly the package's files"

# Connected: a stand-in pppd holds the link (its pid file as pppd writes it
# for the peer file's linkname) and the DNS hook has put the connection's
# name server into the resolver file. When asked to end it does what pppd's
# ip-down does in this root, and notes whether the hook was still there.
"$root/usr/lib/velmarit/bin/velmarit-setup" configure --root "$root"
dns="$root/usr/lib/velmarit/bin/velmarit-dns"
link="ppp0 /dev/velmarit-modem 230400 10.64.0.7 10.64.64.64"
# shellcheck disable=SC2086 # the link's five words
PATH=/usr/bin:/bin sh "$dns" --root "$root" up "" $link "velmarit dns 61.139.2.69"
grep -q '^nameserver 61.139.2.69$' "$root/etc/resolv.conf" || fail "the stand-in connection is not connected"
mkdir "$scratch/bin"
cat > "$scratch/bin/pppd" <<EOF
#!/bin/sh
trap 'if [ -x "$root/etc/ppp/ip-down.d/velmarit-dns" ]; then echo hook; else echo no-hook; fi > "$scratch/ended"
      PATH=/usr/bin:/bin sh "$dns" --root "$root" down "" $link "velmarit dns 61.139.2.69"
      rm -f "$root/var/run/ppp-velmarit.pid"; exit 0' TERM
while :; do sleep 0.05; done
EOF
chmod 755 "$scratch/bin/pppd"
"$scratch/bin/pppd" &
standin=$!
printf '%s\nppp0\n' "$standin" > "$root/var/run/ppp-velmarit.pid"
dpkg_root -r velmarit
# The stand-in notes its end before it exits (it may not be reaped yet).
[ -s "$scratch/ended" ] || fail "the removal left the connection up"
wait "$standin" 2>/dev/null || true
standin=
[ "$(cat "$scratch/ended")" = hook ] || fail "the connection ended after its hooks went"
cmp -s "$root/etc/resolv.conf" "$scratch/before.resolv" ||
    fail "the removal left the connection's name servers: $(cat "$root/etc/resolv.conf")"
{ cat "$scratch/before.list"; echo ./etc/velmarit/card.conf; } | sort > "$scratch/expected"
files > "$scratch/after"
diff "$scratch/expected" "$scratch/after" >&2 || fail "remove left other files than card.conf"

# Purge: everything as it was before the package.
dpkg_root -P velmarit
snapshot "$scratch/after"
diff "$scratch/before.list" "$scratch/after.list" >&2 || fail "purge did not leave the files as they were"
cmp -s "$scratch/before.group" "$scratch/after.group" || fail "/etc/group differs after purge"
cmp -s "$scratch/before.resolv" "$scratch/after.resolv" || fail "/etc/resolv.conf differs after purge"
echo "package OK: $(basename "$deb") and $(basename "$dbgsym"), $guides user guides"
