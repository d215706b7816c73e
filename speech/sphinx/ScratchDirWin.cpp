#include "ScratchDir.h"

#include <windows.h>

#include <string>
#include <vector>

namespace qm::sphinx {

namespace {

// The user's own Temp folder: other users cannot enter it. Empty when the
// ANSI code page cannot spell it exactly (the engine opens files by narrow
// name).
std::string tempFolder()
{
    char tmp[MAX_PATH + 1];
    const DWORD n = GetTempPathA(sizeof tmp, tmp);
    if (n == 0 || n > MAX_PATH)
        return {};
    if (GetFileAttributesA(tmp) == INVALID_FILE_ATTRIBUTES)
        return {};
    return tmp;
}

// Deletes the files in a folder (not through a junction), then the folder.
void removeFiles(const std::string& dir, bool andFolder)
{
    const DWORD at = GetFileAttributesA(dir.c_str());
    if (at == INVALID_FILE_ATTRIBUTES || (at & FILE_ATTRIBUTE_REPARSE_POINT))
        return;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((dir + "/*").c_str(), &found);
    std::vector<std::string> names;
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                names.emplace_back(found.cFileName);
        } while (FindNextFileA(h, &found));
        FindClose(h);
    }
    for (const auto& n : names)
        DeleteFileA((dir + "/" + n).c_str());
    if (andFolder)
        RemoveDirectoryA(dir.c_str());
}

} // namespace

void ScratchDir::removeStale(const std::string& prefix)
{
    const std::string tmp = tempFolder();
    if (tmp.empty())
        return;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA((tmp + prefix + "-*").c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> folders;
    do {
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            folders.emplace_back(tmp + found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    // A running program holds its owner file open without sharing, so it
    // cannot be deleted: a folder whose owner file goes is a dead program's.
    for (const std::string& dir : folders)
        if (DeleteFileA((dir + "/" + kOwnerFile).c_str()))
            removeFiles(dir, true);
}

bool ScratchDir::holdFolder()
{
    HANDLE h = CreateFileA((path_ + "/" + kOwnerFile).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    owner_ = h;
    return true;
}

std::string ScratchDir::makeFolder(const std::string& prefix)
{
    const std::string tmp = tempFolder();
    if (tmp.empty())
        return {};
    const std::string base = tmp + prefix + "-" + std::to_string(GetCurrentProcessId()) + "-";
    for (unsigned k = GetTickCount(), tries = 0; tries < 100; ++k, ++tries) {
        const std::string dir = base + std::to_string(k % 100000);
        if (CreateDirectoryA(dir.c_str(), nullptr)) {
            std::string path = dir;
            for (char& c : path)
                if (c == '\\')
                    c = '/';
            return path;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
    }
    return {};
}

bool ScratchDir::ensure()
{
    if (path_.empty())
        return false;
    const DWORD at = GetFileAttributesA(path_.c_str());
    // A junction standing at the name would lead the engine's files
    // elsewhere.
    if (at != INVALID_FILE_ATTRIBUTES)
        return (at & FILE_ATTRIBUTE_DIRECTORY) && !(at & FILE_ATTRIBUTE_REPARSE_POINT);
    return CreateDirectoryA(path_.c_str(), nullptr) != 0;
}

void ScratchDir::clear()
{
    // Never through a junction that took the folder's place. The owner
    // file, held open without sharing, stays.
    if (!path_.empty())
        removeFiles(path_, false);
}

void ScratchDir::removeFolder()
{
    if (owner_) {
        CloseHandle(static_cast<HANDLE>(owner_));
        owner_ = nullptr;
    }
    if (!path_.empty())
        removeFiles(path_, true);
}

} // namespace qm::sphinx
