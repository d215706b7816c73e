#!/bin/bash
# mllr.sh [-w DIR] [-k KEEP] [REALVOICES]
#
# Adapts the acoustic model to real microphones and voices in general: one
# MLLR transform (a shift and turn of every Gaussian mean) computed from
# half of the real recordings, to be measured on the other half.
# REALVOICES is as for realvoices.sh. The recordings of each word, sorted by
# name, are dealt alternately to two halves, DIR/train and DIR/test (folders
# of links shaped like REALVOICES); the transcript of a recording is its
# folder's name. Then, with Debian's sphinxtrain and sphinxbase-utils:
# features (sphinx_fe with the model's own feat.params), one Baum-Welch
# pass over the train half (bw), and the transform (mllr_solve) into
# DIR/mllr_matrix. Measure it with:
#   realvoices.sh HEAR DIR/test                                   # before
#   QM_SPHINX_MLLR=DIR/mllr_matrix realvoices.sh HEAR DIR/test    # after
#   -w DIR    working folder (${TMPDIR:-/tmp}/quillmere-mllr)
#   -k KEEP   take only every KEEP-th recording of the train half (1: all)
# The packaged model keeps its mixture weights only in the decoder's
# compressed form (sendump); bw needs them as a plain table, which
# sendump_to_mixw.py writes back out.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
dir=${TMPDIR:-/tmp}/quillmere-mllr keep=1
while getopts w:k: o; do
    case $o in
        w) dir=$OPTARG ;; k) keep=$OPTARG ;;
        *) sed -n '2,20s/^# \{0,1\}//p' "$0" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
data=$(realpath "${1:-${QM_REALVOICES:-$root/../shared/realvoices}}")
model=${QM_SPHINX_MODEL:-/usr/share/pocketsphinx/model/en-us}
hmm=$model/en-us
train=/usr/lib/sphinxtrain
for t in "$train/bw" "$train/mllr_solve" "$(command -v sphinx_fe)" "$(command -v pocketsphinx_mdef_convert)"; do
    [ -x "$t" ] || { echo "mllr.sh: needs sphinxtrain, sphinxbase-utils and pocketsphinx (missing $t)" >&2; exit 2; }
done
mkdir -p "$dir"

# --- The two halves.
for half in train test; do
    rm -rf "${dir:?}/$half"
    mkdir -p "$dir/$half/keywords"
    ln -s "$data/kitchen-noise.flac" "$dir/$half/kitchen-noise.flac"
done
for w in "$data"/keywords/*/; do
    w=$(basename "$w")
    mkdir -p "$dir/train/keywords/$w" "$dir/test/keywords/$w"
    find "$data/keywords/$w" -maxdepth 1 \( -name "*.flac" -o -name "*.wav" \) | sort |
        awk -v t="$dir/train/keywords/$w" -v s="$dir/test/keywords/$w" '{print $0 "\t" (NR % 2 ? t : s)}' |
        while IFS=$'\t' read -r f to; do ln -s "$f" "$to/"; done
done

# --- Features and transcripts of the train half.
mkdir -p "$dir/wav" "$dir/mfc"
: > "$dir/train.fileids"
: > "$dir/train.transcription"
find "$dir/train/keywords" -mindepth 2 | sort | awk -v k="$keep" '(NR - 1) % k == 0' | while IFS= read -r f; do
    w=$(basename "$(dirname "$f")")
    id=$w/$(basename "${f%.*}")
    mkdir -p "$dir/wav/$w" "$dir/mfc/$w"
    [ -s "$dir/wav/$id.wav" ] || sox -q -V1 "$f" -r 16000 -c 1 -b 16 "$dir/wav/$id.wav" 2> /dev/null
    printf '%s\n' "$id" >> "$dir/train.fileids"
    printf '<s> %s </s> (%s)\n' "$w" "$(basename "$id")" >> "$dir/train.transcription"
done
sphinx_fe -argfile "$hmm/feat.params" -samprate 16000 -c "$dir/train.fileids" \
    -di "$dir/wav" -do "$dir/mfc" -ei wav -eo mfc -mswav yes > "$dir/fe.log" 2>&1
echo "mllr.sh: $(wc -l < "$dir/train.fileids") recordings to adapt on" >&2

# --- The model in the form bw reads, and the dictionary of the words.
[ -s "$dir/mdef.txt" ] || pocketsphinx_mdef_convert -text "$hmm/mdef" "$dir/mdef.txt" > /dev/null 2>&1
[ -s "$dir/mixture_weights" ] || python3 "$here/sendump_to_mixw.py" "$hmm/sendump" "$dir/mixture_weights"
cut -d' ' -f2 "$dir/train.transcription" | sort -u | while IFS= read -r w; do
    grep -E "^$w(\([0-9]+\))? " "$model/cmudict-en-us.dict"
done > "$dir/train.dict"

# --- One pass of Baum-Welch, then the transform.
rm -rf "$dir/acc"; mkdir -p "$dir/acc"
"$train/bw" -hmmdir "$hmm" -moddeffn "$dir/mdef.txt" -ts2cbfn .ptm. -feat 1s_c_d_dd -svspec 0-12/13-25/26-38 \
    -cmn batch -agc none -dictfn "$dir/train.dict" -fdictfn "$hmm/noisedict" -ctlfn "$dir/train.fileids" \
    -lsnfn "$dir/train.transcription" -cepdir "$dir/mfc" -accumdir "$dir/acc" -mixwfn "$dir/mixture_weights" \
    -meanfn "$hmm/means" -varfn "$hmm/variances" -tmatfn "$hmm/transition_matrices" > "$dir/bw.log" 2>&1 ||
    { tail -5 "$dir/bw.log" >&2; exit 1; }
"$train/mllr_solve" -meanfn "$hmm/means" -varfn "$hmm/variances" -outmllrfn "$dir/mllr_matrix" \
    -accumdir "$dir/acc" > "$dir/mllr.log" 2>&1 || { tail -5 "$dir/mllr.log" >&2; exit 1; }
grep -h "overall>" "$dir/bw.log" | tail -1 >&2 || true
echo "mllr.sh: transform in $dir/mllr_matrix" >&2
