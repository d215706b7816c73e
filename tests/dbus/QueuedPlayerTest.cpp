// Spoken player commands through the dispatch and a request queue whose
// answers come back as queued Qt calls, as in the program, against MPRIS test
// players on the private bus: the window's thread (the test's) keeps running
// events while a player holds a command, and what became of each command
// comes back to it as an event, in the order said.
#include "CommandDispatch.h"
#include "FakeBackends.h"
#include "FakeDesktop.h"
#include "PeerProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace qm;
using qm::test::PeerProcess;

namespace {

// Waits only guard a broken build against hanging; no test measures time.
constexpr int kGuardMs = 30000;

struct NoWindows : WindowSetHost {
    void hideForVoice() override {}
    void showMainWindow() override {}
    NativeHandle mainWindowHandle() override { return 0; }
};

// The program's dispatch over the desktop's own player, its answers posted to
// this thread's event loop.
struct SpokenCommands {
    SpokenCommands()
    {
        ctx.table.append("next song", "String holder", "Next Track");
        ctx.table.append("louder", "String holder", "Raise Volume by 1");
    }
    void hear(const std::string& phrase) { DirectSR1_PhraseFinish(ctx, 0, 0, 0, 0, 0, phrase, "", 0); }

    // Runs this thread's events until `done` holds.
    bool runEventsUntil(const std::function<bool()>& done)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(10);
        QTimer::singleShot(kGuardMs, &loop, &QEventLoop::quit);
        if (!done())
            loop.exec();
        return done();
    }

    ListBox l1{"List1"}, l2{"List2"}, l3{"List3"};
    Image image{"Image1", {}, "indicator"};
    NoWindows windows;
    FakeDesktop desktop;
    FakeSession session;
    std::vector<std::string> events;
    bool toldOnThisThread = true;
    QObject answers;
    RequestQueue requests{[this](std::function<void()> event) {
        QMetaObject::invokeMethod(&answers, std::move(event), Qt::QueuedConnection);
    }};
    DispatchContext ctx{
        {l1, l2, l3}, image, windows, desktop, DesktopPlayer(), session, requests, [this](const std::string& text) {
            toldOnThisThread = toldOnThisThread && QThread::currentThread() == qApp->thread();
            events.push_back("told " + text);
        }};
};

std::unique_ptr<PeerProcess> startPlayer(const QString& busName)
{
    return std::make_unique<PeerProcess>(QStringList{QStringLiteral("player"), busName}, busName);
}

} // namespace

// An event posted just before the phrase runs before the command's answer,
// and runs while the player holds the command: had the phrase waited for the
// player, the answer would have come first.
TEST(QueuedPlayer, ASilentPlayerLeavesTheWindowThreadFreeAndItsFailureComesAsAnEvent)
{
    auto player = startPlayer(QStringLiteral("org.mpris.MediaPlayer2.silent"));
    ASSERT_TRUE(player->ready());
    player->configure(QStringLiteral("Silent"), true);
    SpokenCommands spoken;
    bool heldByThePlayer = false;
    QMetaObject::invokeMethod(
        &spoken.answers,
        [&] {
            spoken.events.push_back("posted");
            const QDeadlineTimer guard(kGuardMs);
            while (!player->calls().contains(QStringLiteral("Next")) && !guard.hasExpired())
                QThread::yieldCurrentThread();
            heldByThePlayer = player->calls().contains(QStringLiteral("Next"));
        },
        Qt::QueuedConnection);
    spoken.hear("next song");
    ASSERT_TRUE(spoken.runEventsUntil([&] { return spoken.events.size() >= 2; }));
    ASSERT_EQ(spoken.events.size(), 2u);
    EXPECT_EQ(spoken.events[0], "posted");
    EXPECT_TRUE(heldByThePlayer) << "the player never received the command";
    EXPECT_EQ(spoken.events[1].rfind("told Next Track did not reach the player: ", 0), 0u) << spoken.events[1];
    EXPECT_TRUE(spoken.toldOnThisThread);
}

// Said quickly one after another, the commands reach the player in the order
// said, each after the one before has finished: the second step of the
// volume reads the level the first one wrote.
TEST(QueuedPlayer, CommandsSaidQuicklyReachThePlayerInOrder)
{
    auto player = startPlayer(QStringLiteral("org.mpris.MediaPlayer2.testplayer"));
    ASSERT_TRUE(player->ready());
    player->configure(QStringLiteral("Volume"), 0.5);
    SpokenCommands spoken;
    for (const char* phrase : {"next song", "louder", "louder", "next song"})
        spoken.hear(phrase);
    const QStringList expected{"Next", "Set Volume 0.51", "Set Volume 0.52", "Next"};
    EXPECT_TRUE(spoken.runEventsUntil([&] { return player->calls().size() >= expected.size(); }));
    EXPECT_EQ(player->calls(), expected);
    EXPECT_TRUE(spoken.events.empty()) << "a delivered command tells nothing";
}
