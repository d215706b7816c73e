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
    // A phrase must come within 24 per frame of its own words of a free
    // phone loop heard over the same stretch, and each of its words within
    // 40 of the loop over that word's own frames. Real people's words that
    // are not phrases ("computer" with no such phrase, heard as "close
    // window" or "louder") came at -18 to -30, their commands mostly far
    // above. On 300 crowd-sourced recordings, the speaker changing from one
    // to the next, at -30 and at -24: other words fired 20.3% and 7.0%,
    // commands were missed 15.0% and 15.7%; over kitchen noise at 20 dB
    // SNR, 14.7% and 6.7% fired, 3.3% and 1.7% were taken for another
    // phrase, 56.0% and 58.3% were missed; at 10 dB, 11.0% and 5.7% fired,
    // 76.7% and 79.3% were missed. Synthetic commands 98.6% and 98.3%, over
    // white noise at 15 dB 89.4% and 88.3%; other sentences 0.9% and 0;
    // held-out near misses 13.0% and 10.9%. At -22 synthetic commands fell
    // below 97%; -24 also covers talk that ends in a phrase's words within
    // a second of other talk (-25 and -26). A separate limit for one-word
    // phrases, or a stricter worst word, cost synthetic commands before it
    // stopped any more real words.
    o.minMarginPerFrame = -24;
    o.minMarginOneWord = -24;
    o.minWordMargin = -40;
    // No limit is learnt from the voices heard. A stricter margin learnt
    // from the last twenty phrases (their median less 20) locked a new
    // voice out: after twenty phrases of flite's slt, espeak-ng's en-us
    // was heard 18 times in 20 against 20 from a fresh start. On real
    // people (300 crowd-sourced recordings, the speaker changing from one
    // phrase to the next) it refused 3.0% of commands and stopped none of
    // the 20.3% of other words that fired. On the synthetic set, all
    // voices through one decoder, it cost commands (97.5% with it, 98.9%
    // without) for near misses of the tuning part (5.6% and 6.1%); held-out
    // near misses 13.0% either way.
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
    // A room's own tone can hold a stretch open long before and after a
    // word: a third of real people's "alexa", recorded in their own rooms,
    // came with 50 to 240 frames of it and were refused as speech around
    // the phrase. Up to 200 frames pass when they score like the quiet
    // above; the phrase must then beat the loop by 18, as the other words
    // that this let through came at -20 to -24 while most commands it let
    // through came far above. On 300 real recordings (the speaker changing
    // from one to the next): missed 15.7% -> 6.7%, other words firing 7.0%
    // either way (9.0% with no stricter margin); over kitchen noise at 20
    // dB SNR missed 58.3% -> 52.0%, taken for another phrase 1.7% -> 2.0%;
    // at 10 dB 79.3% -> 78.0%. Synthetic commands over white noise at
    // 15 dB 88.3% -> 93.3%; the rest of the synthetic set unchanged.
    o.maxFramesAroundQuiet = 200;
    o.minMarginAroundQuiet = -18;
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
         auto around = [&](int frames, int limit, int scorePerFrame) {
             return frames > limit && (frames > l.maxFramesAroundQuiet || scorePerFrame < l.minLeadScorePerFrame);
         };
         return around(e.framesBeforeWords, l.maxFramesBeforeWords, e.leadScorePerFrame) ||
                around(e.framesAfterWords, l.maxFramesAfterWords, e.tailScorePerFrame);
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
    if (fromStart(e))
        minMargin = std::max(minMargin, limits_.minMarginFromStart);
    if (longAround(e))
        minMargin = std::max(minMargin, limits_.minMarginAroundQuiet);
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
