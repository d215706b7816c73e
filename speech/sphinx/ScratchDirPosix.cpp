#include "ScratchDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qm::sphinx {

namespace {

// A folder, not a link to one, that this user owns and nobody else can
// enter: nobody else can put a file or a link to a file of ours into it.
bool ownedPrivateFolder(const char* path)
{
    struct stat st {};
    return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The session's runtime folder is private and emptied at logout, so not
// even a program that is killed leaves anything behind for long; else the
// temporary folder, where removeStale cleans up after killed programs.
std::string baseFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* tmp = std::getenv("TMPDIR");
    return runtime && *runtime == '/' && ownedPrivateFolder(runtime) ? runtime : tmp && *tmp ? tmp : "/tmp";
}

// Descriptor plus one in the handle slot, so that null means none.
void* toHandle(int fd) { return reinterpret_cast<void*>(static_cast<intptr_t>(fd) + 1); }
int toFd(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1); }

// Removes the plain entries of the folder open as dir (never following a
// link: a link itself is removed, not what it leads to), then the folder.
void removeThrough(int base, int dir, const char* name)
{
    if (DIR* d = fdopendir(dup(dir))) {
        std::vector<std::string> names;
        while (const dirent* e = readdir(d)) {
            struct stat st {};
            if (fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
                names.push_back(e->d_name);
        }
        closedir(d);
        for (const auto& n : names)
            unlinkat(dir, n.c_str(), 0);
    }
    unlinkat(base, name, AT_REMOVEDIR);
}

} // namespace

void ScratchDir::removeStale(const std::string& prefix)
{
    const std::string base = baseFolder();
    const int baseFd = open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0)
        return;
    DIR* listing = fdopendir(dup(baseFd));
    std::vector<std::string> candidates;
    const std::string start = prefix + "-";
    if (listing) {
        while (const dirent* e = readdir(listing))
            if (std::string(e->d_name).rfind(start, 0) == 0)
                candidates.push_back(e->d_name);
        closedir(listing);
    }
    for (const std::string& name : candidates) {
        // A folder of this user's that nobody else can enter, not a link.
        struct stat st {};
        if (fstatat(baseFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != geteuid() || (st.st_mode & 077) != 0)
            continue;
        const int dir = openat(baseFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0)
            continue;
        // Its owner file, locked while the program that made it runs.
        const int owner = openat(dir, kOwnerFile, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat os {};
        if (owner >= 0 && fstat(owner, &os) == 0 && S_ISREG(os.st_mode) && flock(owner, LOCK_EX | LOCK_NB) == 0)
            removeThrough(baseFd, dir, name.c_str());
        if (owner >= 0)
            close(owner);
        close(dir);
    }
    close(baseFd);
}

bool ScratchDir::holdFolder()
{
    // Made under another name and locked before it takes its own, so that
    // no cleaner ever finds the owner file unlocked while this one runs.
    const std::string fresh = path_ + "/" + kOwnerFile + ".new";
    const int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(fresh.c_str(), (path_ + "/" + kOwnerFile).c_str()) != 0) {
        close(fd);
        unlink(fresh.c_str());
        return false;
    }
    owner_ = toHandle(fd);
    return true;
}

std::string ScratchDir::makeFolder(const std::string& prefix)
{
    std::string pattern = baseFolder() + "/" + prefix + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    return mkdtemp(name.data()) ? std::string(name.data()) : std::string();
}

bool ScratchDir::ensure()
{
    if (path_.empty())
        return false;
    if (ownedPrivateFolder(path_.c_str()))
        return true;
    // mkdir does not follow a link that stands at the name: it fails.
    return mkdir(path_.c_str(), 0700) == 0;
}

void ScratchDir::clear()
{
    if (path_.empty() || !ownedPrivateFolder(path_.c_str()))
        return;
    DIR* dir = opendir(path_.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* e = readdir(dir)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(dir);
    for (const auto& n : names)
        if (n != kOwnerFile)
            unlink((path_ + "/" + n).c_str());
}

void ScratchDir::removeFolder()
{
    clear();
    if (owner_) {
        // Its name goes first: a cleaner finds either a locked file or none.
        if (ownedPrivateFolder(path_.c_str()))
            unlink((path_ + "/" + kOwnerFile).c_str());
        close(toFd(owner_));
        owner_ = nullptr;
    }
    rmdir(path_.c_str());
}

} // namespace qm::sphinx
