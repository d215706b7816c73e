// The Windows desktop services and the store on the real file system.
#include "StoreFiles.h"
#include "StoreFolder.h"
#include "TestFolder.h"
#include "Win32Desktop.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

using namespace qm;
namespace fs = std::filesystem;

namespace {

// A missing path gives INVALID_FILE_ATTRIBUTES, whose bits include the directory bit, so that
// value must be ruled out before the bit is tested.
bool isFolder(const std::string& path)
{
    const DWORD attrs = GetFileAttributesA(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

// The names left in a folder, folders marked with a trailing backslash.
std::set<std::string> namesIn(const std::string& dir)
{
    // A sorted set, so comparisons ignore the order of enumeration. The trailing backslash tells
    // the folder c.log from a file of that name.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string() + (e.is_directory() ? "\\" : ""));
    return names;
}

} // namespace

TEST(Win32Store, TheStoreDirectoryIsTheWindowsDirectory)
{
    const std::string dir = WindowsDirectory();
    ASSERT_FALSE(dir.empty());
    // The string must end at the last character of the path, with no terminator carried inside it.
    EXPECT_NE(dir.back(), '\0');
    // One more than MAX_PATH and zeroed, so std::string(fixed) stops at the terminator the call
    // writes.
    char fixed[MAX_PATH + 1] = {};
    ASSERT_GT(GetWindowsDirectoryA(fixed, sizeof fixed), 0u);
    EXPECT_EQ(dir, std::string(fixed));
    EXPECT_TRUE(isFolder(dir)) << dir;
    Win32Desktop desktop;
    EXPECT_EQ(desktop.storeDirectory(), dir);
}

// Where the store goes for each state of the machine: which folder takes
// new files, and which store files the per-user copy already holds.
TEST(Win32Store, TheStoreFolderFallsBackToThePerUserCopy)
{
    const std::string windows = "C:\\windows", local = "C:\\users\\ann\\AppData\\Local";
    const std::string copy = local + "\\VirtualStore\\windows";
    // The copy is LOCALAPPDATA, then "\VirtualStore", then the Windows path without its drive.
    // "C:\windows" gives "...\Local\VirtualStore\windows", a trailing backslash on LOCALAPPDATA is
    // not doubled, and "D:\WINNT" keeps its case.
    EXPECT_EQ(PerUserCopyOf(windows, local + "\\"), copy);
    EXPECT_EQ(PerUserCopyOf("D:\\WINNT", local), local + "\\VirtualStore\\WINNT");
    // A store file in the copy, words.txt or desc.txt alone, pulls the store there even when the
    // Windows directory is writable, while notes.txt does not. With no LOCALAPPDATA the Windows
    // directory is chosen even when it is not writable.
    struct Case {
        const char* what;
        std::string localAppData;
        bool windowsWritable;
        std::set<std::string> inCopy;
        std::string want;
    } cases[] = {
        {"writable, copy empty", local, true, {}, windows},
        {"access denied", local, false, {}, copy},
        {"copy holds words.txt", local, true, {copy + "\\words.txt"}, copy},
        {"copy holds only desc.txt", local, true, {copy + "\\desc.txt"}, copy},
        {"copy holds other files only", local, true, {copy + "\\notes.txt"}, windows},
        {"no LOCALAPPDATA", "", false, {}, windows},
    };
    for (const Case& c : cases) {
        std::vector<std::string> probed;
        // The first lambda answers the write probe and records each folder it is asked about. The
        // second answers the existence check from the case's inCopy set.
        const std::string got = ChooseStoreFolder({windows, c.localAppData,
                                                   [&](const std::string& folder) {
                                                       probed.push_back(folder);
                                                       return c.windowsWritable;
                                                   },
                                                   [&](const std::string& path) { return c.inCopy.count(path) > 0; }});
        EXPECT_EQ(got, c.want) << c.what;
        for (const std::string& folder : probed)
            EXPECT_EQ(folder, windows) << c.what << ": only the Windows directory is probed";
    }
}

// Nothing in the store's own code limits the folder's length; the old fixed
// buffer held 143 characters.
TEST(Win32Store, StoreFilesWorkInAFolderLongerThanTheOldBuffer)
{
    // The path grows by 26 characters at a time until it is longer than 180. From a shorter root
    // it ends between 181 and 206 characters: past the old 143-character buffer, and with
    // "\words.txt.tmp" added still below MAX_PATH.
    test::TestFolder root;
    std::string deep = root.dir();
    while (deep.size() <= 180)
        deep += "\\a folder with a long name";
    ASSERT_GT(deep.size(), 144u);
    ASSERT_LT(deep.size() + std::string("\\words.txt.tmp").size(), size_t{MAX_PATH})
        << "stay within the ANSI calls' limit";
    fs::create_directories(deep);

    // The three store files are created empty in the deep folder.
    const StorePaths paths = EnsureStoreFiles(deep);
    EXPECT_EQ(paths.words, deep + "\\words.txt");
    for (const std::string* p : {&paths.words, &paths.dirs, &paths.desc})
        EXPECT_EQ(fs::file_size(*p), 0u) << *p;

    ListBox l1("List1"), l2("List2"), l3("List3"), c1("List1"), c2("List2"), c3("List3");
    CommandTable table{l1, l2, l3};
    table.append("Open Notepad", "C:\\Windows\\notepad.exe", "Open");
    SaveStoreFiles(paths, table);
    CommandTable back{c1, c2, c3};
    ListBox d1("List1"), d2("List2"), d3("List3");
    DisplayCopy copy{d1, d2, d3};
    // Reading back fills a fresh table and a display copy. The display copy's third list holds the
    // target's file name, "notepad.exe".
    ReadStoreFiles(paths, back, copy);
    EXPECT_EQ(c1.Items(), l1.Items());
    EXPECT_EQ(c2.Items(), l2.Items());
    EXPECT_EQ(d3.Items(), std::vector<std::string>{"notepad.exe"});
}

// One deletion case: a pattern, how many files it should delete, the names left in the folder, and
// a part of the expected error text.
struct DeleteCase {
    const char* what;
    const char* pattern; // relative to the test folder
    int deleted;
    std::set<std::string> left;
    const char* error; // a part of the reported error, or "" for none
};

class Win32DeleteByPattern : public testing::TestWithParam<DeleteCase> {};

// Each run starts from five files, two folders whose names match the file patterns, and a file
// inside sub.tmp, so the test can see that folders and nested files survive.
TEST_P(Win32DeleteByPattern, DeletesMatchingFilesOnly)
{
    const DeleteCase& c = GetParam();
    test::TestFolder dir;
    for (const char* name : {"a.tmp", "b.tmp", "a.log", "ab.log", "keep.txt"})
        dir.write(name, "x");
    fs::create_directory(dir.file("sub.tmp"));
    fs::create_directory(dir.file("c.log"));
    dir.write("sub.tmp\\inner.tmp", "x");

    Win32Desktop desktop;
    const DeleteOutcome o = desktop.deleteByPattern(dir.dir() + "\\" + c.pattern);
    EXPECT_EQ(o.deleted, c.deleted);
    if (*c.error)
        EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
    else
        EXPECT_EQ(o.error, "");
    EXPECT_EQ(namesIn(dir.dir()), c.left);
    EXPECT_TRUE(fs::exists(dir.file("sub.tmp\\inner.tmp"))) << "matching is never recursive";
}

// Worked examples: "?.log" matches a.log but not ab.log, and "a*.?og" matches a.log and ab.log.
// "c.*" matches only the folder c.log, so nothing is deleted and the error is the same "no file
// matches" as for no match or a missing folder.
INSTANTIATE_TEST_SUITE_P(
    Table, Win32DeleteByPattern,
    testing::Values(
        DeleteCase{"star", "*.tmp", 2, {"a.log", "ab.log", "keep.txt", "sub.tmp\\", "c.log\\"}, ""},
        DeleteCase{"question_mark_is_one_character",
                   "?.log",
                   1,
                   {"a.tmp", "b.tmp", "ab.log", "keep.txt", "sub.tmp\\", "c.log\\"},
                   ""},
        DeleteCase{"star_and_question_mark", "a*.?og", 2, {"a.tmp", "b.tmp", "keep.txt", "sub.tmp\\", "c.log\\"}, ""},
        DeleteCase{"plain_name", "keep.txt", 1, {"a.tmp", "b.tmp", "a.log", "ab.log", "sub.tmp\\", "c.log\\"}, ""},
        DeleteCase{"everything_but_folders", "*", 5, {"sub.tmp\\", "c.log\\"}, ""},
        DeleteCase{"no_file_matches",
                   "*.none",
                   0,
                   {"a.tmp", "b.tmp", "a.log", "ab.log", "keep.txt", "sub.tmp\\", "c.log\\"},
                   "no file matches"},
        DeleteCase{"only_a_folder_matches",
                   "c.*",
                   0,
                   {"a.tmp", "b.tmp", "a.log", "ab.log", "keep.txt", "sub.tmp\\", "c.log\\"},
                   "no file matches"},
        DeleteCase{"missing_folder",
                   "nowhere\\*.tmp",
                   0,
                   {"a.tmp", "b.tmp", "a.log", "ab.log", "keep.txt", "sub.tmp\\", "c.log\\"},
                   "no file matches"}),
    [](const auto& info) { return std::string(info.param.what); });

// "~\" and relative patterns start from the profile folder, ".." is refused,
// and the store folder is never reached, however it is spelt; other folders
// are named as before.
TEST(Win32DeleteByPatternPlaces, FromTheProfileNeverUpwardsNeverTheStore)
{
    // The profile is home and the store is the store folder. ".." is refused even where it would
    // lead back inside the test folder. The store is refused when written in capitals, with
    // forward slashes, and for a file other than words.txt.
    struct {
        const char* pattern; // "@" stands for the test folder
        const char* deleted; // the one file deleted, or nullptr
        const char* error;   // a part of the reported error, or "" for none
    } cases[] = {
        {"~\\a.tmp", "home\\a.tmp", ""},
        {"~/sub/*.tmp", "home\\sub\\c.tmp", ""},
        {"a.tmp", "home\\a.tmp", ""},
        {"sub\\c.tmp", "home\\sub\\c.tmp", ""},
        {"@\\other\\d.tmp", "other\\d.tmp", ""},
        {"..\\other\\*.tmp", nullptr, "\"..\" is not allowed"},
        {"~\\..\\other\\d.tmp", nullptr, "\"..\" is not allowed"},
        {"@\\home\\sub\\..\\..\\other\\d.tmp", nullptr, "\"..\" is not allowed"},
        {"@\\store\\*", nullptr, "own word list"},
        {"@\\STORE\\words.txt", nullptr, "own word list"},
        {"@/store/quillmere.lock", nullptr, "own word list"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // A fresh folder per case, so each case starts with all five files.
        test::TestFolder dir;
        const std::set<std::string> files{"home\\a.tmp", "home\\sub\\c.tmp", "other\\d.tmp", "store\\words.txt",
                                          "store\\quillmere.lock"};
        for (const std::string& f : files) {
            fs::create_directories(fs::path(dir.file(f)).parent_path());
            dir.write(f, "x");
        }
        std::string pattern = c.pattern;
        // The '@' is replaced by the test folder's path, giving an absolute pattern.
        if (pattern[0] == '@')
            pattern = dir.dir() + pattern.substr(1);
        const DeleteOutcome o = DeleteFilesByPattern(pattern, dir.file("home"), dir.file("store"));
        EXPECT_EQ(o.deleted, c.deleted ? 1 : 0);
        if (*c.error)
            EXPECT_NE(o.error.find(c.error), std::string::npos) << o.error;
        else
            EXPECT_EQ(o.error, "");
        // Every file but the one expected to be deleted must still be there; for a refused pattern
        // that means all five.
        for (const std::string& f : files)
            EXPECT_EQ(fs::exists(dir.file(f)), !(c.deleted && f == c.deleted)) << f;
    }
}

// locked.tmp is opened with no sharing, so its delete fails while free.tmp is still deleted. The
// error must name the file and be longer than its full path plus two characters, leaving room for
// the system's reason.
TEST(Win32DeleteByPatternReport, NamesTheFileThatCouldNotBeDeleted)
{
    test::TestFolder dir;
    dir.write("locked.tmp", "x");
    dir.write("free.tmp", "x");
    // Held open without delete sharing, as a running program holds its file.
    HANDLE h = CreateFileA(dir.file("locked.tmp").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    Win32Desktop desktop;
    const DeleteOutcome o = desktop.deleteByPattern(dir.dir() + "\\*.tmp");
    // The handle is closed only after the delete, so the attempt meets the open file.
    CloseHandle(h);
    EXPECT_EQ(o.deleted, 1) << "every match is tried";
    EXPECT_NE(o.error.find("locked.tmp"), std::string::npos) << o.error;
    EXPECT_GT(o.error.size(), dir.file("locked.tmp").size() + 2) << "the system's reason follows the name";
    EXPECT_FALSE(fs::exists(dir.file("free.tmp")));
}
