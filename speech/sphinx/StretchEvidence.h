// What was measured of one stretch of sound: how the segmenter cut it, the
// phrase search's best path through it, and how the free phone loop heard
// the same audio. Measurements only; the limits they are held to are in
// AcceptancePolicy.h, so that dumped evidence can be judged again under
// other limits without decoding anything.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qm::sphinx {

// One word of the best path, in frames of 10 ms.
struct Segment {
    std::string word; // as the engine names it (alternates as word(2))
    int startFrame = 0;
    int endFrame = 0;      // inclusive
    std::int32_t ascr = 0; // acoustic score
    int phones = 0;        // pronunciation length; 0 for fillers
};

struct StretchEvidence {
    // --- The stretch, as the segmenter cut it.
    int frames = 0;              // speech frames decoded
    int quietBefore = 0;         // frames of quiet before the utterance
    int closingQuietFrames = 0;  // quiet that closes a stretch, as the segmenter waits for it
    int longestPhrasePhones = 0; // phones of the grammar's longest phrase
    bool engineFailed = false;   // the engine could not decode it: nothing below was measured

    // --- The phrase search's best path (measured when decoded).
    bool decoded = false;
    std::string words;              // best phrase-path word sequence, normalised
    int phraseIndex = -1;           // phrase those words map to, or -1
    std::int32_t score = 0;         // best path score
    std::vector<Segment> segments;  // best path, fillers included
    int phraseFrames = 0;           // frames of the phrase's own words
    std::int32_t phraseAscr = 0;    // their acoustic score
    int phraseAscrPerFrame = 0;     // phraseAscr / phraseFrames
    int phones = 0;                 // phones of the phrase's words
    int phraseWords = 0;            // words of the phrase on the path
    std::int32_t posterior = 0;     // log posterior of the hypothesis (0 without a lattice)
    double edgeFramesPerPhone = 0;  // the shorter of the first and last word, per phone
    double innerFramesPerPhone = 0; // the shortest word between them, per phone (0: none)
    int framesBeforeWords = 0;      // from the stretch's start to the first phrase word
    int framesAfterWords = 0;       // from the last phrase word to the stretch's end
    int leadScorePerFrame = 0;      // acoustic score per frame before the first word
    int tailScorePerFrame = 0;      // acoustic score per frame after the last word
    int pauseScorePerFrame = 0;     // the worst pause between phrase words, per frame (0: none)

    // --- The phone loop over the same audio (measured when it heard the
    // stretch: only a phrase that passed the checks on its own path is).
    bool rivalHeard = false;
    std::int32_t rivalScore = 0; // the loop-only decoder's path score
    int marginPerFrame = 0;      // (score - rivalScore) / phraseFrames
    int worstWordMargin = 0;     // the phrase word that the loop beats most, per frame
    int loopAscrPerFrame = 0;    // the loop's acoustic score over the phrase's words, per frame
    bool measuredAgain = false;  // a close call: the margins are the mean over frame phases
};

// Fills in, from the segments of the best path, everything that follows
// from them alone: the phrase's frames, score and phones, and its shape
// (edge and inner words per phone, what lies before, between and after).
// Words whose phones are 0 are fillers (silence, breath).
void measurePath(StretchEvidence& e);

// Sets the loop's margins from its path score (rivalScore) and, per phrase
// word, the loop's acoustic score and frames over that word (one entry per
// phrase word, in path order).
void measureLoop(StretchEvidence& e, const std::vector<std::int64_t>& loopAscr, const std::vector<int>& loopFrames);

// One line of tab-separated fields, and back: evidence dumped once by the
// score tool and judged again under other limits. Segments are written as
// word:first-last:ascr:phones separated by spaces.
std::string evidenceLine(const StretchEvidence& e);
bool parseEvidenceLine(const std::string& line, StretchEvidence& e);
// The names of the fields of evidenceLine(), tab-separated.
const char* evidenceHeader();

} // namespace qm::sphinx
