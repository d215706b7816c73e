// The engine failing on a stretch of speech is an error that names what
// failed, never "nothing heard": the decoding calls are made to fail here
// through the linker (see CMakeLists.txt), as a broken model or a full disk
// would make them fail. What speech-started began still ends, the failure
// reaches the caller of the recognizer from feed() and finish() alike, and
// the next phrase is heard once the engine works again.
#include "SpeechClips.h"
#include "speech/Recognizer.h"
#include "speech/sphinx/SphinxDecoder.h"
#include "speech/sphinx/SphinxRecognizer.h"

#include <gtest/gtest.h>
#include <pocketsphinx.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

enum class Fault { None, Process, EndUtterance };
Fault fault = Fault::None;

} // namespace

extern "C" {
int __real_ps_process_raw(ps_decoder_t* ps, const int16* data, size_t n, int noSearch, int fullUtt);
int __real_ps_end_utt(ps_decoder_t* ps);

int __wrap_ps_process_raw(ps_decoder_t* ps, const int16* data, size_t n, int noSearch, int fullUtt)
{
    if (fault == Fault::Process)
        return -1;
    return __real_ps_process_raw(ps, data, n, noSearch, fullUtt);
}

int __wrap_ps_end_utt(ps_decoder_t* ps)
{
    const int rc = __real_ps_end_utt(ps);
    return fault == Fault::EndUtterance ? -1 : rc;
}
}

namespace {

using Pcm = std::vector<std::int16_t>;

struct Case {
    Fault fault;
    const char* named;
};
const Case kCases[] = {
    {Fault::Process, "speech engine: cannot decode the speech"},
    {Fault::EndUtterance, "speech engine: cannot finish decoding the speech"},
};

TEST(EngineFailure, IsNamedAndEndsThePhraseTheDecoderStarted)
{
    qm::test::SpeechClips clips;
    const Pcm phrase = clips.say("go back");
    qm::sphinx::SphinxDecoder decoder({"go back", "play music"}, qm::sphinx::defaultDecoderOptions());
    int started = 0, refused = 0;
    std::vector<std::string> accepted;
    decoder.onSpeechStarted([&] { ++started; });
    decoder.onPhraseRefused([&] { ++refused; });
    decoder.onPhraseAccepted([&](std::size_t, const std::string& p) { accepted.push_back(p); });
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.named);
        fault = c.fault;
        started = refused = 0;
        accepted.clear();
        std::vector<std::string> failures;
        for (std::size_t at = 0; at <= phrase.size(); at += 320) {
            try {
                if (at < phrase.size())
                    decoder.process(phrase.data() + at, std::min<std::size_t>(320, phrase.size() - at));
                else
                    decoder.finish();
            } catch (const qm::sphinx::SphinxError& e) {
                failures.push_back(e.what());
            }
        }
        fault = Fault::None;
        EXPECT_EQ(failures, std::vector<std::string>{c.named});
        EXPECT_TRUE(accepted.empty());
        EXPECT_EQ(started, 1);
        EXPECT_EQ(refused, 1) << "speech-started must be ended";
        // The engine works again: the same phrase is heard.
        EXPECT_EQ(qm::test::heardPhrases(decoder, phrase), std::vector<std::string>{"go back"});
    }
}

// An utterance still open when the audio stream ends is decided in
// finish(): its failure is the recognizer's error, as feed()'s is, so that
// a caller that handles one handles both.
TEST(EngineFailure, AtTheEndOfTheStreamIsARecognizerError)
{
    const auto dir = std::filesystem::path(::testing::TempDir()) / "engine_failure";
    std::filesystem::create_directories(dir);
    const auto words = (dir / "words.txt").string();
    std::ofstream(words) << "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n<start>=go back\r\n\r\n";
    qm::test::SpeechClips clips;
    Pcm phrase = clips.say("go back");
    // Cut at the end of the speech, so that no quiet closes it before the
    // stream ends.
    while (!phrase.empty() && std::abs(phrase.back()) < 500)
        phrase.pop_back();
    ASSERT_FALSE(phrase.empty());

    qm::SphinxRecognizer recognizer;
    recognizer.GrammarFromFile(words);
    recognizer.Activate();
    fault = Fault::Process;
    EXPECT_NO_THROW(recognizer.feed(phrase.data(), phrase.size()));
    try {
        recognizer.finish();
        ADD_FAILURE() << "finish() hid the engine's failure";
    } catch (const qm::RecognizerError& e) {
        EXPECT_STREQ(e.what(), "speech engine: cannot decode the speech");
    }
    fault = Fault::None;
}

} // namespace
