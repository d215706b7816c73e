// The store's saves on Windows: another program holding a store file open
// (no sharing of delete), and the replaced files' attributes.
#include "StoreFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace qm;

namespace {

// Three named list boxes and a table bound to them. The table is declared after the boxes, so the
// boxes are built before the table takes them.
struct Lists {
    ListBox l1{"List1"}, l2{"List2"}, l3{"List3"};
    CommandTable table{l1, l2, l3};
};

} // namespace

// Each of dirs.txt and desc.txt in turn is held open with only read sharing while a two-entry save
// runs. The save must fail, naming that file with the RolledBack outcome, and all three files must
// keep the bytes of the first, one-entry save.
TEST(Win32StoreSave, AFileHeldOpenByAnotherProgramLeavesAllThreeOld)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    l.table.append("one", "t1", "Open");
    SaveStoreFiles(p, l.table);
    const std::string words = dir.read("words.txt"), dirs = dir.read("dirs.txt"), desc = dir.read("desc.txt");

    for (const std::string* held : {&p.dirs, &p.desc}) {
        SCOPED_TRACE(*held);
        HANDLE h = CreateFileA(held->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // The added row is removed again from all three lists after each pass, so the next pass
        // saves the same two-entry table over the same one-entry files.
        l.table.append("two", "t2", "Show");
        try {
            SaveStoreFiles(p, l.table);
            ADD_FAILURE() << "a save over a file held open must fail";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.file(), *held);
            EXPECT_EQ(e.outcome(), StoreError::Outcome::RolledBack);
            EXPECT_NE(SaveFailedMessage("x", e).find("keep what they held before"), std::string::npos);
        }
        // Closed before the next pass, whose save would otherwise fail on this file instead of on
        // the one that pass holds.
        CloseHandle(h);
        l.table.List1.RemoveItem(1);
        l.table.List2.RemoveItem(1);
        l.table.List3.RemoveItem(1);
        EXPECT_EQ(dir.read("words.txt"), words);
        EXPECT_EQ(dir.read("dirs.txt"), dirs);
        EXPECT_EQ(dir.read("desc.txt"), desc);
    }
}

// words.txt is hidden before the save. The save writes the one-entry grammar into it, and the
// hidden bit must still be set afterwards.
TEST(Win32StoreSave, TheReplacedFilesKeepTheirAttributes)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    ASSERT_TRUE(SetFileAttributesA(p.words.c_str(), FILE_ATTRIBUTE_HIDDEN));
    Lists l;
    l.table.append("one", "t1", "Open");
    SaveStoreFiles(p, l.table);
    EXPECT_EQ(dir.read("words.txt"), "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n<start>=one\r\n\r\n");
    const DWORD attrs = GetFileAttributesA(p.words.c_str());
    EXPECT_TRUE(attrs & FILE_ATTRIBUTE_HIDDEN) << std::hex << attrs;
}

// A read-only store file is refused before anything is written, with a
// message that says so, and keeps its bytes and attributes.
TEST(Win32StoreSave, AReadOnlyFileIsRefusedNotReplaced)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    l.table.append("one", "t1", "Open");
    SaveStoreFiles(p, l.table);
    const std::string words = dir.read("words.txt"), dirs = dir.read("dirs.txt");
    // READONLY together with ARCHIVE, so the exact comparison after the failed save shows that no
    // attribute bit was added or dropped.
    ASSERT_TRUE(SetFileAttributesA(p.dirs.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    l.table.append("two", "t2", "Show");
    try {
        SaveStoreFiles(p, l.table);
        ADD_FAILURE() << "a save over a read-only file must fail";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.file(), p.dirs);
        // Unchanged, unlike RolledBack in the held-open test: the refusal comes before any file is
        // written.
        EXPECT_EQ(e.outcome(), StoreError::Outcome::Unchanged);
        const std::string msg = SaveFailedMessage("The word list could not be saved to", e);
        EXPECT_NE(msg.find("dirs.txt: is read-only"), std::string::npos) << msg;
        EXPECT_NE(msg.find("Nothing was written"), std::string::npos) << msg;
    }
    EXPECT_EQ(GetFileAttributesA(p.dirs.c_str()), DWORD(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    SetFileAttributesA(p.dirs.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(dir.read("words.txt"), words);
    EXPECT_EQ(dir.read("dirs.txt"), dirs);
}
