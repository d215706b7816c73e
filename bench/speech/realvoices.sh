#!/bin/bash
# realvoices.sh [-n N] [-j JOBS] [-c CONDITIONS] [-f FLOOR] [-s SEED] [-w DIR] [-r] QUILLMERE_HEAR [REALVOICES]
#
# Real people saying "alexa", "computer" and "jarvis" (crowd-sourced
# recordings, one word each, many speakers, their own microphones and rooms;
# REALVOICES is a folder with keywords/<word>/*.{flac,wav} and kitchen-noise.flac,
# by default $QM_REALVOICES or ../shared/realvoices beside the repository).
# The recordings are shuffled (fixed seed) into streams of 25, 1.2 s apart,
# so the speaker changes from one phrase to the next as in a household.
# Each recording brings its own room's tone (the alexa ones from -82 to
# -32 dBFS above 200 Hz, half of them over -61; nearly all the others under
# -60): a stream is
# one room, and a real microphone's floor is that room's tone, which the
# listener has learnt long before anyone speaks. So by default (-f room)
# the recordings are grouped by their room tone (the power mean of the
# quieter half of their 10 ms frames above 200 Hz, digital silence left
# out) into streams of 25 of like tone, and each stream lies over white
# noise as loud as the loudest tone in it, and never under -60 dBFS.
# Spliced onto a much quieter floor (-f flat: -60 dBFS under every
# stream, the first design), a recording's tone rises out of that floor
# with its speech and is heard as speech around the phrase. Two passes per
# condition:
#   heard:  the three keywords plus the 30-phrase test vocabulary listen;
#           per keyword, how many recordings ran nothing (missed) and how
#           many ran another phrase (wrong);
#   fired:  each keyword in turn is left out of that vocabulary and streams
#           of its own recordings play: how many ran a command at all.
# Conditions: quiet, and the kitchen noise looped through the whole stream
# at 20 and 10 dB below the recordings' average speech power (each
# recording's power measured between its first and last sound above 3% of
# its own peak, averaged over the stream); a loud recording's peaks clip
# in the mix, as the microphone's converter would clip them.
#   -n N           N recordings of each keyword (a fixed-seed sample; all by default)
#   -j JOBS        hear this many streams at once (1)
#   -c CONDITIONS  comma-separated from quiet,20,10 (all three)
#   -f FLOOR       room (the loudest room tone in the stream) or flat (-60 dBFS)
#   -s SEED        the shuffle's seed (42)
#   -w DIR         working folder (${TMPDIR:-/tmp}/quillmere-realvoices)
#   -r             hear the streams of an earlier run in DIR again (with
#                  another build or QM_SPHINX_MLLR) instead of making them
# Prints a table of rates per condition and keyword, the commands that
# fired most, and the CPU real-time factor of each pass.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sample=0 jobs=1 conditions=quiet,20,10 floor=room reuse=0 seed=42 dir=${TMPDIR:-/tmp}/quillmere-realvoices
while getopts n:j:c:f:s:w:r o; do
    case $o in
        n) sample=$OPTARG ;; j) jobs=$OPTARG ;; c) conditions=$OPTARG ;; f) floor=$OPTARG ;; s) seed=$OPTARG ;; w) dir=$OPTARG ;; r) reuse=1 ;;
        *) sed -n '2,41s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
case $floor in room | flat) ;; *) echo "realvoices.sh: -f is room or flat" >&2; exit 2 ;; esac
[ $# -ge 1 ] || { sed -n '2,41s/^# \{0,1\}//p' "$0" >&2; exit 2; }
hear=$(realpath "$1")
data=${2:-${QM_REALVOICES:-$root/../shared/realvoices}}
[ -d "$data/keywords" ] || { echo "realvoices.sh: no recordings in $data/keywords" >&2; exit 2; }
keywords=(alexa computer jarvis)
per_stream=25 gap=1.2 rate=16000
phrases=$root/tests/audio/phrases.txt
mkdir -p "$dir/pcm" "$dir/streams"
shuffled() { shuf --random-source=<(yes "$seed"); }
# ordered: recordings (one a line) in the order they are heard. With -f room,
# streams of like room tone: sorted by tone, cut into streams, shuffled
# within each stream and stream by stream.
ordered() {
    if [ "$floor" = flat ]; then shuffled; return; fi
    while IFS= read -r f; do printf '%s\t%s\n' "$(cat "$f.tone")" "$f"; done | sort -g -k1,1 |
        awk -F'\t' -v n=$per_stream '{print int((NR - 1) / n) "\t" $2}' > "$dir/order.tmp"
    cut -f1 "$dir/order.tmp" | uniq | shuffled | while IFS= read -r c; do
        awk -F'\t' -v c="$c" '$1 == c {print $2}' "$dir/order.tmp" | shuffled
    done
}

# --- The recordings: a fixed-seed sample of each keyword.
: > "$dir/set.tsv"
for k in "${keywords[@]}"; do
    find "$data/keywords/$k" -maxdepth 1 \( -name "*.flac" -o -name "*.wav" \) | sort | shuffled | awk -v n="$sample" 'n == 0 || NR <= n' |
        while IFS= read -r f; do printf '%s\t%s\n' "$f" "$k"; done >> "$dir/set.tsv"
done

# --- Each recording once: decoded on its own to $dir/pcm/<word>/ (a stream
# read straight from some of the FLAC files loses a frame at a decoding
# error, and with it the recordings' places), and its speech power: RMS
# between its first and last sound above 3% of its peak (the
# peak-normalised copy is trimmed, then scaled back), with that stretch's
# length in samples, into <wav>.rms; its room tone (dBFS) into <wav>.tone.
prepare() {  # RECORDING PCM
    local f=$1 out=$2 peak line
    [ -s "$out.rms" ] && [ -s "$out.tone" ] && return
    mkdir -p "${out%/*}"
    sox -q -V1 "$f" -r 16000 -c 1 -b 16 "$out" 2> /dev/null
    peak=$(sox "$out" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
    line=$(sox "$out" -t wav - norm -1 2> /dev/null |
        sox -t wav - -t wav - silence 1 0.02 3% reverse silence 1 0.02 3% reverse 2> /dev/null |
        sox -t wav - -n stat 2>&1 | awk '/Samples read/ {n=$3} /RMS +amplitude/ {r=$3} END {print r, n}')
    awk -v p="$peak" -v l="$line" 'BEGIN {split(l, a, " "); printf "%.8f %d\n", a[1] * p / 10 ^ (-1 / 20), a[2]}' > "$out.rms"
    # Room tone: the power mean of the quieter half of its 10 ms frames
    # above 200 Hz (where the listener measures levels), leaving out digital
    # silence (padding, a noise gate).
    sox "$out" -t raw -e signed -b 16 - highpass 200 2> /dev/null | od -An -t d2 -w2 -v |
        awk '{s += $1 * $1; if (++n == 160) { if (s > 160 * 4) print s / 160; s = 0; n = 0 }}' | sort -g |
        awk '{v[++k] = $1} END {h = int(k / 2); if (h < 1) {print -120; exit}
                                for (i = 1; i <= h; i++) p += v[i]; printf "%.1f\n", 10 * log(p / h / 32768 / 32768) / log(10)}' > "$out.tone"
}
export -f prepare
export dir
awk -F'\t' -v d="$dir/pcm" '{n = $1; sub(/.*\//, "", n); sub(/\.[^.]*$/, "", n); print $1 "\t" d "/" $2 "/" n ".wav\t" $2}' \
    "$dir/set.tsv" > "$dir/pcm.tsv"
cut -f1,2 "$dir/pcm.tsv" | tr '\t' '\n' | xargs -d '\n' -n 2 -P "$jobs" bash -c 'prepare "$1" "$2"' _
cut -f2,3 "$dir/pcm.tsv" > "$dir/set.tsv"

sox -R -q -n -r $rate -c 1 -b 16 "$dir/gap.wav" synth $gap sine 0 vol 0
noise=$dir/kitchen.wav
[ -s "$noise" ] || sox -q -V1 "$data/kitchen-noise.flac" -r $rate -c 1 -b 16 "$noise" 2> /dev/null
noise_rms=$(sox "$noise" -n stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
noise_samples=$(soxi -s "$noise")

# make_stream NAME CONDITION RECORDING... — NAME.wav and NAME.tsv (recording,
# word, the sample where it starts). Every recording follows 1.2 s of floor;
# 1.2 s more end the stream.
make_stream() {
    local name=$1 cond=$2 at=0 parts=() f k len power n vol
    shift 2
    : > "$name.tsv"
    for f in "$@"; do
        k=$(basename "$(dirname "$f")")
        at=$((at + $(soxi -s "$dir/gap.wav")))
        printf '%s\t%s\t%d\n' "$f" "$k" "$at" >> "$name.tsv"
        at=$((at + $(soxi -s "$f")))
        parts+=("$dir/gap.wav" "$f")
    done
    parts+=("$dir/gap.wav")
    sox -R -q "${parts[@]}" -b 16 "$name.speech.wav"
    len=$(soxi -s "$name.speech.wav")
    # White noise of amplitude v has an RMS of v / sqrt(3).
    vol=0.001732
    [ "$floor" = flat ] || vol=$(for f in "$@"; do cat "$f.tone"; done |
        awk 'BEGIN {m = -60} $1 > m {m = $1} END {printf "%.6f", 10 ^ (m / 20) * sqrt(3)}')
    sox -R -q -n -r $rate -c 1 -b 16 "$name.floor.wav" synth "${len}s" whitenoise vol "$vol"
    if [ "$cond" = quiet ]; then
        sox -R -q -V1 -m -v 1 "$name.speech.wav" -v 1 "$name.floor.wav" -b 16 "$name.wav"
    else
        # The kitchen, looped, from an offset of its own for each stream.
        n=$(basename "$name"); n=$((10#${n##*_}))
        sox -R -q -V1 "$noise" "$name.noise.wav" repeat $((len / noise_samples + 2)) \
            trim "$(( (n * 37 * rate) % noise_samples ))s" "${len}s"
        power=$(for f in "$@"; do cat "$f.rms"; done |
            awk '{p += $1 * $1 * $2; s += $2} END {printf "%.8f", sqrt(p / s)}')
        vol=$(awk -v r="$power" -v s="$cond" -v n="$noise_rms" 'BEGIN {printf "%.6f", r / 10 ^ (s / 20) / n}')
        sox -R -q -V1 -m -v 1 "$name.speech.wav" -v 1 "$name.floor.wav" -v "$vol" "$name.noise.wav" -b 16 "$name.wav"
        rm -f "$name.noise.wav"
    fi
    rm -f "$name.speech.wav" "$name.floor.wav"
}
export -f make_stream
export rate gap noise noise_rms noise_samples floor

# words FILE WORD... — a words.txt of the test vocabulary plus WORDs.
words() {
    local out=$1 w
    shift
    { for w in "$@"; do printf '<start>=%s\r\n' "$w"; done
      while IFS= read -r w; do printf '<start>=%s\r\n' "$w"; done < "$phrases"; } > "$out"
}

# run_pass NAME CONDITION WORDS_TXT — streams of the recordings in
# $dir/NAME.list (already in their order), heard; appends one line per
# recording to $dir/NAME.result: word TAB recording TAB phrases heard (|-joined).
# Each quillmere-hear hears four streams in a row, so what the engine learns
# of the voices it heard carries over, as it does through a session.
run_pass() {
    local name=$1 cond=$2 wordfile=$3 sdir=$dir/streams/$1 start end seconds user sys
    if [ $reuse = 0 ]; then
        rm -rf "$sdir"; mkdir -p "$sdir"
        split -l $per_stream -d -a 4 "$dir/$name.list" "$sdir/list_"
        for l in "$sdir"/list_*; do
            printf '%s\0' "$sdir/s_${l##*_}"
        done | xargs -0 -P "$jobs" -I{} bash -c 'mapfile -t f < "${1%/*}/list_${1##*_}"; make_stream "$1" "$2" "${f[@]}"' _ {} "$cond"
    fi
    start=$(date +%s.%N)
    TIMEFORMAT='%U %S'
    { time (printf '%s\0' "$sdir"/s_*.wav | xargs -0 -P "$jobs" -n 4 "$hear" "$wordfile" > "$sdir/heard.tsv" 2> "$sdir/hear.err") ; } 2> "$sdir/cpu.txt"
    end=$(date +%s.%N)
    seconds=$(for w in "$sdir"/s_*.wav; do soxi -s "$w"; done | awk -v r=$rate '{s += $1} END {print s / r}')
    read -r user sys < "$sdir/cpu.txt"
    awk -v u="$user" -v y="$sys" -v a="$seconds" -v w0="$start" -v w1="$end" -v n="$name" \
        'BEGIN {printf "  %s: %.1f min of audio, CPU %.1f s, real-time factor %.4f, %.0f s wall\n", n, a / 60, u + y, (u + y) / a, w1 - w0}' >&2
    # Each report belongs to the last recording that began before it.
    for t in "$sdir"/s_*.tsv; do
        awk -F'\t' -v s="${t%.tsv}.wav" '{print s "\t" $1 "\t" $2 "\t" int($3 / 16)}' "$t"
    done | awk -F'\t' '
        FILENAME == "-" { rec[$1, ++n[$1]] = $2; word[$1, n[$1]] = $3; at[$1, n[$1]] = $4; next }
        { i = 0; for (j = 1; j <= n[$1]; j++) if (at[$1, j] <= $2) i = j
          if (i == 0) { print "floor\t" $1 "\t" $3; next }
          heard[$1, i] = heard[$1, i] $3 "|" }
        END { for (s in n) for (j = 1; j <= n[s]; j++) print word[s, j] "\t" rec[s, j] "\t" heard[s, j] }' \
        - "$sdir/heard.tsv" >> "$dir/$name.result"
}

IFS=, read -r -a conds <<< "$conditions"
for cond in "${conds[@]}"; do
    case $cond in quiet | 20 | 10) ;; *) echo "realvoices.sh: unknown condition $cond" >&2; exit 2 ;; esac
    label=$([ "$cond" = quiet ] && echo quiet || echo "kitchen ${cond} dB")
    echo "== $label: $(wc -l < "$dir/set.tsv") recordings" >&2
    rm -f "$dir/heard_$cond.result" "$dir/fired_$cond.result"
    cut -f1 "$dir/set.tsv" | shuffled | ordered > "$dir/heard_$cond.list"
    words "$dir/words_all.txt" "${keywords[@]}"
    run_pass "heard_$cond" "$cond" "$dir/words_all.txt"
    for k in "${keywords[@]}"; do
        others=()
        for o in "${keywords[@]}"; do [ "$o" = "$k" ] || others+=("$o"); done
        words "$dir/words_no_$k.txt" "${others[@]}"
        awk -F'\t' -v k="$k" '$2 == k {print $1}' "$dir/set.tsv" | shuffled | ordered > "$dir/fired_${cond}_$k.list"
        rm -f "$dir/fired_${cond}_$k.result"
        run_pass "fired_${cond}_$k" "$cond" "$dir/words_no_$k.txt"
        cat "$dir/fired_${cond}_$k.result" >> "$dir/fired_$cond.result"
    done
    awk -F'\t' -v label="$label" '
        FILENAME ~ /\/heard_[^\/]*$/ { if ($1 == "floor") { floor++; next }
            k = $1; tot[k]++; T++
            n = split($3, got, "|"); own = 0; other = 0
            for (i = 1; i < n; i++) if (got[i] == k) own = 1; else { other = 1; wrongs[got[i]]++ }
            if (other) { wrong[k]++; W++ } else if (!own) { miss[k]++; M++ }
            next }
        { if ($1 == "floor") { floor++; next }
          k = $1; ftot[k]++; FT++
          if ($3 != "") { fired[k]++; F++; n = split($3, got, "|"); for (i = 1; i < n; i++) fires[got[i]]++ } }
        function pc(a, b) { return b ? sprintf("%5.1f%%", 100 * a / b) : "    -" }
        END {
            printf "%-16s %-9s %6s %8s %8s %8s\n", label, "keyword", "n", "missed", "wrong", "fired"
            split("alexa computer jarvis", ks, " ")
            for (j = 1; j <= 3; j++) { k = ks[j]; if (!tot[k] && !ftot[k]) continue
                printf "%-16s %-9s %6d %8s %8s %8s\n", "", k, tot[k], pc(miss[k], tot[k]), pc(wrong[k], tot[k]), pc(fired[k], ftot[k]) }
            printf "%-16s %-9s %6d %8s %8s %8s\n", "", "all", T, pc(M, T), pc(W, T), pc(F, FT)
            s = ""; for (p in wrongs) s = s sprintf(" \"%s\" %d,", p, wrongs[p]); if (s != "") print "  taken for:" s
            s = ""; for (p in fires) s = s sprintf(" \"%s\" %d,", p, fires[p]); if (s != "") print "  fired:" s
            if (floor) print "  reports before the first recording: " floor }' \
        "$dir/heard_$cond.result" "$dir/fired_$cond.result"
done
