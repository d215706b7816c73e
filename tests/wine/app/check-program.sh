#!/bin/sh
# Checks the shape of a built Windows program without running it: 32-bit,
# the GUI subsystem, under 1.25 MB, and no DLL beyond those that Windows itself ships (the
# C++ runtime and the threads library are linked in, never shipped beside).
#
#   check-program.sh OBJDUMP PROGRAM.exe
set -eu
objdump="$1"
exe="$2"
headers=$("$objdump" -p "$exe")
status=0
echo "$headers" | grep -Eq '^Magic[[:space:]]+010b' || { echo "$exe is not a 32-bit (PE32) program"; status=1; }
echo "$headers" | grep -Eq '^Subsystem[[:space:]]+00000002' || { echo "$exe is not a GUI-subsystem program"; status=1; }
system="advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll user32.dll version.dll winmm.dll"
for dll in $(echo "$headers" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'); do
    echo "imports $dll"
    case " $system " in
    *" $dll "*) ;;
    *) echo "$exe needs $dll, which Windows does not ship"; status=1 ;;
    esac
done
# The program stays small: under 1.25 MB (the About picture is stored
# compressed). It was kept under 1 MB until the keyboard navigation, the session
# notice, the tray's notices and the per-user store took the 32-bit program to
# 1,092,096 bytes; the room left is for growth that is noticed, not for a
# library that nobody chose.
limit=1310720
size=$(wc -c < "$exe")
echo "size $size bytes"
[ "$size" -lt "$limit" ] || { echo "$exe is $size bytes, not under $limit"; status=1; }
exit $status
