// The tray icon's picture and tip through the program's states, at a fixed
// time of day, and the tip cut to a small field.
#include "TrayStatus.h"

#include <gtest/gtest.h>

using namespace qm;
using State = ListeningState::State;

namespace {

std::tm at(int hour, int minute)
{
    std::tm t{};
    t.tm_hour = hour;
    t.tm_min = minute;
    return t;
}

[[maybe_unused]] void PrintTo(const TrayLook& l, std::ostream* os)
{
    *os << static_cast<int>(l.picture) << " \"" << l.tip << '"';
}

const std::string kTitle = "Quillmere Voice Vuredizara";

} // namespace

TEST(TrayStatus, PictureAndTipFollowListeningHearingAndTheLastPhrase)
{
    std::tm now = at(10, 42);
    TrayStatus tray(kTitle, [&now] { return now; });
    EXPECT_EQ(tray.look(), (TrayLook{TrayPicture::Listening, kTitle})) << "as the icon is added";

    tray.setHearing(true);
    EXPECT_EQ(tray.look(), (TrayLook{TrayPicture::Hearing, kTitle}));
    tray.heard("next track");
    const std::string lastHeard = "Last heard: next track, 10:42";
    EXPECT_EQ(tray.look(), (TrayLook{TrayPicture::Listening, kTitle + "\n" + lastHeard}));

    // Speech refused ends hearing and keeps what was heard before.
    now = at(9, 5);
    tray.setHearing(true);
    tray.heard("");
    EXPECT_EQ(tray.look(), (TrayLook{TrayPicture::Listening, kTitle + "\n" + lastHeard}));

    struct Case {
        State state;
        std::string reason;
        bool hearing;
        TrayLook look;
    } cases[] = {
        {State::Disabled,
         "disabled",
         false,
         {TrayPicture::NotListening, kTitle + "\nDisabled: not listening\n" + lastHeard}},
        {State::NotListening,
         "no microphone",
         false,
         {TrayPicture::NotListening, kTitle + "\nNot listening: no microphone\n" + lastHeard}},
        {State::NotListening,
         "the microphone was lost",
         true,
         {TrayPicture::NotListening, kTitle + "\nNot listening: the microphone was lost\n" + lastHeard}},
        {State::Listening, "", true, {TrayPicture::Hearing, kTitle + "\n" + lastHeard}},
    };
    for (const Case& c : cases) {
        tray.setListening(c.state, c.reason);
        tray.setHearing(c.hearing);
        EXPECT_EQ(tray.look(), c.look) << c.reason;
    }
    now = at(0, 7);
    tray.heard("play");
    EXPECT_EQ(tray.look().tip, kTitle + "\nLast heard: play, 00:07");
}

// The first record layout holds 63 bytes of tip: the title goes first, then
// the phrase is shortened, and the reason and the time always show.
TEST(TrayStatus, ASmallTipKeepsTheReasonAndTheTime)
{
    TrayStatus tray(kTitle, [] { return at(10, 42); });
    tray.heard("next track");
    EXPECT_EQ(tray.look(63).tip, kTitle + "\nLast heard: next track, 10:42");

    tray.setListening(State::NotListening, "no microphone");
    EXPECT_EQ(tray.look(63),
              (TrayLook{TrayPicture::NotListening, "Not listening: no microphone\nLast heard: next track, 10:42"}));

    tray.heard("open the quarterly report for the northern sales region");
    const std::string tip = tray.look(63).tip;
    EXPECT_LE(tip.size(), 63u) << tip;
    EXPECT_EQ(tip.rfind("Not listening: no microphone\nLast heard: open the", 0), 0u) << tip;
    EXPECT_EQ(tip.substr(tip.size() - 10), "..., 10:42") << tip;

    tray.setListening(State::NotListening, std::string(100, 'x'));
    EXPECT_LE(tray.look(63).tip.size(), 63u) << "a long reason too";
    EXPECT_NE(tray.look(63).tip.find(", 10:42"), std::string::npos);
    // Cut between characters: no half of a two-byte letter before the "...".
    tray.setListening(State::Listening, "");
    std::string accents;
    for (int i = 0; i < 40; ++i)
        accents += "\xc3\xa9";
    tray.heard(accents);
    const std::string cut = tray.look(63).tip;
    ASSERT_LE(cut.size(), 63u);
    const size_t dots = cut.find("...");
    ASSERT_NE(dots, std::string::npos) << cut;
    EXPECT_EQ(cut.substr(dots - 2, 2), "\xc3\xa9") << cut;
}
