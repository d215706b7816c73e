#pragma once
// Where a form's window goes and the density it is drawn at. Windows keep the
// place and size their form gives them, unless that would put part of them
// off the screen: at a high density, or with Qt scaling the whole desktop,
// the forms' twips can ask for more than the screen has. The arithmetic is
// the shared WindowGeometry's; this asks Qt for the screens and frames.
#include "Form.h"
#include "WindowGeometry.h"

#include <QMargins>
#include <QObject>
#include <QRect>

class QWidget;

namespace qm {

inline PixelRect PixelRectOf(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The frame a window manager is assumed to draw before it has framed a window.
QMargins ExpectedFrame(int titleHeight);

// The density a form's window is laid out at: the screen's, or a lower one
// at which the window, its expected frame and its menu bar (MENUBARHEIGHT
// pixels) fit the work area of the screen it opens on.
struct Density {
    double x = 96, y = 96;
};
Density FittingDensity(const FormStyle& style, const QWidget& top, int menuBarHeight, Density screen);

// Moves a window, frame and all, onto the work area of its screen.
void KeepOnWorkArea(QWidget& window);

// Moves a window onto its screen's work area once the window manager has
// framed it, when the frame's true size is known.
class OnScreenWatch : public QObject {
public:
    explicit OnScreenWatch(QWidget* top);
    void arm();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* top_;
    bool armed_ = false;
};

// Puts a window where its form asks, the first time it shows: centred on its
// screen, at the form's position (in twips at DPI), or where the window
// manager likes; then onto the work area, now and again once framed.
void PlaceWindow(QWidget& top, const FormStyle& style, Density dpi, OnScreenWatch& onScreen);

} // namespace qm
