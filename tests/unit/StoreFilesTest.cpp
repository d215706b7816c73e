/*
 * Checks the store's three files on disk. The ensure step finds or creates words.txt, dirs.txt and
 * desc.txt and yields their paths. The save writes a command table's phrases, targets and kinds
 * into those files, and the read appends their lines back into a table and a display copy. Every
 * test makes the paths first, then saves or reads through them. The later tests check which
 * malformed files are read and which are refused by name, what the user is told at start, and
 * which saves first keep the old bytes in .bak files so that nothing in them is lost.
 */
#include "StoreFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qm;

namespace {

// The boxes are declared before table and copy, and members are built in declaration order, so
// both are handed boxes that already exist. The table's boxes hold phrases, targets and kinds; the
// copy's boxes hold the word list's columns.
struct Lists {
    ListBox l1{"List1"}, l2{"List2"}, l3{"List3"};
    ListBox c1{"List1"}, c2{"List2"}, c3{"List3"};
    CommandTable table{l1, l2, l3};
    DisplayCopy copy{c1, c2, c3};
};

// Eleven, ten and eleven bytes make 32 in all, so an empty table's words.txt (this plus one CRLF)
// is 34 bytes.
constexpr const char* kHeader = "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n";

} // namespace

TEST(StoreFiles, FirstStartCreatesThreeEmptyFilesAndLeavesExistingOnesAlone)
{
    test::TestFolder dir;
    // A file that already exists must come through the ensure step with its bytes intact.
    dir.write("dirs.txt", "kept\r\n");
    StorePaths p = EnsureStoreFiles(dir.dir());
    EXPECT_EQ(p.words, dir.file("words.txt"));
    EXPECT_EQ(dir.read("words.txt"), "");
    EXPECT_EQ(dir.read("dirs.txt"), "kept\r\n");
    EXPECT_EQ(dir.read("desc.txt"), "");
}

TEST(StoreFiles, EnsureNamesTheFileThatCannotBeCreated)
{
    test::TestFolder dir;
    // A folder at the file's path makes creating desc.txt fail, which must surface as a StoreError
    // naming that path.
    std::filesystem::create_directory(dir.file("desc.txt"));
    try {
        EnsureStoreFiles(dir.dir());
        FAIL() << "a folder named desc.txt must be reported";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.file(), dir.file("desc.txt"));
    }
}

TEST(StoreFiles, EmptyTableSavesThe34ByteGrammarAndEmptyFiles)
{
    test::TestFolder dir;
    Lists l;
    StorePaths p = EnsureStoreFiles(dir.dir());
    SaveStoreFiles(p, l.table);
    EXPECT_EQ(dir.read("words.txt").size(), 34u);
    EXPECT_EQ(dir.read("words.txt"), std::string(kHeader) + "\r\n");
    EXPECT_EQ(dir.read("dirs.txt"), "");
    EXPECT_EQ(dir.read("desc.txt"), "");
}

TEST(StoreFiles, SaveWritesTheLayoutAndReadsItBackIntoBothWindows)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    l.table.append("Open Notepad", "C:\\Windows\\notepad.exe", "Open");
    // Outer spaces and an inner '=' in the phrase survive, and a target of two spaces counts as
    // text, not as a blank line.
    l.table.append(" a=b ", "  ", "Message Prompt");
    l.l1.setListIndex(1);
    SaveStoreFiles(p, l.table);
    EXPECT_EQ(l.l1.ListIndex(), -1) << "saving clears the phrase list's selection";
    EXPECT_EQ(dir.read("words.txt"), std::string(kHeader) + "<start>=Open Notepad\r\n<start>= a=b \r\n\r\n");
    EXPECT_EQ(dir.read("dirs.txt"), "C:\\Windows\\notepad.exe\r\n\r\n  \r\n\r\n");
    EXPECT_EQ(dir.read("desc.txt"), "Open\r\n\r\nMessage Prompt\r\n\r\n");

    Lists back;
    ReadStoreFiles(p, back.table, back.copy);
    EXPECT_EQ(back.l1.Items(), l.l1.Items());
    EXPECT_EQ(back.l2.Items(), l.l2.Items());
    EXPECT_EQ(back.l3.Items(), l.l3.Items());
    EXPECT_EQ(back.c1.Items(), l.l1.Items());
    EXPECT_EQ(back.c2.Items(), l.l3.Items()) << "the word list's second column holds the kinds";
    // The copy's third column shows only the target's file name; a target of spaces has nothing to
    // cut and shows as it is.
    EXPECT_EQ(back.c3.Items(), (std::vector<std::string>{"notepad.exe", "  "}));

    ReadStoreFiles(p, back.table, back.copy);
    // Two entries read twice over the same table give 2 + 2 = 4 rows.
    EXPECT_EQ(back.l1.ListCount(), 4) << "reading appends and never empties";
}

TEST(StoreFiles, AnEntryWithoutAPhraseIsLeftOutWholeAndListsOfDifferentLengthsAreWrittenAsTheyAre)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    // With lists of equal length, an entry with no phrase is dropped from all three files, and an
    // empty target writes nothing to dirs.txt.
    l.table.append("", "t0", "Open");
    l.table.append("p1", "t1", "Show");
    l.table.append("p2", "", "Hide");
    SaveStoreFiles(p, l.table);
    EXPECT_EQ(dir.read("words.txt"), std::string(kHeader) + "<start>=p1\r\n<start>=p2\r\n\r\n");
    EXPECT_EQ(dir.read("dirs.txt"), "t1\r\n\r\n");
    EXPECT_EQ(dir.read("desc.txt"), "Show\r\n\r\nHide\r\n\r\n");

    // Lists that disagree are no entries to pair up: cutting the longer ones
    // to the phrases would make wrongly paired files look whole.
    l.l2.AddItem("beyond the phrases");
    // Now the target list holds four items against three phrases, so every list is written in
    // full, the phrase-less entry's target and kind included.
    SaveStoreFiles(p, l.table);
    EXPECT_EQ(dir.read("dirs.txt"), "t0\r\n\r\nt1\r\n\r\nbeyond the phrases\r\n\r\n");
    EXPECT_EQ(dir.read("desc.txt"), "Open\r\n\r\nShow\r\n\r\nHide\r\n\r\n");

    // A file holding a bare "<start>=" line keeps its entries in line after a save.
    dir.write("words.txt", "<start>=\r\n<start>=a\r\n");
    dir.write("dirs.txt", "t0\r\nta\r\n");
    dir.write("desc.txt", "Open\r\nShow\r\n");
    Lists back;
    // The bare line reads as an empty phrase with its own target and kind. The save drops that
    // entry whole, so a stays paired with ta and Show.
    ReadStoreFiles(p, back.table, back.copy);
    SaveStoreFiles(p, back.table);
    Lists again;
    ReadStoreFiles(p, again.table, again.copy);
    EXPECT_EQ(again.l1.Items(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(again.l2.Items(), (std::vector<std::string>{"ta"}));
    EXPECT_EQ(again.l3.Items(), (std::vector<std::string>{"Show"}));
}

struct ReadCase {
    const char* what;
    std::string words, dirs, desc;
    std::vector<std::string> phrases, targets, kinds;
};

// Names the case in test listings instead of dumping its bytes.
[[maybe_unused]] void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class StoreReading : public testing::TestWithParam<ReadCase> {};

TEST_P(StoreReading, FollowsTheLineRules)
{
    const ReadCase& c = GetParam();
    test::TestFolder dir;
    dir.write("words.txt", c.words);
    dir.write("dirs.txt", c.dirs);
    dir.write("desc.txt", c.desc);
    // The ensure step runs after the files are written and leaves them as they are; each list is
    // then compared item by item with the case.
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    ReadStoreFiles(p, l.table, l.copy);
    EXPECT_EQ(l.l1.Items(), c.phrases);
    EXPECT_EQ(l.l2.Items(), c.targets);
    EXPECT_EQ(l.l3.Items(), c.kinds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreReading,
    testing::Values(ReadCase{"crlf",
                             "[Grammer]\r\n<start>=a\r\n<start>=b\r\n",
                             "x\r\n\r\ny\r\n",
                             "Open\r\n",
                             {"a", "b"},
                             {"x", "y"},
                             {"Open"}},
                    ReadCase{"lone cr ends a line", "<start>=a\r<start>=b", "x\ry", "", {"a", "b"}, {"x", "y"}, {}},
                    ReadCase{"lone lf ends a line",
                             "[Grammer]\n<start>=a\n",
                             "x\ny\n",
                             "Open\n\nShow",
                             {"a"},
                             {"x", "y"},
                             {"Open", "Show"}},
                    ReadCase{"mixed line ends",
                             "<start>=a\n<start>=b\r\n<start>=c\r<start>=d\n\r",
                             "",
                             "",
                             {"a", "b", "c", "d"},
                             {},
                             {}},
                    ReadCase{"blank lines skipped",
                             "\r\n\r\n<start>=a\r\n\r\n\r\n",
                             "\r\n\r\n\r\nx\r\n\r\n",
                             "\r\r\nOpen",
                             {"a"},
                             {"x"},
                             {"Open"}},
                    ReadCase{"bare prefix is an empty phrase", "<start>=\r\n", "", "", {""}, {}, {}},
                    ReadCase{"prefix is case-sensitive", "<START>=a\r\n<Start>=b\r\n", "", "", {}, {}, {}},
                    ReadCase{"leading blank is not the prefix", " <start>=a\r\n", "", "", {}, {}, {}},
                    ReadCase{"a line of spaces", "   \r\n", "   \r\n", " \r\n", {}, {"   "}, {" "}},
                    ReadCase{"inner equals and outer spaces kept", "<start>= x = y \r\n", "", "", {" x = y "}, {}, {}}),
    [](const auto& info) {
        // Test names take only letters, digits and underscores, so every other character becomes
        // '_': lone cr ends a line gives lone_cr_ends_a_line. The cast keeps isalnum off negative
        // char values.
        std::string n = info.param.what;
        for (auto& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(StoreFiles, FilesOfDifferentLengthsFillListsOfDifferentLengths)
{
    test::TestFolder dir;
    dir.write("words.txt", "<start>=a\r\n<start>=b\r\n<start>=c\r\n");
    dir.write("dirs.txt", "x\r\n");
    dir.write("desc.txt", "Open\r\nShow\r\n");
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    ReadStoreFiles(p, l.table, l.copy);
    // The table counts phrases, so it holds three entries while the target and kind lists hold one
    // and two; a missing target reads as empty.
    EXPECT_EQ(l.table.count(), 3);
    EXPECT_EQ(l.l2.ListCount(), 1);
    EXPECT_EQ(l.l3.ListCount(), 2);
    EXPECT_EQ(l.table.target(2), "");
}

TEST(StoreFiles, AnUnreadableFileIsNamed)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    // With dirs.txt gone the read must fail naming that file. Its message must start with the
    // path, hold it only once, and carry the system's reason.
    std::filesystem::remove(p.dirs);
    Lists l;
    try {
        ReadStoreFiles(p, l.table, l.copy);
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.file(), p.dirs);
        const std::string what = e.what();
        EXPECT_EQ(what.find(p.dirs), 0u) << what;
        EXPECT_EQ(what.find(p.dirs, 1), std::string::npos) << "the path is named once: " << what;
        EXPECT_GT(e.reason().size(), 8u) << "the system's reason in full: " << what;
    }
}

namespace {

// Returns the content of a .bak file whose name starts with the store file's name and a dot. When
// several match, the last one met in directory order wins, and the optional count receives how
// many matched.
std::string backupOf(const test::TestFolder& dir, const std::string& name, size_t* count = nullptr)
{
    std::string found;
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.dir())) {
        const std::string f = e.path().filename().string();
        // The size check keeps compare inside the name before it looks at the last four
        // characters.
        if (f.rfind(name + ".", 0) == 0 && f.size() > 4 && f.compare(f.size() - 4, 4, ".bak") == 0) {
            found = dir.read(f);
            ++n;
        }
    }
    if (count)
        *count = n;
    return found;
}

// Sums the backups across all three store files, so the test can see that a second start and close
// adds none.
size_t backupCount(const test::TestFolder& dir)
{
    size_t total = 0;
    for (const char* name : {"words.txt", "dirs.txt", "desc.txt"}) {
        size_t n = 0;
        backupOf(dir, name, &n);
        total += n;
    }
    return total;
}

struct Started {
    Lists l;
    std::string refused; // the file the read named, when it failed
    std::string told;    // what the user is told at start
};

// A start: the files are read into fresh lists, all or nothing, as the program does.
void start(const StorePaths& p, Started& s)
{
    // The warning is asked for only after a read that throws nothing; on a throw, the error's
    // message is what the user is told.
    try {
        ReadStoreFiles(p, s.l.table, s.l.copy);
        s.told = StoreReadWarning(p);
    } catch (const StoreError& e) {
        // The program reads all three before it keeps any.
        s.l.table.clear();
        s.refused = e.file();
        s.told = e.what();
    }
}

} // namespace

// Files as other tools leave them: one start and close each, then a second.
TEST(StoreFiles, HostileFilesAreReadAsTheySayOrRefusedAndNeverLost)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::string canonWords = std::string(kHeader) + "<start>=open papers\r\n<start>=tidy temp\r\n\r\n";
    // refused is an empty string when no file is refused. told lists fragments that must each
    // appear in the start's message, and an empty told means no message at all.
    struct Case {
        const char* what;
        std::string words, dirs, desc;
        std::vector<std::string> phrases, targets, kinds; // as read
        const char* refused;                              // the file refused at start, if any
        std::vector<const char*> told;                    // in what the user is told at start
        size_t firstBackups;                              // made by the first close
        bool bytesKept;                                   // the close leaves every byte as it was
    } cases[] = {
        {"a UTF-8 mark in front of each file",
         mark + canonWords,
         mark + "hi\r\n\r\npapers\r\n\r\n",
         mark + "Message Prompt\r\n\r\nDelete\r\n\r\n",
         {"open papers", "tidy temp"},
         {"hi", "papers"},
         {"Message Prompt", "Delete"},
         "",
         {},
         0,
         true},
        {"a UTF-8 mark right before the first phrase",
         mark + "<start>=a\r\n",
         "t\r\n",
         "Open\r\n",
         {"a"},
         {"t"},
         {"Open"},
         "",
         {},
         0,
         false},
        {"desc.txt in UTF-16 LE",
         canonWords,
         "hi\r\n\r\npapers\r\n\r\n",
         std::string("\xFF\xFEO\0p\0e\0n\0\r\0\n\0", 14),
         {},
         {},
         {},
         "desc.txt",
         {"desc.txt", "UTF-16", "FF FE"},
         3,
         false},
        {"words.txt in UTF-16 BE",
         std::string("\xFE\xFF\0<\0s", 6),
         "t\r\n\r\n",
         "Open\r\n\r\n",
         {},
         {},
         {},
         "words.txt",
         {"words.txt", "UTF-16", "FE FF"},
         3,
         false},
        {"a target too many, shifting the rest",
         canonWords,
         "hi there\r\n\r\npapers\r\n\r\ntmp*.part\r\n\r\n",
         "Open\r\n\r\nDelete\r\n\r\n",
         {"open papers", "tidy temp"},
         {"hi there", "papers", "tmp*.part"},
         {"Open", "Delete"},
         "",
         {"words.txt 2 entries", "dirs.txt 3 entries", "desc.txt 2 entries", "Enable"},
         3,
         true},
        {"a phrase too many",
         std::string(kHeader) + "<start>=a\r\n<start>=b\r\n\r\n",
         "t\r\n\r\n",
         "Open\r\n\r\n",
         {"a", "b"},
         {"t"},
         {"Open"},
         "",
         {"words.txt 2 entries", "dirs.txt 1 entry", "desc.txt 1 entry"},
         3,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestFolder dir;
        dir.write("words.txt", c.words);
        dir.write("dirs.txt", c.dirs);
        dir.write("desc.txt", c.desc);
        StorePaths p = EnsureStoreFiles(dir.dir());
        Started s;
        start(p, s);
        EXPECT_EQ(s.l.l1.Items(), c.phrases);
        EXPECT_EQ(s.l.l2.Items(), c.targets);
        EXPECT_EQ(s.l.l3.Items(), c.kinds);
        // An empty refused compares against an empty string; otherwise it compares against the
        // full path of the named file.
        EXPECT_EQ(s.refused, *c.refused ? dir.file(c.refused) : "");
        for (const char* part : c.told)
            EXPECT_NE(s.told.find(part), std::string::npos) << s.told;
        if (c.told.empty()) {
            EXPECT_EQ(s.told, "");
        }

        // The close saves what the lists hold.
        const SaveReport closed = SaveStoreFiles(p, s.l.table);
        // A refused or unclean store gets three backups on the first close. A clean one gets none,
        // including the case with a mark in front of each file.
        EXPECT_EQ(closed.backups.size(), c.firstBackups) << closed.message();
        // For these stores the close writes back exactly the bytes it read; the case with the mark
        // right before a phrase is rewritten, and without a backup.
        if (c.bytesKept) {
            EXPECT_EQ(dir.read("words.txt"), c.words);
            EXPECT_EQ(dir.read("dirs.txt"), c.dirs);
            EXPECT_EQ(dir.read("desc.txt"), c.desc);
        }
        if (*c.refused) {
            // Only words.txt and desc.txt are refused among the cases, so the expected backup
            // bytes are chosen between those two.
            EXPECT_EQ(backupOf(dir, c.refused), c.refused == std::string("words.txt") ? c.words : c.desc);
        }

        // A second start and close makes no further backup: what the files
        // hold now is already kept, or was read whole.
        const size_t backups = backupCount(dir);
        Started again;
        start(p, again);
        // The first close rewrote the files from the lists, so the second start reads them without
        // a refusal.
        EXPECT_EQ(again.refused, "");
        EXPECT_TRUE(SaveStoreFiles(p, again.l.table).backups.empty());
        EXPECT_EQ(backupCount(dir), backups);
    }
}
