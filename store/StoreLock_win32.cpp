/*
 * Windows side of the store's two locks. StoreLock opens its lock file and retries LockFileEx on
 * byte 0 until it has the lock or the wait runs out; the kept handle holds the lock until the
 * destructor closes it. StoreOwner keeps its file open for its whole life and locks a byte far
 * past the published address without waiting, so others can still read the address from the file's
 * start.
 */
#include "StoreLock.h"

#include "FileIO.h"
#include "StoreFiles.h"
#include "Win32Error.h"
#include "Win32Handles.h"

#include <windows.h>

namespace qm {

namespace {

constexpr DWORD kPollMs = 20;

// Falls back to the bare error number when the system has no text for it, so a reason is never
// empty.
std::string reason(DWORD err)
{
    std::string text = Win32ErrorText(err);
    return text.empty() ? "error " + std::to_string(err) : text;
}

} // namespace

StoreLock::StoreLock(const std::string& storeDirectory, Mode mode, std::chrono::milliseconds wait)
    : path_(fileio::joinPath(storeDirectory, kStoreLockName))
{
    // Every sharing mode is allowed: the lock is the byte range below, not
    // the file's sharing, so other copies can open it and wait their turn.
    OwnedHandle h(CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h) {
        const DWORD err = GetLastError();
        // A shared lock on media that refuses the file goes ahead with handle_ left null, so the
        // destructor closes nothing.
        if (mode == Mode::Shared && (err == ERROR_ACCESS_DENIED || err == ERROR_WRITE_PROTECT))
            return;
        throw StoreError(path_, reason(err));
    }
    const DWORD flags = LOCKFILE_FAIL_IMMEDIATELY | (mode == Mode::Exclusive ? LOCKFILE_EXCLUSIVE_LOCK : 0);
    const auto giveUp = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // Fresh each pass: offset zero, and the call locks one byte there.
        OVERLAPPED at{};
        if (LockFileEx(h.get(), flags, 0, 1, 0, &at))
            break;
        const DWORD err = GetLastError();
        // Any error but a held lock ends at once. A held lock is retried every 20 ms until the
        // wait is over: 3000 ms gives about 150 tries.
        if (err != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() >= giveUp) {
            // Throwing here lets h close the file, so no failed attempt keeps a handle open.
            throw StoreError(path_, err == ERROR_LOCK_VIOLATION ? BusyReason(mode == Mode::Exclusive) : reason(err));
        }
        Sleep(kPollMs);
    }
    handle_ = h.release();
}

StoreLock::~StoreLock()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_)); // closing the handle releases its locks
}

namespace {

// The owner's lock is one byte far past anything published, so that others
// can still read what the holder wrote.
constexpr DWORD kOwnerByteHigh = 1;

} // namespace

StoreOwner::StoreOwner(const std::string& storeDirectory) : path_(fileio::joinPath(storeDirectory, kStoreOwnerName))
{
    OwnedHandle h(CreateFileA(path_.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h)
        throw StoreError(path_, reason(GetLastError()));
    if (GetFileType(h.get()) != FILE_TYPE_DISK)
        throw StoreError(path_, "is not a plain file");
    handle_ = h.release();
}

StoreOwner::~StoreOwner()
{
    if (handle_)
        CloseHandle(static_cast<HANDLE>(handle_));
}

bool StoreOwner::tryHold()
{
    if (!held_) {
        OVERLAPPED at{};
        // OffsetHigh 1 with Offset 0 puts the locked byte at 4294967296, far past the 4096 bytes
        // published() reads.
        at.OffsetHigh = kOwnerByteHigh;
        held_ = LockFileEx(static_cast<HANDLE>(handle_), LOCKFILE_FAIL_IMMEDIATELY | LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0,
                           &at) != 0;
    }
    return held_;
}

void StoreOwner::publish(const std::string& address)
{
    HANDLE h = static_cast<HANDLE>(handle_);
    LARGE_INTEGER zero{};
    DWORD wrote = 0;
    // Cut to empty before writing, so a shorter address leaves nothing of the last one behind.
    if (!SetFilePointerEx(h, zero, nullptr, FILE_BEGIN) || !SetEndOfFile(h) ||
        !WriteFile(h, address.data(), static_cast<DWORD>(address.size()), &wrote, nullptr) || wrote != address.size())
        throw StoreError(path_, reason(GetLastError()));
}

std::string StoreOwner::published() const
{
    std::string text(kMaxAddress, '\0');
    // A zeroed OVERLAPPED reads from offset 0 whatever the file pointer is, which publish leaves
    // past the address.
    OVERLAPPED at{};
    DWORD got = 0;
    if (!ReadFile(static_cast<HANDLE>(handle_), text.data(), static_cast<DWORD>(text.size()), &got, &at))
        got = 0;
    text.resize(got);
    return text;
}

} // namespace qm
