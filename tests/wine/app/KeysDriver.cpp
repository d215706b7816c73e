// The real quillmere.exe under Wine worked with the keyboard alone: real key
// presses through the system's input queue, each script a table of steps,
// each step some keys and what must then hold (where the focus is, which
// option is chosen, what the store files hold).
//
//   quillmere-keys-driver CASE PROGRAM.exe [ARTIFACT-FOLDER]
//   CASE: add (an entry made and saved by keys alone), escape (Escape closes
//   each window and the tray menu; the tray's message boxes take the keys),
//   delete (the Delete key in the word list)
#include "Driver.h"

#include <cstdio>
#include <functional>
#include <map>

using namespace driver;

namespace {

const char* const kMain = "Quillmere Voice Vuredizara Program";
const char* const kWordList = "Words/Phrases List";
const char* const kAdd = "Add Word/Phrase";
const std::string kHeader = "[Grammer]\r\ntype=cfg\r\n[<start>]\r\n";
const UINT kTrayCallback = WM_APP + 1;

using Key = Program::Key;
const Key kTab{VK_TAB}, kBackTab{VK_TAB, true}, kDown{VK_DOWN}, kRight{VK_RIGHT}, kEnter{VK_RETURN}, kSpace{VK_SPACE},
    kEscape{VK_ESCAPE}, kDelete{VK_DELETE};

std::vector<Key> times(int n, Key k) { return std::vector<Key>(static_cast<size_t>(n), k); }

std::vector<Key> typing(const std::string& s)
{
    std::vector<Key> keys;
    for (char c : s) {
        const SHORT code = VkKeyScanA(c);
        require(code != -1, std::string("no key types '") + c + "'");
        keys.push_back({static_cast<WORD>(LOBYTE(code)), (HIBYTE(code) & 1) != 0});
    }
    return keys;
}

// The menu bar by keys: F10 takes it to "File", Right to "Help", Down opens
// the menu at its first item.
std::vector<Key> menuKeys(int menu, int item)
{
    std::vector<Key> keys{{VK_F10}};
    auto right = times(menu, kRight), down = times(item + 1, kDown);
    keys.insert(keys.end(), right.begin(), right.end());
    keys.insert(keys.end(), down.begin(), down.end());
    keys.push_back(kEnter);
    return keys;
}

struct Step {
    std::string what;
    std::vector<Key> keys;
    std::function<bool()> holds;
};

// Each step's keys, then a wait for what must hold; message boxes the step
// does not expect (the recognizer's notice) are answered meanwhile.
void run(Program& p, const std::vector<Step>& steps, bool answering = true)
{
    for (const Step& s : steps) {
        Program::sendKeys(s.keys);
        if (!waitUntil(s.holds, 15000, answering ? &p : nullptr)) {
            HWND f = p.focus();
            require(false, s.what + " (the focus on " + (f ? className(f) + " \"" + text(f) + "\"" : "nothing") +
                               "; boxes answered: " + show(p.boxes()) + ")");
        }
    }
}

// The window is in front with the keys going to it, as after Alt+Tab.
void toFront(Program& p, HWND window)
{
    require(waitUntil(
                [&] {
                    if (GetForegroundWindow() == window)
                        return true;
                    SetForegroundWindow(window);
                    return false;
                },
                10000, &p),
            "the window \"" + text(window) + "\" did not come to the front");
}

HWND started(Program& p)
{
    HWND main = p.shown(kMain, 60000);
    // A build without its speech model says so in a box once its engine
    // has tried to start, which on a loaded machine can be seconds after
    // the window shows: answered here, it cannot take the focus from a
    // window the keys have just opened. A build with the model has no box
    // and waits the time out.
    waitUntil([&] { return !p.boxes().empty(); }, 10000, &p);
    waitUntil([&] { return GetForegroundWindow() == main; }, 10000, &p);
    toFront(p, main);
    return main;
}

bool checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// Open the add window from the menu, type a phrase, Tab to the command
// kinds, arrow to "Message Prompt", back to the target, type it, Tab to Save
// and press Enter; then the same window again with Space on Save.
void addByKeys(const std::string& program, const std::string& artifacts)
{
    removeStore();
    Program p(program);
    HWND main = started(p);
    HWND add = nullptr, phrase = nullptr, target = nullptr;
    auto button = [&](const char* caption) { return childByText(add, "Button", caption); };
    auto focusOn = [&](const char* caption) { return p.focus() == button(caption); };
    const StoreBytes one{kHeader + "<start>=say hi\r\n\r\n", "Hello there\r\n\r\n", "Message Prompt\r\n\r\n"};
    auto stored = [](const StoreBytes& want) {
        return readFile(storePath("words.txt")) == want.words && readFile(storePath("dirs.txt")) == want.dirs &&
               readFile(storePath("desc.txt")) == want.desc;
    };
    (void)main;

    run(p, {{"the menu opened the add window with the focus on the phrase box", menuKeys(0, 0), [&] {
                 add = p.window(kAdd, true);
                 if (!add)
                     return false;
                 auto edits = byPosition(children(add, "Edit"), false);
                 if (edits.size() != 2)
                     return false;
                 phrase = edits[0];
                 target = edits[1];
                 return p.focus() == phrase;
             }}});
    run(p, {
               {"the phrase was typed", typing("say hi"), [&] { return text(phrase) == "say hi"; }},
               {"Tab past the target and the buttons lands on the first kind, not chosen", times(5, kTab),
                [&] { return focusOn("Open") && !checked(button("Open")); }},
               {"Right moves to and chooses \"Delete\"",
                {kRight},
                [&] { return focusOn("Delete") && checked(button("Delete")); }},
               {"Right moves to and chooses \"Message Prompt\"",
                {kRight},
                [&] {
                    return focusOn("Message Prompt") && checked(button("Message Prompt")) && !checked(button("Delete"));
                }},
           });
    if (!artifacts.empty()) {
        makeFolders(artifacts);
        Capture shot;
        waitUntil([&] { return (shot = Capture::of(add)).taken(); }, 5000);
        const std::string file = artifacts + "\\add-keyboard-option-focus.png";
        check(shot.savePng(file), "no screenshot of the add window");
        std::printf("  screenshot: %s\n", file.c_str());
    }
    run(p,
        {
            {"Shift+Tab back through the buttons reaches the target", times(4, kBackTab),
             [&] { return p.focus() == target; }},
            {"the target was typed", typing("Hello there"), [&] { return text(target) == "Hello there"; }},
            {"Tab goes on to Save", {kTab}, [&] { return focusOn("Save"); }},
            {"Enter on Save saves the entry", {kEnter}, [&] { return stored(one) && text(phrase).empty(); }},
            {"Tab from Save comes back to the chosen kind", times(3, kTab), [&] { return focusOn("Message Prompt"); }},
            {"Down chooses \"Hide The program\", which takes no target",
             {kDown},
             [&] {
                 return focusOn("Hide The program") && checked(button("Hide The program")) && !IsWindowEnabled(target);
             }},
            {"Shift+Tab passes the disabled Browse and target on its way to the phrase", times(3, kBackTab),
             [&] { return p.focus() == phrase; }},
            {"the second phrase was typed", typing("hide all"), [&] { return text(phrase) == "hide all"; }},
            {"Tab passes the disabled target to Save", {kTab}, [&] { return focusOn("Save"); }},
            {"Space on Save saves the second entry",
             {kSpace},
             [&] {
                 return stored({kHeader + "<start>=say hi\r\n<start>=hide all\r\n\r\n",
                                "Hello there\r\n\r\nString holder\r\n\r\n", "Message Prompt\r\n\r\nHide\r\n\r\n"});
             }},
            {"Escape does what Close does: the window goes", {kEscape}, [&] { return !p.visible(kAdd); }},
        });
}

// Escape closes the add window, the word list and About, and the tray's
// menu; the tray's "Disable" and "Enable" boxes take the keys, so Enter
// answers them.
void escapeCloses(const std::string& program, const std::string&)
{
    removeStore();
    writeStore(canonicalStore({{"open notes", "C:\\Tools\\notes.exe", "Open"}}));
    Program p(program);
    HWND main = started(p);
    struct Row {
        const char* caption;
        std::vector<Key> open;
    } rows[] = {{kAdd, menuKeys(0, 0)}, {kWordList, menuKeys(0, 1)}, {"About", menuKeys(1, 0)}};
    for (const Row& r : rows) {
        toFront(p, main);
        HWND w = nullptr;
        run(p, {{std::string("the menu opened ") + r.caption, r.open,
                 [&] { return (w = p.window(r.caption, true)) != nullptr && GetForegroundWindow() == w; }},
                {std::string("Escape closed ") + r.caption, {kEscape}, [&] { return !p.visible(r.caption); }}});
    }

    auto openTrayMenu = [&] {
        PostMessageA(main, kTrayCallback, 1, WM_RBUTTONUP);
        require(waitUntil([&] { return p.openMenu() != nullptr; }, 10000, &p), "the tray icon's menu did not open");
    };
    openTrayMenu();
    run(p, {{"Escape closed the tray menu", {kEscape}, [&] { return p.openMenu() == nullptr; }}});

    // The tray menu: Hide, Show, Disable, Enable, About.
    // "Enabled" shows only once the recognizer starts; a build without its
    // speech model says it is not listening at start-up and then has no box.
    bool deaf = false;
    for (const auto& b : p.boxes())
        deaf = deaf || b.find("not listening") != std::string::npos;
    for (int item : deaf ? std::vector<int>{2} : std::vector<int>{2, 3}) {
        const std::string want = item == 2 ? "Disabled" : "Enabled";
        openTrayMenu();
        HWND box = nullptr;
        run(p,
            {{"the tray menu's item opened \"" + want + "\"",
              [&] {
                  auto keys = times(item + 1, kDown);
                  keys.push_back(kEnter);
                  return keys;
              }(),
              [&] { return (box = p.openBox()) != nullptr && Program::boxText(box) == want; }}},
            false);
        p.checkInFront(box, "the box \"" + want + "\"");
        run(p, {{"Enter answered \"" + want + "\"", {kEnter}, [&] { return !IsWindow(box); }}}, false);
    }
}

// Delete in the word list removes the chosen entry, as the Delete button
// does; with no row chosen it does nothing.
void deleteKey(const std::string& program, const std::string&)
{
    const std::vector<Entry> three = {
        {"open notes", "C:\\Tools\\notes.exe", "Open"},
        {"next", "String holder", "Next Track"},
        {"say hi", "Hello there", "Message Prompt"},
    };
    removeStore();
    const StoreBytes before = canonicalStore(three);
    writeStore(before);
    Program p(program);
    started(p);
    HWND list = nullptr;
    std::vector<HWND> columns;
    run(p, {{"the menu opened the word list with the focus on the phrases", menuKeys(0, 1), [&] {
                 list = p.window(kWordList, true);
                 if (!list)
                     return false;
                 columns = byPosition(children(list, "ListBox"), true);
                 return columns.size() == 3 && p.focus() == columns[0];
             }}});
    // Down after Delete shows that the Delete was handled: keys are taken in order.
    run(p, {{"Delete with no row chosen, then Down, chooses the first row", {kDelete, kDown}, [&] {
                 return listSelection(columns[1]) == 0;
             }}});
    checkStore(before, "after Delete with no row chosen");
    checkEqual(listItems(columns[0]), {"open notes", "next", "say hi"}, "the phrases after Delete with no row chosen");
    run(p, {{"Down chooses the second row in every column", {kDown}, [&] { return listSelection(columns[1]) == 1; }},
            {"Delete removes the chosen entry", {kDelete}, [&] {
                 return readFile(storePath("desc.txt")) == canonicalStore({three[0], three[2]}).desc;
             }}});
    checkStore(canonicalStore({three[0], three[2]}), "after the Delete key");
    check(waitUntil(
              [&] {
                  return listItems(columns[0]) == std::vector<std::string>{"open notes", "say hi"};
              },
              10000, &p),
          "the word list shows the two entries left");
}

const std::map<std::string, void (*)(const std::string&, const std::string&)> kCases = {
    {"add", addByKeys}, {"escape", escapeCloses}, {"delete", deleteKey}};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || !kCases.count(argv[1])) {
        std::fprintf(stderr, "usage: quillmere-keys-driver CASE PROGRAM.exe [ARTIFACT-FOLDER]\n");
        return 2;
    }
    const std::string artifacts = argc > 3 ? windowsPath(argv[3]) : "";
    return runCase(argv[1], [&] { kCases.at(argv[1])(windowsPath(argv[2]), artifacts); });
}
