#!/bin/sh
# The store when the Windows directory takes no new file, as for a standard
# user on Windows: the driver's per-user-store case runs with the prefix's
# Windows directory locked, and the program's --verbose names the folder.
#
#   per-user-store.sh RUNNER DRIVER.exe PROGRAM.exe
#
# Wine keeps the Unix permissions, but root passes them, and the read-only
# attribute of a Windows folder does not stop new files even on Windows: as
# root the folder is made immutable (chattr +i), otherwise read-only.
set -u
runner=$1 driver=$2 program=$3
windows="$QM_WINEPREFIX/drive_c/windows"

sh "$runner" --prepare || exit 1
# The other cases share the prefix and expect the store in the Windows
# directory: the per-user copy goes again at the end.
unlock() {
    if [ "$(id -u)" = 0 ]; then chattr -i "$windows"; else chmod u+w "$windows"; fi
    rm -rf "$QM_WINEPREFIX"/drive_c/users/*/AppData/Local/VirtualStore
}
# Other cases leave their store in the Windows directory.
rm -f "$windows/words.txt" "$windows/dirs.txt" "$windows/desc.txt"
if [ "$(id -u)" = 0 ]; then chattr +i "$windows"; else chmod a-w "$windows"; fi || { echo "FAIL: cannot lock $windows"; exit 1; }
trap unlock EXIT
if touch "$windows/.qm-probe" 2>/dev/null; then
    rm -f "$windows/.qm-probe"
    echo "FAIL: $windows still takes new files"
    exit 1
fi

log=$(mktemp)
sh "$runner" "$driver" per-user-store "$program" >"$log" 2>&1
rc=$?
cat "$log"
line='store folder C:\users\'
grep -F "$line" "$log" | grep -qF '\AppData\Local\VirtualStore\windows' ||
    { echo "FAIL: --verbose did not name the per-user copy as the store folder"; rc=1; }
rm -f "$log"
exit $rc
