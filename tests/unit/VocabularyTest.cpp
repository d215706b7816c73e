/*
 * Tests the reload of the word list from three store files into six list boxes through a scripted
 * recognizer. A reload calls Deactivate, Load and Activate, and it retries once from the Load. A
 * failure to read a store file is handled differently from a recognizer failure. The tests also
 * cover the wrappers that report instead of throwing, the Enable and Disable commands, the warning
 * when the files disagree, and saving at close after a file has gone missing. Each test builds its
 * own Fixture with files that agree on two entries.
 */
#include "FakeDesktop.h"
#include "ScriptedRecognizer.h"
#include "TestFolder.h"
#include "Vocabulary.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;
using Op = ScriptedRecognizer::Op;

namespace {

// ctx is declared after the recognizer, the paths, the list boxes and the desktop, so all of these
// are constructed before it is. l1 to l3 are the shown lists, and c1 to c3 are the copies handed
// out by the callback.
struct Fixture {
    test::TestFolder dir;
    StorePaths paths;
    ListBox l1{"List1"}, l2{"List2"}, l3{"List3"}, c1{"List1"}, c2{"List2"}, c3{"List3"};
    ScriptedRecognizer sr;
    FakeDesktop desktop;
    int wordListUses = 0;
    VocabularyContext ctx{sr,
                          paths,
                          {l1, l2, l3},
                          [this] {
                              // Counts how many times the reload asks for the copy of the lists.
                              ++wordListUses;
                              return DisplayCopy{c1, c2, c3};
                          },
                          desktop};

    Fixture()
    {
        // Two entries in each file, with CRLF line ends. In dirs.txt and desc.txt a blank line
        // separates the entries, so a clean reload shows two rows.
        dir.write("words.txt", "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n<start>=Open Notepad\r\n<start>=i c q\r\n\r\n");
        dir.write("dirs.txt", "notepad\r\n\r\nicq\r\n\r\n");
        dir.write("desc.txt", "Open\r\n\r\nOpen\r\n\r\n");
        // EnsureStoreFiles runs only after the writes, so the paths it returns point at these
        // files.
        paths = EnsureStoreFiles(dir.dir());
    }
};

// failures are queued on the recognizer in order. calls is the exact sequence it should record.
// passesToCaller says whether a RecognizerError reaches the caller. entries is the row count
// expected in l1 and in its copy c1.
struct RetryCase {
    const char* what;
    std::vector<Op> failures;
    std::vector<Op> calls;
    bool passesToCaller;
    int entries;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const RetryCase& c, std::ostream* os) { *os << c.what; }

class ReloadRetry : public testing::TestWithParam<RetryCase> {};

} // namespace

TEST_P(ReloadRetry, RetriesOnceFromTheLoad)
{
    const RetryCase& c = GetParam();
    Fixture f;
    // Each failNext queues one failure of that operation.
    for (Op op : c.failures)
        f.sr.failNext(op);
    if (c.passesToCaller)
        EXPECT_THROW(ReloadVocabulary(f.ctx), RecognizerError);
    else
        EXPECT_NO_THROW(ReloadVocabulary(f.ctx));
    EXPECT_EQ(f.sr.calls, c.calls);
    EXPECT_EQ(f.l1.ListCount(), c.entries);
    EXPECT_EQ(f.c1.ListCount(), c.entries);
    // The recognizer should be listening exactly when the reload did not throw.
    EXPECT_EQ(f.sr.listening(), !c.passesToCaller);
}

// A failing Deactivate is passed over, but it uses up the single retry: a Load failure after it
// throws at once. A failing Load or Activate restarts from Load once, and a second failure throws
// with no rows filled.
INSTANTIATE_TEST_SUITE_P(
    Scripted, ReloadRetry,
    testing::Values(
        RetryCase{"clean", {}, {Op::Deactivate, Op::Load, Op::Activate}, false, 2},
        RetryCase{
            "failing_deactivate_is_passed_over", {Op::Deactivate}, {Op::Deactivate, Op::Load, Op::Activate}, false, 2},
        RetryCase{
            "load_failing_once_is_retried", {Op::Load}, {Op::Deactivate, Op::Load, Op::Load, Op::Activate}, false, 2},
        RetryCase{"activate_failing_once_is_retried",
                  {Op::Activate},
                  {Op::Deactivate, Op::Load, Op::Activate, Op::Load, Op::Activate},
                  false,
                  2},
        RetryCase{
            "load_failing_twice_reads_nothing", {Op::Load, Op::Load}, {Op::Deactivate, Op::Load, Op::Load}, true, 0},
        RetryCase{"deactivate_then_load_failing_spends_the_retry",
                  {Op::Deactivate, Op::Load},
                  {Op::Deactivate, Op::Load},
                  true,
                  0}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(Reload, AReadFailureIsRetriedAndThenPassesOnNamingTheFile)
{
    Fixture f;
    std::filesystem::remove(f.paths.words);
    // A folder in place of words.txt makes the read fail.
    std::filesystem::create_directory(f.paths.words);
    // The grammar itself is unreadable: the load fails at words.txt, is tried
    // once more, and the second failure passes on; nothing is activated or appended.
    try {
        ReloadVocabulary(f.ctx);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("words.txt"), std::string::npos) << e.what();
    }
    // Load runs twice and Activate never does, so a read failure gets the same single retry as a
    // recognizer failure.
    EXPECT_EQ(f.sr.calls, (std::vector<Op>{Op::Deactivate, Op::Load, Op::Load}));
    EXPECT_EQ(f.l1.ListCount(), 0);
}

TEST(Reload, AFailedReadIsNotRetriedAsARecognizerFailureAndAddsNothing)
{
    Fixture f;
    std::filesystem::remove(f.paths.desc);
    EXPECT_THROW(ReloadVocabulary(f.ctx), StoreError);
    // The recognizer succeeded, and the missing desc.txt fails later while the lists are filled.
    // It throws StoreError with no retry, and no list keeps a partial fill.
    EXPECT_EQ(f.sr.calls, (std::vector<Op>{Op::Deactivate, Op::Load, Op::Activate}));
    EXPECT_EQ(f.l1.ListCount(), 0);
    EXPECT_EQ(f.l2.ListCount(), 0);
}

TEST(Reload, AFailureThatWouldEndTheProgramIsReportedAndTheTableStillShows)
{
    Fixture f;
    // Two queued Load failures spend the retry.
    f.sr.failNext(Op::Load, 2);
    // The failure is shown as one message and false is returned, yet the lists are still filled
    // from the files.
    EXPECT_FALSE(ReloadVocabularyOrReport(f.ctx));
    ASSERT_EQ(f.desktop.messages.size(), 1u);
    EXPECT_NE(f.desktop.messages[0].find("scripted failure of load"), std::string::npos);
    EXPECT_EQ(f.l1.Items(), (std::vector<std::string>{"Open Notepad", "i c q"}));
    EXPECT_EQ(f.c3.Items(), (std::vector<std::string>{"notepad", "icq"}));
    // The next reload tries again and listens.
    EmptySixLists(f.ctx);
    EXPECT_TRUE(ReloadVocabularyOrReport(f.ctx));
    EXPECT_TRUE(f.sr.listening());
}

TEST(Reload, EnableRefillsOnceEachTimeAndSaysSo)
{
    Fixture f;
    ReloadVocabulary(f.ctx);
    EnableCommand(f.ctx);
    EnableCommand(f.ctx);
    // Each Enable refills the lists rather than appending to them, so the count stays at two.
    EXPECT_EQ(f.l1.ListCount(), 2);
    EXPECT_EQ(f.c2.ListCount(), 2);
    EXPECT_EQ(f.desktop.messages, (std::vector<std::string>{"Enabled", "Enabled"}));
    EXPECT_TRUE(f.sr.listening());
}

TEST(Reload, DisableOnlyDeactivatesAndAFailureIsReported)
{
    Fixture f;
    ReloadVocabulary(f.ctx);
    f.sr.calls.clear();
    DisableCommand(f.ctx);
    DisableCommand(f.ctx);
    EXPECT_EQ(f.sr.calls, (std::vector<Op>{Op::Deactivate, Op::Deactivate}));
    EXPECT_EQ(f.l1.ListCount(), 2);
    f.sr.failNext(Op::Deactivate);
    DisableCommand(f.ctx);
    // Each Disable adds one message, and the third message is the failure of the scripted
    // Deactivate.
    EXPECT_EQ(f.desktop.messages.size(), 3u);
    EXPECT_NE(f.desktop.messages[2].find("scripted failure"), std::string::npos);
}

// At start-up the user learns that the files disagree, naming them and their
// counts; a clean start says nothing.
TEST(Reload, FilesThatDisagreeAreToldAtStart)
{
    Fixture f;
    EXPECT_TRUE(ReloadVocabularyOrReport(f.ctx));
    EXPECT_TRUE(f.desktop.messages.empty());
    f.dir.write("dirs.txt", "hi there\r\n\r\nnotepad\r\n\r\nicq\r\n\r\n");
    EnableCommand(f.ctx);
    // The first message lists every file with its count and names the folder.
    ASSERT_EQ(f.desktop.messages.size(), 2u);
    const std::string folder = f.dir.dir();
    for (const std::string& part : {std::string("words.txt 2 entries"), std::string("dirs.txt 3 entries"),
                                    std::string("desc.txt 2 entries"), folder})
        EXPECT_NE(f.desktop.messages[0].find(part), std::string::npos) << f.desktop.messages[0];
    EXPECT_EQ(f.l2.ListCount(), 3) << "every line shows, so the user can find the odd one";
}

// Another program moves words.txt away while this one runs; the close's look
// at the disk must not trade the table held for an empty one.
TEST(Reload, AStoreFileMissingAtCloseKeepsTheTableAndIsKeptAndTold)
{
    Fixture f;
    ReloadVocabulary(f.ctx);
    const std::string words = f.dir.read("words.txt"), dirs = f.dir.read("dirs.txt");
    // Moves words.txt away after a good reload, so the check at close finds it missing.
    std::filesystem::rename(f.paths.words, f.dir.file("moved-away.txt"));

    // As the main window's unload does.
    EXPECT_FALSE(RereadIfChangedOnDisk(f.ctx, false));
    // The save succeeds and writes the rows the table holds.
    EXPECT_TRUE(SaveTableOrReport(f.ctx, "The word list could not be saved to"));
    EXPECT_EQ(f.l1.Items(), (std::vector<std::string>{"Open Notepad", "i c q"}));
    EXPECT_EQ(f.dir.read("words.txt"), words) << "the table held is saved, not an empty one";
    EXPECT_EQ(f.dir.read("dirs.txt"), dirs);
    ASSERT_EQ(f.desktop.messages.size(), 2u);
    EXPECT_NE(f.desktop.messages[0].find(f.paths.words), std::string::npos) << f.desktop.messages[0];
    EXPECT_NE(f.desktop.messages[0].find("words.txt: is missing"), std::string::npos);
    EXPECT_NE(f.desktop.messages[0].find("keeps the word list it holds"), std::string::npos);
    // What was there is kept before the save, and the message names it.
    EXPECT_NE(f.desktop.messages[1].find("dirs.txt."), std::string::npos) << f.desktop.messages[1];
    EXPECT_NE(f.desktop.messages[1].find("desc.txt."), std::string::npos) << f.desktop.messages[1];
}
