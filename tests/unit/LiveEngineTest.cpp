// The live engine between a scripted microphone, a scripted decoder and a
// window's thread that the test itself pumps.
#include "FakeWindowThread.h"
#include "LiveEngine.h"
#include "LostMicrophone.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace {

// Each buffer's first sample says what the decoder makes of it.
enum Cue : std::int16_t { kSilence, kSpeech, kPhraseEnd, kBreaks, kHold };

// Records what it was fed and raises the events a decoder would. A kHold
// buffer keeps the decoding thread inside feed() until release().
class ScriptedDecoder : public StreamRecognizer {
public:
    // The engine calls these with the decoding thread kept out.
    void Deactivate() override
    {
        // inSpeech_ is cleared as well, so the next period's first speech buffer raises a start
        // again.
        active_ = false;
        inSpeech_ = false;
    }
    void GrammarFromFile(const std::string&) override {}
    void Activate() override { active_ = true; }
    void feed(const std::int16_t* pcm, std::size_t count) override
    {
        // Feeds that arrive while inactive, or that carry no samples, are neither recorded nor
        // decoded.
        if (!active_ || count == 0)
            return;
        {
            std::unique_lock<std::mutex> lock(m_);
            fedOn.push_back(std::this_thread::get_id());
            fed.push_back(count);
            // A kHold buffer parks the decoding thread on the lock's condition until release(), so
            // audio that arrives meanwhile piles up in the engine's queue.
            if (pcm[0] == kHold) {
                holding_ = true;
                changed_.notify_all();
                changed_.wait(lock, [this] { return !holding_; });
            }
        }
        // A start fires once per stretch and a finish only inside one, so a kPhraseEnd with no
        // open stretch raises nothing.
        if (pcm[0] == kSpeech && !inSpeech_) {
            inSpeech_ = true;
            events_.PhraseStart(0, 0);
        } else if (pcm[0] == kPhraseEnd && inSpeech_) {
            inSpeech_ = false;
            events_.PhraseFinish(0, 0, 0, 0, 0, "open notes", "", 0);
        } else if (pcm[0] == kBreaks) {
            // The throw leaves feed() on the decoding thread; the engine must report it and keep
            // going.
            throw RecognizerError("the scores folder is gone");
        }
    }
    void abandon() override
    {
        {
            std::lock_guard<std::mutex> lock(m_);
            fed.push_back(0); // where the stretch broke off
        }
        // An abandoned open stretch ends with an empty finished phrase.
        if (inSpeech_) {
            inSpeech_ = false;
            events_.PhraseFinish(0, 0, 0, 0, 0, "", "", 0);
        }
    }
    const std::vector<std::string>& unheardPhrases() const override { return none_; }
    const std::vector<std::string>& unknownWords() const override { return none_; }
    const std::vector<std::string>& longPhrases() const override { return long_; }

    // Blocks the test until the decoding thread is parked inside a kHold feed.
    void waitUntilHolding()
    {
        std::unique_lock<std::mutex> lock(m_);
        changed_.wait(lock, [this] { return holding_; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_);
        holding_ = false;
        changed_.notify_all();
    }
    // Returns a copy taken under the lock, since the decoding thread may still be appending.
    std::vector<std::size_t> fedSizes()
    {
        std::lock_guard<std::mutex> lock(m_);
        return fed;
    }
    std::vector<std::thread::id> fedThreads()
    {
        std::lock_guard<std::mutex> lock(m_);
        return fedOn;
    }

    // Public so that a test can set the phrases reported as too long before it reloads the
    // grammar.
    std::vector<std::string> long_;

private:
    std::vector<std::thread::id> fedOn;
    std::vector<std::size_t> fed; // buffer sizes; 0 for an abandon
    std::mutex m_;
    std::condition_variable changed_;
    bool holding_ = false;
    bool active_ = false;
    bool inSpeech_ = false;
    std::vector<std::string> none_;
};

// The microphone: the test plays the capture's thread and calls these.
class ScriptedCapture : public AudioCapture {
public:
    // Keeps all three callbacks so the test can call them in place of the capture's thread, and
    // returns missing, which stays empty unless a test sets it.
    std::string start(Sink s, Lost l, Found f) override
    {
        sink = std::move(s);
        lost = std::move(l);
        found = std::move(f);
        running_ = true;
        return missing;
    }
    void stop() override { running_ = false; }
    bool running() const override { return running_; }
    // Every sample holds the cue, so the decoder reads it from the first one; 320 samples unless a
    // size is given.
    void say(Cue cue, std::size_t samples = 320) { sink(std::vector<std::int16_t>(samples, cue)); }

    Sink sink;
    Lost lost;
    Found found;
    std::string missing;

private:
    bool running_ = false;
};

struct Live {
    // Declared before engine, so both exist when engine takes ownership of them; the test goes on
    // using these pointers while the engine holds the objects.
    ScriptedDecoder* decoder = new ScriptedDecoder;
    ScriptedCapture* capture = new ScriptedCapture;
    qm::test::FakeWindowThread window;
    std::vector<std::string> told;
    std::vector<std::string> heard; // "start", or the phrase finished
    std::vector<std::thread::id> heardOn;
    std::vector<std::string> microphone;
    LiveEngine engine{std::unique_ptr<StreamRecognizer>(decoder), std::unique_ptr<AudioCapture>(capture),
                      [this](std::function<void()> call) { window.post(std::move(call)); },
                      [this](const std::string& text) { told.push_back(text); }, 50};

    Live()
    {
        // Handlers for phrase start, phrase finish and microphone presence, in that order; start
        // and finish also record the thread they ran on.
        engine.setEvents({
            [this](int32_t, int32_t) { note("start"); },
            [this](int32_t, int32_t, int32_t, int32_t, int32_t, const std::string& phrase, const std::string&,
                   int32_t) { note("finished \"" + phrase + "\""); },
            [this](bool present, const std::string& reason) {
                microphone.push_back(present ? "there" : "gone: " + reason);
            },
        });
        // Loading and activating here means every test begins with the engine listening.
        engine.GrammarFromFile("words.txt");
        engine.Activate();
    }
    void note(const std::string& what)
    {
        heard.push_back(what);
        heardOn.push_back(std::this_thread::get_id());
    }
    // Runs posted calls on the test's thread until n events are recorded; false if the pump's
    // one-minute guard runs out first.
    bool pumpUntilHeard(std::size_t n)
    {
        return window.pumpUntil([&] { return heard.size() >= n; });
    }
};

} // namespace

// Both events must arrive only when the test pumps, on the test's own thread, while both buffers
// were decoded on a different thread.
TEST(LiveEngine, DecodesOnItsOwnThreadAndRaisesEventsOnTheWindowsThread)
{
    Live live;
    live.capture->say(kSpeech);
    live.capture->say(kPhraseEnd);
    ASSERT_TRUE(live.pumpUntilHeard(2));
    EXPECT_EQ(live.heard, (std::vector<std::string>{"start", "finished \"open notes\""}));
    const auto window = std::this_thread::get_id();
    EXPECT_EQ(live.heardOn, (std::vector<std::thread::id>{window, window}));
    const auto decodedOn = live.decoder->fedThreads();
    ASSERT_EQ(decodedOn.size(), 2u);
    for (const auto& id : decodedOn)
        EXPECT_NE(id, window) << "decoded on the thread that runs the window";
}

// Speech opens a stretch, then kHold stalls decoding. kFull buffers of 400 fill the queue to
// exactly kMaxQueuedSamples, and the 160-sample end pushes it over. Expected feeds: 320 for
// speech, 320 for the hold, 0 for the abandon, then 160 and 320, with the queued silence dropped.
TEST(LiveEngine, AudioPastTheQueuesBoundAbandonsTheOpenStretchInsteadOfSplicingIt)
{
    Live live;
    live.capture->say(kSpeech);
    live.capture->say(kHold); // decoding stalls here, mid-stretch
    live.decoder->waitUntilHolding();
    // The queue fills up exactly, then one buffer more overflows it.
    constexpr std::size_t kBuffer = 400;
    constexpr std::size_t kFull = LiveEngine::kMaxQueuedSamples / kBuffer;
    // The bound must divide evenly by the buffer size so that the loop fills the queue exactly.
    static_assert(LiveEngine::kMaxQueuedSamples % kBuffer == 0);
    for (std::size_t i = 0; i < kFull; ++i)
        live.capture->say(kSilence, kBuffer);
    live.capture->say(kPhraseEnd, 160); // after the overflow: it ends no stretch
    live.capture->say(kSpeech);         // a stretch of its own
    live.decoder->release();
    ASSERT_TRUE(live.pumpUntilHeard(3));
    EXPECT_EQ(live.heard, (std::vector<std::string>{"start", "finished \"\"", "start"}))
        << "the open stretch ends with the empty phrase; the end heard after the gap finishes nothing";
    EXPECT_EQ(live.decoder->fedSizes(), (std::vector<std::size_t>{320, 320, 0, 160, 320}))
        << "what was queued when the bound was passed is dropped, and the stretch abandoned before newer audio";
}

// Three failures before a speech buffer give one notice. After a deactivate, a reload and an
// activate, the next failure is told again.
TEST(LiveEngine, AFailureIsToldOncePerActivation)
{
    Live live;
    for (int i = 0; i < 3; ++i)
        live.capture->say(kBreaks);
    live.capture->say(kSpeech);
    ASSERT_TRUE(live.pumpUntilHeard(1)) << "the engine goes on after a failure";
    EXPECT_EQ(live.told,
              std::vector<std::string>{"Quillmere Voice Command cannot hear commands: the scores folder is gone"});

    live.engine.Deactivate();
    live.engine.GrammarFromFile("words.txt");
    live.engine.Activate();
    live.capture->say(kBreaks);
    live.capture->say(kSpeech);
    ASSERT_TRUE(live.pumpUntilHeard(2));
    EXPECT_EQ(live.told.size(), 2u) << "told again after listening starts again";
}

// A lost microphone closes the open stretch with an empty phrase and reports the loss once; the
// found call then reports the microphone present again.
TEST(LiveEngine, ALostMicrophoneEndsTheOpenStretchAndIsToldOnce)
{
    Live live;
    live.capture->say(kSpeech);
    live.capture->lost("Connection terminated");
    live.capture->found();
    ASSERT_TRUE(live.window.pumpUntil([&] { return live.microphone.size() >= 2; }));
    EXPECT_EQ(live.heard, (std::vector<std::string>{"start", "finished \"\""}));
    EXPECT_EQ(live.microphone, (std::vector<std::string>{"gone: the microphone was lost", "there"}));
    EXPECT_EQ(live.told, std::vector<std::string>{LostMicrophoneMessage("Connection terminated")});
}

// Phrases the decoder reports as too long after a load are posted to the told callback with their
// text.
TEST(LiveEngine, PhrasesTooLongToHearAreToldAfterTheLoad)
{
    Live live;
    live.decoder->long_ = {"a phrase of far too many words"};
    live.engine.GrammarFromFile("words.txt");
    ASSERT_TRUE(live.window.pumpUntil([&] { return !live.told.empty(); }));
    EXPECT_NE(live.told[0].find("a phrase of far too many words"), std::string::npos) << live.told[0];
}

// The first speech buffer belongs to the period that ended. Only the new period's start and finish
// are expected, so a stale start must never be run.
TEST(LiveEngine, EventsOfAPeriodThatEndedAreDropped)
{
    Live live;
    live.capture->say(kSpeech); // its start may still be on its way
    live.engine.Deactivate();
    live.engine.GrammarFromFile("words.txt");
    live.engine.Activate();
    live.capture->say(kSpeech);
    live.capture->say(kPhraseEnd);
    ASSERT_TRUE(live.pumpUntilHeard(2));
    EXPECT_EQ(live.heard, (std::vector<std::string>{"start", "finished \"open notes\""}));
}
