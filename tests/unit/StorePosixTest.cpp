// Store files as other tools leave them on Linux: pipes, devices, symbolic
// links, names planted beside the store.
#include "StoreFiles.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <cstdio>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace qm;
namespace fs = std::filesystem;

namespace {

// The first three boxes back the table a read fills and the other three back the display copy that
// ReadStoreFiles also takes. The boxes are declared before `table` and `copy` because members are
// built in declaration order, so both are built from boxes that already exist.
struct Lists {
    ListBox l1{"List1"}, l2{"List2"}, l3{"List3"};
    ListBox c1{"List1"}, c2{"List2"}, c3{"List3"};
    CommandTable table{l1, l2, l3};
    DisplayCopy copy{c1, c2, c3};
};

} // namespace

// None of these may block, eat the memory, or go unnamed.
TEST(StorePosix, OnlyRegularFilesAreRead)
{
    // Each case turns desc.txt into something other than a regular file and gives the word the
    // error text must contain.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, "pipe"},
        {"an endless device", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "device"},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "directory"},
    };
    // Each case gets a folder of its own, so the pipe, link or folder of one case cannot reach the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestFolder dir;
        // Only desc.txt is made odd. The other two are ordinary files made with createIfMissing,
        // so desc.txt is the only file the read can refuse.
        c.make(dir.file("desc.txt"));
        StorePaths p{dir.file("words.txt"), dir.file("dirs.txt"), dir.file("desc.txt")};
        fileio::createIfMissing(p.words);
        fileio::createIfMissing(p.dirs);
        Lists l;
        try {
            ReadStoreFiles(p, l.table, l.copy);
            // Getting here means the read took the odd file. FAIL returns from the whole test
            // body, so any later cases do not run.
            FAIL();
        } catch (const StoreError& e) {
            EXPECT_EQ(e.file(), p.desc);
            // The check looks for one word anywhere in what(), not for the whole text.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(StorePosix, ASymlinkedStoreFileIsWrittenThroughAndStaysALink)
{
    test::TestFolder dir;
    fs::create_directory(dir.file("synced"));
    dir.write("synced/words.txt", "<start>=old\r\n");
    // The link target is an absolute path into synced/, and the target holds one entry with no
    // header.
    fs::create_symlink(dir.file("synced/words.txt"), dir.file("words.txt"));
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    // dirs.txt and desc.txt each get their one matching entry after EnsureStoreFiles, so the read
    // finds one entry in all three files.
    dir.write("dirs.txt", "t\r\n");
    dir.write("desc.txt", "Open\r\n");
    ReadStoreFiles(p, l.table, l.copy);
    l.table.append("new", "u", "Show");
    SaveStoreFiles(p, l.table);
    EXPECT_TRUE(fs::is_symlink(dir.file("words.txt")));
    // The target now holds the header the save writes, then the old entry and the appended one,
    // then the closing empty line, although the old file had no header.
    EXPECT_EQ(dir.read("synced/words.txt"), "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n<start>=old\r\n<start>=new\r\n\r\n");
    // synced/ must hold exactly one entry, the rewritten target. A temporary file left beside the
    // target would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("synced")), fs::directory_iterator()), 1)
        << "no temporary file is left in the link's target folder";
}

TEST(StorePosix, ALinkWhoseTargetIsGoneIsReportedThenMadeAnewBySaving)
{
    test::TestFolder dir;
    fs::create_directory(dir.file("synced"));
    // The link target is relative, so it resolves against the folder holding the link, and
    // synced/desc.txt is never made: the link dangles.
    fs::create_symlink("synced/desc.txt", dir.file("desc.txt"));
    dir.write("words.txt", "<start>=a\r\n");
    dir.write("dirs.txt", "t\r\n");
    StorePaths p = EnsureStoreFiles(dir.dir());
    Lists l;
    // The read fails on the dangling link, so no file of this store counts as cleanly read.
    EXPECT_THROW(ReadStoreFiles(p, l.table, l.copy), StoreError);
    l.table.append("b", "u", "Show");
    SaveReport r = SaveStoreFiles(p, l.table);
    EXPECT_EQ(r.backups.size(), 2u) << "words.txt and dirs.txt, which were not read";
    // The save makes the missing target through the link, and desc.txt stays a link rather than
    // being replaced by a plain file.
    EXPECT_TRUE(fs::is_symlink(dir.file("desc.txt")));
    EXPECT_EQ(dir.read("synced/desc.txt"), "Show\r\n\r\n");
}

TEST(StorePosix, APlantedNameBesideTheStoreIsNeverWrittenThrough)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    dir.write("victim", "precious");
    // The three temporary names of the store files and the journal's are all planted, each a link
    // to the same victim file.
    for (const char* name : {"words.txt.tmp", "dirs.txt.tmp", "desc.txt.tmp", "quillmere-save.journal.tmp"})
        fs::create_symlink(dir.file("victim"), dir.file(name));
    Lists l;
    l.table.append("a", "b", "Open");
    SaveStoreFiles(p, l.table);
    // The victim keeps its bytes while desc.txt holds the new entry. So the save went through
    // without writing through any planted link.
    EXPECT_EQ(dir.read("victim"), "precious");
    EXPECT_EQ(dir.read("desc.txt"), "Open\r\n\r\n");
}

TEST(StorePosix, TemporaryFilesOfACutOffSaveAreClearedAtStartUp)
{
    test::TestFolder dir;
    // A leftover in the save's own naming is removed at start-up. The second name also ends in
    // .tmp but stays, so the clearing does not go by that suffix alone.
    dir.write("words.txt.qm0123456789abcdef.tmp", "half");
    dir.write("words.txt.mine.tmp", "not ours");
    EnsureStoreFiles(dir.dir());
    EXPECT_FALSE(fs::exists(dir.file("words.txt.qm0123456789abcdef.tmp")));
    EXPECT_TRUE(fs::exists(dir.file("words.txt.mine.tmp")));
}

// A save never puts a file where a store file names anything but a writable
// regular file: not through a link, not over a pipe, a device or a file made
// read-only. The save fails first, with nothing written, and says why.
TEST(StorePosix, ASaveNeverReplacesWhatIsNotAWritableRegularFile)
{
    // Each case names the store file made odd, how to make it, and every word the failure message
    // must contain.
    struct Case {
        const char* what;
        const char* file;
        // Makes the file; false when this system cannot (the case is skipped).
        std::function<bool(const test::TestFolder&)> make;
        std::vector<const char*> said;
    } cases[] = {
        {"a link to a pipe",
         "words.txt",
         [](const test::TestFolder& d) {
             // The comma expression runs create_symlink, which returns nothing, and then yields
             // true. So make returns false only when mkfifo fails, while a failing create_symlink
             // throws instead.
             return ::mkfifo(d.file("pipe").c_str(), 0644) == 0 &&
                    (fs::create_symlink(d.file("pipe"), d.file("words.txt")), true);
         },
         {"links to", "pipe", "never replaces"}},
        {"a link to a device of its own (root only)",
         "dirs.txt",
         [](const test::TestFolder& d) {
             // The null device under another name: a save that wrote
             // through would replace only this node.
             return ::mknod(d.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 &&
                    (fs::create_symlink(d.file("null"), d.file("dirs.txt")), true);
         },
         {"links to", "device", "never replaces"}},
        {"a pipe",
         "desc.txt",
         [](const test::TestFolder& d) { return ::mkfifo(d.file("desc.txt").c_str(), 0644) == 0; },
         {"pipe", "never replaces"}},
        {"a read-only file",
         "words.txt",
         [](const test::TestFolder& d) {
             // The file gets content first, then chmod clears every write bit.
             d.write("words.txt", "<start>=mine\r\n");
             return ::chmod(d.file("words.txt").c_str(), 0444) == 0;
         },
         {"read-only"}},
        {"a link to a read-only file",
         "words.txt",
         [](const test::TestFolder& d) {
             d.write("ro.txt", "<start>=mine\r\n");
             fs::create_symlink(d.file("ro.txt"), d.file("words.txt"));
             // chmod acts on the target, so the link names a read-only regular file.
             return ::chmod(d.file("ro.txt").c_str(), 0444) == 0;
         },
         {"links to", "read-only"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestFolder dir;
        // A case that cannot be made is reported on standard output and skipped rather than
        // failed.
        if (!c.make(dir)) {
            std::printf("skipped: %s cannot be made here\n", c.what);
            continue;
        }
        // symlink_status does not follow links, so a link counts as present even when it dangles
        // or points at a pipe, and it is left as made. Only names with nothing at them get filler.
        for (const char* name : {"words.txt", "dirs.txt", "desc.txt"})
            if (!fs::exists(fs::symlink_status(dir.file(name))))
                dir.write(name, std::string(name) == "dirs.txt" ? "t\r\n\r\n" : "Open\r\n\r\n");
        // fs::status follows links, so for the link cases this records the type and mode of what
        // the link points at.
        const fs::file_status before = fs::status(dir.file(c.file));
        const char* const names[] = {"words.txt", "dirs.txt", "desc.txt"};
        std::string old[3];
        // Only regular files are read, because opening a pipe with no writer for reading would
        // block the test.
        for (int i = 0; i < 3; ++i)
            if (fs::is_regular_file(dir.file(names[i])))
                old[i] = dir.read(names[i]);
        StorePaths p = EnsureStoreFiles(dir.dir());
        Lists l;
        // The read may fail on the odd file. Its error is ignored, because what is checked is the
        // save that follows.
        try {
            ReadStoreFiles(p, l.table, l.copy);
        } catch (const StoreError&) {}
        l.table.clear();
        l.table.append("new", "x", "Show");
        try {
            SaveStoreFiles(p, l.table);
            ADD_FAILURE() << "the save went through";
        } catch (const StoreError& e) {
            // For link cases the error names the link's own path, not its target.
            EXPECT_EQ(e.file(), dir.file(c.file));
            EXPECT_EQ(e.outcome(), StoreError::Outcome::Unchanged);
            const std::string msg = SaveFailedMessage("The word list could not be saved to", e);
            for (const char* part : c.said)
                EXPECT_NE(msg.find(part), std::string::npos) << msg;
        }
        const fs::file_status after = fs::status(dir.file(c.file));
        // Type and permissions are compared after following links, so a save that replaced or
        // changed the mode of the link target would show here.
        EXPECT_EQ(after.type(), before.type());
        EXPECT_EQ(after.permissions(), before.permissions());
        for (int i = 0; i < 3; ++i) {
            if (fs::is_regular_file(dir.file(names[i]))) {
                EXPECT_EQ(dir.read(names[i]), old[i]) << names[i];
            }
        }
        // After the failed save, no name in the folder may contain ".tmp" anywhere.
        for (const auto& e : fs::directory_iterator(dir.dir()))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
    }
}

// A private file stays private, a shared one shared: the permissions of the
// file replaced carry over, also through a link.
TEST(StorePosix, ASaveKeepsThePermissionsOfTheFilesItReplaces)
{
    test::TestFolder dir;
    StorePaths p = EnsureStoreFiles(dir.dir());
    fs::create_directory(dir.file("synced"));
    dir.write("synced/desc.txt", "");
    // desc.txt is swapped for a link to an empty file in synced/, so its permissions are set on
    // the target.
    fs::remove(p.desc);
    fs::create_symlink(dir.file("synced/desc.txt"), p.desc);
    // Three different modes catch a save that applies one fixed mode, or copies the mode of
    // another store file.
    ASSERT_EQ(::chmod(p.words.c_str(), 0600), 0);
    ASSERT_EQ(::chmod(p.dirs.c_str(), 0664), 0);
    ASSERT_EQ(::chmod(dir.file("synced/desc.txt").c_str(), 0640), 0);
    Lists l;
    ReadStoreFiles(p, l.table, l.copy);
    l.table.append("a", "t", "Open");
    SaveStoreFiles(p, l.table);
    auto mode = [](const std::string& f) {
        // stat follows the link, so the desc check reads the target's mode. The 07777 mask drops
        // the file-type bits and keeps permission, setuid, setgid and sticky bits.
        struct stat st {};
        EXPECT_EQ(::stat(f.c_str(), &st), 0);
        return st.st_mode & 07777;
    };
    EXPECT_EQ(mode(p.words), 0600u);
    EXPECT_EQ(mode(p.dirs), 0664u);
    EXPECT_EQ(mode(dir.file("synced/desc.txt")), 0640u);
    EXPECT_TRUE(fs::is_symlink(p.desc));
    EXPECT_EQ(dir.read("synced/desc.txt"), "Open\r\n\r\n");
}
