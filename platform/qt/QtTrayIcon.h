#pragma once
// The program's icon in the system tray: its picture and tip, and the
// mouse's right button and double click handed to the main window.
#include "FrontEnd.h"

#include <QIcon>

#include <functional>
#include <string>

class QSystemTrayIcon;

namespace qm {

class RightButtonUp;

class QtTrayIcon {
public:
    struct Events {
        std::function<void()> rightButtonUp; // the right button came up over the icon
        std::function<void()> leftDoubleClick;
    };
    QtTrayIcon(QIcon icon, Events events);
    ~QtTrayIcon();
    QtTrayIcon(const QtTrayIcon&) = delete;
    QtTrayIcon& operator=(const QtTrayIcon&) = delete;

    // Shows the icon, made the first time; false where no tray is available.
    bool add(const std::string& tip);
    void remove();
    void setLook(const TrayLook& look);
    // Null until first added.
    QSystemTrayIcon* icon() const { return tray_; }

private:
    void activated(int reason);
    QIcon picture() const;

    QIcon icon_;
    Events events_;
    TrayPicture picture_ = TrayPicture::Listening;
    QSystemTrayIcon* tray_ = nullptr;
    RightButtonUp* rightButtonUp_ = nullptr;
};

} // namespace qm
