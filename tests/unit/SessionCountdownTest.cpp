// A spoken log off, shut down or restart through the whole window set, with
// the notice and its clock faked: the request reaches the system only when the
// countdown runs out or Now is pressed, never after Cancel.
#include "ScriptedProgram.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

const std::string kHeader = "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n";

struct App : test::ScriptedProgram {
    App()
    {
        dir.write("words.txt", kHeader + "<start>=log me off\r\n<start>=power down\r\n<start>=start again\r\n"
                                         "<start>=next\r\n\r\n");
        dir.write("dirs.txt", "String holder\r\n\r\nString holder\r\n\r\nString holder\r\n\r\nString holder\r\n\r\n");
        dir.write("desc.txt", "Log Off\r\n\r\nShut Down\r\n\r\nRestart\r\n\r\nNext Track\r\n\r\n");
        EXPECT_TRUE(set.start());
    }
    FakeSessionNotice& notice() { return frontEnd.notice; }
    // Seconds pass until the clock stops, at most `limit`; how many passed.
    int runClock(int limit = 60)
    {
        int seconds = 0;
        while (seconds < limit && notice().tick())
            ++seconds;
        return seconds;
    }
    using Requests = std::vector<std::pair<int32_t, uint32_t>>;
};

} // namespace

TEST(SessionCountdown, EachSessionPhraseCountsDownTenSecondsThenAsksWithoutForce)
{
    struct Case {
        const char* phrase;
        int32_t option;
        uint32_t flags;
        const char* first;
        const char* last;
        const char* caption;
    };
    const Case cases[] = {
        {"log me off", 0, 0x10, "Logging off in 10 s", "Logging off in 1 s", "Log Off - Quillmere Voice Command"},
        {"power down", 1, 0x11, "Shutting down in 10 s", "Shutting down in 1 s", "Shut Down - Quillmere Voice Command"},
        {"start again", 2, 0x13, "Restarting in 10 s", "Restarting in 1 s", "Restart - Quillmere Voice Command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        App app;
        app.sr.say(c.phrase);
        EXPECT_TRUE(app.notice().open);
        EXPECT_EQ(app.notice().caption, c.caption);
        EXPECT_TRUE(app.session.requests.empty()) << "sent before the countdown ran out";
        EXPECT_EQ(app.session.privilegeCalls, 1) << "the privilege step is unchanged";
        EXPECT_EQ(app.runClock(), 10);
        EXPECT_EQ(app.session.requests, (App::Requests{{c.option, c.flags}}));
        EXPECT_FALSE(app.notice().open);
        ASSERT_EQ(app.notice().texts.size(), 10u);
        EXPECT_EQ(app.notice().texts.front(), c.first);
        EXPECT_EQ(app.notice().texts.back(), c.last);
    }
}

TEST(SessionCountdown, CancelAndNowAnswerTheNoticeAndOtherCommandsRunAtOnce)
{
    App app;
    app.sr.say("log me off");
    app.notice().tick();
    // The player does not wait for the notice.
    app.sr.say("next");
    EXPECT_EQ(app.player.codes, std::vector<int32_t>{40048});
    app.notice().cancelPressed(); // Cancel, Escape or the notice closed
    EXPECT_FALSE(app.notice().open);
    EXPECT_EQ(app.runClock(), 0) << "the clock still runs after Cancel";
    EXPECT_TRUE(app.session.requests.empty());

    app.sr.say("start again");
    app.notice().tick();
    app.notice().nowPressed();
    EXPECT_EQ(app.session.requests, (App::Requests{{2, 0x13}}));
    EXPECT_FALSE(app.notice().open);
    EXPECT_EQ(app.runClock(), 0);
    // A stray press after the notice closed sends nothing more.
    app.notice().nowPressed();
    app.notice().cancelPressed();
    EXPECT_EQ(app.session.requests.size(), 1u);
}

TEST(SessionCountdown, ASecondPhraseWhileCountingTakesThePlaceOfTheFirst)
{
    App app;
    app.sr.say("log me off");
    for (int i = 0; i < 7; ++i)
        app.notice().tick();
    app.sr.say("power down");
    EXPECT_EQ(app.notice().texts.back(), "Shutting down in 10 s") << "the second phrase counts from the start";
    EXPECT_EQ(app.runClock(), 10);
    EXPECT_EQ(app.session.requests, (App::Requests{{1, 0x11}})) << "only the last request is sent";
}

// The refusal comes when the request is sent, after the notice: the user is
// told then, once, and nothing is told at the phrase or for a taken request.
TEST(SessionCountdown, ARefusalAfterTheCountdownIsToldOnce)
{
    const std::pair<const char*, const char*> cases[] = {
        {"log me off", "Log off was refused: a program holds the session end back"},
        {"power down", "Shut down was refused: a program holds the session end back"},
        {"start again", "Restart was refused: a program holds the session end back"},
    };
    for (const auto& [phrase, told] : cases) {
        SCOPED_TRACE(phrase);
        App app;
        app.session.refusal = "a program holds the session end back";
        app.sr.say(phrase);
        EXPECT_TRUE(app.frontEnd.notices.empty()) << "told before the request was sent";
        app.notice().nowPressed();
        EXPECT_EQ(app.frontEnd.notices, std::vector<std::string>{told});
    }
    App app;
    app.sr.say("log me off");
    app.runClock();
    app.sr.say("power down");
    app.notice().cancelPressed();
    EXPECT_EQ(app.session.requests.size(), 1u);
    EXPECT_TRUE(app.frontEnd.notices.empty()) << "a taken or cancelled request tells nothing";
}
