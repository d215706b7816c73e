// The real quillmere.exe hearing speech under Wine. The test script plays
// espeak-ng's speech into a PulseAudio null sink whose monitor is the prefix's
// default recording device; this driver starts the program, asks the script
// for each utterance through request files in a shared folder, and checks what
// the program does: the player's window gets its command, a "Message Prompt"
// phrase shows its box, other talk runs nothing.
//
//   quillmere-listen-driver CASE PROGRAM.exe SHARED-FOLDER
#include "Driver.h"

#include <windows.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace driver;

namespace {

const char* const kMain = "Quillmere Voice Vuredizara Program";

struct Args {
    std::string program;
    std::string shared;
};

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Asks the script to play NAME.wav into the sink and waits until it has. A
// box that the speech opens meanwhile stays open for the caller to see.
void say(const Args& a, const std::string& name)
{
    const std::string request = a.shared + "\\" + name + ".say";
    const std::string done = a.shared + "\\" + name + ".said";
    DeleteFileA(done.c_str());
    writeFile(request, name);
    require(waitUntil([&] { return exists(done); }, 60000), "the script did not play " + name);
}

// The time the program's process has spent on the processor, in ms.
double cpuMs(HANDLE process)
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    auto ms = [](const FILETIME& f) {
        return ((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

void hearsCommands(const Args& a)
{
    PlayerWindow player;
    removeStore();
    writeStore(canonicalStore({
        {"next track", "String holder", "Next Track"},
        {"say hello", "Hello there", "Message Prompt"},
    }));
    // --verbose: what the program heard goes to the test's log.
    Program p(a.program, "--verbose");
    p.shown(kMain, 120000);
    check(p.boxes().empty(), "the built-in engine listens without a message box; got " + show(p.boxes()));
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, p.pid());
    const double cpu0 = cpuMs(process), wall0 = nowMs();

    say(a, "next-track");
    check(waitUntil([&] { return !player.codes().empty(); }, 20000, &p), "the player got no command");
    check(player.codes() == std::vector<unsigned>{40048},
          "the player got " + std::to_string(player.codes().size()) + " commands; want only 40048 (next track)");
    check(p.boxes().empty(), "a player command opened a message box");

    say(a, "say-hello");
    HWND box = nullptr;
    check(waitUntil([&] { return (box = p.openBox()) != nullptr; }, 20000), "no message box for \"say hello\"");
    if (box)
        checkEqual(Program::boxText(box), "Hello there", "the message box's text");
    p.answerBoxes();

    // Talk that is no phrase runs nothing. The phrase after it proves that
    // the program heard on: whatever the talk had set off would come first.
    say(a, "out-of-vocabulary");
    say(a, "next-track");
    check(waitUntil([&] { return player.codes().size() >= 2; }, 20000, &p), "the second \"next track\" was not heard");
    check(player.codes() == std::vector<unsigned>{40048, 40048},
          "after the sentence that is no phrase the player got " + std::to_string(player.codes().size()) +
              " commands; want 40048 twice");
    checkEqual(p.boxes(), {"Hello there"}, "the message boxes");

    const double wall = nowMs() - wall0, cpu = cpuMs(process) - cpu0;
    std::printf("FIGURE listening: %.0f ms of processor time in %.0f ms, real-time factor %.3f\n", cpu, wall,
                wall > 0 ? cpu / wall : 0.0);
    CloseHandle(process);
}

// The sound server goes away under the listening program: it says so in a
// box in front, and once the server is back it hears again by itself.
void microphoneLost(const Args& a)
{
    PlayerWindow player;
    removeStore();
    writeStore(canonicalStore({{"next track", "String holder", "Next Track"}}));
    Program p(a.program, "--verbose");
    p.shown(kMain, 120000);
    say(a, "next-track");
    require(waitUntil([&] { return !player.codes().empty(); }, 20000, &p), "the player got no command before the loss");

    say(a, "lose-microphone");
    HWND box = nullptr;
    require(waitUntil([&] { return (box = p.openBox()) != nullptr; }, 20000),
            "no message box when the microphone went");
    const std::string told = Program::boxText(box);
    check(told.find("Quillmere Voice Command cannot hear commands: the microphone was lost (") == 0,
          "the box says: " + told);
    check(told.find("Listening resumes as soon as it is back.") != std::string::npos, "the box says: " + told);
    p.checkInFront(box, "the box about the lost microphone");
    p.answerBoxes();

    // Under Wine a device's first buffer comes seconds after it is opened,
    // and the program cannot hear what was said before that: a user whose
    // first command went unheard says it again, and so does this test.
    say(a, "restore-microphone");
    bool heard = false;
    for (int attempt = 0; attempt < 3 && !heard; ++attempt) {
        say(a, "next-track");
        heard = waitUntil([&] { return player.codes().size() >= 2; }, 10000, &p);
    }
    check(heard, "\"next track\" was not heard once the microphone was back (said three times)");
    check(player.codes() == std::vector<unsigned>{40048, 40048},
          "the player got " + std::to_string(player.codes().size()) + " commands; want 40048 twice");
}

// Started with no sound server, so no recording device: the program says
// so and that it listens as soon as one is there; the server comes and a
// command is heard without the program being touched again.
void microphoneLater(const Args& a)
{
    PlayerWindow player;
    removeStore();
    writeStore(canonicalStore({{"next track", "String holder", "Next Track"}}));
    say(a, "lose-microphone");
    Program p(a.program, "--verbose");
    p.shown(kMain, 120000);
    HWND box = nullptr;
    require(waitUntil([&] { return (box = p.openBox()) != nullptr; }, 20000), "no message box without a microphone");
    const std::string told = Program::boxText(box);
    check(told.find("Quillmere Voice Command is not listening: there is no microphone (") == 0,
          "the box says: " + told);
    check(told.find("It listens as soon as one is connected") != std::string::npos, "the box says: " + told);
    p.answerBoxes();

    say(a, "restore-microphone");
    bool heard = false;
    for (int attempt = 0; attempt < 3 && !heard; ++attempt) {
        say(a, "next-track");
        heard = waitUntil([&] { return !player.codes().empty(); }, 10000, &p);
    }
    check(heard, "\"next track\" was not heard once there was a microphone (said three times)");
    check(p.boxes().size() == 1, "more boxes than the one about the microphone: " + show(p.boxes()));

    // The tray's Disable lets the recording device go; Enable takes it again.
    // The script answers whether the sound server still has a recording.
    auto trayMenu = [&](int downs) {
        PostMessageA(p.shown(kMain), WM_APP + 1, 1, WM_RBUTTONUP);
        HWND popup = nullptr;
        require(waitUntil([&] { return (popup = p.openMenu()) != nullptr; }, 10000),
                "the tray icon's menu did not open");
        std::vector<WPARAM> keys(static_cast<size_t>(downs), VK_DOWN);
        keys.push_back(VK_RETURN);
        Program::pressKeys(popup, keys);
    };
    auto recording = [&](const char* expected) {
        say(a, std::string("recording-") + expected);
        const std::string seen = readFile(a.shared + "\\recording-" + expected + ".said");
        check(seen.rfind(expected, 0) == 0, std::string("the recording should be ") + expected + "; it is " + seen);
    };
    trayMenu(3); // Disable
    check(waitUntil([&] { return p.boxes().size() == 2; }, 10000, &p), "Disable said nothing");
    recording("closed");
    trayMenu(4); // Enable
    check(waitUntil([&] { return p.boxes().size() == 3; }, 10000, &p), "Enable said nothing");
    recording("open");
    checkEqual(p.boxes().back(), "Enabled", "the last box");
}

// ---------------------------------------------------------------- session end

struct FindIn {
    DWORD pid;
    const char* windowClass;
    HWND found;
};

BOOL CALLBACK findVisible(HWND w, LPARAM lp)
{
    auto* f = reinterpret_cast<FindIn*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == f->pid && IsWindowVisible(w) && className(w) == f->windowClass) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}

// A visible top-level window of that process and class, or null.
HWND visibleWindow(DWORD pid, const char* windowClass)
{
    FindIn f{pid, windowClass, nullptr};
    EnumWindows(&findVisible, reinterpret_cast<LPARAM>(&f));
    return f.found;
}

bool running(const Program& p)
{
    HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, p.pid());
    const bool alive = h && WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    if (h)
        CloseHandle(h);
    return alive;
}

// The notice's big line: "Logging off in 10 s".
std::string noticeText(HWND notice)
{
    const auto statics = children(notice, "Static");
    return statics.empty() ? std::string() : text(statics.front());
}

// Says the phrase until the notice shows, at most three times: under Wine the
// first words after a start may come before the device delivers sound.
HWND sayForNotice(const Args& a, const Program& p, const std::string& phrase)
{
    HWND notice = nullptr;
    for (int attempt = 0; attempt < 3 && !notice; ++attempt) {
        say(a, phrase);
        waitUntil([&] { return (notice = visibleWindow(p.pid(), "QuillmereSessionNotice")) != nullptr; }, 10000);
    }
    require(notice != nullptr, "no notice appeared for \"" + phrase + "\" (said three times)");
    return notice;
}

// Notepad holds unsaved text; "log me off" is said. The notice shows on top
// and counts down; Escape cancels it and Notepad is as it was. Said again, Tab
// and Enter choose Now: the request goes out without EWX_FORCE (the script
// reads the flags from --verbose), and Notepad asks to save instead of being
// closed. Its Cancel keeps the session, Notepad, its text and the program.
void sessionNotice(const Args& a)
{
    removeStore();
    writeStore(canonicalStore({{"log me off", "String holder", "Log Off"}}));
    Program notepad("C:\\windows\\notepad.exe");
    HWND pad = nullptr;
    require(waitUntil([&] { return (pad = visibleWindow(notepad.pid(), "Notepad")) != nullptr; }, 30000),
            "Notepad did not open");
    const auto edits = children(pad, "Edit");
    require(!edits.empty(), "Notepad has no text box");
    const std::string typed = "Unsaved notes";
    for (char c : typed)
        PostMessageA(edits.front(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
    require(waitUntil([&] { return text(edits.front()) == typed; }, 10000), "the text did not reach Notepad");
    require(SendMessageA(edits.front(), EM_GETMODIFY, 0, 0) != 0, "Notepad does not count the text as unsaved");

    Program p(a.program, "--verbose");
    p.shown(kMain, 120000);

    HWND notice = sayForNotice(a, p, "log-me-off");
    checkEqual(text(notice), "Log Off - Quillmere Voice Command", "the notice's caption");
    check((GetWindowLongA(notice, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0, "the notice is topmost");
    p.checkInFront(notice, "the notice");
    const std::string first = noticeText(notice);
    check(first.find("Logging off in ") == 0, "the notice says: " + first);
    // Live: the number goes down while it waits.
    check(waitUntil([&] { return noticeText(notice) != first && IsWindowVisible(notice); }, 5000),
          "the countdown did not move from \"" + first + "\"");
    Capture shot = Capture::of(notice);
    check(shot.taken() && shot.savePng(a.shared + "\\session-notice.png"), "no picture of the notice");

    Program::sendKeys({{VK_ESCAPE}});
    check(waitUntil([&] { return !IsWindowVisible(notice); }, 5000), "Escape did not close the notice");
    check(visibleWindow(notepad.pid(), "#32770") == nullptr, "Notepad was asked to close after Cancel");
    checkEqual(text(edits.front()), typed, "Notepad's text after Cancel");

    notice = sayForNotice(a, p, "log-me-off");
    p.checkInFront(notice, "the second notice");
    Program::sendKeys({{VK_TAB}, {VK_RETURN}}); // Tab to Now, Enter presses it
    check(waitUntil([&] { return !IsWindowVisible(notice); }, 5000), "Tab and Enter did not answer the notice");

    // Not forced: Notepad is asked, and asks its user to save.
    HWND ask = nullptr;
    const bool asked = waitUntil(
        [&] { return (ask = visibleWindow(notepad.pid(), "#32770")) != nullptr || !running(notepad); }, 30000);
    check(asked && ask != nullptr,
          running(notepad) ? "Notepad did not ask to save" : "Notepad was closed without asking");
    if (!ask)
        return;
    std::printf("Notepad asks: \"%s\"\n", Program::boxText(ask).c_str());
    HWND cancel = childByText(ask, "Button", "Cancel");
    check(cancel != nullptr, "Notepad's question has no Cancel");
    if (cancel)
        PostMessageA(ask, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
    check(waitUntil([&] { return !IsWindow(ask) || !IsWindowVisible(ask); }, 10000), "Notepad's question stayed");
    check(running(notepad), "Notepad ended although its user chose Cancel");
    checkEqual(text(edits.front()), typed, "Notepad's text after the session end was refused");
    check(running(p), "the program ended although the session end was refused");
}

// Asked for SAPI 5 where none is installed (Wine has none), the program says
// so when it starts, and its windows work on.
void sapiMissing(const Args& a)
{
    removeStore();
    writeStore(canonicalStore({{"next track", "String holder", "Next Track"}}));
    Program p(a.program, "/engine:sapi");
    p.shown(kMain, 120000);
    bool told = false;
    for (const auto& text : p.boxes())
        told = told || (text.find("not listening") != std::string::npos &&
                        text.find("no speech recognizer is installed") != std::string::npos);
    check(told, "no message at start that SAPI 5 has no recognizer; boxes: " + show(p.boxes()));
}

// Not a test: the time from start to the main window with the built-in
// engine, for a vocabulary it can hear (three words of 32 each), printed.
void startupTime(const Args& a)
{
    static const char* const words[] = {"red",   "green", "blue",  "black", "white", "brown", "pink",  "gray",
                                        "one",   "two",   "three", "four",  "five",  "six",   "seven", "eight",
                                        "nine",  "ten",   "open",  "close", "play",  "stop",  "next",  "back",
                                        "start", "end",   "up",    "down",  "left",  "right", "light", "dark"};
    for (int n : {30, 32767}) {
        std::vector<Entry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back(
                {std::string(words[i / 1024]) + " " + words[i / 32 % 32] + " " + words[i % 32], "x", "Next Track"});
        removeStore();
        writeStore(canonicalStore(entries));
        const double t0 = nowMs();
        Program p(a.program);
        HWND main = p.shown(kMain, 300000);
        std::printf("FIGURE startup %d entries, built-in engine: main window shown after %.0f ms%s\n", n, nowMs() - t0,
                    p.boxes().empty() ? "" : " (with a message box)");
        p.act(main, WM_CLOSE);
        p.exited(120000);
    }
}

// The downloaded program's About window, with its picture inflated from the
// compressed resource, saved as about-window.bmp in the shared folder.
void aboutPicture(const Args& a)
{
    removeStore();
    Program p(a.program);
    HWND main = p.shown(kMain, 120000);
    p.chooseMenu(main, {"Help", "About"});
    HWND about = p.shown("About");
    Sleep(500); // for the X server to show what was drawn
    Capture shot = Capture::of(about);
    require(shot.taken(), "no picture of the About window");
    check(shot.save(a.shared + "\\about-window.bmp"), "the picture of the About window was not saved");
    // The picture fills most of the window: far more ink than a blank window.
    check(shot.inkIn(shot.area) > (shot.area.right - shot.area.left) * (shot.area.bottom - shot.area.top) / 4,
          "the About window shows no picture");
}

const std::map<std::string, void (*)(const Args&)> kCases = {
    {"startup-time", startupTime},       {"about-picture", aboutPicture},       {"hears-commands", hearsCommands},
    {"microphone-lost", microphoneLost}, {"microphone-later", microphoneLater}, {"sapi-missing", sapiMissing},
    {"session-notice", sessionNotice},
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || !kCases.count(argv[1])) {
        std::fprintf(stderr, "usage: quillmere-listen-driver CASE PROGRAM.exe SHARED-FOLDER\n");
        return 2;
    }
    Args args{windowsPath(argv[2]), windowsPath(argv[3])};
    std::printf("case %s with %s\n", argv[1], args.program.c_str());
    std::fflush(stdout);
    return runCase(argv[1], [&] { kCases.at(argv[1])(args); });
}
