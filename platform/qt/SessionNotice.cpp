#include "SessionNotice.h"

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace qm {

QtSessionNotice::QtSessionNotice() = default;

QtSessionNotice::~QtSessionNotice()
{
    stopTicking();
    delete timer_;
    delete dialog_;
}

void QtSessionNotice::make()
{
    // No parent: the notice stands on its own, also while the main window is hidden.
    dialog_ = new QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                       Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    dialog_->setObjectName(QStringLiteral("sessionNotice"));
    dialog_->setModal(false);
    text_ = new QLabel(dialog_);
    QFont big = text_->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    text_->setFont(big);
    auto* hint = new QLabel(QStringLiteral("Programs with unsaved work are asked first."), dialog_);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), dialog_);
    auto* now = new QPushButton(QStringLiteral("Now"), dialog_);
    cancel_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    buttons->addWidget(now);
    auto* layout = new QVBoxLayout(dialog_);
    layout->addWidget(text_);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Escape and the window's close button reject the dialog: that is Cancel.
    QObject::connect(dialog_, &QDialog::rejected, [this] {
        if (!closing_ && cancelPressed)
            cancelPressed();
    });
    QObject::connect(cancel_, &QPushButton::clicked, [this] {
        if (cancelPressed)
            cancelPressed();
    });
    QObject::connect(now, &QPushButton::clicked, [this] {
        if (nowPressed)
            nowPressed();
    });
}

void QtSessionNotice::showNotice(const std::string& caption, const std::string& text)
{
    if (spent_) {
        delete dialog_;
        dialog_ = nullptr;
        spent_ = false;
    }
    if (!dialog_)
        make();
    const QString title = QString::fromStdString(caption);
    if (title != dialog_->windowTitle()) {
        dialog_->setWindowTitle(title);
        // The window manager cuts a title wider than the window; the title
        // bar's buttons and its bold font take room beside the text.
        const QFontMetrics fm(dialog_->font());
        text_->setMinimumWidth(fm.horizontalAdvance(title) * 5 / 4 + 6 * fm.height() -
                               dialog_->layout()->contentsMargins().left() -
                               dialog_->layout()->contentsMargins().right());
    }
    text_->setText(QString::fromStdString(text));
    if (dialog_->isVisible())
        return;
    cancel_->setFocus();

    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void QtSessionNotice::closeNotice()
{
    if (!dialog_)
        return;
    closing_ = true;
    dialog_->hide();
    closing_ = false;
    // Each notice is a new window, mapped afresh: a window manager stacks a
    // new window on top, while one shown again may stay under the program's
    // own topmost windows. This one goes when the next is made, since this
    // may run inside one of its own buttons.
    spent_ = true;
}

void QtSessionNotice::startTicking(std::function<void()> tick)
{
    tick_ = std::move(tick);
    if (!timer_) {
        timer_ = new QTimer;
        timer_->setInterval(1000);
        QObject::connect(timer_, &QTimer::timeout, [this] {
            // The tick may stop the clock; it runs from its own copy.
            if (auto tick = tick_)
                tick();
        });
    }
    timer_->start();
}

void QtSessionNotice::stopTicking()
{
    tick_ = nullptr;
    if (timer_)
        timer_->stop();
}

} // namespace qm
