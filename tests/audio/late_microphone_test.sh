#!/usr/bin/env bash
# The real program started on a machine with a sound server but no
# microphone: it says so, and listens as soon as one appears, without being
# touched. Here the null sink, whose monitor is the microphone, is added
# after the start; a phrase said then runs its command while the start-up's
# box still waits for the user.
#   late_microphone_test.sh PROGRAM
program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../gui/xvfb_session.sh"
qm_need espeak-ng sox paplay pactl

marks=$QM_TMP/marks.txt
printf '#!/bin/sh\necho heard >> "%s"\n' "$marks" >"$QM_TMP/mark.sh"
chmod +x "$QM_TMP/mark.sh"
espeak-ng -v en-us -s 160 -w "$QM_TMP/raw.wav" "play music" || qm_fail "espeak-ng failed"
sox -R -q "$QM_TMP/raw.wav" -r 16000 -c 1 -b 16 "$QM_TMP/phrase.wav" gain -n -10 pad 0.5 1 || qm_fail "sox failed"

qm_start_xvfb
qm_start_pulse --no-sink
qm_store "play music|$QM_TMP/mark.sh|Open"
qm_start_app "$program" --verbose
qm_wait 120 grep -q '^quillmere: not listening: cannot open the microphone: .*listening starts when a microphone is connected' \
  "$QM_APP_LOG" || qm_fail "the program did not say that it has no microphone"
qm_wait 60 eval '[ -n "$(qm_app_windows "Quillmere Voice Command")" ]' || qm_fail "no box says that there is no microphone"

qm_add_sink
mic_open() { pactl list short source-outputs 2>/dev/null | grep -q .; }
qm_wait 30 mic_open || qm_fail "the program did not open the microphone once there was one"
qm_wait 10 grep -q '^quillmere: the microphone is there: listening' "$QM_APP_LOG" || qm_fail "the log does not say that it listens"
pactl upload-sample "$QM_TMP/phrase.wav" phrase >/dev/null || qm_fail "pactl upload-sample failed"
pactl play-sample phrase vsink || qm_fail "pactl play-sample failed"
qm_wait 20 test -s "$marks" || qm_fail "\"play music\" was not heard: $(grep -E 'heard|ignored' "$QM_APP_LOG")"
qm_app_running || qm_fail "the program ended"
qm_log "pass: $(grep -F 'ran "play music"' "$QM_APP_LOG")"
