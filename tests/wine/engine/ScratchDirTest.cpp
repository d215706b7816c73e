// The built-in engine's scores folder on Windows: the one a killed program
// left behind goes at the next start; a running program's, and a folder
// without an owner file (not one of ours to judge), stay.
#include "TestFolder.h"
#include "speech/sphinx/ScratchDir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// Points TMP, which GetTempPath reads first, at a folder; puts it back after.
class TempAt {
public:
    explicit TempAt(const std::string& dir)
    {
        char buf[MAX_PATH + 1] = {};
        const DWORD n = GetEnvironmentVariableA("TMP", buf, sizeof buf);
        had_ = n > 0 && n < sizeof buf;
        old_ = had_ ? std::string(buf, n) : std::string();
        SetEnvironmentVariableA("TMP", dir.c_str());
    }
    ~TempAt() { SetEnvironmentVariableA("TMP", had_ ? old_.c_str() : nullptr); }

private:
    bool had_;
    std::string old_;
};

} // namespace

TEST(ScratchDirWin, AKilledProgramsFolderGoesAtTheNextStart)
{
    qm::test::TestFolder tmp;
    const TempAt at(tmp.dir());
    for (const char* name : {"quillmere-scores-11-1\\owner.lock", "quillmere-scores-11-1\\000000001.sen",
                             "quillmere-scores-22-2\\owner.lock", "quillmere-scores-22-2\\000000001.sen",
                             "quillmere-scores-33-3\\000000001.sen"}) {
        fs::create_directories(fs::path(tmp.file(name)).parent_path());
        tmp.write(name, "");
    }
    // The running program holds its owner file open, sharing nothing.
    HANDLE running = CreateFileA(tmp.file("quillmere-scores-22-2\\owner.lock").c_str(), GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(running, INVALID_HANDLE_VALUE);
    std::string made;
    {
        qm::sphinx::ScratchDir next;
        ASSERT_TRUE(next.create("quillmere-scores"));
        made = next.path();
        EXPECT_FALSE(fs::exists(tmp.file("quillmere-scores-11-1"))) << "the killed program's folder is still there";
        EXPECT_TRUE(fs::exists(tmp.file("quillmere-scores-22-2\\000000001.sen"))) << "a running program's folder";
        EXPECT_TRUE(fs::exists(tmp.file("quillmere-scores-33-3\\000000001.sen"))) << "a folder without an owner file";
        EXPECT_TRUE(fs::exists(made + "/owner.lock"));
    }
    CloseHandle(running);
    EXPECT_FALSE(fs::exists(made)) << "the folder goes with its program";
}
