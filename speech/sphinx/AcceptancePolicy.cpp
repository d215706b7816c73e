#include "AcceptancePolicy.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace qm::sphinx {

AcceptanceLimits defaultAcceptanceLimits()
{
    AcceptanceLimits o;
    // Tuned on the set that tests/audio/measure.sh builds (30 phrases, six
    // voices, two speeds; other sentences, noise, near misses that share
    // words with a phrase) and on over an hour of continuous talk
    // (bench/speech/talk.sh). Each stretch of speech is decoded whole; the
    // phrase must then pass every check below. The figures for these values
    // are in the notes of the change that set them.
    //
    // A phrase must come within 30 per frame of its own words of a free
    // phone loop heard over the same stretch, and each of its words within
    // 40 of the loop over that word's own frames. A stricter margin for
    // one-word phrases did not pay: it refused en-gb "quieter" before it
    // caught any more near misses.
    o.minMarginPerFrame = -30;
    o.minMarginOneWord = -30;
    // Within a second of other talk, within 24: what continuous talk passed
    // off as a phrase came at -25 and -26, each after a pause of 0.6 s,
    // while a command said on its own can come as low as -28.
    o.minMarginSoonAfterTalk = -24;
    o.talkPauseFrames = 100;
    o.minWordMargin = -40;
    // No limit is learnt from the voices heard. A stricter margin learnt
    // from the last twenty phrases (their median less 20) locked a new
    // voice out: after twenty phrases of flite's slt, espeak-ng's en-us
    // was heard 18 times in 20 against 20 from a fresh start. On real
    // people (300 crowd-sourced recordings, the speaker changing from one
    // phrase to the next) it refused 3.0% of commands and stopped none of
    // the 20.3% of other words that fired; on the synthetic set, all
    // voices through one decoder, commands 97.5 -> 98.9%, near misses
    // 5.6 -> 6.1% (tuning part) and 13.0% either way (held out).
    // A margin within 3 of its limit is measured again at three more frame
    // phases and the four are averaged: the same command said twice swung
    // its worst word by up to 10 with where the frames fell (from -33 to -44).
    o.closeCallWithin = 3;
    // The search can finish a phrase by squeezing a missing edge word into
    // the onset or tail of other speech ("back" heard as "go back"), close
    // to the model's minimum of 3 frames per phone.
    o.minEdgeFramesPerPhone = 4;
    // Inside the phrase, only the minimum itself gives a missing word away
    // ("take notes" heard as "take a note", its "a" 3 frames long). Said
    // at 185 words a minute, commands' inner words kept 3.5 or more, and
    // none of 120 commands said at 200 and 230 was refused for it.
    o.minInnerFramesPerPhone = 3;
    // The words must cover the stretch: the pre-roll (25 frames) and the
    // onset (4) before them, the closing quiet (20) after them, and little
    // more; commands showed at most 30 and 32. Clear commands start 15
    // frames or more into the stretch. A first word that starts within 5
    // took in the quiet before the onset: a piece of longer speech, or the
    // noise floor under faint speech ("quieter" said at -30 dBFS over a
    // -65 dBFS floor always did). It must beat the loop by 18: over white
    // noise at 15 dB SNR, "quieter" heard as "play music" that way came at
    // -20, while commands came at -3 to -19 and, said faintly, at -17 to
    // -21.
    o.maxFramesBeforeWords = 45;
    o.minFramesBeforeWords = 5;
    o.minMarginFromStart = -18;
    o.maxFramesAfterWords = 50;
    // The quiet before a phrase scores about -20 per frame, -40 over white
    // noise at 15 dB SNR; other talk that ended in a phrase's words put
    // -60 and below there.
    o.minLeadScorePerFrame = -55;
    // A pause between a phrase's words: near misses that had their extra
    // words passed off as one ("stop and listen" heard as "stop
    // listening") put -89 to -130 there. But the fading murmur of "time"
    // before "is" was put there too, at -77 to -86 over a faint noise
    // floor, depending on where the frames fell: the limit keeps clear of
    // that, at the cost of the few near misses in between.
    o.minPauseScorePerFrame = -95;
    // A command comes after a pause: 0.6 s of quiet before it. Continuous
    // talk pauses for 0.2 to 0.7 s between its phrases.
    o.minQuietBeforeFrames = 60;
    return o;
}

namespace {

using L = AcceptanceLimits;
using E = StretchEvidence;

// The table. Cheap rules first: most of continuous talk is refused on the
// segmenter's cut alone, before any decoding; the loop is heard only for a
// phrase whose own path passed.
const Rule kRules[] = {
    {RuleId::TooLong, "too-long", "too long", Needs::Stretch,
     [](const L& l, const E& e) {
         return e.frames > AcceptancePolicy(l).maxStretchFrames(e.longestPhrasePhones, e.closingQuietFrames);
     }},
    {RuleId::NoPauseBefore, "pause-before", "no pause before", Needs::Stretch,
     [](const L& l, const E& e) { return e.quietBefore < l.minQuietBeforeFrames; }},
    {RuleId::EngineFailed, "engine", "the speech engine failed", Needs::Stretch,
     [](const L&, const E& e) { return e.engineFailed; }},
    // Nothing of the grammar was heard: not a refusal of a phrase, so it
    // gives no reason.
    {RuleId::NoPhrase, "phrase", "", Needs::Path, [](const L&, const E& e) { return e.phraseIndex < 0; }},
    {RuleId::EdgeWordShort, "edge-word", "edge word too short", Needs::Path,
     [](const L& l, const E& e) { return e.edgeFramesPerPhone <= l.minEdgeFramesPerPhone; }},
    {RuleId::InnerWordShort, "inner-word", "inner word too short", Needs::Path,
     [](const L& l, const E& e) {
         return e.innerFramesPerPhone > 0 && e.innerFramesPerPhone <= l.minInnerFramesPerPhone;
     }},
    {RuleId::SpeechAround, "around", "speech around the phrase", Needs::Path,
     [](const L& l, const E& e) {
         return e.framesBeforeWords > l.maxFramesBeforeWords || e.framesAfterWords > l.maxFramesAfterWords;
     }},
    {RuleId::LeadNotQuiet, "lead", "speech passed off as the quiet before the phrase", Needs::Path,
     [](const L& l, const E& e) { return e.leadScorePerFrame < l.minLeadScorePerFrame; }},
    {RuleId::PauseNotQuiet, "pause", "speech passed off as a pause between words", Needs::Path,
     [](const L& l, const E& e) { return e.pauseScorePerFrame < l.minPauseScorePerFrame; }},
    {RuleId::LoopMargin, "margin", "phone loop margin", Needs::Loop,
     [](const L& l, const E& e) { return e.marginPerFrame < AcceptancePolicy(l).minMarginFor(e); }},
    {RuleId::WordBehindLoop, "word-margin", "a word far behind the loop", Needs::Loop,
     [](const L& l, const E& e) { return e.worstWordMargin < l.minWordMargin; }},
};

} // namespace

const Rule* AcceptancePolicy::rules() { return kRules; }
std::size_t AcceptancePolicy::ruleCount() { return std::size(kRules); }

const Rule* AcceptancePolicy::rule(RuleId id)
{
    for (const Rule& r : kRules)
        if (r.id == id)
            return &r;
    return nullptr;
}

Verdict AcceptancePolicy::judge(const StretchEvidence& e) const
{
    Verdict v;
    for (const Rule& r : kRules) {
        if (r.needs == Needs::Path && !e.decoded)
            return v;
        if (r.needs == Needs::Loop && !e.rivalHeard)
            continue;
        if (r.refuses(limits_, e)) {
            v.refusedBy = &r;
            return v;
        }
    }
    v.accepted = true;
    return v;
}

int AcceptancePolicy::maxStretchFrames(int longestPhones, int closingQuietFrames) const
{
    return longestPhones * limits_.maxFramesPerPhone + closingQuietFrames + limits_.lengthSlackFrames;
}

int AcceptancePolicy::minMarginFor(const StretchEvidence& e) const
{
    int minMargin = e.phraseWords == 1 ? limits_.minMarginOneWord : limits_.minMarginPerFrame;
    if (e.quietBefore < limits_.talkPauseFrames)
        minMargin = std::max(minMargin, limits_.minMarginSoonAfterTalk);
    if (fromStart(e))
        minMargin = std::max(minMargin, limits_.minMarginFromStart);
    return minMargin;
}

bool AcceptancePolicy::closeCall(const StretchEvidence& e) const
{
    const int within = limits_.closeCallWithin;
    if (within <= 0)
        return false;
    return std::abs(e.marginPerFrame - minMarginFor(e)) <= within ||
           std::abs(e.worstWordMargin - limits_.minWordMargin) <= within;
}

} // namespace qm::sphinx
