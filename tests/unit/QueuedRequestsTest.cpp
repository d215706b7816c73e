// The player's commands and the session's requests through the whole window
// set, with a way to post given: they run on the request queue's thread, the
// window's thread goes on meanwhile, and what they answered comes back as
// events of its own, in order. Here the test's thread is the window's thread,
// and the events wait in a queue until the test runs them.
#include "FakeBackends.h"
#include "FakeDesktop.h"
#include "FakeFrontEnd.h"
#include "FakeWindowThread.h"
#include "ScriptedRecognizer.h"
#include "TestFolder.h"
#include "WindowSet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

using namespace qm;

namespace {

// Waits only guard a broken build against hanging; no test measures time.
constexpr std::chrono::seconds kGuard{30};

// A player that takes each command in and answers only when the test lets
// it go, as a busy or hung player does.
class HeldPlayer : public PlayerBackend {
public:
    bool running = true;
    std::string cause; // every command's answer

    bool playerRunning() override { return running; }
    std::string sendCommand(int32_t code) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        codes_.push_back(code);
        onWindowThread_ = onWindowThread_ || std::this_thread::get_id() == windowThread_;
        changed_.notify_all();
        changed_.wait_for(lock, kGuard, [this] { return released_ >= codes_.size(); });
        return cause;
    }

    // Waits until the player holds N commands in all.
    bool holds(size_t n)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, kGuard, [&] { return codes_.size() >= n; });
    }
    void releaseAll()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = static_cast<size_t>(-1);
        changed_.notify_all();
    }
    std::vector<int32_t> codes()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return codes_;
    }
    bool calledOnWindowThread()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return onWindowThread_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<int32_t> codes_;
    size_t released_ = 0;
    const std::thread::id windowThread_ = std::this_thread::get_id();
    bool onWindowThread_ = false;
};

class SessionOffThread : public FakeSession {
public:
    std::string requestSessionEnd(int32_t option, uint32_t flags) override
    {
        onWindowThread = onWindowThread || std::this_thread::get_id() == windowThread;
        return FakeSession::requestSessionEnd(option, flags);
    }
    const std::thread::id windowThread = std::this_thread::get_id();
    bool onWindowThread = false;
};

const std::string kStore[] = {
    "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n<start>=next\r\n<start>=louder\r\n<start>=log me off\r\n\r\n",
    "String holder\r\n\r\nString holder\r\n\r\nString holder\r\n\r\n",
    "Next Track\r\n\r\nRaise Volume by 1\r\n\r\nLog Off\r\n\r\n",
};

// The program over fakes, as ScriptedProgram, with its answers posted.
struct App {
    explicit App(qm::test::FakeWindowThread& events) : set({desktop, frontEnd, sr, player, session, events.poster()})
    {
        dir.write("words.txt", kStore[0]);
        dir.write("dirs.txt", kStore[1]);
        dir.write("desc.txt", kStore[2]);
        EXPECT_TRUE(set.start());
    }
    test::TestFolder dir;
    FakeDesktop desktop{dir.dir()};
    FakeFrontEnd frontEnd;
    ScriptedRecognizer sr;
    HeldPlayer player;
    SessionOffThread session;
    WindowSet set;
};

} // namespace

// Said three times while the player holds the first command: every phrase is
// taken at once, the commands reach the player in the order said, and each
// failure is told only when its answer arrives, in the same order.
TEST(QueuedRequests, ThePlayerIsAskedOffTheWindowThreadInOrderAndItsAnswersComeAsEvents)
{
    qm::test::FakeWindowThread events;
    App app(events);
    app.player.cause = "the player is busy";
    app.sr.say("next");
    ASSERT_TRUE(app.player.holds(1));
    app.sr.say("next");
    app.sr.say("louder");
    EXPECT_TRUE(app.frontEnd.notices.empty()) << "told before the player answered";

    app.player.releaseAll();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(events.runNext()) << "answer " << i + 1 << " never came";
    EXPECT_EQ(app.player.codes(), (std::vector<int32_t>{40048, 40048, 40058}));
    EXPECT_FALSE(app.player.calledOnWindowThread());
    EXPECT_EQ(app.frontEnd.notices, (std::vector<std::string>{
                                        "Next Track did not reach the player: the player is busy",
                                        "Next Track did not reach the player: the player is busy",
                                        "Raise Volume by 1 did not reach the player: the player is busy",
                                    }));
}

TEST(QueuedRequests, NoPlayerIsToldWhenTheAnswerComes)
{
    qm::test::FakeWindowThread events;
    App app(events);
    app.player.running = false;
    app.player.cause = "no player";
    app.player.releaseAll();
    app.sr.say("next");
    // The answer may be posted by now; it is told only when the window's
    // thread takes it.
    EXPECT_TRUE(app.frontEnd.notices.empty());
    ASSERT_TRUE(events.runNext());
    EXPECT_EQ(app.frontEnd.notices, std::vector<std::string>{"No media player is running"});
}

TEST(QueuedRequests, TheSessionEndIsAskedOffTheWindowThreadAndARefusalComesAsAnEvent)
{
    qm::test::FakeWindowThread events;
    App app(events);
    app.session.refusal = "a program holds the session end back";
    app.sr.say("log me off");
    app.frontEnd.notice.nowPressed();
    EXPECT_FALSE(app.frontEnd.notice.open) << "the notice goes before the system is asked";
    EXPECT_TRUE(app.frontEnd.notices.empty());
    ASSERT_TRUE(events.runNext());
    EXPECT_EQ(app.session.requests, (std::vector<std::pair<int32_t, uint32_t>>{{0, 0x10u}}));
    EXPECT_FALSE(app.session.onWindowThread);
    EXPECT_EQ(app.frontEnd.notices,
              std::vector<std::string>{"Log off was refused: a program holds the session end back"});
}

// An answer still waiting when the window set goes reaches nothing of it
// (the sanitizer build sees any touch of the freed windows).
TEST(QueuedRequests, AnAnswerArrivingAfterTheWindowSetIsGoneDoesNothing)
{
    qm::test::FakeWindowThread events;
    auto app = std::make_unique<App>(events);
    app->player.running = false;
    app->player.releaseAll();
    app->sr.say("next");
    ASSERT_TRUE(app->player.holds(1));
    app.reset();
    EXPECT_TRUE(events.runNext()) << "the answer was posted before the window set went";
}
