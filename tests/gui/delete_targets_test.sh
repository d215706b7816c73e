#!/usr/bin/env bash
# The test build of the program under Xvfb, hearing phrases from a FIFO, with
# Delete entries as a user writes them: "~/" and a relative pattern delete in
# the home folder; a pattern with "..", one through a linked folder that leads
# out of the home folder, and one in the program's own store folder delete
# nothing, each saying why in a box that names the phrase.
#   delete_targets_test.sh QUILLMERE_TEST
program=$1
source "$(dirname "$0")/xvfb_session.sh"

store=$XDG_DATA_HOME/quillmere
mkdir -p "$QM_TMP/outside"
echo x >"$QM_TMP/outside/kept.part"
ln -s "$QM_TMP/outside" "$HOME/outlink"
echo x >"$HOME/old.part"
echo x >"$HOME/older.part"

qm_start_xvfb
qm_start_tray
qm_store "tidy tilde|~/old.part|Delete" "tidy relative|older.part|Delete" "tidy above|../outside/*.part|Delete" \
  "tidy through the link|outlink/*.part|Delete" "tidy the store|~/.local/share/quillmere/*|Delete"
fifo=$QM_TMP/phrases
mkfifo "$fifo"
export QM_TEST_PHRASES=$fifo
qm_start_app "$program"
qm_wait_window 60 "Quillmere Voice Vuredizara Program" >/dev/null || qm_fail "the main window did not appear"

say() { timeout 10 sh -c 'printf "%s\n" "$1" >"$2"' say "$1" "$fifo" || qm_fail "could not say \"$1\""; }
boxes() { sed -n 's/^QM_MESSAGE //p' "$QM_APP_LOG"; }

say "tidy tilde"
qm_wait 10 eval '[ ! -e "$HOME/old.part" ]' || qm_fail "\"~/old.part\" was not deleted"
say "tidy relative"
qm_wait 10 eval '[ ! -e "$HOME/older.part" ]' || qm_fail "\"older.part\" was not deleted from the home folder"

# refused PHRASE WHY: the phrase shows a box naming it and saying WHY; Return closes it.
refused() {
  local n
  n=$(boxes | wc -l)
  say "$1"
  qm_wait 10 eval '[ "$(boxes | wc -l)" -gt "$n" ]' || qm_fail "\"$1\" showed no message"
  boxes | tail -n 1 | grep -qF "The command for \"$1\"" || qm_fail "the box does not name \"$1\": $(boxes | tail -n 1)"
  boxes | tail -n 1 | grep -qF "$2" || qm_fail "the box for \"$1\" does not say \"$2\": $(boxes | tail -n 1)"
  box=$(qm_wait_window 10 "Quillmere Voice Command") || qm_fail "the box for \"$1\" is not on the screen"
  xdotool key Return
  qm_wait 10 eval '! qm_app_windows | grep -qx "$box"' || qm_fail "Return did not close the box for \"$1\""
}
refused "tidy above" '".." is not allowed'
refused "tidy through the link" "is outside the home folder"
refused "tidy the store" "holds the program's own word list"

[ -e "$QM_TMP/outside/kept.part" ] || qm_fail "a file outside the home folder was deleted"
for f in words.txt dirs.txt desc.txt; do
  [ -s "$store/$f" ] || qm_fail "the store's $f was deleted"
done
qm_app_running || qm_fail "the program ended"
qm_log "pass"
