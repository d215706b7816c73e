// The hand-over of recognizer events to the UI thread.
#include "QueuedRecognizer.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace qm;

namespace {

// An engine that raises its events from whatever thread calls hear().
class ThreadedEngine : public Recognizer {
public:
    // ThreadedEngine records each operation it receives in ops, in call order, so the tests can
    // check which calls the queued wrapper passed through to the engine.
    void Deactivate() override { ops.push_back("deactivate"); }
    void GrammarFromFile(const std::string& path) override { ops.push_back("load " + path); }
    void Activate() override { ops.push_back("activate"); }
    // The handlers in events_ run at once on the calling thread, PhraseStart before PhraseFinish,
    // and each is skipped if unset; only the phrase argument carries meaning.
    void hear(const std::string& phrase)
    {
        if (events_.PhraseStart)
            events_.PhraseStart(1, 2);
        if (events_.PhraseFinish)
            events_.PhraseFinish(0, 0, 0, 0, 0, phrase, "", 0);
    }
    void hearOnAnotherThread(const std::string& phrase)
    {
        // Joining before returning means the events have already been raised from the other thread
        // when the caller goes on, so the tests need no waiting; it also keeps the captured this
        // valid for the thread's whole life.
        std::thread([this, phrase] { hear(phrase); }).join();
    }
    std::vector<std::string> ops;
};

// Heard is what the handlers on the receiving side were given; threads records the thread of each
// PhraseFinish call, so the first test can compare it with the test's own thread.
struct Heard {
    std::vector<std::string> phrases;
    int starts = 0;
    std::vector<std::thread::id> threads;
};

struct Bridge {
    ThreadedEngine engine;
    // The engine is declared first, so it exists when the wrapper is built from it and it outlives
    // the wrapper.
    std::unique_ptr<QueuedRecognizer> queued = std::make_unique<QueuedRecognizer>(engine);
    Heard heard;
    Bridge()
    {
        // The handlers capture this and write into heard; the load and activate that follow leave
        // engine.ops as "load words.txt", "activate", which the first test checks.
        queued->setEvents({
            [this](int32_t, int32_t) { ++heard.starts; },
            [this](int32_t, int32_t, int32_t, int32_t, int32_t, const std::string& phrase, const std::string&,
                   int32_t) {
                heard.phrases.push_back(phrase);
                heard.threads.push_back(std::this_thread::get_id());
            },
        });
        queued->GrammarFromFile("words.txt");
        queued->Activate();
    }
    // reload is the full sequence a grammar change goes through: Deactivate, then load, then
    // Activate.
    void reload()
    {
        queued->Deactivate();
        queued->GrammarFromFile("words.txt");
        queued->Activate();
    }
};

// One processEvents call runs what has been posted to this thread's queue, so the handlers run
// here, on the test thread.
void runPosted() { QCoreApplication::processEvents(); }

} // namespace

TEST(QueuedRecognizer, EventsFromTheEngineThreadArriveOnTheUiThreadWhenTheLoopRuns)
{
    // The phrase is heard on another thread, yet nothing is delivered until runPosted; then it
    // arrives once, on this thread, with one start, and the engine saw only the load and activate
    // from construction.
    Bridge b;
    b.engine.hearOnAnotherThread("open notes");
    EXPECT_TRUE(b.heard.phrases.empty()) << "nothing runs on the engine's thread";
    runPosted();
    EXPECT_EQ(b.heard.phrases, std::vector<std::string>{"open notes"});
    EXPECT_EQ(b.heard.starts, 1);
    EXPECT_EQ(b.heard.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(b.engine.ops, (std::vector<std::string>{"load words.txt", "activate"}));
}

TEST(QueuedRecognizer, EventsRaisedBeforeOrDuringAReloadAreDropped)
{
    struct Case {
        const char* what;
        std::function<void(Bridge&)> between; // runs after the engine heard, before the loop runs
        std::vector<std::string> expected;
    } cases[] = {
        {"heard, then reloaded", [](Bridge& b) { b.reload(); }, {}},
        {"heard while deactivated", [](Bridge& b) { b.queued->Deactivate(); }, {}},
        {"heard, then a grammar loading", [](Bridge& b) { b.queued->GrammarFromFile("other.txt"); }, {}},
        {"heard, nothing else", [](Bridge&) {}, {"next"}},
    };
    // Each case takes a fresh Bridge, hears "next" on another thread, and applies between before
    // the loop runs; only the case with nothing in between delivers, so a Deactivate or a grammar
    // load in between discards what is already queued.
    for (const auto& c : cases) {
        Bridge b;
        b.engine.hearOnAnotherThread("next");
        c.between(b);
        runPosted();
        EXPECT_EQ(b.heard.phrases, c.expected) << c.what;
    }
}

TEST(QueuedRecognizer, ListeningAgainAfterAReloadHearsTheNewGrammar)
{
    // Here hear runs on the test thread: "dropped" is heard while deactivated and must never
    // arrive, while "kept", heard after reactivating, arrives when the loop runs.
    Bridge b;
    b.queued->Deactivate();
    b.engine.hear("dropped");
    b.queued->GrammarFromFile("words.txt");
    b.queued->Activate();
    b.engine.hear("kept");
    runPosted();
    EXPECT_EQ(b.heard.phrases, std::vector<std::string>{"kept"});
}

TEST(QueuedRecognizer, AFailingOperationStaysTheCallersAndLeavesItNotListening)
{
    // Failing's Activate throws; the exception must reach the caller of queued.Activate, and a
    // phrase heard afterwards must not be delivered.
    struct Failing : ThreadedEngine {
        void Activate() override { throw RecognizerError("no microphone"); }
    };
    Failing engine;
    QueuedRecognizer queued(engine);
    std::vector<std::string> phrases;
    queued.setEvents(
        {{}, [&](int32_t, int32_t, int32_t, int32_t, int32_t, const std::string& p, const std::string&, int32_t) {
             phrases.push_back(p);
         }});
    queued.GrammarFromFile("words.txt");
    EXPECT_THROW(queued.Activate(), RecognizerError);
    engine.hear("anything");
    runPosted();
    EXPECT_TRUE(phrases.empty());
}

TEST(QueuedRecognizer, AHandlerFailureIsReportedNotThrownIntoTheLoop)
{
    Bridge b;
    std::vector<std::string> failures;
    // failed receives the handler's name and the exception's message; the expected string shows
    // that the name given is "DirectSR1_PhraseFinish".
    b.queued->failed = [&](const std::string& handler, const std::string& reason) {
        failures.push_back(handler + ": " + reason);
    };
    std::vector<std::string> phrases;
    // The handler set is replaced on a live bridge: "x" throws inside it, yet "y", queued behind
    // it, is still delivered in the same loop run.
    b.queued->setEvents(
        {{}, [&](int32_t, int32_t, int32_t, int32_t, int32_t, const std::string& p, const std::string&, int32_t) {
             if (p == "x")
                 throw std::runtime_error("the handler broke");
             phrases.push_back(p);
         }});
    b.engine.hear("x");
    b.engine.hear("y");
    runPosted();
    EXPECT_EQ(failures, std::vector<std::string>{"DirectSR1_PhraseFinish: the handler broke"});
    EXPECT_EQ(phrases, std::vector<std::string>{"y"}) << "the next phrase is still delivered";
}

TEST(QueuedRecognizer, EventsStillQueuedWhenItGoesAreDroppedAndTheEngineIsDeactivated)
{
    Bridge b;
    b.engine.hearOnAnotherThread("late");
    // Destroying the wrapper while "late" is still queued: it must never be delivered, and the
    // engine's last operation must be a deactivate.
    b.queued.reset();
    runPosted();
    EXPECT_TRUE(b.heard.phrases.empty());
    EXPECT_EQ(b.engine.ops.back(), "deactivate");
    b.engine.hear("after"); // the engine's events are taken back: nothing to call
    runPosted();
    EXPECT_TRUE(b.heard.phrases.empty());
}
