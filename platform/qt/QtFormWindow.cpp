/*
 * Maps a frame style to window flags: both fixed styles give title, system menu and close with
 * CustomizeWindowHint, one adds minimize, and any other style gets the min and max buttons too.
 */
#include "QtFormWindow.h"

namespace qm {

Qt::WindowFlags WindowFlagsFor(FrameStyle frame)
{
    const Qt::WindowFlags fixed = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    switch (frame) {
    case FrameStyle::FixedSingle:
        return fixed;
    case FrameStyle::FixedSingleMinimize:
        return fixed | Qt::WindowMinimizeButtonHint;
    case FrameStyle::Sizable:
        break;
    }
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
           Qt::WindowCloseButtonHint;
}

} // namespace qm
