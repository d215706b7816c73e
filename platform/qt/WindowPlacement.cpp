#include "WindowPlacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace qm {

namespace {

// The frame of a window: what the window manager drew, else what it is expected to draw.
QMargins FrameOf(const QWidget& top)
{
    if (QWindow* handle = top.windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull())
            return m;
    }
    return ExpectedFrame(top.fontMetrics().height());
}

QScreen* ScreenOf(const QWidget& top)
{
    if (QScreen* at = QGuiApplication::screenAt(top.geometry().center()))
        return at;
    return top.screen() ? top.screen() : QGuiApplication::primaryScreen();
}

} // namespace

QMargins ExpectedFrame(int titleHeight)
{
    // Borders of a few pixels and a title bar a little taller than its text.
    return QMargins(4, titleHeight + 12, 4, 4);
}

Density FittingDensity(const FormStyle& style, const QWidget& top, int menuBarHeight, Density dpi)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    if (style.placement == Placement::Fixed) {
        if (QScreen* at = QGuiApplication::screenAt(
                QPoint(TwipsToPixels(style.left, dpi.x), TwipsToPixels(style.top, dpi.y))))
            screen = at;
    }
    if (!screen)
        return dpi;
    // Screens report one density both ways; the fit is found at the
    // horizontal one and the vertical one scaled alike.
    const int whole = static_cast<int>(std::lround(dpi.x));
    const QMargins frame = ExpectedFrame(top.fontMetrics().height());
    const int fitting = FittingDpi(whole, style.clientWidth, style.clientHeight, frame.left() + frame.right(),
                                   frame.top() + frame.bottom() + menuBarHeight,
                                   PixelRectOf(screen->availableGeometry()));
    if (fitting >= whole)
        return dpi;
    return {double(fitting), dpi.y * fitting / dpi.x};
}

void KeepOnWorkArea(QWidget& top)
{
    QScreen* screen = ScreenOf(top);
    if (!screen)
        return;
    const QRect frame = top.geometry().marginsAdded(FrameOf(top));
    const PixelRect onto = MovedOnto(PixelRectOf(frame), PixelRectOf(screen->availableGeometry()));
    const QPoint by = QPoint(onto.left, onto.top) - frame.topLeft();
    if (!by.isNull())
        top.setGeometry(top.geometry().translated(by));
}

OnScreenWatch::OnScreenWatch(QWidget* top) : QObject(top), top_(top) {}

void OnScreenWatch::arm()
{
    if (armed_ || !top_->windowHandle())
        return;
    armed_ = true;
    top_->windowHandle()->installEventFilter(this);
}

bool OnScreenWatch::eventFilter(QObject* watched, QEvent* e)
{
    if (armed_ && e->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
        armed_ = false;
        watched->removeEventFilter(this);
        KeepOnWorkArea(*top_);
    }
    return false;
}

void PlaceWindow(QWidget& top, const FormStyle& style, Density dpi, OnScreenWatch& onScreen)
{
    switch (style.placement) {
    case Placement::CenterScreen: {
        QScreen* screen = top.screen() ? top.screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        top.adjustSize();
        // The frame counts where the platform knows it before the window is mapped.
        top.winId();
        const QMargins frame = top.windowHandle() ? top.windowHandle()->frameMargins() : QMargins();
        const QSize outer = top.size().grownBy(frame);
        const QRect area = screen->availableGeometry();
        top.move(area.x() + (area.width() - outer.width()) / 2, area.y() + (area.height() - outer.height()) / 2);
        break;
    }
    case Placement::Fixed:
        // The position is the client area's, in screen coordinates.
        top.setGeometry(QRect(QPoint(TwipsToPixels(style.left, dpi.x), TwipsToPixels(style.top, dpi.y)), top.size()));
        break;
    case Placement::SystemDefault:
        break;
    }
    if (style.placement != Placement::SystemDefault)
        KeepOnWorkArea(top);
    // Checked again with the frame the window manager really draws.
    top.winId();
    onScreen.arm();
}

} // namespace qm
