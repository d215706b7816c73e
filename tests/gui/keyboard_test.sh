#!/usr/bin/env bash
# The real program under Xvfb and openbox, worked with the keyboard alone:
# the menus open with Alt and the arrows, each window takes the focus on its
# first control, Tab goes by the controls' tab positions with each set of
# option buttons as one stop, the arrows choose within a set, Enter and Space
# press buttons, Save and a refusing message hand the focus back to the
# phrase box, Escape closes each window, Delete removes the chosen row. The
# store files then hold exactly the bytes typed.
#   keyboard_test.sh PROGRAM GRAB_TOOL SHOTS_DIR
program=$1 QM_GRAB=$2 shots=$3
source "$(dirname "$0")/xvfb_session.sh"
mkdir -p "$shots"

qm_start_xvfb
qm_start_tray # a desktop with a notification area: no start-up notice
qm_start_pulse
store=$XDG_DATA_HOME/quillmere
qm_store "open the notes|/home/me/notes.txt|Open"
qm_start_app "$program"

main=$(qm_wait_window 90 "Quillmere Voice Vuredizara Program") || qm_fail "the main window did not appear"
qm_wait 10 eval '[ "$(qm_focused)" = "$main" ]' || qm_fail "the main window did not take the focus"

# play STEP...: a step "=text" types the text, "Key*N" presses a key N
# times, any other step is one key press (xdotool's names).
play() {
  local step
  for step in "$@"; do
    case $step in
      =*) xdotool type --delay 30 "${step#=}" ;;
      *\**) xdotool key --delay 30 $(printf "${step%\**} %.0s" $(seq "${step#*\*}")) ;;
      *) xdotool key "$step" ;;
    esac
  done
}
gone() { # TITLE: the program shows no window so titled
  [ -z "$(qm_app_windows "$1")" ]
}
# open_by_keys TITLE STEP...: from the main window, the menu bar by Alt, then the steps.
open_by_keys() {
  local title=$1 id
  shift
  xdotool windowactivate --sync "$main" || qm_fail "the main window could not be brought to the front"
  qm_wait 10 eval '[ "$(qm_focused)" = "$main" ]' || qm_fail "the main window did not take the focus"
  play Alt_L "$@"
  id=$(qm_wait_window 20 "$title") || qm_fail "\"$title\" did not open from the keyboard"
  qm_wait 10 eval '[ "$(qm_focused)" = "$id" ]' || qm_fail "\"$title\" did not take the focus"
  echo "$id"
}

# An open menu closes on Escape, and Escape leaves the main window open.
before=$(qm_app_windows | sort)
play Alt_L Down
qm_wait 10 eval '[ -n "$(comm -13 <(echo "$before") <(qm_app_windows | sort))" ]' || qm_fail "Alt, Down did not open File"
play Escape Escape Escape
qm_wait 10 eval '[ "$(qm_app_windows | sort)" = "$before" ]' || qm_fail "Escape did not close the File menu"

add=$(open_by_keys "Add Word/Phrase" Down Return) || exit 1

# Each entry from the phrase box on, where the window and each Save leave the
# focus. From the phrase box Tab goes to the target, Save, Close, Browse, the
# window's five kinds (Open ... Show), Frame1's three, the player list and
# Frame2's two. A disabled control is no stop.
entries=(
  # None chosen: Tab lands on Open; Down, Down chooses Delete, then Message Prompt.
  "good morning|=good morning|Tab*5|Down*2|SHOT|shift+Tab*4|=Rise & shine, it's 7 o'clock|Tab|Return"
  # Message Prompt chosen: Tab lands on it, and Space keeps it; Space presses Save.
  "say hello|=say hello|Tab*5|space|shift+Tab*4|=Hello there|Tab|space"
  # Frame1 is a stop of its own; Right chooses Restart, which disables the target and Browse.
  "restart now|=restart now|Tab*6|Right|shift+Tab*3|Return"
)
for row in "${entries[@]}"; do
  IFS='|' read -r -a steps <<<"$row"
  phrase=${steps[0]}
  for step in "${steps[@]:1}"; do
    if [ "$step" = SHOT ]; then
      sleep 0.3 # let it paint
      qm_shot "$add" "$shots/add-keyboard-on-the-kinds.png"
    else
      play "$step"
    fi
  done
  qm_wait 20 grep -q "<start>=$phrase" "$store/words.txt" || qm_fail "the keys did not save \"$phrase\""
done

# Save with no phrase: the message takes the focus, Return closes it, and the
# phrase box has the focus again (Restart is still chosen: Tab goes to Save).
play Tab Return
box=$(qm_wait_window 10 "Quillmere Voice Command") || qm_fail "Save with no phrase showed no message"
qm_wait 10 eval '[ "$(qm_focused)" = "$box" ]' || qm_fail "the message did not take the focus"
play Return
qm_wait 10 gone "Quillmere Voice Command" || qm_fail "Return did not close the message"
qm_wait 10 eval '[ "$(qm_focused)" = "$add" ]' || qm_fail "the add window did not get the focus back"
play "=after the box" Tab Return
qm_wait 20 grep -q "<start>=after the box" "$store/words.txt" || qm_fail "the phrase box did not have the focus after the message"

crlf() { printf '%s\r\n' "$@"; }
expect() { # FILE: compares the store file with stdin, byte for byte
  local want=$QM_TMP/want-$1
  cat >"$want"
  cmp -s "$want" "$store/$1" || {
    echo "--- expected $1 ---" >&2; od -c "$want" | tail -n 12 >&2
    echo "--- stored $1 ---" >&2; od -c "$store/$1" | tail -n 12 >&2
    qm_fail "$1 is not what was typed"
  }
}
{ crlf "[Grammer]" "type=cfg" "[<start>]" "<start>=open the notes" "<start>=good morning" "<start>=say hello" \
  "<start>=restart now" "<start>=after the box"; crlf ""; } | expect words.txt
crlf "/home/me/notes.txt" "" "Rise & shine, it's 7 o'clock" "" "Hello there" "" "String holder" "" "String holder" "" |
  expect dirs.txt
crlf "Open" "" "Message Prompt" "" "Message Prompt" "" "Restart" "" "Restart" "" | expect desc.txt

play Escape
qm_wait 10 gone "Add Word/Phrase" || qm_fail "Escape did not close the add window"

# The word list opens with the focus on its first column and no row chosen:
# Delete removes nothing. Home chooses the first row, Down the second, and
# Delete removes it.
# The keys are taken in order: once the second Delete has run, so has the first.
list=$(open_by_keys "Words/Phrases List" Down Down Return) || exit 1
play Delete Home Down Delete
qm_wait 20 eval '! grep -q "<start>=good morning" "$store/words.txt"' || qm_fail "Delete did not remove the chosen row"
{ crlf "[Grammer]" "type=cfg" "[<start>]" "<start>=open the notes" "<start>=say hello" "<start>=restart now" \
  "<start>=after the box"; crlf ""; } | expect words.txt
crlf "Open" "" "Message Prompt" "" "Restart" "" "Restart" "" | expect desc.txt
play Escape
qm_wait 10 gone "Words/Phrases List" || qm_fail "Escape did not close the word list"

# Help is the menu right of File.
about=$(open_by_keys "About" Right Down Return) || exit 1
play Escape
qm_wait 10 gone "About" || qm_fail "Escape did not close the About window"

# The main window stays: its close box ends the program, a stray Escape must not.
xdotool windowactivate --sync "$main" || qm_fail "the main window could not be brought to the front"
play Escape
qm_app_running || qm_fail "the program ended"
qm_wait_window 5 "Quillmere Voice Vuredizara Program" >/dev/null || qm_fail "Escape closed the main window"
qm_log "pass"
