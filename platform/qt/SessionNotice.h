#pragma once
// The notice before a session ends, on the Qt desktop: a small window above
// all others with the countdown and Cancel and Now, and the one-second timer.
// Cancel has the focus and is the default, so Enter typed into it by chance
// sends nothing; Escape and closing the window cancel too.
#include "SessionCountdown.h"

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QLabel;
class QPushButton;
class QTimer;

namespace qm {

class QtSessionNotice : public SessionNoticeView, public SecondTicker {
public:
    QtSessionNotice();
    ~QtSessionNotice() override;
    QtSessionNotice(const QtSessionNotice&) = delete;
    QtSessionNotice& operator=(const QtSessionNotice&) = delete;

    void showNotice(const std::string& caption, const std::string& text) override;
    void closeNotice() override;
    void startTicking(std::function<void()> tick) override;
    void stopTicking() override;

private:
    void make();
    QDialog* dialog_ = nullptr; // made on first use, deleted with this
    QLabel* text_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QTimer* timer_ = nullptr;
    std::function<void()> tick_;
    bool closing_ = false; // hidden by the countdown, not by the user
    bool spent_ = false;   // closed: the next notice is a new window
};

} // namespace qm
