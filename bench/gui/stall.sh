#!/usr/bin/env bash
# How long the Linux program's window thread is kept from its event loop, under
# Xvfb with a notification area:
#  - idle, listening to phrases from a FIFO and hearing none (the baseline);
#  - while a media player that owns its bus name but never answers is sent
#    player commands (spoken into the FIFO, each said twice in a row); the
#    failures are told through a notification service on the bus, as on most
#    desktops (the tray's own balloon, where there is none, costs a stall of
#    its own to draw);
#  - while real speech is decoded: espeak-ng phrases, in and out of the word
#    list, played into a PulseAudio null sink that is the microphone.
# The program measures itself: with QM_STALL_PROBE set, a 10 ms timer on the
# window's thread writes every gap of 30 ms or more between two of its ticks
# (app/linux/StallProbe.h). A figure is the longest gap that ended within its
# stretch; 10 ms would be no stall at all.
# Runs the test build (quillmere-test), which hears a FIFO when QM_TEST_PHRASES
# is set and the microphone otherwise.
#   bench/gui/stall.sh [BUILD_DIR] [ROUNDS]     (default build/linux-release, 3)
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/linux-release}
rounds=${2:-3}
program=$build/tests/gui/quillmere-test
peer=$build/tests/dbus/qm_dbus_test_peer
for f in "$program" "$peer"; do
  [ -x "$f" ] || { echo "no $f: cmake --preset linux-release && cmake --build --preset linux-release"; exit 2; }
done
source "$root/tests/gui/xvfb_session.sh"
qm_need dbus-daemon dbus-send espeak-ng sox paplay pactl

qm_start_xvfb >/dev/null
qm_start_tray >/dev/null
qm_start_pulse >/dev/null

# A private session bus that starts no installed service; no system bus.
dbus-daemon --config-file="$root/tests/dbus/private-bus.conf" --nofork --nopidfile --print-address=1 \
  >"$QM_TMP/bus" 2>"$QM_TMP/bus.log" &
QM_PIDS+=($!)
qm_wait 20 test -s "$QM_TMP/bus" || qm_fail "the private dbus-daemon did not start"
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$QM_TMP/bus")
export DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS=unix:path=$QM_TMP/no-system-bus
export QM_STALL_PROBE=1

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# longest FROM TO: the longest gap written that ended between the two moments
# (unix ms), or 10 when none of 30 ms or more did.
longest() {
  awk -v from="$1" -v to="$2" '$1 == "quillmere:" && $2 == "stall" && $6 >= from && $6 <= to && $3 > m { m = $3 }
    END { print m ? m : 10 }' "$QM_APP_LOG"
}
count() { grep -c "$1" "$QM_APP_LOG"; }
stop_app() {
  kill "$QM_APP_PID"
  wait "$QM_APP_PID" 2>/dev/null
}
main_window() { qm_wait_window 120 "Quillmere Voice Vuredizara Program" >/dev/null || qm_fail "the main window did not appear"; }

# ---- a silent player, and the baseline --------------------------------------
"$peer" notifications >"$QM_TMP/notifications.out" 2>&1 &
QM_PIDS+=($!)
qm_wait 20 grep -qx ready "$QM_TMP/notifications.out" || qm_fail "the notification service stand-in did not start"
player=org.mpris.MediaPlayer2.silent
"$peer" player "$player" >"$QM_TMP/peer.out" 2>&1 &
QM_PIDS+=($!)
qm_wait 20 grep -qx ready "$QM_TMP/peer.out" || qm_fail "the player stand-in did not start"
dbus-send --session --print-reply --dest="$player" /org/quillmere/TestPeer org.quillmere.TestPeer.Configure \
  string:Silent variant:boolean:true >/dev/null || qm_fail "the player stand-in could not be made silent"

qm_store "next song|String holder|Next Track" "louder please|String holder|Raise Volume by 1"
fifo=$QM_TMP/phrases
mkfifo "$fifo"
QM_TEST_PHRASES=$fifo qm_start_app "$program" --verbose >/dev/null
say() { timeout 10 sh -c 'printf "%s\n" "$1" >"$2"' say "$1" "$fifo" || qm_fail "could not say \"$1\""; }
main_window

from=$(now_ms)
sleep 2
idle=$(longest "$from" "$(now_ms)")

from=$(now_ms)
sent=0
for ((r = 0; r < rounds; r++)); do
  for phrase in "next song" "louder please"; do
    say "$phrase"
    say "$phrase"
    sent=$((sent + 2))
    qm_wait 30 eval '[ "$(count "^quillmere: failed \"")" -ge "$sent" ]' ||
      qm_fail "\"$phrase\" was not answered: the silent player should make it fail"
  done
done
player_stall=$(longest "$from" "$(now_ms)")
stop_app

# ---- speech decoded ---------------------------------------------------------
speak() {
  local raw=$QM_TMP/raw.wav wav=$QM_TMP/speech.wav
  espeak-ng -v en-us -s 150 -w "$raw" "$1" || qm_fail "espeak-ng failed"
  sox -q "$raw" -r 16000 -c 1 -b 16 "$wav" pad 0.4 0.8 || qm_fail "sox failed"
  timeout 30 paplay -d vsink "$wav" || qm_fail "paplay failed"
}
microphone_open() {
  local ids
  ids=$(pactl list short clients | awk -v b="$(basename "$program")" '$3 == b { print $1 }')
  [ -n "$ids" ] && pactl list short source-outputs | awk '{ print $3 }' | grep -qxF "$ids"
}
# Entries whose command changes nothing that stays: the main window shown again.
qm_store "show the window|String holder|Show" "play some music|String holder|Show"
qm_start_app "$program" --verbose >/dev/null
main_window
qm_wait 60 microphone_open || qm_fail "the program did not open the microphone (built without PocketSphinx?)"

from=$(now_ms)
decided=0
for ((r = 0; r < rounds; r++)); do
  for sentence in "show the window" "the cat sat on a warm blanket" "play some music"; do
    speak "$sentence"
    decided=$((decided + 1))
    qm_wait 30 eval '[ "$(count "^quillmere: \(heard\|ignored\)")" -ge "$decided" ]' ||
      qm_fail "the engine decided nothing on \"$sentence\""
  done
done
speech_stall=$(longest "$from" "$(now_ms)")
heard=$(count "^quillmere: heard ")
stop_app

echo "program: $program (Xvfb $DISPLAY, trayer, PulseAudio null sink, private session bus with a notification service)"
printf '%-52s %s\n' "what the program was doing" "longest gap between 10 ms ticks, ms"
printf '%-52s %s\n' "idle, 2 s" "$idle"
printf '%-52s %s\n' "$((rounds * 4)) commands to a player that never answers" "$player_stall"
printf '%-52s %s\n' "$((rounds * 3)) spoken phrases decoded ($heard heard as entries)" "$speech_stall"
