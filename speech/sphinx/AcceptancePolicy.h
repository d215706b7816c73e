// Whether a stretch of sound is a phrase: every limit that decides it, and
// the ordered rules that hold a stretch's evidence (StretchEvidence.h) to
// them. One function gives the verdict and names the rule that refused, for
// the early verdict (judged before the closing quiet has all been heard)
// and the final one alike. No decoding happens here, so dumped evidence can
// be judged again under other limits in no time (bench/speech/sphinx_score
// dumps it; its -j mode judges a dump).
#pragma once

#include "speech/sphinx/StretchEvidence.h"

#include <climits>
#include <cstddef>

namespace qm::sphinx {

// The defaults here are placeholders (every rule as good as off); the tuned
// values, with the figures that chose them, are in defaultAcceptanceLimits().
struct AcceptanceLimits {
    // A stretch of speech longer than the grammar's longest phrase at this
    // many frames per phone is not decoded at all.
    int maxFramesPerPhone = 25;
    // Frames allowed on top of that and of the closing quiet: the pre-roll
    // that opens every stretch (25 frames) and the onset, with room to spare.
    int lengthSlackFrames = 60;

    // Quiet before an utterance, in frames of 10 ms, for it to count as a
    // command (a command said inside a sentence is refused). The start of
    // listening counts as quiet.
    int minQuietBeforeFrames = 0;

    // The first and the last word of an accepted phrase must each last more
    // than this many frames per phone of their pronunciation (0 disables).
    // The search can only finish a phrase by squeezing a missing edge word
    // into the onset or the tail of other speech ("back" heard as "go back",
    // "scroll" as "scroll up"), where it gets close to the model's minimum
    // of 3 frames per phone.
    double minEdgeFramesPerPhone = 0;
    // Likewise a word inside the phrase: one the speaker left out ("take
    // notes" heard as "take a note") is squeezed in at the model's minimum
    // of 3 frames per phone.
    double minInnerFramesPerPhone = 0;

    // The phrase's words must cover the stretch's speech: at most this many
    // frames from the stretch's start (pre-roll included) to the first word,
    // and from the last word to the stretch's end (closing quiet included).
    // More means talk around the phrase was passed off as silence ("go back
    // to sleep" heard as "go back").
    int maxFramesBeforeWords = 1000000;
    int maxFramesAfterWords = 1000000;
    // The stretch opens with the quiet before its onset. A first word that
    // starts within minFramesBeforeWords of the stretch's start took that
    // quiet in: the noise floor under faint speech, or a piece of speech
    // from before the stretch (a longer utterance cut where noise hid a
    // soft sound). Such a phrase must beat the loop by minMarginFromStart.
    int minFramesBeforeWords = 0;
    int minMarginFromStart = -1000000;
    // The quiet that the best path puts before the first word must sound
    // like quiet: its acoustic score per frame no lower than this. Far
    // lower means that speech was passed off as silence to fit a phrase
    // into what followed.
    int minLeadScorePerFrame = -1000000;
    // More frames before or after the words than those limits pass, up to
    // maxFramesAroundQuiet, when the best path's silence there scores like
    // the quiet before a phrase (minLeadScorePerFrame): the room's own tone
    // held the stretch open, rather than talk passed off as silence (0:
    // never). Such a phrase must also beat the loop by minMarginAroundQuiet.
    int maxFramesAroundQuiet = 0;
    int minMarginAroundQuiet = -1000000;
    // Likewise a pause that the best path puts between two phrase words:
    // words said on their way to a phrase ("show me the desktop" heard as
    // "show desktop") are passed off as a pause.
    int minPauseScorePerFrame = -1000000;

    // Per-frame margin check: a second search with only the phone loop
    // hears the same audio; a phrase is accepted only when its path beats
    // the loop's by at least minMarginPerFrame per frame. These rules apply
    // when the loop heard the stretch (the decoder has one).
    int minMarginPerFrame = 0;
    // A one-word phrase must beat the loop by this much instead: a single
    // short word fits a piece of almost any talk.
    int minMarginOneWord = 0;
    // Every word of the phrase on its own must come this close to the loop
    // over its frames (acoustic score per frame). A near miss ("close the
    // door" for "close window") shares words that score well and hide, in
    // the phrase's average, the one word that does not fit.
    int minWordMargin = -1000000;
    // A phrase whose margin or worst word lies this close to its limit is
    // heard again on frames shifted by 2.5, 5 and 7.5 ms, and judged on the
    // mean of the measurements (0: never).
    int closeCallWithin = 0;
};

// The tuned limits, shared by the program, tools and tests.
AcceptanceLimits defaultAcceptanceLimits();

// What a rule needs measured before it can be applied.
enum class Needs {
    Stretch, // the segmenter's cut: known before any decoding
    Path,    // the phrase search's best path
    Loop,    // the phone loop over the same audio (skipped when it did not hear the stretch)
};

// The rules, in the order they are tried; the first that refuses decides.
enum class RuleId {
    TooLong,
    NoPauseBefore,
    EngineFailed,
    NoPhrase,
    EdgeWordShort,
    InnerWordShort,
    SpeechAround,
    LeadNotQuiet,
    PauseNotQuiet,
    LoopMargin,
    WordBehindLoop,
};

struct Rule {
    RuleId id;
    const char* name;    // short and stable: tools and tests key on it
    const char* refusal; // why a stretch was refused, as the log says it ("" for no phrase at all)
    Needs needs;
    // True when the evidence breaks the rule.
    bool (*refuses)(const AcceptanceLimits&, const StretchEvidence&);
};

struct Verdict {
    bool accepted = false;
    // The rule that refused; null when accepted, and also when every rule
    // that could be applied passed but the phrase path is not decoded yet.
    const Rule* refusedBy = nullptr;
    bool refused() const { return refusedBy != nullptr; }
    bool refusedByRule(RuleId id) const { return refusedBy && refusedBy->id == id; }
};

class AcceptancePolicy {
public:
    explicit AcceptancePolicy(AcceptanceLimits limits = defaultAcceptanceLimits()) : limits_(limits) {}

    const AcceptanceLimits& limits() const { return limits_; }

    // Every rule, in order.
    static const Rule* rules();
    static std::size_t ruleCount();
    static const Rule* rule(RuleId id);

    // The rules applied in order to what has been measured: the first that
    // refuses gives the verdict; rules that need the phrase path stop the
    // judging (undecided, nothing refused) while it is not decoded; rules
    // on the loop are skipped when the loop did not hear the stretch.
    Verdict judge(const StretchEvidence& e) const;

    // Frames beyond which a stretch is too long for any phrase, whose
    // longest has longestPhones phones, closed by closingQuietFrames.
    int maxStretchFrames(int longestPhones, int closingQuietFrames) const;

    // A margin so close to one of its limits that where the 10 ms frames
    // fell could put it either side: worth measuring again.
    bool closeCall(const StretchEvidence& e) const;

    // The margin per frame this phrase must reach against the loop.
    int minMarginFor(const StretchEvidence& e) const;
    // More frames before or after the words than a phrase usually has.
    bool longAround(const StretchEvidence& e) const
    {
        return e.framesBeforeWords > limits_.maxFramesBeforeWords || e.framesAfterWords > limits_.maxFramesAfterWords;
    }
    // The first word took in the quiet that opens the stretch.
    bool fromStart(const StretchEvidence& e) const { return e.framesBeforeWords < limits_.minFramesBeforeWords; }

private:
    AcceptanceLimits limits_;
};

} // namespace qm::sphinx
