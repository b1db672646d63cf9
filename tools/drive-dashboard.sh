#!/usr/bin/env bash
# Drives a running X display's CardDash through a short session and
# photographs each step: start-up, connect, connected with traffic, the
# connection records, disconnect, the dial pad, call records, message and
# phonebook windows, close. Run by ./run.sh under xvfb-run:
#   tools/drive-dashboard.sh SHOT_DIR zh PROGRAM [en PROGRAM]
# once per language (zh or en; the program's texts and formats follow it); the
# screenshots are named <language>-<step>.png. The clicks go to the places
# of the main window's controls (its template at 7 x 14 pixels per dialog
# unit, carddash/ui/skin MainSkinLayout.h).
set -euo pipefail
shots=$1
shift
title="Orlinq USB Modem Dialer"

drive() { # language program
local tag=$1 program=$2
export CARDDASH_LANG=$tag
if [ "$tag" = zh ]; then export LANG=zh_CN.UTF-8; else export LANG=en_US.UTF-8; fi

"$program" &
dash=$!
trap 'kill "$dash" 2>/dev/null || true' EXIT

# The main window, once it is mapped (the splash and progress come first).
win=""
for _ in $(seq 1 300); do
  win=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
  [ -n "$win" ] && break
  kill -0 "$dash" 2>/dev/null || { echo "CardDash ended during its start-up" >&2; exit 1; }
  sleep 0.1
done
[ -n "$win" ] || { echo "the main window did not appear" >&2; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$win")"
local ox=$X oy=$Y ow=$WIDTH oh=$HEIGHT

shot() { # name [pause]: the main window (and what is over it) after the pause
  sleep "${2:-0}"
  import -window root -crop "$((ow + 40))x$((oh + 40))+$((ox - 20))+$((oy - 20))" +repage \
    "$shots/$tag-$1.png"
}
screen_shot() { # name [pause]: the whole screen (dialogs open where they like)
  sleep "${2:-0}"
  import -window root "$shots/$tag-$1.png"
}
click() { # x y inside the main window
  xdotool mousemove "$((ox + $1))" "$((oy + $2))" click 1
}
# Photographs the question box over the window and answers it with its
# default button (Enter, at the box under the pointer).
answer_default() { # shot name
  sleep 1
  local box
  box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | grep -v "^$win\$" | tail -1 || true)
  [ -n "$box" ] || { echo "no question box came" >&2; return 1; }
  eval "$(xdotool getwindowgeometry --shell "$box")"
  xdotool mousemove "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))"
  shot "$1" 0.3
  xdotool key Return
}

shot 1-started 2
click 424 366                  # Connect (right connect panel)
shot 2-connecting 0.4
shot 3-connected 6             # traffic counted for a few seconds
click 639 128                  # connection records (dock)
shot 4-records-while-online 1
click 124 58                   # connect/disconnect view (toolbar)
sleep 0.5
click 424 366                  # Disconnect
answer_default 5-ask-disconnect
shot 6-disconnected 4
click 639 128
shot 7-records 1
click 44 58                    # voice: the dial pad (toolbar)
shot 8-dial-pad 1
click 639 185                  # call records (dock)
shot 9-call-records 1
click 639 247                  # write a message (dock)
shot 10-write-message 1
click 639 307                  # read messages: the card's are loaded first,
shot 11-reading-the-card 1.5   # message by message behind a progress window
shot 12-read-messages 12
click 639 365                  # the phonebook window
screen_shot 13-phonebook 3
xdotool key Escape
sleep 0.5
click 659 13                   # close
for _ in $(seq 1 50); do kill -0 "$dash" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$dash" 2>/dev/null; then echo "CardDash did not close" >&2; exit 1; fi
wait "$dash" || true
trap - EXIT
}

while [ $# -ge 2 ]; do
  drive "$1" "$2"
  shift 2
done
