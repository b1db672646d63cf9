#!/usr/bin/env bash
# Builds the suite and runs the dashboard (CardDash) against the simulated
# card (cardsim). With a display the window opens there and the run ends
# when it is closed. Without one (no DISPLAY and no WAYLAND_DISPLAY) the
# end-to-end runner walks it in a private desktop: a short connect and
# disconnect and every panel, with screenshots saved to build/screenshots/
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)
# The build folder (another one for a second checkout of the tree).
build=${CARDDASH_BUILD_DIR:-build}
case "$build" in /*) ;; *) build=$root/$build ;; esac

usage() {
  cat <<'EOF'
Usage: ./run.sh [options]

Runs CardDash against the simulated card. The card's state and the
dashboard's settings live in a fresh temporary folder (your own settings are
not touched); dial-ups use the direct back end (CARDDASH_RAS=direct).

Options:
  --kind KIND     card model: usb (default: modem, interface 1 and 2 ports;
                  the dashboard uses Relayer), usb-if2 (no interface-1 port;
                  DevService on the modem port) or pcmcia
  --model PID     the card's USB product id, four hex digits (default FFFE)
  --version TEXT  the card's firmware version (the logo follows its model:
                  "KT660", "KT660+", "KV216+", "KV218+")
  --signal N      signal quality 0..31 or 99 (default 22)
  --ruim STATE    unsupported (default), absent, ready, locked, blocked or
                  unusable; the dashboard starts only with "unsupported"
                  (the others show its start-up messages)
  --fault MODE    a fault of the card, e.g. "slow 300", silent, garbage,
                  busy (see cardsim/README.md)
  --lang LANG     zh or en: the language of the texts (default: the
                  locale's, Chinese for a zh_* locale, English otherwise)
  --headless      drive it in a private desktop even when a display is there
  --keep          keep the temporary folder (settings, logs, records)
  --no-build      use the programs already built
  -h, --help      this text

The build goes to build/ (CARDDASH_BUILD_DIR names another folder).

Without a display the run drives: start-up, connect, the connected view
with live traffic, the connection records, disconnect, the records again,
then the dial pad, call records, message panels and phonebook window,
and closes the window; screenshots of each step (in Chinese and English)
go to build/screenshots/tour-zh/ and tour-en/ (the build's "screenshots"
target does the same with what is built).
EOF
}

kind=usb model="" version="" signal=22 ruim=unsupported fault="" lang="" headless=0 keep=0 build_first=1
while [ $# -gt 0 ]; do
  case "$1" in
    --kind) kind=$2; shift 2 ;;
    --model) model=$2; shift 2 ;;
    --version) version=$2; shift 2 ;;
    --signal) signal=$2; shift 2 ;;
    --ruim) ruim=$2; shift 2 ;;
    --fault) fault=$2; shift 2 ;;
    --lang) lang=$2; shift 2 ;;
    --headless) headless=1; shift ;;
    --keep) keep=1; shift ;;
    --no-build) build_first=0; shift ;;
    -h|--help) usage; exit 0 ;;
    *) echo "run.sh: unknown option $1 (see ./run.sh --help)" >&2; exit 2 ;;
  esac
done
case "$lang" in ""|zh|en) ;; *) echo "run.sh: --lang takes zh or en" >&2; exit 2 ;; esac
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && headless=1

if [ "$build_first" = 1 ]; then
  scripts/install-deps.sh
  cmake -S . -B "$build" -G Ninja >/dev/null
  cmake --build "$build" -j"$(nproc)" --target CardDash cardsim
fi

if [ "$headless" = 1 ]; then
  # The end-to-end runner's walk through the dashboard, in a private
  # desktop with its own card (see e2e/README.md).
  card=(--kind "$kind" --ruim "$ruim" --signal "$signal")
  [ -n "$model" ] && card+=(--model "$model")
  [ -n "$version" ] && card+=(--version "$version")
  [ -n "$fault" ] && card+=(--fault "$fault")
  tours=(tour-zh tour-en)
  [ -n "$lang" ] && tours=("tour-$lang")
  echo "Driving CardDash (${tours[*]}) in a private desktop..."
  /usr/bin/python3 e2e/runner.py --build "$build" --shots "$build/screenshots" --force \
    --card "$(printf '%q ' "${card[@]}")" "${tours[@]}"
  echo "Screenshots saved to $build/screenshots:"
  ls -1 "$build"/screenshots/*/
  exit 0
fi

state=$(mktemp -d /tmp/carddash-run.XXXXXX)
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then
    echo quit >&"${SIM[1]}" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
  if [ "$keep" = 1 ]; then echo "Run folder kept: $state"; else rm -rf "$state"; fi
}
trap cleanup EXIT

# The dashboard's own folders, apart from the user's.
export HOME=$state/home XDG_CONFIG_HOME=$state/home/.config XDG_STATE_HOME=$state/home/.local/state
export XDG_DOCUMENTS_DIR=$state/home/Documents XDG_RUNTIME_DIR=$state/run CARDDASH_SYSTEM_ROOT=$state/system
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DOCUMENTS_DIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export CARDDASH_DEVICE_TABLE=$state/devices.txt CARDDASH_RAS=direct
[ -n "$lang" ] && export CARDDASH_LANG=$lang

sim_args=(--dir "$state/ports" --device-table "$CARDDASH_DEVICE_TABLE" --kind "$kind" --ruim "$ruim"
          --signal "$signal" --control "$state/card.ctl")
[ -n "$model" ] && sim_args+=(--model "$model")
[ -n "$version" ] && sim_args+=(--version "$version")
[ -n "$fault" ] && sim_args+=(--fault "$fault")
coproc SIM { exec "$build/bin/cardsim" "${sim_args[@]}"; }
sim_pid=$SIM_PID
ready=0
while read -r -t 10 name path <&"${SIM[0]}"; do
  [ "$name" = ready ] && { ready=1; break; }
done
[ "$ready" = 1 ] || { echo "run.sh: the simulated card did not start" >&2; exit 1; }
echo "Simulated card ($kind) ready; ports in $state/ports"

echo "Starting CardDash; close its window to end the run."
"$build/bin/CardDash"
