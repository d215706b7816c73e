#include "QtTrayIcon.h"

#include "QtAssets.h"
#include "QtText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace qm {

// Waits for the right button to come up before the tray's pop-up menu opens:
// Qt reports the context request on the press over an XEmbed tray icon.
class RightButtonUp : public QObject {
public:
    std::function<void()> fire;
    void arm()
    {
        if (!armed_) {
            armed_ = true;
            qApp->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (armed_ && e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            armed_ = false;
            qApp->removeEventFilter(this);
            // Opened after the release has been delivered, never inside the tray's own mouse handler.
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    bool armed_ = false;
};

QtTrayIcon::QtTrayIcon(QIcon icon, Events events) : icon_(std::move(icon)), events_(std::move(events)) {}

QtTrayIcon::~QtTrayIcon()
{
    delete tray_;
    delete rightButtonUp_;
}

bool QtTrayIcon::add(const std::string& tip)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    if (!tray_) {
        tray_ = new QSystemTrayIcon(picture());
        rightButtonUp_ = new RightButtonUp;
        rightButtonUp_->fire = [this] { events_.rightButtonUp(); };
        QObject::connect(tray_, &QSystemTrayIcon::activated, tray_,
                         [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    }
    tray_->setToolTip(text(tip));
    tray_->show();
    // Over an XEmbed tray the icon is a widget of ours, and Qt shows a
    // widget's tip only while the program is active: the tip, which says
    // what was heard, must show whenever the pointer rests on the icon.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QSystemTrayIconSys"))
            w->setAttribute(Qt::WA_AlwaysShowToolTips);
    return true;
}

void QtTrayIcon::activated(int reason)
{
    RightButtonUp* watch = rightButtonUp_;
    switch (reason) {
    case QSystemTrayIcon::Context:
        // Over an XEmbed tray Qt reports the press; a notifier host asks with no button down.
        if (QGuiApplication::mouseButtons() & Qt::RightButton)
            watch->arm();
        else
            QTimer::singleShot(0, watch, [watch] { watch->fire(); });
        break;
    case QSystemTrayIcon::DoubleClick:
        QTimer::singleShot(0, watch, [this] { events_.leftDoubleClick(); });
        break;
    default:
        // A single left click, the middle button, a mere pointer movement: nothing.
        break;
    }
}

QIcon QtTrayIcon::picture() const
{
    switch (picture_) {
    case TrayPicture::Hearing:
        return HearingIcon(icon_);
    case TrayPicture::NotListening:
        return GreyIcon(icon_);
    case TrayPicture::Listening:
        break;
    }
    return icon_;
}

void QtTrayIcon::setLook(const TrayLook& look)
{
    const bool newPicture = look.picture != picture_;
    picture_ = look.picture;
    if (!tray_)
        return;
    if (newPicture)
        tray_->setIcon(picture());
    tray_->setToolTip(text(look.tip));
}

void QtTrayIcon::remove()
{
    if (tray_)
        tray_->hide();
}

} // namespace qm
