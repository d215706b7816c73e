#include "DeleteByPattern.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qm {

namespace {

// Length of the UTF-8 character at s: 1 for an ASCII byte and for any byte
// that does not start a well-formed sequence, so every byte is reached.
size_t charLength(const char* s)
{
    const auto lead = static_cast<unsigned char>(s[0]);
    size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 1;
    for (size_t i = 1; i < n; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return 1;
    return n;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::string reason(int err) { return std::strerror(err); }

// A path component "..": a step up, out of the folder the pattern starts in.
bool hasParentStep(const std::string& dir)
{
    size_t at = 0;
    while (at <= dir.size()) {
        const size_t end = std::min(dir.find('/', at), dir.size());
        if (dir.compare(at, end - at, "..") == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// The path with every link followed, or "" (errno set) when it leads nowhere.
std::string realPath(const std::string& path)
{
    if (path.empty())
        return {};
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved)
        return {};
    std::string out = resolved;
    std::free(resolved);
    return out;
}

// Whether path is folder or lies below it; both are real paths.
bool inside(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return true;
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

bool WildcardMatch(const char* p, const char* s)
{
    // Iterative match with one backtrack point: linear for ordinary patterns.
    // A "*" in the pattern is always a wildcard, also where the name holds a
    // "*" at the same place.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*s) {
        if (*p == '*') {
            star = p++;
            resume = s;
        } else if (*p == '?') {
            ++p;
            s += charLength(s);
        } else if (*p == *s) {
            ++p;
            ++s;
        } else if (star) {
            p = star + 1;
            resume += charLength(resume);
            s = resume;
        } else {
            return false;
        }
    }
    while (*p == '*')
        ++p;
    return *p == '\0';
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

DeleteOutcome DeleteFilesByPattern(const std::string& pattern, const std::string& home,
                                   const std::string& storeDirectory)
{
    DeleteOutcome out;
    if (pattern.empty()) {
        out.error = "no file name was given";
        return out;
    }
    // "~" names the home folder, as in an opened target.
    std::string path = pattern;
    if (path == "~" || path.rfind("~/", 0) == 0)
        path = home + path.substr(1);
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        out.error = pattern + ": no file name was given";
        return out;
    }
    std::string dir = slash == std::string::npos ? "" : (slash == 0 ? "/" : path.substr(0, slash));
    if (hasParentStep(dir)) {
        out.error = pattern + ": \"..\" is not allowed in a pattern: only files inside the home folder are deleted";
        return out;
    }
    if (dir.empty() || dir[0] != '/')
        dir = home + (dir.empty() ? "" : "/" + dir);

    // Where the folder really is, through every link on the way.
    const std::string real = realPath(dir);
    if (real.empty()) {
        out.error = dir + ": " + reason(errno);
        return out;
    }
    const std::string realHome = realPath(home);
    if (!inside(real, realHome.empty() ? home : realHome)) {
        out.error = pattern + ": " + real + " is outside the home folder " + home +
                    ": only files inside the home folder are deleted";
        return out;
    }
    if (const std::string store = realPath(storeDirectory); !store.empty() && inside(real, store)) {
        out.error = pattern + ": " + real + " holds the program's own word list, whose files a command never deletes";
        return out;
    }

    // Listing, checking and unlinking all go through this one handle, so the
    // folder cannot be swapped for another one half-way.
    Fd folder(::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0) {
        out.error = dir + ": " + reason(errno);
        return out;
    }

    std::vector<std::string> matches;
    if (name.find_first_of("*?") == std::string::npos) {
        matches.push_back(name);
    } else {
        DIR* d = ::fdopendir(::dup(folder.get()));
        if (!d) {
            out.error = dir + ": " + reason(errno);
            return out;
        }
        const bool dotNames = name[0] == '.';
        while (dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            if (e->d_name[0] == '.' && !dotNames)
                continue;
            if (WildcardMatch(name.c_str(), e->d_name))
                matches.emplace_back(e->d_name);
        }
        ::closedir(d);
    }

    int files = 0;
    for (const auto& entry : matches) {
        // A link is looked at, not followed: deleting "*" must not reach
        // through a link, and a link itself is not a file the user named.
        struct stat st {};
        if (::fstatat(folder.get(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        ++files;
        if (::unlinkat(folder.get(), entry.c_str(), 0) == 0)
            ++out.deleted;
        else if (out.error.empty())
            out.error = dir + "/" + entry + ": " + reason(errno);
    }
    // A relative pattern names the folder it was looked for in.
    if (files == 0)
        out.error = pattern + ": no file matches" + (pattern[0] == '/' ? "" : " in " + dir) +
                    " (only plain files are deleted, never folders, links or devices)";
    return out;
}

} // namespace qm
