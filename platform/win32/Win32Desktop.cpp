#include "Win32Desktop.h"

#include "StoreFolder.h"
#include "Win32Error.h"
#include "Win32Handles.h"

#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>

#include <vector>

namespace qm {

namespace {

HWND hwndOf(NativeHandle h) { return reinterpret_cast<HWND>(h); }

std::string systemMessage(DWORD err)
{
    std::string msg = Win32ErrorText(err);
    return msg.empty() ? "error " + std::to_string(err) : msg;
}

} // namespace

std::string Win32Desktop::openTarget(const std::string& target, NativeHandle owner)
{
    // The program started may bring its window to the front, even when the
    // command came by voice while another program had the foreground.
    AllowSetForegroundWindow(ASFW_ANY);
    const auto code = reinterpret_cast<INT_PTR>(
        ShellExecuteA(hwndOf(owner), "open", target.c_str(), "", "C:\\", SW_SHOWNORMAL));
    // Above 32 is success; below, the shell's codes 2 to 11 are the system's error numbers.
    if (code > 32)
        return {};
    return "the shell could not open it: " + systemMessage(static_cast<DWORD>(code));
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// A path component "..": a step up, out of the folder the pattern starts in.
bool hasParentStep(const std::string& folder)
{
    size_t at = 0;
    while (at <= folder.size()) {
        size_t end = folder.find_first_of("\\/", at);
        if (end == std::string::npos)
            end = folder.size();
        if (folder.compare(at, end - at, "..") == 0)
            return true;
        at = end + 1;
    }
    return false;
}

// "C:\x", "C:x", "\x" and "\\server\share\x" name their folder themselves.
bool namesItsFolder(const std::string& path)
{
    return (path.size() >= 2 && path[1] == ':') || (!path.empty() && isSeparator(path[0]));
}

// Where a folder really is, through junctions and links, in capitals;
// empty when it cannot be opened.
std::string finalFolder(const std::string& folder)
{
    const OwnedHandle h(CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!h)
        return {};
    std::vector<char> buf(32768);
    const DWORD n = GetFinalPathNameByHandleA(h.get(), buf.data(), static_cast<DWORD>(buf.size()),
                                              FILE_NAME_NORMALIZED);
    if (n == 0 || n >= buf.size())
        return {};
    std::string path(buf.data(), n);
    CharUpperBuffA(path.data(), static_cast<DWORD>(path.size()));
    while (!path.empty() && isSeparator(path.back()))
        path.pop_back();
    return path;
}

bool inside(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size(), folder) == 0 &&
           (path.size() == folder.size() || isSeparator(path[folder.size()]));
}

} // namespace

std::string ProfileFolder()
{
    char buf[MAX_PATH + 1];
    const DWORD n = GetEnvironmentVariableA("USERPROFILE", buf, sizeof buf);
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

DeleteOutcome DeleteFilesByPattern(const std::string& pattern, const std::string& profile,
                                   const std::string& storeDirectory)
{
    DeleteOutcome out;
    std::string path = pattern;
    // "~\" is the user's profile folder, and a relative pattern is taken from
    // it: never from wherever the program happened to be started.
    const bool tilde = path == "~" || (path.size() >= 2 && path[0] == '~' && isSeparator(path[1]));
    if (tilde || (!path.empty() && !namesItsFolder(path))) {
        if (profile.empty()) {
            out.error = pattern + ": the profile folder is not known";
            return out;
        }
        path = tilde ? profile + path.substr(1) : profile + "\\" + path;
    }
    auto sep = path.find_last_of("\\/:");
    const std::string prefix = sep == std::string::npos ? "" : path.substr(0, sep + 1);
    if (hasParentStep(prefix)) {
        out.error = pattern + ": \"..\" is not allowed in a pattern";
        return out;
    }
    // The word list lives in the store folder: no command deletes it.
    if (const std::string store = finalFolder(storeDirectory); !store.empty() && !prefix.empty()) {
        if (const std::string folder = finalFolder(prefix); !folder.empty() && inside(folder, store)) {
            out.error = pattern + ": " + prefix +
                        " holds the program's own word list, whose files a command never deletes";
            return out;
        }
    }
    WIN32_FIND_DATAA found{};
    const FindHandle h(FindFirstFileA(path.c_str(), &found));
    int files = 0;
    if (h) {
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            ++files;
            const std::string file = prefix + found.cFileName;
            if (DeleteFileA(file.c_str()))
                ++out.deleted;
            else if (out.error.empty())
                out.error = file + ": " + systemMessage(GetLastError());
        } while (FindNextFileA(h.get(), &found));
    }
    if (files == 0)
        out.error = pattern + ": no file matches";
    return out;
}

DeleteOutcome Win32Desktop::deleteByPattern(const std::string& pattern)
{
    return DeleteFilesByPattern(pattern, ProfileFolder(), storeDirectory());
}

namespace {

// The box's own window, as it becomes active: lifted to the top of the
// topmost band, where MB_TOPMOST alone leaves a box owned by a window that
// is not topmost below the program's topmost windows.
LRESULT CALLBACK liftBox(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_ACTIVATE) {
        HWND w = reinterpret_cast<HWND>(wp);
        char name[16] = {};
        GetClassNameA(w, name, sizeof name);
        if (lstrcmpA(name, "#32770") == 0)
            SetWindowPos(w, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    return CallNextHookEx(nullptr, code, wp, lp);
}

} // namespace

void Win32Desktop::messageBox(const std::string& text)
{
    // Owned by the window the user works in, else by the main window. A box
    // owned by a hidden window gets no taskbar button, so it goes unowned.
    HWND owner = GetActiveWindow();
    if (!owner || !IsWindowVisible(owner))
        owner = hwndOf(messageOwner);
    if (owner && !IsWindowVisible(owner))
        owner = nullptr;
    // The program's windows stay on top of others: the box goes above them
    // all, and takes the focus, or it waits unseen behind them.
    HHOOK hook = SetWindowsHookExA(WH_CBT, &liftBox, nullptr, GetCurrentThreadId());
    MessageBoxA(owner, text.c_str(), kAppTitle, MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
    if (hook)
        UnhookWindowsHookEx(hook);
}

std::string WindowsDirectory()
{
    // Ask for the length first: the folder may be longer than any fixed buffer.
    UINT needed = GetWindowsDirectoryA(nullptr, 0);
    std::vector<char> buf(needed + 1);
    UINT got = GetWindowsDirectoryA(buf.data(), static_cast<UINT>(buf.size()));
    return std::string(buf.data(), got < buf.size() ? got : 0);
}

std::string Win32Desktop::storeDirectory()
{
    // Chosen once: the choice makes a file to see whether it can.
    if (store_.empty())
        store_ = FindStoreFolder();
    return store_;
}

std::optional<std::string> Win32Desktop::openFileDialog(NativeHandle owner)
{
    // Deliberately large: a path chosen in the dialog may exceed MAX_PATH.
    std::vector<char> file(32768, '\0');
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwndOf(owner);
    ofn.lpstrFilter = "All Files\0*.*\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY;
    if (!GetOpenFileNameA(&ofn))
        return std::nullopt;
    return std::string(file.data());
}

void Win32Desktop::makeTopmost(NativeHandle window)
{
    SetWindowPos(hwndOf(window), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

} // namespace qm
