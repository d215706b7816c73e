#!/usr/bin/env bash
# The real program under Xvfb, through its tray icon's menu and a PulseAudio
# null sink, on a machine whose microphone comes and goes. The tray icon says
# at a glance what the program does: grey with the reason in its tip while it
# does not listen (no microphone, disabled, microphone lost), coloured while
# it listens, the recognition indicator's square while it hears a phrase, and
# the tip names the last phrase heard with its time. Started without a
# microphone it listens as soon as one appears, untouched; Disable lets the
# microphone go and Enable takes it again. A command that fails shows a
# notice naming the cause (here, with no notification service, the tray's
# own balloon). With --verbose, stderr tells every change of the icon.
#   tray_state_test.sh PROGRAM GRAB_TOOL COLOUR_TOOL ARTIFACT_DIR
program=$1 grab=$2 colours=$3 artifacts=$4
QM_GRAB=$grab
source "$(dirname "$0")/xvfb_session.sh"
mkdir -p "$artifacts"
qm_need espeak-ng sox paplay

# No sound server yet, and none started on demand: no microphone.
mkdir -p "$XDG_CONFIG_HOME/pulse"
echo "autospawn = no" >"$XDG_CONFIG_HOME/pulse/client.conf"

qm_start_xvfb
qm_start_tray
qm_store "show desktop|Time for a break|Message Prompt" "next track|String holder|Next Track"
"$program" --verbose >"$QM_APP_LOG" 2>&1 &
QM_APP_PID=$!
QM_PIDS+=("$QM_APP_PID")

boxes() { qm_app_windows "Quillmere Voice Command"; }
close_box() {
  local box
  box=$(qm_wait_window 90 "Quillmere Voice Command") || qm_fail "no message box: $1"
  [ -n "${2:-}" ] && "$grab" "$box" "$artifacts/$2" >/dev/null
  xdotool windowfocus "$box" 2>/dev/null
  xdotool key Return
  qm_wait 10 eval '[ -z "$(boxes)" ]' || qm_fail "the message box did not close: $1"
}

close_box "the start-up should say that there is no microphone" no-microphone.png
grep -q '^quillmere: not listening: cannot open the microphone: .*; listening starts when a microphone is connected' \
  "$QM_APP_LOG" || qm_fail "the log does not say why the program does not listen"
main=$(qm_wait_window 90 "Quillmere Voice Vuredizara Program") || qm_fail "the main window did not appear"

icon=
for w in $(qm_app_windows); do
  read -r width height < <(qm_size "$w" | tr x ' ')
  [ "$w" != "$main" ] && [ "$width" -le 48 ] && [ "$height" -le 48 ] && icon=$w
done
[ -n "$icon" ] || qm_fail "no tray icon window was embedded in trayer"

# The icon as drawn now: how many coloured pixels it has.
coloured() {
  "$grab" "$icon" "$artifacts/tray-icon-$1.png" >/dev/null || qm_fail "no screenshot of the tray icon"
  "$colours" "$artifacts/tray-icon-$1.png"
}
# The icon repaints after a change: wait for it.
expect_grey() {
  shot=$1
  qm_wait 10 eval '[ "$(coloured "$shot")" -le 2 ]' ||
    qm_fail "the tray icon has $(coloured "$shot") coloured pixels while $shot; it should be grey"
}
expect_colour() {
  shot=$1
  qm_wait 10 eval '[ "$(coloured "$shot")" -ge 20 ]' ||
    qm_fail "the tray icon has only $(coloured "$shot") coloured pixels while $shot"
}
# expect_look LOOK: the icon's last change, as the log tells it, becomes LOOK
# (the picture, then the tip as a quoted log text); HH:MM stands for a time.
last_look() { grep '^quillmere: tray: ' "$QM_APP_LOG" | tail -n 1 | sed 's/^quillmere: tray: //'; }
look_is() {
  local want=${1//\\/\\\\}
  want=${want//HH:MM/[0-2][0-9]:[0-5][0-9]}
  last_look | grep -qx -- "$want"
}
expect_look() {
  qm_wait 20 look_is "$1" || qm_fail "the tray icon should be $1; it is $(last_look)"
  qm_log "tray: $(last_look)"
}
# tray_menu N: the Nth item of the tray's pop-up menu (Hide, Show, Disable, Enable, About).
tray_menu() {
  local before
  before=$(qm_app_windows | wc -l)
  xdotool mousemove --window "$icon" 8 8 click 3
  qm_wait 10 eval '[ "$(qm_app_windows | wc -l)" -gt "$before" ]' || qm_fail "the tray icon's menu did not open"
  xdotool key --delay 80 $(printf 'Down %.0s' $(seq "$1")) Return
}
mic_open() { pactl list short source-outputs 2>/dev/null | grep -q .; }
# new_window: a visible window of the program that is none of those named.
new_window() {
  local w known
  for w in $(qm_app_windows); do
    known=no
    for k in "$@"; do [ "$w" = "$k" ] && known=yes; done
    [ "$known" = no ] && echo "$w" && return 0
  done
  return 1
}
title='Quillmere Voice Vuredizara'

expect_grey no-microphone
expect_look "not listening, tip \"$title\\nNot listening: no microphone\""
tray_menu 4
close_box "Enable without a microphone should say \"Enabled\""
expect_grey still-no-microphone

# A microphone appears: the program listens without being touched.
qm_start_pulse
expect_look "listening, tip \"$title\""
expect_colour listening
qm_wait 10 mic_open || qm_fail "the microphone is not open"
grep -q '^quillmere: the microphone is there: listening' "$QM_APP_LOG" || qm_fail "the log does not say that it listens"

tray_menu 3
close_box "Disable should say \"Disabled\""
expect_grey disabled
expect_look "not listening, tip \"$title\\nDisabled: not listening\""
qm_wait 10 eval '! mic_open' || qm_fail "Disabled kept the microphone open: $(pactl list short source-outputs)"

tray_menu 4
close_box "Enable should say \"Enabled\""
expect_colour listening-again
qm_wait 10 mic_open || qm_fail "Enable did not open the microphone again"

# speak TEXT: synthesised with silence around it, into the microphone, in the background.
speak() {
  espeak-ng -v en-us -s 150 -w "$QM_TMP/raw.wav" "$1" || qm_fail "espeak-ng failed"
  sox -q "$QM_TMP/raw.wav" -r 16000 -c 1 -b 16 "$QM_TMP/speech.wav" pad 0.4 0.8 || qm_fail "sox failed"
  timeout 30 paplay -d vsink "$QM_TMP/speech.wav" &
}
# While it hears (here a sentence outside the word list), the icon carries
# the indicator's square: many more coloured pixels than the icon alone.
plain=$(coloured listening-plain)
speak "what is the weather like today"
qm_wait 15 eval '[ "$(coloured hearing)" -ge $((plain + 40)) ]' ||
  qm_fail "the tray icon did not show hearing: $(coloured hearing) coloured pixels, $plain when listening"
qm_wait 30 grep -q '^quillmere: ignored ' "$QM_APP_LOG" || qm_fail "other speech left no \"ignored\" line"
grep -qxF "quillmere: tray: hearing, tip \"$title\"" "$QM_APP_LOG" || qm_fail "the log does not tell of hearing"

speak "show desktop"
close_box "the spoken phrase showed no box"
grep -q '^quillmere: heard "show desktop" (score -\?[0-9]' "$QM_APP_LOG" || qm_fail "no \"heard\" line with a score"
grep -qxF 'quillmere: ran "show desktop": Message Prompt "Time for a break"' "$QM_APP_LOG" ||
  qm_fail "no \"ran\" line for the spoken phrase"
expect_look "listening, tip \"$title\\nLast heard: show desktop, HH:MM\""
expect_colour heard

# The tip, as the pointer comes to rest on the icon. On a loaded machine the
# first rest may end before the tip's timer fires: the pointer comes again.
tip=
for attempt in 1 2 3; do
  xdotool mousemove 640 600
  xdotool mousemove --window "$icon" 6 6 mousemove --window "$icon" 8 8
  qm_wait 10 eval 'tip=$(new_window "$main" "$icon")' && break
done
[ -n "$tip" ] || qm_fail "no tip over the tray icon"
qm_shot "$tip" "$artifacts/tray-tip.png"
xdotool mousemove 640 600
qm_wait 10 eval '! qm_app_windows | grep -qx "$tip"' || qm_fail "the tip did not go"

# No media player on this desktop: the notice names the cause, in the tray's
# own balloon, and no box waits for the user.
speak "next track"
qm_wait 30 grep -qF 'quillmere: failed "next track": Next Track: ' "$QM_APP_LOG" || qm_fail "\"next track\" was not run"
qm_wait 10 grep -q '^quillmere: no notification service took the notice' "$QM_APP_LOG" ||
  qm_fail "the failure was not told"
balloon=
qm_wait 10 eval 'balloon=$(new_window "$main" "$icon")' || qm_fail "no balloon over the tray icon"
qm_shot "$balloon" "$artifacts/notice-no-player.png"
[ -z "$(boxes)" ] || qm_fail "a failed command opened a box"
# The balloon sits over the icon: the colour checks below wait until it went.
qm_wait 30 eval '! qm_app_windows | grep -qx "$balloon"' || qm_fail "the balloon did not go by itself"

# The sound server goes: grey, with the reason; it comes back: listening, untouched.
kill "$QM_PULSE_PID"
close_box "the loss of the microphone should be told" microphone-lost.png
expect_look "not listening, tip \"$title\\nNot listening: the microphone was lost\\nLast heard: next track, HH:MM\""
expect_grey microphone-lost
qm_start_pulse
expect_look "listening, tip \"$title\\nLast heard: next track, HH:MM\""
expect_colour microphone-back

grep '^quillmere: ' "$QM_APP_LOG" | sed 's/^/  /'
qm_app_running || qm_fail "the program ended"
qm_log "pass"
