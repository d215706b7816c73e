/*
 * Drives the phrase dispatcher through DirectSR1_PhraseFinish against fakes, and checks what each
 * entry kind does to the player, session, windows and desktop. A Fixture binds three list boxes
 * (phrase, target, kind), an indicator image, the fakes and a notice collector into one
 * DispatchContext. add() appends one entry through ctx.table, and hear() delivers a finished
 * phrase. Parameterized cases cover each kind text, including texts that must match exactly;
 * separate tests cover duplicate phrases, no match, empty input, errors, lists of unequal length
 * and edits made while a box is open. A last group captures the event log through a sink installed
 * for one test's lifetime.
 */
#include "CommandDispatch.h"
#include "CommandKinds.h"
#include "EventLog.h"
#include "FakeBackends.h"
#include "FakeDesktop.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qm;

namespace {

// Records hide and show requests in order so a case can compare them as plain strings; the handle
// 42 is what the Open cases expect as the owner of what the desktop opens.
struct FakeWindows : WindowSetHost {
    std::vector<std::string> calls;
    void hideForVoice() override { calls.push_back("hide"); }
    void showMainWindow() override { calls.push_back("show"); }
    NativeHandle mainWindowHandle() override { return 42; }
};

struct Fixture {
    ListBox l1{"List1"}, l2{"List2"}, l3{"List3"};
    Image image{"Image1", {}, "indicator"};
    FakeWindows windows;
    FakeDesktop desktop;
    FakePlayer player;
    FakeSession session;
    std::vector<std::string> notices;
    RequestQueue atOnce;
    // Every object passed by reference here is declared above ctx, so each one is built before the
    // context that refers to it.
    DispatchContext ctx{{l1, l2, l3}, image,   windows, desktop,
                        player,       session, atOnce,  [this](const std::string& text) { notices.push_back(text); }};

    void add(const std::string& p, const std::string& t, const std::string& k) { ctx.table.append(p, t, k); }
    // Only the phrase text varies; the other numbers and the second string are fixed fillers that
    // these tests never check.
    void hear(const std::string& phrase) { DirectSR1_PhraseFinish(ctx, 1, 2, 3, 4, 5, phrase, "ignored", 8); }
};

// Expected effects of one kind text: player codes, session requests, window calls, and opened,
// deleted and shown targets. An empty vector means that effect must not happen at all.
struct KindCase {
    std::string kind;
    std::vector<int32_t> codes;
    std::vector<std::pair<int32_t, uint32_t>> session;
    std::vector<std::string> windows, opened, deleted, messages;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const KindCase& c, std::ostream* os) { *os << c.kind; }

class DispatchKinds : public testing::TestWithParam<KindCase> {};

} // namespace

// Row 0 is a decoy with another phrase, so the match is row 1 and all three lists must end
// selected there; the indicator is hidden whatever the kind.
TEST_P(DispatchKinds, CarriesOutTheKind)
{
    const KindCase& c = GetParam();
    Fixture f;
    f.add("other", "x", "Open");
    f.add("go", "target", c.kind);
    f.image.setVisible(true);
    f.hear("go");
    EXPECT_FALSE(f.image.Visible());
    EXPECT_EQ(f.l1.ListIndex(), 1);
    EXPECT_EQ(f.l2.ListIndex(), 1);
    EXPECT_EQ(f.l3.ListIndex(), 1);
    EXPECT_EQ(f.player.codes, c.codes);
    EXPECT_EQ(f.session.requests, c.session);
    EXPECT_EQ(f.windows.calls, c.windows);
    EXPECT_EQ(f.desktop.opened, c.opened);
    EXPECT_EQ(f.desktop.deleted, c.deleted);
    EXPECT_EQ(f.desktop.messages, c.messages);
    // Only kinds that open something check the owner, which must be the main window handle from
    // FakeWindows.
    if (!c.opened.empty()) {
        EXPECT_EQ(f.desktop.lastOwner, 42u);
    }
}

// Each case lists only the effects it expects, in the field order of KindCase.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchKinds,
    testing::Values(
        KindCase{"Open", {}, {}, {}, {"target"}, {}, {}}, KindCase{"Delete", {}, {}, {}, {}, {"target"}, {}},
        KindCase{"Message Prompt", {}, {}, {}, {}, {}, {"target"}}, KindCase{"Next Track", {40048}, {}, {}, {}, {}, {}},
        KindCase{"Previous Track", {40044}, {}, {}, {}, {}, {}}, KindCase{"Play", {40045}, {}, {}, {}, {}, {}},
        KindCase{"Pause / Unpause", {40046}, {}, {}, {}, {}, {}},
        KindCase{"Raise Volume by 1", {40058}, {}, {}, {}, {}, {}},
        KindCase{"Fast Forward 5 seconds", {40148}, {}, {}, {}, {}, {}},
        KindCase{"Fast Rewind 5 seconds", {40144}, {}, {}, {}, {}, {}},
        KindCase{"Close Winamp", {40001}, {}, {}, {}, {}, {}},
        KindCase{"Lower Volume By 1", {40059}, {}, {}, {}, {}, {}},
        KindCase{"Shut Down", {}, {{1, 0x11u}}, {}, {}, {}, {}}, KindCase{"Restart", {}, {{2, 0x13u}}, {}, {}, {}, {}},
        KindCase{"Log Off", {}, {{0, 0x10u}}, {}, {}, {}, {}}, KindCase{"Hide", {}, {}, {"hide"}, {}, {}, {}},
        KindCase{"Show", {}, {}, {"show"}, {}, {}, {}},
        // Exact texts only: case, trailing blanks and unknown kinds do nothing.
        KindCase{"open", {}, {}, {}, {}, {}, {}}, KindCase{"Lower Volume by 1", {}, {}, {}, {}, {}, {}},
        KindCase{"Play ", {}, {}, {}, {}, {}, {}}, KindCase{"Shut down", {}, {}, {}, {}, {}, {}}));

// Three rows share the phrase "go" and run top to bottom. The first box is shown before the second
// row sends its player code, and the phrase list's selection ends on row 3, the last match.
TEST(Dispatch, EqualPhrasesRunInTableOrderAndTheSelectionEndsOnTheLast)
{
    Fixture f;
    f.add("go", "first", "Message Prompt");
    f.add("stop", "-", "Play");
    f.add("go", "-", "Next Track");
    f.add("go", "third", "Message Prompt");
    std::vector<int32_t> codesWhenFirstBoxShown;
    // Snapshots the player codes while the first box is up, to prove that the later rows wait for
    // it.
    f.desktop.onMessageBox = [&](const std::string&) { codesWhenFirstBoxShown = f.player.codes; };
    f.hear("go");
    EXPECT_EQ(f.desktop.messages, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(codesWhenFirstBoxShown.empty()) << "the second entry waits for the first box";
    EXPECT_EQ(f.player.codes, std::vector<int32_t>{40048});
    EXPECT_EQ(f.l1.ListIndex(), 3);
}

// Matching is case-sensitive: "GO" matches neither "Go" nor "go", so nothing runs. Only List1's
// selection is reset to -1, while List2 and List3 keep theirs.
TEST(Dispatch, NoMatchClearsOnlyThePhraseSelection)
{
    Fixture f;
    f.add("Go", "t", "Play");
    f.add("go", "t", "Play");
    f.l1.setListIndex(1);
    f.l2.setListIndex(1);
    f.l3.setListIndex(0);
    f.image.setVisible(true);
    f.hear("GO");
    EXPECT_TRUE(f.player.codes.empty());
    EXPECT_FALSE(f.image.Visible());
    EXPECT_EQ(f.l1.ListIndex(), -1);
    EXPECT_EQ(f.l2.ListIndex(), 1);
    EXPECT_EQ(f.l3.ListIndex(), 0);
}

// An empty phrase is not matched, even against an empty table phrase, and every selection goes to
// -1.
TEST(Dispatch, EmptyPhraseClearsEverySelectionAndRunsNothing)
{
    Fixture f;
    f.add("", "t", "Play");
    f.l2.setListIndex(0);
    f.l3.setListIndex(0);
    f.hear("");
    EXPECT_TRUE(f.player.codes.empty());
    EXPECT_EQ(f.l2.ListIndex(), -1);
    EXPECT_EQ(f.l3.ListIndex(), -1);
}

// deleteOutcomes scripts both deletes to fail in turn. Each failure must yield a box that names
// the quoted phrase, the target and the cause, and the Play row after them must still send its
// code.
TEST(Dispatch, ErrorsAreReportedWithPhraseAndTargetAndTheNextEntryStillRuns)
{
    Fixture f;
    f.add("go", "/nowhere/*.tmp", "Delete");
    f.add("go", "/locked/file", "Delete");
    f.add("go", "-", "Play");
    f.desktop.deleteOutcomes = {{0, "/nowhere/*.tmp: no file matches"}, {0, "/locked/file: Permission denied"}};
    f.hear("go");
    ASSERT_EQ(f.desktop.messages.size(), 2u);
    for (const auto& m : f.desktop.messages)
        EXPECT_NE(m.find("\"go\""), std::string::npos) << m;
    EXPECT_NE(f.desktop.messages[0].find("/nowhere/*.tmp"), std::string::npos);
    EXPECT_NE(f.desktop.messages[0].find("no file matches"), std::string::npos);
    EXPECT_NE(f.desktop.messages[1].find("Permission denied"), std::string::npos);
    EXPECT_EQ(f.player.codes, std::vector<int32_t>{40045}) << "an error ends only its own entry";
}

// Entries pair up by place alone: once the lists differ in length, any
// phrase may stand beside another entry's target, so none is carried out.
TEST(Dispatch, ListsOfDifferentLengthsRunNothing)
{
    // Each case fills the lists directly rather than through add(), so their lengths can differ;
    // heard is always a phrase present in List1.
    struct Case {
        const char* what;
        std::vector<std::string> phrases, targets, kinds;
        const char* heard;
    } cases[] = {
        {"a target too many, shifting the rest",
         {"open papers", "tidy temp"},
         {"hi there", "papers", "tmp*.part"},
         {"Open", "Delete"},
         "tidy temp"},
        {"a phrase past the last target", {"a", "b"}, {"t"}, {"Play", "Play"}, "b"},
        {"a phrase past the last kind", {"a", "b"}, {"t", "t2"}, {"Play"}, "b"},
        {"no targets at all", {"say"}, {}, {"Message Prompt"}, "say"},
        {"the first entry of a table with a kind too many", {"a"}, {"t"}, {"Play", "Play"}, "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        for (const auto& p : c.phrases)
            f.l1.AddItem(p);
        for (const auto& t : c.targets)
            f.l2.AddItem(t);
        for (const auto& k : c.kinds)
            f.l3.AddItem(k);
        f.image.setVisible(true);
        f.hear(c.heard);
        EXPECT_TRUE(f.desktop.deleted.empty());
        EXPECT_TRUE(f.desktop.messages.empty());
        EXPECT_TRUE(f.player.codes.empty());
        // Even when nothing runs, the indicator is hidden and the phrase selection is cleared.
        EXPECT_FALSE(f.image.Visible());
        EXPECT_EQ(f.l1.ListIndex(), -1);
    }
}

// The row added while the first box is up is not reached by the lookup already under way, so Play
// never runs.
TEST(Dispatch, AnEditDuringAMessageBoxDoesNotExtendTheLookup)
{
    Fixture f;
    f.add("go", "first", "Message Prompt");
    f.desktop.onMessageBox = [&](const std::string&) { f.add("go", "-", "Play"); };
    f.hear("go");
    EXPECT_TRUE(f.player.codes.empty());
}

namespace {

// Collects the event log for one test and turns it off again after.
struct LogLines {
    std::vector<std::string> lines;
    LogLines()
    {
        setEventLogSink([this](std::string_view l) { lines.emplace_back(l); });
    }
    // Resetting to an empty sink keeps later tests from writing into this object's vector after it
    // is gone.
    ~LogLines() { setEventLogSink({}); }
};

} // namespace

// What fails without a box must still be found in the log: one line naming
// the phrase, the target and the cause; the user gets a notice naming the
// cause, which waits for nobody.
TEST(DispatchLog, SilentFailuresWriteOneLineEachAndTellTheCause)
{
    // Each case arranges a fake to fail or succeed, then expects exactly one log line and the
    // listed notices. The Shut Down refusal is logged here but raises no notice.
    struct Case {
        std::string kind, target;
        std::function<void(Fixture&)> arrange;
        std::string line;
        std::vector<std::string> notices;
    };
    // The two-line target shows that the log writes a newline inside a target as a backslash and
    // an n, so each entry stays on one line. Entries are counted from 1 in the ignored line.
    const std::vector<Case> cases{
        {"Open",
         "gedit",
         [](Fixture& f) { f.desktop.openFailure = "no program \"gedit\" on PATH"; },
         "failed \"go\": Open \"gedit\": no program \"gedit\" on PATH",
         {"Could not open gedit: no program \"gedit\" on PATH"}},
        {"Open", "two\nlines", [](Fixture&) {}, "ran \"go\": Open \"two\\nlines\"", {}},
        {"Next Track",
         "String holder",
         [](Fixture& f) { f.player.running = false; },
         "failed \"go\": Next Track: no player is running",
         {"No media player is running"}},
        {"Next Track", "String holder", [](Fixture& f) { f.player.running = true; }, "ran \"go\": Next Track", {}},
        {"Shut Down",
         "x",
         [](Fixture& f) { f.session.refusal = "no system bus to reach logind on"; },
         // Told by the session end's countdown when it sends the request, not here.
         "failed \"go\": Shut Down: no system bus to reach logind on",
         {}},
        {"Hide", "x", [](Fixture&) {}, "ran \"go\": Hide", {}},
        {"Hop", "x", [](Fixture&) {}, "ignored \"go\": entry 1 has the unknown command \"Hop\"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.target);
        Fixture f;
        c.arrange(f);
        f.add("go", c.target, c.kind);
        // The log starts after the fixture and the row are set up, so it captures only the
        // handling of "go".
        LogLines log;
        f.hear("go");
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
        EXPECT_EQ(f.notices, c.notices);
        EXPECT_TRUE(f.desktop.messages.empty()) << "no box: a notice tells of these";
    }
    // A phrase that has no entry is logged as ignored, and its line quotes the phrase that was
    // heard.
    Fixture f;
    f.add("go", "x", "Open");
    LogLines log;
    f.hear("gone");
    EXPECT_EQ(log.lines, std::vector<std::string>{"ignored \"gone\": no entry of the word list has this phrase"});
}
