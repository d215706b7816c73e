/*
 * Low-level Win32 file operations for the word-list store: bounded reads of regular files,
 * identity stamps, creating missing files, backups, and writing and renaming new files. The
 * functions in sys are the steps the three-file switch runs in a fixed order: writeNew makes a
 * flushed temporary, replace renames it in and keeps the old file, restore puts a kept file back,
 * and remove deletes it. Every failure is thrown as an Error naming the path, with the Windows
 * message, or "error N" when Windows has no message for the code.
 */
#include "FileIO.h"

#include "Win32Error.h"
#include "Win32Handles.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

#include <windows.h>

namespace qm::fileio {

namespace {

std::string systemMessage(DWORD err)
{
    // An empty text falls back to the number, so ERROR_DIRECTORY still gives a readable message
    // even if the lookup fails.
    std::string msg = Win32ErrorText(err);
    return msg.empty() ? "error " + std::to_string(err) : msg;
}

Error systemError(const std::string& path, DWORD err) { return Error(path, systemMessage(err)); }

Stamp stampFrom(const BY_HANDLE_FILE_INFORMATION& info)
{
    Stamp s;
    s.exists = true;
    // Both halves are joined into one 64-bit value so sizes over 4 GiB stay exact.
    s.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // The raw FILETIME tick count is used only for equality, never converted to a calendar time.
    s.modified = static_cast<int64_t>((static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                      info.ftLastWriteTime.dwLowDateTime);
    // File index plus volume serial identify the file itself, so a file replaced under the same
    // name gets a different stamp even when its size and time match.
    s.fileId = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    s.volume = info.dwVolumeSerialNumber;
    return s;
}

std::string tooLarge(uint64_t limit)
{
    // Only whole MiB are shown: a limit of 16777216 bytes reads "larger than 16 MiB".
    return "is larger than " + std::to_string(limit >> 20) + " MiB, too large for a word list";
}

} // namespace

ReadResult readRegular(const std::string& path, uint64_t limit)
{
    // Other processes may keep reading, writing or deleting the file while it is open; the file
    // may therefore grow after the size check below.
    OwnedHandle f(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f)
        throw systemError(path, GetLastError());
    // This rejects names that open a device or pipe, which could block or never end.
    if (GetFileType(f.get()) != FILE_TYPE_DISK)
        throw Error(path, "is a device or a pipe, not a regular file");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(f.get(), &info))
        throw systemError(path, GetLastError());
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        throw systemError(path, ERROR_DIRECTORY);
    ReadResult r;
    r.stamp = stampFrom(info);
    // The size is checked up front to refuse a large file without reading it. It is checked again
    // on each chunk because the file may grow during the read.
    if (r.stamp.size > limit)
        throw Error(path, tooLarge(limit));
    // The 64 KiB buffer lives on the stack; each chunk is appended until ReadFile reports 0 bytes,
    // which marks the end of the file.
    char buf[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(f.get(), buf, sizeof buf, &n, nullptr))
            throw systemError(path, GetLastError());
        if (n == 0)
            break;
        r.bytes.append(buf, n);
        if (r.bytes.size() > limit)
            throw Error(path, tooLarge(limit));
    }
    return r;
}

Stamp stampOf(const std::string& path)
{
    // Opening with attribute access only, plus backup semantics, also stamps folders. Any failure
    // yields a default Stamp, which callers treat as a missing file through exists.
    OwnedHandle f(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!f)
        return {};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(f.get(), &info))
        return {};
    return stampFrom(info);
}

void createIfMissing(const std::string& path)
{
    // CREATE_NEW never touches an existing file, hidden or system ones included.
    OwnedHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (f)
        return;
    DWORD err = GetLastError();
    // An existing name is accepted as it is, unless it is a folder. If the attributes cannot be
    // read, the name is still accepted.
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS) {
        DWORD attrs = GetFileAttributesA(path.c_str());
        if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
            throw systemError(path, ERROR_DIRECTORY);
        return;
    }
    throw systemError(path, err);
}

void requireReplaceable(const std::string& path)
{
    // Attributes are read by name, so nothing here locks the file; the real save can still fail
    // later.
    const DWORD attrs = GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return; // missing, made anew; any other failure shows in the save's own steps
    if (attrs & FILE_ATTRIBUTE_DIRECTORY)
        throw Error(path, "is a folder, not a regular file; a save never replaces it");
    if (attrs & FILE_ATTRIBUTE_READONLY)
        throw Error(path, "is read-only; a save never replaces a read-only file");
}

bool keepAs(const std::string& path, const std::string& backup)
{
    // The TRUE flag refuses to overwrite an existing backup, so false means the name is taken;
    // keepBackups then tries the next suffix.
    if (CopyFileA(path.c_str(), backup.c_str(), TRUE))
        return true;
    DWORD err = GetLastError();
    if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS)
        return false;
    throw systemError(path, err);
}

// The join always uses a backslash and does not check whether dir already ends in one.
std::string joinPath(const std::string& dir, const std::string& name) { return dir + "\\" + name; }

namespace sys {

std::string uniqueSuffix()
{
    // The counter is shared by every thread and changes on each call, so two calls in one process
    // get different input even when the random device and the clock repeat.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    uint64_t v = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ (static_cast<uint64_t>(GetCurrentProcessId()) << 16) ^
                 static_cast<uint64_t>(now.QuadPart) ^ ++counter;
    // The buffer holds 16 hex digits plus the terminating NUL, so the full 64-bit value always
    // fits.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Paths are used exactly as given; no link is followed.
std::string resolveTarget(const std::string& path) { return path; }

// ReplaceFileA carries the replaced file's attributes and security over.
void writeNew(const std::string& path, const std::string& bytes, const std::string&)
{
    // CREATE_NEW fails on any existing name, so nothing planted is written through.
    OwnedHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!f)
        throw systemError(path, GetLastError());
    try {
        size_t done = 0;
        while (done < bytes.size()) {
            // WriteFile takes a DWORD count, so the bytes go out in pieces of at most 1 MiB. A
            // short write is continued from where it stopped.
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 20));
            DWORD written = 0;
            if (!WriteFile(f.get(), bytes.data() + done, chunk, &written, nullptr))
                throw systemError(path, GetLastError());
            done += written;
        }
        if (!FlushFileBuffers(f.get()))
            throw systemError(path, GetLastError());
        // Closed here, not at scope end: a failure to close is a failed write.
        if (!CloseHandle(f.release()))
            throw systemError(path, GetLastError());
    } catch (const Error&) {
        // The handle is closed before the delete because it was opened without sharing, and the
        // open handle would otherwise block DeleteFileA.
        f.reset();
        DeleteFileA(path.c_str());
        throw;
    }
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void replace(const std::string& temp, const std::string& final, const std::string& keep)
{
    // A missing final name gets a plain rename, and no keep file is made. rollBack relies on this:
    // with no keep file and existed false, it deletes the new final.
    if (!exists(final)) {
        if (!MoveFileExA(temp.c_str(), final.c_str(), MOVEFILE_WRITE_THROUGH))
            throw systemError(final, GetLastError());
        return;
    }
    // The replaced file's attributes, security and streams carry over to the
    // new one, and the old one is kept under the keep name for a roll-back.
    const DWORD attrs = GetFileAttributesA(final.c_str());
    if (!ReplaceFileA(final.c_str(), temp.c_str(), keep.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
        throw systemError(final, GetLastError());
    // Not every implementation carries the attributes over; the save does not
    // fail for that, the bytes are in place.
    if (attrs != INVALID_FILE_ATTRIBUTES && GetFileAttributesA(final.c_str()) != attrs)
        SetFileAttributesA(final.c_str(), attrs);
}

void restore(const std::string& keep, const std::string& final)
{
    // This overwrites whatever holds the destination name. FileSwitch also uses it to rename the
    // journal into the undo journal and to move a temporary into a missing final.
    if (!MoveFileExA(keep.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        throw systemError(final, GetLastError());
}

void remove(const std::string& path)
{
    // A name that is already gone counts as removed, so recovery can repeat any cleanup.
    if (!DeleteFileA(path.c_str())) {
        DWORD err = GetLastError();
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND)
            throw systemError(path, err);
    }
}

// Renames are written through; the folder needs no flush of its own.
void syncFolder(const std::string&) {}

std::string folderOf(const std::string& path)
{
    // Both separators are accepted. Example: "D:\\store\\words.txt" gives "D:\\store", and a bare
    // "words.txt" gives ".".
    auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::vector<std::string> namesIn(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    // The listing includes the "." and ".." entries; callers filter by prefix and suffix. A folder
    // that cannot be listed yields an empty list.
    const FindHandle h(FindFirstFileA(joinPath(folder, "*").c_str(), &data));
    if (!h)
        return names;
    do
        names.emplace_back(data.cFileName);
    while (FindNextFileA(h.get(), &data));
    return names;
}

} // namespace sys

} // namespace qm::fileio
