// The acceptance rules on made-up evidence: each rule refuses what breaks
// it and names itself, the first broken rule in the table decides, rules on
// the loop wait for the loop, and a dumped line judges as the evidence did.
#include "speech/sphinx/AcceptancePolicy.h"
#include "speech/sphinx/StretchEvidence.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using qm::sphinx::AcceptancePolicy;
using qm::sphinx::StretchEvidence;

// A stretch as the segmenter cut it, nothing decoded yet.
StretchEvidence cut()
{
    // cut is evidence as the segmenter leaves it, with decoded left unset, so only the stretch
    // measures count.
    StretchEvidence e;
    e.frames = 150;
    // The table refuses a quietBefore of 59, so 500 is far clear of the pause rule.
    e.quietBefore = 500;
    e.closingQuietFrames = 20;
    e.longestPhrasePhones = 10; // at most 10 * 25 + 20 + 60 = 330 frames
    return e;
}

// "volume up" said on its own after a pause, as the default limits accept
// it: every measure clear of its limit.
StretchEvidence clearCommand()
{
    // The word segments span frames 30 to 79 and 80 to 109, that is 50 + 30 = 80 = phraseFrames.
    // Their scores sum to -2500 + -1500 = -4000 = phraseAscr, and their last fields to 6 + 2 = 8 =
    // phones. The silences fill 0 to 29 and 110 to 149, so all 150 frames are covered.
    StretchEvidence e = cut();
    e.decoded = true;
    e.words = "volume up";
    e.phraseIndex = 5;
    e.segments = {{"<sil>", 0, 29, -600, 0},
                  {"volume", 30, 79, -2500, 6},
                  {"up", 80, 109, -1500, 2},
                  {"<sil>", 110, 149, -800, 0}};
    e.phraseFrames = 80;
    e.phraseAscr = -4000;
    e.phones = 8;
    // measurePath derives the remaining path measures from these segments before the rival
    // measures are set by hand below.
    qm::sphinx::measurePath(e);
    // With rivalHeard set, the margin rules apply; the "loop not heard" case shows them waiting
    // without it.
    e.rivalHeard = true;
    e.marginPerFrame = 5;
    e.worstWordMargin = -10;
    return e;
}

// Each case changes one or two fields of clearCommand. rule is the name of the refusing rule, and
// each expected refusal sits one step past a value accepted elsewhere, such as 330 frames accepted
// against 331 refused as too-long.
TEST(AcceptancePolicy, EachRuleRefusesWhatBreaksItInTableOrder)
{
    struct Case {
        const char* what;
        std::function<void(StretchEvidence&)> change;
        const char* rule; // nullptr: accepted
    };
    const Case cases[] = {
        {"a clear command", [](StretchEvidence&) {}, nullptr},
        {"right at every limit",
         [](StretchEvidence& e) {
             // These values are accepted, while the cases below move one of them a step further
             // and are refused: for example a marginPerFrame of -24 here against -25 in "behind
             // the loop".
             e.frames = 330;
             e.quietBefore = 100;
             e.framesBeforeWords = 45;
             e.framesAfterWords = 50;
             e.edgeFramesPerPhone = 4.01;
             e.innerFramesPerPhone = 3.01;
             e.leadScorePerFrame = -55;
             e.pauseScorePerFrame = -95;
             e.marginPerFrame = -24;
             e.worstWordMargin = -40;
         },
         nullptr},
        {"loop not heard: its rules wait",
         [](StretchEvidence& e) {
             e.rivalHeard = false;
             // A margin of -100 would break the margin rule, yet with no rival heard the case is
             // accepted.
             e.marginPerFrame = -100;
         },
         nullptr},
        {"longer than the longest phrase", [](StretchEvidence& e) { e.frames = 331; }, "too-long"},
        {"no pause before", [](StretchEvidence& e) { e.quietBefore = 59; }, "pause-before"},
        {"the engine failed",
         [](StretchEvidence& e) {
             // e is reset to undecoded evidence, so the failure is judged on the stretch alone.
             e = cut();
             e.engineFailed = true;
         },
         "engine"},
        {"words of no phrase", [](StretchEvidence& e) { e.phraseIndex = -1; }, "phrase"},
        {"an edge word squeezed in", [](StretchEvidence& e) { e.edgeFramesPerPhone = 4; }, "edge-word"},
        {"an inner word squeezed in", [](StretchEvidence& e) { e.innerFramesPerPhone = 3; }, "inner-word"},
        {"talk before the words",
         [](StretchEvidence& e) {
             // Talk before the words takes both measures past their limits: 46 frames against the
             // accepted 45, and a lead score of -56 against -55.
             e.framesBeforeWords = 46;
             e.leadScorePerFrame = -56;
         },
         "around"},
        {"talk after the words, passed off as silence",
         [](StretchEvidence& e) {
             e.framesAfterWords = 51;
             e.tailScorePerFrame = -56;
         },
         "around"},
        {"the room's tone after the words",
         [](StretchEvidence& e) {
             // 200 frames after the words at -55 are accepted, while 201 frames are refused even
             // at the better score of -20, so the frame count alone decides there.
             e.framesAfterWords = 200;
             e.tailScorePerFrame = -55;
         },
         nullptr},
        {"more of the room's tone than a phrase is ever left with",
         [](StretchEvidence& e) {
             e.framesAfterWords = 201;
             e.tailScorePerFrame = -20;
         },
         "around"},
        {"the room's tone before the words, and a weak margin",
         [](StretchEvidence& e) {
             // The margin allowed depends on the quiet before the words: -24 passes with 45 frames
             // before, yet -19 is refused both with 60 frames here and with 4 in "took in the
             // opening quiet".
             e.framesBeforeWords = 60;
             e.leadScorePerFrame = -30;
             e.marginPerFrame = -19;
         },
         "margin"},
        {"speech as the quiet before", [](StretchEvidence& e) { e.leadScorePerFrame = -56; }, "lead"},
        {"speech as a pause", [](StretchEvidence& e) { e.pauseScorePerFrame = -96; }, "pause"},
        {"behind the loop", [](StretchEvidence& e) { e.marginPerFrame = -25; }, "margin"},
        {"took in the opening quiet",
         [](StretchEvidence& e) {
             e.framesBeforeWords = 4;
             e.marginPerFrame = -19;
         },
         "margin"},
        {"one word behind the loop", [](StretchEvidence& e) { e.worstWordMargin = -41; }, "word-margin"},
        {"two rules broken: the first decides",
         [](StretchEvidence& e) {
             // Both edge-word and margin are broken, and edge-word is named because it comes first
             // in the table.
             e.edgeFramesPerPhone = 3.5;
             e.marginPerFrame = -50;
         },
         "edge-word"},
    };
    const AcceptancePolicy policy;
    for (const Case& c : cases) {
        StretchEvidence e = clearCommand();
        c.change(e);
        // Each evidence is also written as a dump line and parsed back, and both copies must get
        // the same verdict.
        StretchEvidence dumped;
        ASSERT_TRUE(qm::sphinx::parseEvidenceLine(qm::sphinx::evidenceLine(e), dumped)) << c.what;
        for (const StretchEvidence* judged : {&e, &dumped}) {
            const auto v = policy.judge(*judged);
            const char* how = judged == &e ? " (measured)" : " (read back from a dump)";
            EXPECT_EQ(v.accepted, c.rule == nullptr) << c.what << how;
            // A refusal is compared by its rule's name; an acceptance compares two empty strings.
            EXPECT_EQ(v.refused() ? std::string(v.refusedBy->name) : "", c.rule ? c.rule : "") << c.what << how;
        }
    }
}

TEST(AcceptancePolicy, StretchRulesDecideBeforeDecodingAndPathRulesWaitForIt)
{
    // Undecoded evidence is neither accepted nor refused, so it is worth decoding; with too little
    // quiet before, it is refused by NoPauseBefore without decoding.
    const AcceptancePolicy policy;
    StretchEvidence stretch = cut();
    auto v = policy.judge(stretch);
    EXPECT_FALSE(v.accepted) << "nothing decoded is no phrase yet";
    EXPECT_FALSE(v.refused()) << "worth decoding";
    stretch.quietBefore = 10;
    v = policy.judge(stretch);
    EXPECT_TRUE(v.refusedByRule(qm::sphinx::RuleId::NoPauseBefore)) << "refused without decoding";
}

} // namespace
