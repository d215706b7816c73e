#!/usr/bin/env bash
# A spoken session end in the test build of the program under Xvfb, with a
# stand-in for the desktop's session manager on a private session bus (which
# is the system bus too, so logind's stand-in lives there as well). Phrases are
# written into a FIFO as injected_phrase_test.sh does.
#  - the notice shows on top with the focus; Enter on it (Cancel is the
#    default) and Escape cancel: nothing reaches the session manager;
#  - left alone, the notice counts down and the request is sent;
#  - a second phrase while one counts down takes its place; Now, clicked,
#    sends it at once;
#  - with no session manager on the bus, logind is asked, and --verbose says so.
#   session_notice_test.sh QUILLMERE_TEST GRAB_TOOL SHOTS_DIR TEST_PEER BUS_CONFIG
program=$1 QM_GRAB=$2 shots=$3 peer_tool=$4 bus_config=$5
source "$(dirname "$0")/xvfb_session.sh"
mkdir -p "$shots"
qm_need dbus-daemon gdbus

qm_start_xvfb
qm_start_tray

# The private bus, for the session and the system alike.
dbus-daemon --config-file="$bus_config" --nofork --nopidfile --print-address=1 >"$QM_TMP/bus" 2>"$QM_TMP/bus.log" &
QM_PIDS+=($!)
qm_wait 20 test -s "$QM_TMP/bus" || qm_fail "the private dbus-daemon did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$QM_TMP/bus")
export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS

# start_peer NAME ARGUMENT...: a stand-in service; its pid goes to peer_NAME.
start_peer() {
  local name=$1
  shift
  "$peer_tool" "$@" >"$QM_TMP/peer-$name.out" 2>&1 &
  QM_PIDS+=($!)
  eval "peer_$name=$!"
  qm_wait 20 grep -qx ready "$QM_TMP/peer-$name.out" || qm_fail "the $name stand-in did not start"
}
# calls SERVICE: what the stand-in under that bus name received, one a line.
calls() {
  gdbus call --session --dest "$1" --object-path /org/quillmere/TestPeer --method org.quillmere.TestPeer.Calls |
    grep -o "'[^']*'" | tr -d "'"
}
gnome=org.gnome.SessionManager
start_peer gnome session gnome

qm_store "log me off|String holder|Log Off" "shut it down|String holder|Shut Down" \
  "restart please|String holder|Restart"
fifo=$QM_TMP/phrases
mkfifo "$fifo"
export QM_TEST_PHRASES=$fifo
qm_start_app "$program" --verbose
say() { timeout 10 sh -c 'printf "%s\n" "$1" >"$2"' say "$1" "$fifo" || qm_fail "could not say \"$1\""; }

main=$(qm_wait_window 60 "Quillmere Voice Vuredizara Program") || qm_fail "the main window did not appear"

# notice CAPTION: waits for the notice, in front with the focus; prints its id.
notice() {
  local id
  id=$(qm_wait_window 20 "$1 - Quillmere Voice Command") || qm_fail "no notice \"$1\" appeared"
  qm_wait 10 eval '[ "$(qm_topmost)" = "$id" ] && [ "$(qm_focused)" = "$id" ]' ||
    qm_fail "the notice \"$1\" is not in front with the focus: topmost $(qm_topmost), focus $(qm_focused), notice $id"
  echo "$id"
}
gone() { qm_wait 10 eval '[ -z "$(qm_app_windows "$1 - Quillmere Voice Command")" ]' || qm_fail "$2"; }
# The centre of a button of the last notice shown, inside its window.
button_centre() {
  grep "^QM_BUTTON $1 " "$QM_APP_LOG" | tail -n 1 | awk '{print $3 + int($5 / 2), $4 + int($6 / 2)}'
}

# Enter, typed into the notice at once, is Cancel, its default button.
say "log me off"
box=$(notice "Log Off")
sleep 0.3 # let it paint
qm_shot "$box" "$shots/session-notice.png"
xdotool key Return
gone "Log Off" "Enter did not close the notice"
grep -q "cancelled Log Off: nothing was sent" "$QM_APP_LOG" || qm_fail "--verbose did not say the log off was cancelled"

# Escape cancels too.
say "shut it down"
box=$(notice "Shut Down")
xdotool key Escape
gone "Shut Down" "Escape did not close the notice"

# Left alone, the notice counts down and the restart is asked for. Both
# cancelled requests would have been due by then: only the restart arrives.
say "restart please"
notice "Restart" >/dev/null
qm_wait 30 eval '[ -n "$(calls $gnome)" ]' || qm_fail "the countdown ran out and nothing reached the session manager"
gone "Restart" "the notice stayed after the countdown"
[ "$(calls $gnome)" = "Reboot" ] || qm_fail "the session manager received \"$(calls $gnome)\", want only Reboot"

# A second phrase while one counts down takes its place; Now sends it at once.
say "log me off"
notice "Log Off" >/dev/null
say "shut it down"
box=$(notice "Shut Down")
[ -z "$(qm_app_windows "Log Off - Quillmere Voice Command")" ] || qm_fail "two notices at once"
read -r x y <<<"$(button_centre Now)"
[ -n "$x" ] || qm_fail "the notice's buttons were not reported"
xdotool mousemove --window "$box" "$x" "$y" click 1
qm_wait 5 eval '[ "$(calls $gnome | wc -l)" -ge 2 ]' || qm_fail "Now sent nothing: $(calls $gnome | tr '\n' ' ')"
[ "$(calls $gnome | tr '\n' ' ')" = "Reboot Shutdown " ] ||
  qm_fail "the session manager received \"$(calls $gnome | tr '\n' ' ')\", want Reboot then Shutdown"
gone "Shut Down" "Now did not close the notice"

# Clicking Cancel sends nothing: the next request is the only one to arrive.
say "log me off"
box=$(notice "Log Off")
read -r x y <<<"$(button_centre Cancel)"
xdotool mousemove --window "$box" "$x" "$y" click 1
gone "Log Off" "clicking Cancel did not close the notice"

# With no session manager on the bus, logind is asked.
kill "$peer_gnome"
start_peer login1 login1
say "restart please"
box=$(notice "Restart")
read -r x y <<<"$(button_centre Now)"
xdotool mousemove --window "$box" "$x" "$y" click 1
login1=org.freedesktop.login1
qm_wait 5 eval '[ -n "$(calls $login1)" ]' || qm_fail "logind was not asked"
[ "$(calls $login1)" = "Reboot non-interactive" ] || qm_fail "logind received \"$(calls $login1)\""
grep -q "Restart: no desktop session manager (GNOME, KDE, Xfce) is on the session bus; asking logind" "$QM_APP_LOG" ||
  qm_fail "--verbose did not say that logind was asked"
grep -q "Restart: asked the GNOME session manager (org.gnome.SessionManager) to Reboot" "$QM_APP_LOG" ||
  qm_fail "--verbose did not say that the GNOME session manager was asked"

qm_app_running || qm_fail "the program ended"
qm_log "pass"
