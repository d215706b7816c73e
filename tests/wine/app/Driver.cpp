/*
 * Provides the helpers a test driver uses to run a GUI program and judge what it does. Failures
 * are counted by check, while require also throws CaseAborted, which runCase catches so a case can
 * stop early. The store helpers write, read and compare three text files in the Windows directory.
 * Program starts the process, finds its windows, drives them by sent messages and synthetic mouse
 * and keyboard input, and answers its message boxes from inside waitUntil so that a handler
 * blocked on a box can return. PlayerWindow records the WM_COMMAND codes it receives, and Capture
 * copies screen pixels for saving and colour counts.
 */
#include "Driver.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace driver {

namespace {
// Counts failures for the whole process and is never reset here, so runCase reports the running
// total, including failures of earlier cases.
int g_failures = 0;
// openBox matches message boxes on exactly this caption, so it must equal the title the program
// gives its boxes.
constexpr const char* kBoxCaption = "Quillmere Voice Command";
} // namespace

// Records the failure and carries on. The flush puts the line out at once, so it keeps its place
// among later output even if the run ends abruptly.
void check(bool ok, const std::string& what)
{
    if (ok)
        return;
    ++g_failures;
    std::printf("  FAILED: %s\n", what.c_str());
    std::fflush(stdout);
}

// Reports the failure the same way check does, then leaves the case by throwing CaseAborted.
// runCase catches that without counting it a second time.
void require(bool ok, const std::string& what)
{
    if (ok)
        return;
    check(false, what);
    throw CaseAborted(what);
}

// Any other std::exception from the body counts as one failure. Exceptions not derived from
// std::exception are not caught here.
int runCase(const std::string& name, const std::function<void()>& body)
{
    try {
        body();
    } catch (const CaseAborted&) {
        // Already reported.
    } catch (const std::exception& e) {
        check(false, e.what());
    }
    // failures() is the process-wide total, not this case's own count.
    std::printf("%s: %d failure(s)\n", name.c_str(), failures());
    // The result is 0 only while nothing has failed so far, and 1 otherwise.
    return failures() == 0 ? 0 : 1;
}

int failures() { return g_failures; }

// Only CR and LF are made visible, so "a\r\nb" prints as a\r\nb with literal backslashes. Other
// control bytes pass through unchanged.
std::string escaped(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

void checkEqual(const std::string& got, const std::string& want, const std::string& what)
{
    check(got == want, what + ": got \"" + escaped(got) + "\", want \"" + escaped(want) + "\"");
}

void checkEqual(const std::vector<std::string>& got, const std::vector<std::string>& want, const std::string& what)
{
    check(got == want, what + ": got " + show(got) + ", want " + show(want));
}

// The counter frequency is read once, through a static initialised by a lambda. Only differences
// between results mean anything.
double nowMs()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The predicate is tested before the deadline, so a condition that holds just at the timeout still
// counts. Between polls, 5 ms apart, any message box is answered when answering is given. With a
// zero timeout the predicate is tested at least once.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs, Program* answering)
{
    const double end = nowMs() + timeoutMs;
    for (;;) {
        if (pred())
            return true;
        if (nowMs() > end)
            return false;
        if (answering)
            answering->answerBoxes();
        Sleep(5);
    }
}

// Maps an absolute Unix path onto the Z: drive, which Wine maps to the Unix root by default. For
// example "/tmp/a/b.txt" becomes "Z:\tmp\a\b.txt". Empty and relative paths are returned
// unchanged.
std::string windowsPath(const std::string& path)
{
    if (path.empty() || path[0] != '/')
        return path;
    std::string out = "Z:" + path;
    std::replace(out.begin(), out.end(), '/', '\\');
    return out;
}

// ---------------------------------------------------------------- store files

std::string storePath(const char* name)
{
    // The buffer starts zeroed, so if the call fails the directory part is empty and the result is
    // just "\" plus the name.
    char dir[MAX_PATH + 1] = {};
    GetWindowsDirectoryA(dir, sizeof dir);
    return std::string(dir) + "\\" + name;
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The marker differs from any expected content, so a missing file fails a comparison with a
    // readable message, even against an empty expectation.
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the CRLF pairs byte for byte, and trunc drops any longer old content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    require(static_cast<bool>(out), "cannot write " + path);
}

void removeStore()
{
    // Failures to delete are ignored, so a store that is already absent is not an error.
    for (const char* name : {"words.txt", "dirs.txt", "desc.txt"})
        DeleteFileA(storePath(name).c_str());
}

// Builds the exact bytes the three files should hold for the given entries. Entry {phrase "open
// mail", target "C:\m.exe", kind "file"} adds "<start>=open mail\r\n" to words, "C:\m.exe\r\n\r\n"
// to dirs and "file\r\n\r\n" to desc. words always ends with one extra blank line. With no
// entries, words is the header plus "\r\n", and the other two files are empty.
StoreBytes canonicalStore(const std::vector<Entry>& entries)
{
    StoreBytes s{"[Grammer]\r\ntype=cfg\r\n[<start>]\r\n", "", ""};
    for (const auto& e : entries) {
        s.words += "<start>=" + e.phrase + "\r\n";
        s.dirs += e.target + "\r\n\r\n";
        s.desc += e.kind + "\r\n\r\n";
    }
    s.words += "\r\n";
    return s;
}

void writeStore(const StoreBytes& store)
{
    writeFile(storePath("words.txt"), store.words);
    writeFile(storePath("dirs.txt"), store.dirs);
    writeFile(storePath("desc.txt"), store.desc);
}

// Each file is compared on its own so that a report names the file. when labels the step in the
// message.
void checkStore(const StoreBytes& want, const std::string& when)
{
    checkEqual(readFile(storePath("words.txt")), want.words, "words.txt " + when);
    checkEqual(readFile(storePath("dirs.txt")), want.dirs, "dirs.txt " + when);
    checkEqual(readFile(storePath("desc.txt")), want.desc, "desc.txt " + when);
}

// ---------------------------------------------------------------- windows

std::string className(HWND w)
{
    char name[256] = {};
    GetClassNameA(w, name, sizeof name);
    // Classes of the common controls 6 may carry their version before a '!'.
    std::string s = name;
    // A name without '!' is returned whole.
    auto bang = s.rfind('!');
    return bang == std::string::npos ? s : s.substr(bang + 1);
}

namespace {

// Text crosses processes as UTF-16: Wine hands an ANSI caller of another
// process's Unicode list box the UTF-16 bytes unconverted.
std::string narrow(const std::wstring& w)
{
    // Uses the usual two calls, the first to size the output and the second to convert into the
    // ANSI code page. Characters that page lacks come out as its default character.
    if (w.empty())
        return {};
    const int n = WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, w.data(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

std::string text(HWND w)
{
    DWORD_PTR length = 0;
    // The timeout keeps a hung window from blocking the driver, and in that case the text is
    // reported as "<no answer>".
    if (!SendMessageTimeoutW(w, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return "<no answer>";
    std::vector<wchar_t> buf(length + 1, L'\0');
    DWORD_PTR got = 0;
    SendMessageTimeoutW(w, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data()), SMTO_ABORTIFHUNG, 5000, &got);
    // The text is cut to the smaller of the reported length and the copied count. If the second
    // send fails, got stays 0 and the text comes out empty.
    return narrow(std::wstring(buf.data(), std::min<size_t>(got, length)));
}

// Lists direct children only, in z-order. The class is compared without case after any version
// prefix is stripped, and a null class takes every child.
std::vector<HWND> children(HWND parent, const char* windowClass)
{
    std::vector<HWND> out;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (!windowClass || _stricmp(className(c).c_str(), windowClass) == 0)
            out.push_back(c);
    return out;
}

// Returns the first matching child in z-order, or null when no child's text is exactly the
// caption.
HWND childByText(HWND parent, const char* windowClass, const std::string& caption)
{
    for (HWND c : children(parent, windowClass))
        if (text(c) == caption)
            return c;
    return nullptr;
}

// Sorts a copy by left edge or top edge. The sort is stable, so windows at the same position keep
// the z-order that children() gave them.
std::vector<HWND> byPosition(std::vector<HWND> windows, bool leftToRight)
{
    auto key = [leftToRight](HWND w) {
        RECT r{};
        GetWindowRect(w, &r);
        return leftToRight ? r.left : r.top;
    };
    std::stable_sort(windows.begin(), windows.end(), [&](HWND a, HWND b) { return key(a) < key(b); });
    return windows;
}

std::vector<std::string> listItems(HWND list)
{
    std::vector<std::string> out;
    const auto n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
        const auto length = SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        // LB_GETTEXTLEN returns a negative error value for a bad index. The clamp keeps the buffer
        // at least one character long.
        std::vector<wchar_t> buf(static_cast<size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf.data()));
        out.push_back(narrow(buf.data()));
    }
    return out;
}

// LB_GETCURSEL returns LB_ERR, which is -1, when no row is selected.
int listSelection(HWND list) { return static_cast<int>(SendMessageA(list, LB_GETCURSEL, 0, 0)); }

std::vector<std::string> menuCaptions(HMENU menu)
{
    std::vector<std::string> out;
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        char caption[256] = {};
        // Captions longer than 255 characters are cut off.
        GetMenuStringA(menu, static_cast<UINT>(i), caption, sizeof caption, MF_BYPOSITION);
        out.emplace_back(caption);
    }
    return out;
}

// Follows the path caption by caption through submenus. It returns -1 when a caption is not found,
// when a submenu is missing, or when the path is empty. A path to an item that opens a submenu
// yields GetMenuItemID's 0xFFFFFFFF, which also reads as -1.
int menuItemId(HWND window, const std::vector<std::string>& path)
{
    HMENU menu = GetMenu(window);
    for (size_t step = 0; step < path.size() && menu; ++step) {
        const auto captions = menuCaptions(menu);
        auto it = std::find(captions.begin(), captions.end(), path[step]);
        if (it == captions.end())
            return -1;
        const int at = static_cast<int>(it - captions.begin());
        if (step + 1 == path.size())
            return static_cast<int>(GetMenuItemID(menu, at));
        menu = GetSubMenu(menu, at);
    }
    return -1;
}

// ---------------------------------------------------------------- the program

Program::Program(const std::string& exe, const std::string& arguments)
{
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // CreateProcessA may write into the command line, hence a mutable string rather than a
    // literal.
    std::string commandLine = "\"" + exe + "\"" + (arguments.empty() ? "" : " " + arguments);
    // Wine's loader now and then refuses a start while the prefix's server
    // is still busy with the last program's exit: a user would click again.
    DWORD error = 0;
    // Tries at most three times, waiting 2 s after each refusal.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (CreateProcessA(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                           &info_)) {
            error = 0;
            break;
        }
        error = GetLastError(); // read before anything else can reset it
        std::fprintf(stderr, "start of %s refused (error %lu)\n", exe.c_str(), static_cast<unsigned long>(error));
        Sleep(2000);
    }
    // Success is judged by the process handle being set, and the last error code goes into the
    // failure text.
    require(info_.hProcess != nullptr, "cannot start " + exe + " (error " + std::to_string(error) + ")");
    // Its windows can be looked for once it waits for input the first time.
    WaitForInputIdle(info_.hProcess, 30000);
}

Program::~Program()
{
    // A process that is still running is ended with exit code 99 and given up to 10 s to go. Both
    // handles are closed in every case.
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(info_.hProcess, 99);
        WaitForSingleObject(info_.hProcess, 10000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

namespace {

// Carries the filters in and the result out through EnumWindows' LPARAM. A null class or caption
// means that field is not checked.
struct Search {
    DWORD pid;
    const char* windowClass;
    const std::string* caption;
    bool visibleOnly;
    HWND found;
};

// Returns TRUE to keep enumerating and FALSE to stop at the first window that passes every filter.
// Captions are read as ANSI, up to 511 characters.
BOOL CALLBACK findTopLevel(HWND w, LPARAM lp)
{
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid != s->pid || (s->visibleOnly && !IsWindowVisible(w)))
        return TRUE;
    if (s->windowClass && className(w) != s->windowClass)
        return TRUE;
    char caption[512] = {};
    GetWindowTextA(w, caption, sizeof caption);
    if (s->caption && *s->caption != caption)
        return TRUE;
    s->found = w;
    return FALSE;
}

HWND findWindow(DWORD pid, const char* windowClass, const std::string* caption, bool visibleOnly)
{
    Search s{pid, windowClass, caption, visibleOnly, nullptr};
    EnumWindows(&findTopLevel, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

} // namespace

// Matches the exact caption among the program's top-level windows, whatever their class.
HWND Program::window(const std::string& caption, bool visibleOnly) const
{
    return findWindow(pid(), nullptr, &caption, visibleOnly);
}

bool Program::visible(const std::string& caption) const
{
    HWND w = window(caption);
    return w && IsWindowVisible(w);
}

// Message boxes are answered while waiting, and the case fails if no visible window with the
// caption appears in time.
HWND Program::shown(const std::string& caption, int timeoutMs)
{
    HWND w = nullptr;
    const bool ok = waitUntil([&] { return (w = window(caption, true)) != nullptr; }, timeoutMs, this);
    require(ok, "the window \"" + caption + "\" did not show");
    return w;
}

HWND Program::openBox() const
{
    const std::string caption = kBoxCaption;
    // "#32770" is the system dialog class that message boxes use. Only a visible box counts.
    return findWindow(pid(), "#32770", &caption, true);
}

// Waits without answering, so the box stays open for the caller to inspect or answer.
HWND Program::boxOpened(int timeoutMs)
{
    HWND box = nullptr;
    require(waitUntil([&] { return (box = openBox()) != nullptr; }, timeoutMs), "no message box opened");
    return box;
}

// Walks the z-order from the top down to window. It collects the text of each visible window of
// this process whose rectangle overlaps it. If window is not a top-level window in that list, the
// walk covers every window.
std::vector<std::string> Program::above(HWND window) const
{
    std::vector<std::string> out;
    for (HWND w = GetTopWindow(nullptr); w && w != window; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        RECT mine{}, theirs{}, both{};
        GetWindowRect(window, &mine);
        GetWindowRect(w, &theirs);
        if (owner == pid() && IsWindowVisible(w) && IntersectRect(&both, &mine, &theirs))
            out.push_back(text(w));
    }
    return out;
}

void Program::checkInFront(HWND window, const std::string& what) const
{
    // The system settles the stacking and the focus a moment after a window
    // shows; what counts is where they come to rest.
    auto inFront = [&] {
        HWND f = focus();
        // All three must hold together: window is the foreground window, the focus is on it or
        // inside it, and none of the program's windows covers it.
        return GetForegroundWindow() == window && (f == window || IsChild(window, f)) && above(window).empty();
    };
    if (waitUntil(inFront, 5000))
        return;
    // After the wait runs out, each condition is reported on its own so the message says which one
    // failed.
    check(GetForegroundWindow() == window, what + " is the foreground window");
    HWND f = focus();
    check(f == window || IsChild(window, f), what + " has the keyboard focus");
    check(above(window).empty(), "windows lie above " + what + ": " + show(above(window)));
}

std::string Program::boxText(HWND box)
{
    // The message is the box's static control with text; the icon's has none.
    for (HWND c : children(box, "Static")) {
        // Reads at most 4095 characters of the message.
        char buf[4096] = {};
        GetWindowTextA(c, buf, sizeof buf);
        if (buf[0])
            return buf;
    }
    return "";
}

bool Program::answerBoxes()
{
    bool any = false;
    // Loops because answering one box may bring up the next. Every box's text is kept in boxes_ in
    // the order it was seen.
    while (HWND box = openBox()) {
        any = true;
        boxes_.push_back(boxText(box));
        std::printf("  box: %s\n", escaped(boxes_.back()).c_str());
        // Presses the first button in z-order. A box with no button is closed by posting IDOK
        // instead.
        HWND ok = children(box, "Button").empty() ? nullptr : children(box, "Button").front();
        DWORD_PTR ignored = 0;
        if (ok)
            SendMessageTimeoutA(ok, BM_CLICK, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
        else
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        // A box counts as closed once it is destroyed or hidden. If that takes more than 10 s the
        // case fails.
        require(waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000),
                "a message box would not close");
    }
    return any;
}

LRESULT Program::act(HWND target, UINT msg, WPARAM wp, LPARAM lp, int timeoutMs)
{
    // The send runs on a thread of its own: a handler that opens a message
    // box does not return until the box is answered, which happens here.
    std::atomic<bool> done{false};
    DWORD_PTR result = 0;
    BOOL delivered = FALSE;
    std::thread sender([&] {
        // result keeps the handler's return value, and delivered is false if the send failed or
        // timed out.
        delivered = SendMessageTimeoutA(target, msg, wp, lp, SMTO_NORMAL, static_cast<UINT>(timeoutMs), &result) != 0;
        done = true;
    });
    // Waits 5 s past the send timeout so the sender has certainly finished, answering boxes all
    // the while.
    const bool finished = waitUntil([&] { return done.load(); }, timeoutMs + 5000, this);
    // The thread refers to this function's locals, so it must be joined before they go.
    sender.join();
    require(finished && delivered, "the program did not handle message " + std::to_string(msg) + " in time");
    return static_cast<LRESULT>(result);
}

// ---------------------------------------------------------------- real input

namespace {

POINT centreOf(HWND w)
{
    RECT r{};
    GetWindowRect(w, &r);
    // Uses screen coordinates, the same as WindowFromPoint and the cursor.
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The point belongs to the control, or to a window inside it (the edit field
// of a drop-down list).
bool hits(HWND control, POINT at)
{
    HWND w = WindowFromPoint(at);
    return w == control || IsChild(control, w);
}

void sendMouse(DWORD flags, POINT at)
{
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute positions run from 0 to 65535 across the primary screen.
    in.mi.dx = MulDiv(at.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    in.mi.dy = MulDiv(at.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}

} // namespace

HWND Program::focus() const
{
    // The program's windows all belong to its first thread.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    // Returns null when the thread's GUI state cannot be read.
    return GetGUIThreadInfo(info_.dwThreadId, &info) ? info.hwndFocus : nullptr;
}

void Program::clickAt(HWND control)
{
    require(control != nullptr, "no control to click");
    const POINT at = centreOf(control);
    // Another window lies over the control's centre, so the click would land on that window.
    if (!hits(control, at)) {
        // What a user does with Alt+Tab or a click on the window's visible part.
        SetForegroundWindow(GetAncestor(control, GA_ROOT));
        require(waitUntil([&] { return hits(control, at); }, 10000, this),
                "another window covers the control \"" + text(control) + "\"");
    }
    // The pointer is moved first, and the code waits until it is really there before pressing.
    sendMouse(MOUSEEVENTF_MOVE, at);
    // The button goes down where the pointer is when the press is handled:
    // until the move has arrived, that is where the last click was.
    require(waitUntil(
                [&] {
                    POINT now{};
                    return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
                },
                5000),
            "the pointer did not move to the control \"" + text(control) + "\"");
    // Down and up are sent at once, making a single click.
    sendMouse(MOUSEEVENTF_LEFTDOWN, at);
    sendMouse(MOUSEEVENTF_LEFTUP, at);
}

// Each key goes down and up, wrapped in Shift presses when asked. The whole sequence goes in one
// SendInput call, so no other input can come between its keys.
void Program::sendKeys(const std::vector<Key>& keys)
{
    std::vector<INPUT> in;
    auto key = [&](WORD vk, bool up) {
        INPUT k{};
        k.type = INPUT_KEYBOARD;
        k.ki.wVk = vk;
        k.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
        k.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        in.push_back(k);
    };
    for (const Key& k : keys) {
        if (k.shift)
            key(VK_SHIFT, false);
        key(k.vk, false);
        key(k.vk, true);
        if (k.shift)
            key(VK_SHIFT, true);
    }
    SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
}

bool Program::clickFor(HWND control, const std::function<bool()>& effect, int waitMs, bool answering)
{
    clickAt(control);
    // Boxes are answered during the wait only when answering is set.
    return waitUntil(effect, waitMs, answering ? this : nullptr);
}

void Program::typeInto(HWND edit, const std::string& s)
{
    // The click gives the focus to the box, or to the drop-down list's field.
    require(clickFor(edit,
                     [&] {
                         HWND f = focus();
                         return f == edit || (f && IsChild(edit, f));
                     }),
            "a click did not give the focus to the box \"" + text(edit) + "\"");
    // Home, then Shift+End, then Delete select and remove the existing text, so typing replaces
    // it.
    std::vector<Key> keys = {{VK_HOME}, {VK_END, true}, {VK_DELETE}};
    for (char c : s) {
        // VkKeyScanA returns -1 when no key makes the character. Otherwise the low byte is the key
        // and bit 0 of the high byte means Shift. Its Ctrl and Alt bits are ignored here.
        const SHORT code = VkKeyScanA(c);
        require(code != -1, std::string("no key types '") + c + "'");
        keys.push_back({static_cast<WORD>(LOBYTE(code)), (HIBYTE(code) & 1) != 0});
    }
    sendKeys(keys);
    // Waits only until the text is at least as long as s. The content itself is left for the
    // caller to check.
    require(waitUntil([&] { return text(edit).size() >= s.size(); }, 10000, this),
            "typing \"" + s + "\" left the box at \"" + text(edit) + "\"");
}

namespace {

// The main window's menu bar as the user sees it; the keyboard walks it by
// these positions where the menu cannot be read.
const std::vector<std::pair<std::string, std::vector<std::string>>> kMenuBar = {
    {"File", {"Add New Word/Phrase", "Edit Word List", "Hide", "Disable Quillmere Voice Vuredizara Program", "Exit"}},
    {"Help", {"About"}},
};

} // namespace

HWND Program::openMenu() const
{
    // "#32768" is the system class of popup menus. This returns the first visible one of this
    // process in z-order, or null.
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid() && className(w) == "#32768" && IsWindowVisible(w))
            return w;
    }
    return nullptr;
}

void Program::pressKeys(HWND target, const std::vector<WPARAM>& keys)
{
    for (WPARAM key : keys) {
        // Messages are posted, so this returns before they are handled. The key-up lParam of
        // 0xC0000001 sets the repeat count to 1 and the previous-state and transition bits, as a
        // real release would.
        PostMessageA(target, WM_KEYDOWN, key, 1);
        PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }
}

void Program::chooseMenu(HWND window, const std::vector<std::string>& path)
{
    // An id of 0 or -1 means the menu could not be read, so the code falls through to the keyboard
    // route.
    const int id = menuItemId(window, path);
    if (id > 0) {
        act(window, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        return;
    }
    // Wine keeps a menu's items in the process that made it, so no other
    // process can read them. There the menu is worked with the keyboard, as
    // a user would: the menu key, right to the menu, down to the item, Enter.
    require(path.size() == 2, "a menu path is a menu and an item");
    int top = -1, item = -1;
    // If a caption were listed under two menus, the last match would win.
    for (size_t t = 0; t < kMenuBar.size(); ++t) {
        if (kMenuBar[t].first != path[0])
            continue;
        const auto& items = kMenuBar[t].second;
        auto it = std::find(items.begin(), items.end(), path[1]);
        if (it != items.end()) {
            top = static_cast<int>(t);
            item = static_cast<int>(it - items.begin());
        }
    }
    require(top >= 0, "no menu item " + show(path));
    // SC_KEYMENU with lParam 0 activates the menu bar as the Alt key does.
    PostMessageA(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
    // For File/Exit, top is 0 and item is 4, giving no Right presses, then five Down and Enter.
    // For Help/About it is one Right, one Down and Enter.
    std::vector<WPARAM> keys(static_cast<size_t>(top), VK_RIGHT);
    keys.insert(keys.end(), static_cast<size_t>(item) + 1, VK_DOWN);
    keys.push_back(VK_RETURN);
    pressKeys(window, keys);
    // The menu counts as done once no popup menu of the process is visible.
    require(waitUntil([&] { return openMenu() == nullptr; }, 10000, this), "the menu did not close");
}

void Program::selectRow(HWND list, int row)
{
    // LB_SETCURSEL does not notify the parent, so the notification is sent by hand through act,
    // which answers any box the handler opens.
    SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    act(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

void Program::doubleClickRow(HWND list, int row)
{
    selectRow(list, row);
    act(GetParent(list), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
}

void Program::chooseInCombo(HWND combo, const std::string& item)
{
    // A start of -1 searches the whole list. CB_FINDSTRINGEXACT ignores case and returns CB_ERR,
    // which is negative, when nothing matches.
    const auto at = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(item.c_str()));
    require(at >= 0, "the drop-down list has no \"" + item + "\"");
    // As with list boxes, CB_SETCURSEL raises no CBN_SELCHANGE, so the next line sends it.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    act(GetParent(combo), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

bool Program::exited(int timeoutMs, DWORD* code)
{
    // Boxes are answered while waiting, because a box can hold up the exit. The exit code is read
    // only when the process has ended and code is non-null.
    const bool ended = waitUntil([&] { return WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0; }, timeoutMs,
                                 this);
    if (ended && code)
        GetExitCodeProcess(info_.hProcess, code);
    return ended;
}

// ---------------------------------------------------------------- the player

struct PlayerWindow::State {
    std::thread thread;
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> ready{false};
    mutable std::mutex lock;
    std::vector<unsigned> codes;
};

namespace {

LRESULT CALLBACK playerProcedure(HWND w, UINT msg, WPARAM wp, LPARAM lp)
{
    // The create parameter, which points to a lock and vector pair, is kept in the window's user
    // data for later messages.
    if (msg == WM_NCCREATE)
        SetWindowLongPtrA(w, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams));
    // Every WM_COMMAND appends its full wParam under the lock.
    if (msg == WM_COMMAND) {
        auto* codes = reinterpret_cast<std::pair<std::mutex*, std::vector<unsigned>*>*>(
            GetWindowLongPtrA(w, GWLP_USERDATA));
        std::lock_guard<std::mutex> hold(*codes->first);
        codes->second->push_back(static_cast<unsigned>(wp));
        return 0;
    }
    return DefWindowProcA(w, msg, wp, lp);
}

} // namespace

PlayerWindow::PlayerWindow() : state_(new State)
{
    // The thread holds the State pointer by value, and State outlives it because the destructor
    // joins the thread before deleting State.
    state_->thread = std::thread([s = state_] {
        s->threadId = GetCurrentThreadId();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &playerProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "Winamp v1.x";
        RegisterClassA(&wc);
        // The pair lives on this thread's stack, which stays alive while the message loop below
        // runs.
        std::pair<std::mutex*, std::vector<unsigned>*> codes{&s->lock, &s->codes};
        // Without WS_VISIBLE the window is never shown.
        HWND w = CreateWindowExA(0, wc.lpszClassName, "Player stand-in", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                 wc.hInstance, &codes);
        // Set after the create call returns, so the constructor resumes only once the window
        // exists or its creation has failed.
        s->ready = true;
        MSG msg;
        // The loop ends on the WM_QUIT that the destructor posts.
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(w);
    });
    require(waitUntil([&] { return state_->ready.load(); }, 10000), "the player stand-in did not start");
}

PlayerWindow::~PlayerWindow()
{
    PostThreadMessageA(state_->threadId, WM_QUIT, 0, 0);
    state_->thread.join();
    delete state_;
}

std::vector<unsigned> PlayerWindow::codes() const
{
    // Returns a copy taken under the lock, so the caller never reads the vector while the window
    // thread appends to it.
    std::lock_guard<std::mutex> hold(state_->lock);
    return state_->codes;
}

// ---------------------------------------------------------------- pictures

Capture Capture::of(HWND window)
{
    Capture c;
    // On failure the capture is left with no pixels.
    if (!GetWindowRect(window, &c.area))
        return c;
    const int w = c.area.right - c.area.left, h = c.area.bottom - c.area.top;
    if (w <= 0 || h <= 0)
        return c;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A positive height makes a bottom-up bitmap, so the first stored row is the window's lowest
    // row.
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rounds each row's byte count up to a multiple of 4, as DIB rows require. For example, width
    // 10 gives 30 bytes, stored as 32.
    c.stride = (w * 3 + 3) & ~3;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    // Copies what the screen shows in the window's rectangle, including any window that covers it.
    if (BitBlt(memory, 0, 0, w, h, screen, c.area.left, c.area.top, SRCCOPY) && bits) {
        // The GDI work must be finished before the pixel bits are read directly.
        GdiFlush();
        const auto* p = static_cast<const unsigned char*>(bits);
        c.pixels.assign(p, p + static_cast<size_t>(c.stride) * h);
    }
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return c;
}

// The pixels are already bottom-up BGR rows with DIB padding, which is exactly what a BMP file
// stores, so they are written unchanged after the two headers.
bool Capture::save(const std::string& bmpPath) const
{
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = area.right - area.left;
    header.biHeight = area.bottom - area.top;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(pixels.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42; // "BM"
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + header.biSizeImage;
    std::ofstream out(bmpPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

namespace {

// The standard reflected CRC-32 that PNG chunks use, worked out one bit at a time. 0u - (crc & 1u)
// is all ones when the low bit is set and zero otherwise, so the polynomial is XORed in only then.
uint32_t crc32(const unsigned char* p, size_t n, uint32_t crc = 0)
{
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void putBigEndian(std::string& out, uint32_t v)
{
    // PNG stores integers most significant byte first, so 0x01020304 is written as the bytes 01 02
    // 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((v >> shift) & 0xFF);
}

void chunk(std::string& png, const char* type, const std::string& data)
{
    // The length counts only the data, while the CRC covers the four type bytes and the data.
    putBigEndian(png, static_cast<uint32_t>(data.size()));
    const std::string body = std::string(type, 4) + data;
    png += body;
    putBigEndian(png, crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

} // namespace

// Uncompressed deflate blocks inside the zlib stream: larger files, but no
// library and nothing to get wrong.
bool Capture::savePng(const std::string& pngPath) const
{
    // Turns the bottom-up BGR rows into top-down RGB rows, each preceded by a filter byte of 0.
    const int w = area.right - area.left, h = area.bottom - area.top;
    std::string raw;
    raw.reserve(static_cast<size_t>(h) * (w * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw += '\0'; // no filter
        // Output row y comes from stored row h-1-y. With h 3, output row 0 reads stored row 2.
        const unsigned char* row = &pixels[static_cast<size_t>((h - 1 - y) * stride)];
        for (int x = 0; x < w; ++x) {
            raw += static_cast<char>(row[x * 3 + 2]);
            raw += static_cast<char>(row[x * 3 + 1]);
            raw += static_cast<char>(row[x * 3]);
        }
    }
    // The zlib header for deflate with a 32 KB window and no preset dictionary. 0x7801 is 31 times
    // 991, which the zlib check requires.
    std::string z = "\x78\x01";
    // Adler-32 of the uncompressed bytes, which ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    // Stored blocks hold at most 65535 bytes, each with a final flag, a little-endian length and
    // its complement. For example, 70000 bytes become blocks of 65535 and 4465, and only the
    // second is flagged last.
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n >= raw.size() ? 1 : 0); // the last block
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
    }
    // The Adler sum is written big-endian, with b in the high half.
    putBigEndian(z, (b << 16) | a);
    std::string header;
    putBigEndian(header, static_cast<uint32_t>(w));
    putBigEndian(header, static_cast<uint32_t>(h));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    // The fixed 8-byte signature that opens every PNG file.
    std::string png = "\x89PNG\r\n\x1a\n";
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    std::ofstream out(pngPath, std::ios::binary | std::ios::trunc);
    out << png;
    return static_cast<bool>(out);
}

// Takes screen coordinates and returns CLR_INVALID outside the captured area. Rows are flipped
// because storage is bottom-up, and the stored BGR bytes are rebuilt into RGB.
COLORREF Capture::at(POINT p) const
{
    const int h = area.bottom - area.top;
    if (p.x < area.left || p.x >= area.right || p.y < area.top || p.y >= area.bottom)
        return CLR_INVALID;
    const int row = h - 1 - (p.y - area.top);
    const unsigned char* px = &pixels[static_cast<size_t>(row * stride + (p.x - area.left) * 3)];
    return RGB(px[2], px[1], px[0]);
}

void makeFolders(const std::string& path)
{
    // The search starts at index 3 to pass over a drive such as "C:\". For "C:\a\b", "C:\a" is
    // created and then the full path. Failures, including folders that already exist, are ignored.
    for (size_t at = path.find_first_of("\\/", 3); at != std::string::npos; at = path.find_first_of("\\/", at + 1))
        CreateDirectoryA(path.substr(0, at).c_str(), nullptr);
    CreateDirectoryA(path.c_str(), nullptr);
}

COLORREF Capture::background(const RECT& r) const
{
    std::map<COLORREF, int> counts;
    // The rectangle is clipped to the captured area, so a region outside it yields CLR_INVALID.
    for (int y = std::max(r.top, area.top); y < std::min(r.bottom, area.bottom); ++y)
        for (int x = std::max(r.left, area.left); x < std::min(r.right, area.right); ++x)
            ++counts[at({x, y})];
    // When counts tie, max_element keeps the first, which is the smallest COLORREF in map order.
    auto most = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? CLR_INVALID : most->first;
}

// Counts the pixels in the clipped rectangle that differ from its most common colour. An empty or
// disjoint region gives 0.
int Capture::inkIn(const RECT& r) const
{
    const int h = area.bottom - area.top;
    std::map<unsigned, int> counts;
    for (int y = std::max(r.top, area.top); y < std::min(r.bottom, area.bottom); ++y)
        for (int x = std::max(r.left, area.left); x < std::min(r.right, area.right); ++x) {
            const int row = h - 1 - (y - area.top); // bottom-up
            const unsigned char* px = &pixels[static_cast<size_t>(row * stride + (x - area.left) * 3)];
            // Packs the stored blue, green and red bytes into one key, so equal colours share a
            // count.
            ++counts[px[0] | (px[1] << 8) | (px[2] << 16)];
        }
    int total = 0, most = 0;
    for (const auto& [colour, n] : counts) {
        total += n;
        most = std::max(most, n);
    }
    return total - most;
}

} // namespace driver
