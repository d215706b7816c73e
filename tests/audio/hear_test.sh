#!/bin/bash
# quillmere-hear end to end: synthesised speech and noise in, phrases out.
# usage: hear_test.sh QUILLMERE_HEAR
set -uo pipefail
hear=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/synth.sh"
set +e  # failures are counted, not fatal
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# words.txt as the program writes it: CR LF lines, a header, phrases after
# "<start>=", one phrase whose word cannot be pronounced (Cyrillic letters).
{
    printf '[Grammar]\r\nlangid=1033\r\n'
    while IFS= read -r p; do printf '<start>=%s\r\n' "$p"; done < "$here/phrases.txt"
    printf '<start>=open \xd0\x9f\xd0\xbe\xd1\x87\xd1\x82\xd0\xb0\r\n'
} > words.txt

# --- One long stream: every phrase once, with out-of-vocabulary sentences
# and noise between them. Exactly the phrases come back, in order, with the
# spelling of words.txt ("Open Notepad" keeps its capitals).
voices=(en-us en-us+f3 en-gb)
oov=("the weather is nice today" "please pass the salt" "bananas are yellow"
     "where did I put my keys" "nobody knows the answer")
parts=()
expected=()
i=0
while IFS= read -r p; do
    v=${voices[$((i % ${#voices[@]}))]}
    say "$v" 165 "$p" "cmd$i.wav"
    parts+=("cmd$i.wav")
    # One known miss, left visible: en-gb's "quieter", said without the
    # final r that the dictionary gives it, comes 25 per frame behind the
    # phone loop, one past the limit (real people's words that are not
    # phrases came that close; bench/speech/realvoices.sh). Once it is
    # heard, this exemption must go, so that it cannot hide other misses.
    if [ "$v" = en-gb ] && [ "$p" = quieter ]; then known_miss=$p; else expected+=("$p"); fi
    if [ $((i % 4)) -eq 1 ]; then
        say en-us 165 "${oov[$((i / 4 % ${#oov[@]}))]}" "oov$i.wav"
        parts+=("oov$i.wav")
    fi
    if [ $((i % 5)) -eq 2 ]; then
        noise pinknoise 1 0.05 "noise$i.wav"
        parts+=("noise$i.wav")
    fi
    i=$((i + 1))
done < "$here/phrases.txt"
sox "${parts[@]}" stream.wav
"$hear" words.txt stream.wav > out.tsv 2> err.txt
rc=$?
[ "$rc" -eq 0 ] || fail "stream: exit $rc: $(cat err.txt)"
cut -f3 out.tsv > got.txt
printf '%s\n' "${expected[@]}" > want.txt
diff want.txt got.txt > diff.txt || fail "stream: phrases differ (want/got):
$(cat diff.txt)"
grep -qx "${known_miss:-}" got.txt &&
    fail "stream: the known miss (en-gb's \"$known_miss\") is heard now: remove its exemption"
cut -f1 out.tsv | sort -u | grep -qx stream.wav || fail "stream: file column"
# Positions rise strictly and stay within the file.
len_ms=$(( $(soxi -s stream.wav) / 16 ))
awk -F'\t' -v len="$len_ms" 'NR>1 && $2<=prev {bad=1} $2>len {bad=1} {prev=$2} END{exit bad}' out.tsv \
    || fail "stream: positions not increasing within ${len_ms} ms: $(cut -f2 out.tsv | tr '\n' ' ')"
grep -q 'unknown word: Почта' err.txt || fail "unknown word not reported: $(cat err.txt)"
grep -q 'cannot hear phrase: open Почта' err.txt || fail "unheard phrase not reported"

# --- Separate files are separate streams; noise and silence alone say nothing.
noise whitenoise 2 0.1 white.wav
noise brownnoise 2 0.3 brown.wav
silence 2 quiet.wav
"$hear" words.txt cmd0.wav white.wav brown.wav quiet.wav cmd2.wav > sep.tsv 2> /dev/null || fail "separate files: exit $?"
printf 'cmd0.wav\t%s\ncmd2.wav\t%s\n' "${expected[0]}" "${expected[2]}" > want_sep.txt
cut -f1,3 sep.tsv | diff want_sep.txt - > /dev/null || fail "separate files: got $(cat sep.tsv)"
# The report comes after the phrase ends: no earlier than the speech's end.
first_ms=$(head -1 sep.tsv | cut -f2)
sox cmd0.wav trimmed.wav reverse silence 1 0.005 0.5% reverse
speech_end=$(( $(soxi -s trimmed.wav) / 16 ))
[ "${first_ms:-0}" -ge "$speech_end" ] || fail "event at $first_ms ms, before the phrase ended at $speech_end ms"

# --- Odd bytes in words.txt: a NUL inside a word once made the grammar build
# loop for ever, growing by tens of megabytes a second. Every such phrase is
# left out and named, and the others are heard as usual.
{
    printf '[Grammer]\r\ntype=cfg\r\n[<start>]\r\n<start>=open the notes\r\n<start>=open\x00the notes\r\n'
    printf '<start>=\x00\r\n<start>=close \x1b[31mred\x7f\r\n<start>=open \xff\xfe\xc0\xaf\r\n'
    printf '<start>=%s\r\n\r\n' "$(head -c 200000 /dev/zero | tr '\0' 'a' | sed 's/aa/a-/g')"
} > odd_words.txt
say en-us 165 "open the notes" notes.wav
timeout 120 "$hear" odd_words.txt notes.wav > odd.tsv 2> odd_err.txt
rc=$?
[ "$rc" -eq 0 ] || fail "odd bytes: exit $rc: $(head -c 500 odd_err.txt)"
[ "$(cut -f3 odd.tsv)" = "open the notes" ] || fail "odd bytes: heard [$(cat odd.tsv)], not \"open the notes\""
for named in 'cannot hear phrase: open\x00the notes' 'cannot hear phrase: \x00' \
             'cannot hear phrase: close \x1b[31mred\x7f' 'unknown word: open\x00the' 'phrase too long to hear: a-a-a'; do
    grep -qF "$named" odd_err.txt || fail "odd bytes: not named: $named (got: $(head -c 500 odd_err.txt))"
done
grep -qF "$(printf 'cannot hear phrase: open \xff\xfe\xc0\xaf')" odd_err.txt || fail "odd bytes: invalid UTF-8 not named"

# --- Near misses: talk that shares words with the phrases, or is one word
# of a phrase ("back" of "go back"), each file on its own, says nothing. A
# regression pin for the rejection, in voices and a speed that the rejection
# was not tuned on (tuning: en-us variants and en-gb at 150 to 185 words a
# minute); tests/audio/measure.sh gives the rates.
near=("back" "next week" "go home" "stop it" "the back door is open" "what time does the shop open"
      "take a break" "open the garage" "shut the door behind you" "show me the desktop" "stop and listen")
near_files=()
for j in "${!near[@]}"; do
    for v in en-gb-scotland en-029; do
        say "$v" 135 "${near[$j]}" "near${j}_$v.wav"
        near_files+=("near${j}_$v.wav")
    done
done
"$hear" words.txt "${near_files[@]}" > near.tsv 2> /dev/null || fail "near misses: exit $?"
# One known confusion, left visible: the Scottish voice's "stop it" scores
# as "go back" within the margins (20 per frame behind the phone loop). Once
# it is heard no more, this exemption must go, so that it cannot hide the same
# confusion coming back.
known='^near3_en-gb-scotland.wav	[0-9]*	go back$'
grep -q "$known" near.tsv ||
    fail "near misses: the known confusion (\"stop it\" heard as \"go back\") is no longer heard: remove its exemption"
grep -v "$known" near.tsv > near_unknown.tsv
[ ! -s near_unknown.tsv ] || fail "near misses fired: $(cat near_unknown.tsv)"

# --- Continuous talk: four minutes of the talk set (bench/speech/talk.sh has
# the hour), prose read without pauses for commands, fires nothing.
sed -n 1,100p /usr/share/common-licenses/MPL-2.0 | espeak-ng -v en-us+f3 -s 185 -w talk_raw.wav
sox -R -q talk_raw.wav -r 16000 -c 1 -b 16 talk.wav gain -n -3
"$hear" words.txt talk.wav > talk.tsv 2> /dev/null || fail "talk: exit $?"
[ ! -s talk.tsv ] || fail "talk fired: $(cat talk.tsv)"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all passed"
