#!/bin/sh
# The download holds exactly the files named in the list, under quillmere/,
# and each licence text once.
#
#   check-download.sh DOWNLOAD.zip LIST
set -u
zip=$1 list=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake -E chdir "$work" cmake -E tar xf "$zip" || { echo "FAIL: cannot unpack $zip"; exit 1; }
(cd "$work" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work.got"
grep -v '^#' "$list" | grep -v '^$' | LC_ALL=C sort >"$work.want"
rc=0
if ! diff -u "$work.want" "$work.got"; then
    echo "FAIL: $zip does not hold what $list names (- missing, + not listed)"
    rc=1
fi
# Two licence files with the same bytes are one licence shipped twice.
twice=$(cd "$work/quillmere" && sha256sum LICENSE licences/* | sort | uniq -w64 -D)
[ -z "$twice" ] || { echo "FAIL: the same licence text twice:"; echo "$twice"; rc=1; }
# The read-me is for Notepad: CRLF line ends, and it names this download.
if grep -q "$(printf '[^\r]$')" "$work/quillmere/README.txt"; then
    echo "FAIL: README.txt has lines without CRLF"; rc=1
fi
name=$(basename "$zip" .zip)
grep -qF "(${name#quillmere-windows-})" "$work/quillmere/README.txt" ||
    { echo "FAIL: README.txt does not name its build (${name#quillmere-windows-})"; rc=1; }
rm -f "$work.got" "$work.want"
[ $rc = 0 ] && echo "$zip: $(wc -c <"$zip") bytes, as listed"
exit $rc
