#!/bin/sh
# The Windows installer in a fresh Wine prefix, as a user runs it silently:
# the program, its model, the Start-menu entry and the uninstall key appear;
# the start at login only with /RUNATLOGIN; the uninstaller removes all of it
# and keeps the user's word list.
#
#   install-test.sh RUNNER SETUP.exe PREFIX
set -u
runner=$1 setup=$2 prefix=$3
rm -rf "$prefix" "$prefix.lock"
QM_WINEPREFIX="$prefix" sh "$runner" --prepare || exit 1

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=wine
if ! wine --version >/dev/null 2>&1; then
    export WINEARCH=win64 WINELOADER=/usr/lib/wine/wine64
    wine=/usr/lib/wine/wine64
fi
# The uninstaller starts a copy of itself and ends: the run is over when
# every program of the prefix has ended and the server has saved the registry.
run() {
    timeout -k 5 120 "$wine" "$@"
    timeout -k 5 60 wineserver -w
}

user=$(ls "$prefix/drive_c/users" | grep -vx Public | head -n 1)
home="$prefix/drive_c/users/$user"
dir="$home/AppData/Local/Programs/Quillmere"
shortcut="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillmere Voice Command.lnk"
store="$prefix/drive_c/windows"
rc=0
fail() { echo "FAIL: $*"; rc=1; }
# A registry key's section in the user's hive, as the server saved it.
key() { awk -v k="[$1]" 'index($0, k) == 1 { on = 1; next } /^\[/ { on = 0 } on' "$prefix/user.reg"; }
uninstall_key='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Quillmere'
run_key='Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Run'

installed() {  # WHEN
    for f in quillmere.exe uninstall.exe LICENSE README.txt model/cmudict-en-us.dict model/en-us/mdef \
             licences/pocketsphinx.txt licences/zlib.txt; do
        [ -f "$dir/$f" ] || fail "$1: $f is not installed"
    done
    [ -f "$shortcut" ] || fail "$1: no Start-menu entry"
    k=$(key "$uninstall_key")
    for line in '"DisplayName"="Quillmere Voice Command"' '"DisplayVersion"="'"$QM_VERSION"'"' \
                '"Publisher"="The Quillmere Voice Command developers"' '"DisplayIcon"=' \
                '"UninstallString"=' '"EstimatedSize"=dword:'; do
        printf '%s\n' "$k" | grep -qF "$line" || fail "$1: the uninstall key has no $line"
    done
}
uninstalled() {  # WHEN
    [ ! -e "$dir" ] || fail "$1: $dir is still there: $(cd "$dir" && find . | head)"
    [ ! -e "$shortcut" ] || fail "$1: the Start-menu entry is still there"
    [ -z "$(key "$uninstall_key")" ] || fail "$1: the uninstall key is still there"
    key "$run_key" | grep -qF '"Quillmere Voice Command"' && fail "$1: the Run value is still there"
    for f in words.txt dirs.txt desc.txt; do
        [ "$(cat "$store/$f")" = "kept $f" ] || fail "$1: the store file $f is gone or changed"
    done
}

for f in words.txt dirs.txt desc.txt; do printf 'kept %s' "$f" >"$store/$f"; done

run "$setup" /S
installed "a silent install"
key "$run_key" | grep -qF '"Quillmere Voice Command"' && fail "the Run value was written without /RUNATLOGIN"
run "$dir/uninstall.exe" /S
uninstalled "a silent uninstall"

run "$setup" /S /RUNATLOGIN
installed "an install with /RUNATLOGIN"
key "$run_key" | grep -qF '"Quillmere Voice Command"="\"C:\\users\\'"$user"'\\AppData\\Local\\Programs\\Quillmere\\quillmere.exe\""' ||
    fail "/RUNATLOGIN wrote no Run value for the program: $(key "$run_key")"
run "$dir/uninstall.exe" /S
uninstalled "the uninstall after /RUNATLOGIN"

[ $rc = 0 ] && echo "installed, started at login when asked, and uninstalled keeping the word list"
exit $rc
