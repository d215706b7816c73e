#!/usr/bin/env bash
# The real program under Xvfb, started on store files that it cannot take in
# whole, then closed with its close box (Alt+F4 through the window manager).
# Every byte of the old files must still exist afterwards, in the store file
# itself or in a backup beside it. The test build of the program reports each
# message box's text, and hears what is written to QM_TEST_PHRASES.
#   store_keep_test.sh QUILLMERE_TEST GRAB_TOOL ARTIFACT_DIR
# Cases:
#   too-many   words.txt, dirs.txt and desc.txt with 32,768 entries, one too many
#   no-desc    desc.txt missing at start-up
#   desc-gone  desc.txt a link to a file that is gone, so that it cannot be read
#   lf-ends    all three files with LF line ends, as a Unix editor leaves them
#   hand-edit  an entry added by hand while the program runs survives the close
#   pipe       words.txt a named pipe: the start-up says so instead of hanging,
#              and the close leaves it a pipe
#   link-pipe, link-device   words.txt a link to a pipe, dirs.txt a link to a
#              device node: both stay what they are, and the close says why
#   shift      dirs.txt with a target too many, so that every later entry is
#              paired with the wrong target: the start says so with the counts,
#              a spoken phrase deletes nothing, the bytes stay, and only the
#              first close makes backups
#   bom        desc.txt with a UTF-8 byte-order mark: the first entry runs, and
#              the close writes back the very bytes
#   utf16      desc.txt in UTF-16: the start names it, the close keeps it
#   private, read-only   modes 0600 kept; a 0444 file is refused, not replaced
#   words-gone words.txt moved away by another program before the close: the
#              table held is saved and the files that were there are kept
program=$1 grab=$2 artifacts=$3
source "$(dirname "$0")/xvfb_session.sh"
mkdir -p "$artifacts"
store=$XDG_DATA_HOME/quillmere
box_title="Quillmere Voice Command"
main_title="Quillmere Voice Vuredizara Program"

qm_start_xvfb
# The close box needs a window manager; start one unless the session has.
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  qm_need openbox
  openbox --sm-disable >"$QM_TMP/openbox.log" 2>&1 &
  QM_PIDS+=($!)
  qm_wait 20 eval "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
    qm_fail "openbox did not start"
fi
qm_start_pulse

boxes_seen=()
failures=()
# A case that fails is noted and the next case still runs.
case_fail() {
  echo "FAIL: $case: $*" >&2
  failures+=("$case")
}

# Answers every message box of the program that is open now with Return.
answer_boxes() {
  local box
  for box in $(qm_app_windows "$box_title"); do
    boxes_seen+=("$box")
    sleep 0.5 # let it paint
    # The box is what the user sees: above the program's topmost main window.
    top=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*, //; s/.*# //')
    qm_app_windows "$box_title" | grep -qx "$((top))" ||
      case_fail "a message box opened under another window ($top is on top of $box)"
    "$grab" "$box" "$artifacts/store-keep-$case-box-${#boxes_seen[@]}.png" >/dev/null 2>&1
    xdotool windowactivate --sync "$box" 2>/dev/null
    xdotool key --clearmodifiers Return
    sleep 0.3
  done
}

# Starts the program, answers start-up boxes, closes the main window and
# answers the boxes of the close until the program has ended.
run_and_close() {
  local while_open=${1:-}
  qm_start_app "$program" --verbose
  local main="" end=$((SECONDS + 90))
  while [ -z "$main" ] && [ "$SECONDS" -lt "$end" ]; do
    qm_app_running || qm_fail "$case: the program ended at start-up"
    answer_boxes
    main=$(qm_app_windows "$main_title" | head -n 1)
    sleep 0.2
  done
  [ -n "$main" ] || qm_fail "$case: the main window did not appear"
  sleep 0.5
  answer_boxes
  start_boxes=${#boxes_seen[@]}
  [ -z "$while_open" ] || $while_open
  "$grab" "$main" "$artifacts/store-keep-$case-main.png" >/dev/null 2>&1
  xdotool windowactivate --sync "$main" 2>/dev/null
  xdotool key --clearmodifiers alt+F4
  end=$((SECONDS + 60))
  while qm_app_running && [ "$SECONDS" -lt "$end" ]; do
    answer_boxes
    sleep 0.2
  done
  qm_app_running && qm_fail "$case: closing the main window did not end the program"
  close_boxes=$((${#boxes_seen[@]} - start_boxes))
  qm_log "$case: $start_boxes message box(es) at start-up, $close_boxes at close"
}

# kept FILE_WITH_OLD_BYTES: some file in the store folder holds exactly them.
kept() {
  local old=$1 f
  for f in "$store"/*; do
    cmp -s "$old" "$f" && { echo "$(basename "$f")"; return 0; }
  done
  return 1
}

check_kept() {
  local name where
  for name in words.txt dirs.txt desc.txt; do
    [ -e "$QM_TMP/old/$name" ] || continue
    [ -s "$QM_TMP/old/$name" ] || continue
    if where=$(kept "$QM_TMP/old/$name"); then
      qm_log "$case: the old $name is kept as $where"
    else
      ls -la "$store" >&2
      case_fail "the old bytes of $name ($(stat -c %s "$QM_TMP/old/$name") bytes) are gone"
    fi
  done
}

# A fresh store for each case; the old files are copied aside first.
fresh() {
  case=$1
  rm -rf "$store" "$QM_TMP/old"
  mkdir -p "$store" "$QM_TMP/old"
  boxes_seen=()
}
remember() { cp -p "$store"/*.txt "$QM_TMP/old/" 2>/dev/null || true; }

# The texts of the message boxes of the last run, one a line.
boxes() { sed -n 's/^QM_MESSAGE //p' "$QM_APP_LOG"; }
# said TEXT...: some box of the last run holds every TEXT.
said() {
  local part
  for part in "$@"; do
    boxes | grep -qF -- "$part" || { case_fail "no message box said \"$part\": $(boxes | tr '\n' '|')"; return; }
  done
}
# unchanged: every store file holds the bytes it held before the run.
unchanged() {
  local name
  for name in words.txt dirs.txt desc.txt; do
    cmp -s "$QM_TMP/old/$name" "$store/$name" || case_fail "$name changed: $(od -c "$store/$name" | head -3)"
  done
}
backup_count() { find "$store" -maxdepth 1 -name '*.txt.*.bak' | wc -l; }
# Phrases written here are heard by the test build of the program.
phrases=$QM_TMP/phrases
mkfifo "$phrases"
export QM_TEST_PHRASES=$phrases
say() { timeout 10 sh -c 'printf "%s\n" "$1" >"$2"' say "$1" "$phrases" || case_fail "could not say \"$1\""; }

# ---------------------------------------------------------------- too-many
fresh too-many
awk -v n=32768 'BEGIN {
  printf "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n" > "'"$store"'/words.txt"
  for (i = 0; i < n; i++) {
    printf "<start>=phrase %d\r\n", i > "'"$store"'/words.txt"
    printf "C:\\target %d\r\n\r\n", i > "'"$store"'/dirs.txt"
    printf "Open\r\n\r\n" > "'"$store"'/desc.txt"
  }
  printf "\r\n" > "'"$store"'/words.txt"
}'
remember
run_and_close
check_kept
[ "$start_boxes" -ge 1 ] || case_fail "the start-up did not say that the word list could not be read"
[ "$close_boxes" -ge 1 ] || case_fail "the close did not name the backups"

# ---------------------------------------------------------------- no-desc
fresh no-desc
qm_store "open the notes|/nonexistent/notes|Open" "good morning|Rise and shine|Message Prompt" \
  "next song|String holder|Next Track"
rm "$store/desc.txt"
remember
run_and_close
check_kept
[ "$close_boxes" -ge 1 ] || case_fail "the close did not name the backups"

# ---------------------------------------------------------------- desc-gone
fresh desc-gone
qm_store "open the notes|/nonexistent/notes|Open" "good morning|Rise and shine|Message Prompt" \
  "next song|String holder|Next Track"
remember
rm "$QM_TMP/old/desc.txt" "$store/desc.txt"
mkdir -p "$QM_TMP/moved-away"
ln -s "$QM_TMP/moved-away/desc.txt" "$store/desc.txt"
run_and_close
check_kept
[ "$start_boxes" -ge 1 ] || case_fail "the start-up did not say that desc.txt could not be read"
# The program keeps working: the save went through and the link works again.
[ -L "$store/desc.txt" ] && [ -f "$QM_TMP/moved-away/desc.txt" ] ||
  case_fail "the save did not make the link's target anew"

# ---------------------------------------------------------------- lf-ends
fresh lf-ends
qm_store "open the notes|/nonexistent/notes|Open" "good morning|Rise and shine|Message Prompt" \
  "next song|String holder|Next Track"
cp "$store"/*.txt "$QM_TMP/"
for f in "$store"/*.txt; do sed -i 's/\r$//' "$f"; done
remember
run_and_close
[ "$close_boxes" -eq 0 ] || case_fail "a file with LF line ends was not read cleanly"
# The same table comes back, written with CR LF as the program writes it.
lf_ok=1
for name in words.txt dirs.txt desc.txt; do
  cmp -s "$QM_TMP/$name" "$store/$name" || {
    lf_ok=0
    case_fail "$name does not hold the three entries: $(od -c "$store/$name" | head -3)"
  }
done
[ "$lf_ok" = 1 ] && qm_log "lf-ends: the three entries were read and saved back"

# ---------------------------------------------------------------- hand-edit
fresh hand-edit
qm_store "open the notes|/nonexistent/notes|Open" "good morning|Rise and shine|Message Prompt"
hand_edit() {
  # Another editor saves each file anew, LF line ends and all.
  local f
  for f in words dirs desc; do
    tr -d '\r' <"$store/$f.txt" >"$QM_TMP/$f.new"
  done
  printf '<start>=typed by hand\n' >>"$QM_TMP/words.new"
  printf 'Hello from an editor\n' >>"$QM_TMP/dirs.new"
  printf 'Message Prompt\n' >>"$QM_TMP/desc.new"
  for f in words dirs desc; do mv "$QM_TMP/$f.new" "$store/$f.txt"; done
}
run_and_close hand_edit
if grep -q '^<start>=typed by hand' "$store/words.txt" && grep -q '^Hello from an editor' "$store/dirs.txt" &&
  [ "$(grep -c '^Message Prompt' "$store/desc.txt")" = 2 ]; then
  qm_log "hand-edit: the entry added by hand is still there"
else
  case_fail "the entry added by hand was saved over: $(od -c "$store/words.txt" | tail -4)"
fi
[ "$close_boxes" -eq 0 ] || case_fail "the hand edit read cleanly, yet the close showed a message"

# ---------------------------------------------------------------- pipe
fresh pipe
qm_store "open the notes|/nonexistent/notes|Open"
remember
rm "$store/words.txt" "$QM_TMP/old/words.txt"
mkfifo "$store/words.txt"
run_and_close
check_kept
[ "$start_boxes" -ge 1 ] || case_fail "the start-up did not say that words.txt is a pipe"

[ -p "$store/words.txt" ] || case_fail "the pipe was replaced"
said "words.txt" "pipe" "never replaces" "Nothing was written"

# ---------------------------------------------------------------- link-pipe
fresh link-pipe
qm_store "open the notes|/nonexistent/notes|Open"
remember
rm "$store/words.txt" "$QM_TMP/old/words.txt"
mkfifo "$QM_TMP/elsewhere-pipe"
ln -s "$QM_TMP/elsewhere-pipe" "$store/words.txt"
run_and_close
check_kept
[ -p "$QM_TMP/elsewhere-pipe" ] && [ -L "$store/words.txt" ] || case_fail "the link or its pipe was replaced"
said "words.txt: links to $QM_TMP/elsewhere-pipe, which is a pipe" "never replaces" "Nothing was written"

# ---------------------------------------------------------------- link-device
# A device node of the test's own (the null device under another name), so
# that a save writing through could harm nothing else. Only root may make one.
fresh link-device
if mknod "$QM_TMP/null-device" c 1 3 2>/dev/null; then
  qm_store "open the notes|/nonexistent/notes|Open"
  remember
  rm "$store/dirs.txt" "$QM_TMP/old/dirs.txt"
  ln -s "$QM_TMP/null-device" "$store/dirs.txt"
  run_and_close
  check_kept
  [ -c "$QM_TMP/null-device" ] || case_fail "the device node was replaced"
  said "dirs.txt: links to $QM_TMP/null-device, which is a device" "never replaces"
else
  qm_log "link-device: skipped, no device node can be made here"
fi

# ---------------------------------------------------------------- shift
fresh shift
echo precious >"$HOME/papers"
printf '[Grammer]\r\ntype=cfg\r\n[<start>]\r\n<start>=open papers\r\n<start>=tidy temp\r\n\r\n' >"$store/words.txt"
printf 'hi there\r\n\r\n%s\r\n\r\n%s\r\n\r\n' "$HOME/papers" "$HOME/tmp*.part" >"$store/dirs.txt"
printf 'Open\r\n\r\nDelete\r\n\r\n' >"$store/desc.txt"
remember
say_tidy() {
  say "tidy temp"
  qm_wait 20 grep -qF 'ignored "tidy temp": the word list files hold different numbers of entries' "$QM_APP_LOG" ||
    case_fail "\"tidy temp\" was not reported as ignored: $(grep -F 'tidy temp' "$QM_APP_LOG")"
}
run_and_close say_tidy
[ -f "$HOME/papers" ] || case_fail "saying \"tidy temp\" deleted another entry's target"
said "words.txt 2 entries, dirs.txt 3 entries, desc.txt 2 entries" "$store" "no spoken phrase is carried out"
unchanged
first=$(backup_count)
[ "$first" = 3 ] || case_fail "the first close made $first backups, not 3"
run_and_close
said "words.txt 2 entries, dirs.txt 3 entries, desc.txt 2 entries"
[ "$close_boxes" -eq 0 ] || case_fail "the second close showed a message: $(boxes | tail -n 1)"
unchanged
[ "$(backup_count)" = 3 ] || case_fail "the second close made more backups: $(backup_count)"

# ---------------------------------------------------------------- bom
fresh bom
qm_store "good morning|Rise and shine|Message Prompt" "next song|String holder|Next Track"
printf '\357\273\277' | cat - "$store/desc.txt" >"$QM_TMP/desc.bom" && mv "$QM_TMP/desc.bom" "$store/desc.txt"
remember
greet() {
  say "good morning"
  qm_wait 20 eval 'boxes | grep -qxF "Rise and shine"' || case_fail "the first entry did not run: $(boxes | tr '\n' '|')"
  answer_boxes
}
run_and_close greet
unchanged
# The desktop's own notice of no notification area aside, the entry's box alone.
[ "$(boxes | grep -v 'no notification area')" = "Rise and shine" ] || case_fail "message boxes: $(boxes | tr '\n' '|')"
[ "$(backup_count)" = 0 ] || case_fail "a file with a byte-order mark was backed up"

# ---------------------------------------------------------------- utf16
fresh utf16
qm_store "open the notes|/nonexistent/notes|Open"
printf '\377\376O\000p\000e\000n\000\r\000\n\000' >"$store/desc.txt"
remember
run_and_close
check_kept
said "desc.txt: is UTF-16 text" "FF FE"
[ "$close_boxes" -ge 1 ] || case_fail "the close did not name the backups"

# ---------------------------------------------------------------- private, read-only
fresh private
qm_store "open the notes|/nonexistent/notes|Open"
chmod 600 "$store"/*.txt
remember
hand_add() { printf '<start>=by hand\r\n' >>"$store/words.txt"; printf 'x\r\n' >>"$store/dirs.txt"; printf 'Show\r\n' >>"$store/desc.txt"; }
run_and_close hand_add
for name in words.txt dirs.txt desc.txt; do
  [ "$(stat -c %a "$store/$name")" = 600 ] || case_fail "$name is now $(stat -c %a "$store/$name"), not 600"
done
grep -q 'by hand' "$store/words.txt" || case_fail "the save did not go through"

fresh read-only
qm_store "open the notes|/nonexistent/notes|Open"
chmod 444 "$store/words.txt"
remember
run_and_close
unchanged
[ "$(stat -c %a "$store/words.txt")" = 444 ] || case_fail "words.txt is now $(stat -c %a "$store/words.txt")"
said "words.txt: is read-only" "Nothing was written"

# ---------------------------------------------------------------- words-gone
fresh words-gone
qm_store "open the notes|/nonexistent/notes|Open" "good morning|Rise and shine|Message Prompt"
remember
move_away() { mv "$store/words.txt" "$QM_TMP/words-moved.txt"; }
run_and_close move_away
unchanged
check_kept
said "$store/words.txt: is missing" "keeps the word list it holds" "dirs.txt." "desc.txt."

[ ${#failures[@]} -eq 0 ] || qm_fail "cases that failed: ${failures[*]}"
qm_log "pass"
