#pragma once
// A form model as a top-level window. Its window procedure only routes each
// message to a named member; the members turn them into model input.
#include "ControlBindings.h"
#include "Form.h"
#include "MenuBinding.h"
#include "Win32Handles.h"

#include <windows.h>

#include <memory>
#include <vector>

namespace qm {
class Win32FrontEnd;
}

namespace qm::win32 {

class FormWindow {
public:
    static constexpr const char* kWindowClass = "QuillmereForm";
    // Registers the window class once per process.
    static void registerClass(HINSTANCE instance, HICON big, HICON small);

    // menuBar may be null. The window is made hidden, sized and placed.
    FormWindow(Win32FrontEnd& frontEnd, Form& form, Menu* menuBar);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    // Null once unbound.
    Form* form() const { return form_; }

    // Stops following the models and asks for the window's destruction, which
    // happens once no handler of this window is running any more.
    void unbind();
    // Destroys the window now; for the end of the program.
    void destroyNow();

    // The form window a window belongs to, itself or as a control; or null.
    static FormWindow* of(HWND window);
    // Hands a pointer message for one of the form's controls to its tips.
    void relayToToolTips(const MSG& msg) const;
    // The keys the dialog manager leaves alone or gets wrong for a window
    // that is no dialog: Enter on a button, Escape, the arrows in a group of
    // option buttons, Delete in the word list. True when the key was taken;
    // otherwise it goes on to the dialog manager.
    bool takeKey(const MSG& msg);

private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT route(UINT msg, WPARAM wp, LPARAM lp);
    // The handler a message runs, as the code names it, for the report of
    // its failure.
    std::string handlerName(UINT msg, WPARAM wp, LPARAM lp) const;

    void onCommand(WPARAM wp, LPARAM lp);
    void onClose();
    LRESULT onDrawItem(const DRAWITEMSTRUCT& item);
    void onActivate(WPARAM wp);
    void onSetFocus();
    void onRedrawLists();
    void onDestroyRequested();
    void onDpiChanged(int dpi, const RECT& suggested);
    void onNcDestroy();

    void createControls();
    void createToolTips();
    // The DPI to lay the form out at on a monitor of this DPI: the monitor's,
    // or less where the window would not fit its work area.
    void fitToMonitor(int monitorDpi);
    void sizeWindow(bool move);
    // Where the placement left a part of the window off its monitor's work
    // area, the window moves onto it.
    void moveOntoWorkArea();
    void layoutControls();
    // The tab order, not the form, decides which of two overlapping
    // controls is above. Where the form draws the lower one over the upper
    // (it comes later in the form, or the upper is a label raised to name
    // it), the upper gives up that part through its window region.
    void clipOverlaps();
    void makeFont();
    void modelChanged(Change change);
    void centreOnScreen();
    ControlBinding* bindingById(int id) const;
    // The binding of a control window, or of the window a child of it
    // (the edit field of a drop-down list) belongs to; or null.
    ControlBinding* bindingOf(HWND window) const;
    ControlBinding* bindingOf(const Control& model) const;
    // Clicks a button as the mouse would, through the window's procedure.
    void press(const ControlBinding& button);
    // Each group of option buttons is one Tab stop: its chosen button, or
    // its first while none is chosen.
    void refreshTabStops();
    // Gives the focus to the control that had it last, else the first one
    // in tab order.
    void focusInside();
    bool arrowInGroup(HWND focus, bool back);
    bool deleteKey(HWND focus);
    void detachModels();

    Win32FrontEnd& frontEnd_;
    Form* form_;
    HWND hwnd_ = nullptr;
    DWORD style_ = 0;
    DWORD exStyle_ = 0;
    // The monitor's DPI, at which the system draws the frame, and the DPI the
    // form is laid out at, the same unless the window would not fit.
    int monitorDpi_ = USER_DEFAULT_SCREEN_DPI;
    int dpi_ = USER_DEFAULT_SCREEN_DPI;
    OwnedFont font_;
    HWND toolTips_ = nullptr;
    std::unique_ptr<MenuBinding> menu_;
    std::vector<std::unique_ptr<ControlBinding>> controls_;
    // The option buttons' groups, as indexes into controls_.
    std::vector<std::vector<size_t>> optionGroups_;
    // The labels made before the boxes they name, as indexes into controls_.
    std::vector<size_t> raisedLabels_;
    // The control that had the focus when the window was last deactivated.
    HWND lastFocus_ = nullptr;
    bool shownBefore_ = false;
    // Handlers of this window on the stack; destruction waits for zero.
    int depth_ = 0;
    bool destroyPending_ = false;
    bool destroyed_ = false;
};

} // namespace qm::win32
