// A new voice is never locked out: whatever the decoder learns of the voice
// it has been hearing must not refuse the next speaker's commands, as when
// someone else in the household speaks up.
#include "SpeechClips.h"
#include "speech/sphinx/SphinxDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::vector<std::string> kPhrases = {
    "open notepad", "close window",    "i c q",          "switch to next tab", "minimize all windows",
    "volume up",    "volume down",     "mute the sound", "start dictation",    "stop listening",
    "scroll down",  "scroll up",       "go back",        "refresh page",       "new document",
    "save file",    "print this page", "show desktop",   "open mail",          "play music"};

// How many of the clips the decoder hears as exactly their own phrase.
int heardExactly(qm::sphinx::SphinxDecoder& decoder, const std::vector<std::vector<std::int16_t>>& clips)
{
    int heard = 0;
    for (std::size_t k = 0; k < clips.size(); ++k)
        heard += qm::test::heardPhrases(decoder, clips[k]) == std::vector<std::string>{kPhrases[k]};
    return heard;
}

// flite's voice is made from recordings of a person, which the model fits
// far better than espeak-ng's: its commands beat the phone loop by far more.
// A limit learnt from it (the median margin less 20: -13) refused two of
// the second voice's commands that a fresh start hears ("volume down" at
// -21, "save file" at -24).
TEST(VoiceChange, ASecondVoiceIsHeardAfterTwentyPhrasesOfAFirstAsOftenAsFromAFreshStart)
{
    qm::test::SpeechClips say;
    std::vector<std::vector<std::int16_t>> first, second;
    for (const std::string& p : kPhrases) {
        first.push_back(say.say(p, "flite:slt"));
        second.push_back(say.say(p, "en-us"));
    }

    qm::sphinx::SphinxDecoder fresh(kPhrases);
    const int heardFresh = heardExactly(fresh, second);

    qm::sphinx::SphinxDecoder shared(kPhrases);
    EXPECT_GE(heardExactly(shared, first), 18) << "the first voice is heard";
    const int heardAfter = heardExactly(shared, second);

    EXPECT_GE(heardFresh, 18) << "the second voice is heard from a fresh start";
    EXPECT_GE(heardAfter, heardFresh) << "what was learnt of the first voice locks the second out";
}

} // namespace
