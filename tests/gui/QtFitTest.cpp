// The windows at the density of the test's screen (QM_TEST_DPI, 96 unless
// told; ctest runs these at 96, 144 and 192): every caption fits its control,
// measured here with QFontMetrics, and every window fits the screen.
// Also the message box and the tray menu as the user sees them.
#include "GuiFixture.h"
#include "WindowPlacement.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qm;
using qm::test::Gui;

namespace {

// The density the test expects of its screen: QM_TEST_DPI when set, else 96. A set but non-numeric
// value reads as 0, and the DPI assertion in EveryCaptionFitsItsControl then fails.
double screenDpi()
{
    return qEnvironmentVariableIsSet("QM_TEST_DPI") ? qEnvironmentVariableIntValue("QM_TEST_DPI") : 96;
}

// Seeds the data, starts the program, then opens the Add, Word List and About windows through the
// main window's menu handlers, so every window and all its widgets exist before any measuring.
struct AllOpen : Gui {
    AllOpen()
    {
        seed();
        EXPECT_TRUE(start());
        f1().mnu_addnewword_Click();
        f1().mnu_wordlist_Click();
        f1().mnu_about_Click();
    }
    std::vector<Form*> forms() { return {&f1(), &f2(), &f3(), &f4()}; }
};

// The width a caption may take: up to the first later sibling that covers
// the control's middle row, since that sibling is drawn over it.
int clearWidth(const QWidget& w)
{
    const QRect r = w.geometry();
    int width = r.width();
    const QObjectList& siblings = w.parentWidget()->children();
    // The scan starts just after w in its parent's child list, since only siblings later in that
    // list are drawn over it; hidden widgets and separate windows are skipped.
    for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(&w)) + 1; i < siblings.size(); ++i) {
        auto* other = qobject_cast<QWidget*>(siblings[i]);
        if (!other || other->isWindow() || other->isHidden())
            continue;
        const QRect o = other->geometry();
        // A sibling narrows the room only when its left edge lies inside the control and it spans
        // the control's middle row. Example: control at x 10..109, middle y 20; a sibling at left
        // 60 covering y 20 cuts the width to 50.
        if (o.left() > r.left() && o.left() <= r.right() && o.top() <= r.center().y() && o.bottom() >= r.center().y())
            width = std::min(width, o.left() - r.left());
    }
    return width;
}

// Why the caption does not fit, or empty when it does.
std::string misfit(const QWidget& w)
{
    // Passing the widget as the paint device makes the metrics follow that widget's screen density
    // rather than a default one.
    const QFontMetrics fm(w.font(), const_cast<QWidget*>(&w));
    QStyle* style = w.style();
    const int width = clearWidth(w), height = w.height();
    // Each line of a caption must fit the room on its own. The height allowed is one line height
    // plus lineSpacing for each further line: two lines at height 16 and spacing 17 need 33 px.
    auto lines = [&](const QString& text, int room) -> std::string {
        const QStringList all = text.split(u'\n');
        for (const QString& line : all)
            if (fm.horizontalAdvance(line) > room)
                return '"' + line.toStdString() + "\" is " + std::to_string(fm.horizontalAdvance(line)) +
                       " px wide, the room " + std::to_string(room) + " px";
        const int tall = fm.height() + fm.lineSpacing() * static_cast<int>(all.size() - 1);
        if (tall > height)
            return '"' + text.toStdString() + "\" is " + std::to_string(tall) + " px tall, the control " +
                   std::to_string(height) + " px";
        return {};
    };
    if (auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->text().isEmpty())
            return {};
        // The 10000 px tall box means only the width limits the wrapping, and the returned height
        // is what the wrapped text needs.
        const QRect need = fm.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, label->text());
        if (need.width() > width || need.height() > height)
            return '"' + label->text().toStdString() + "\" needs " + std::to_string(need.width()) + "x" +
                   std::to_string(need.height()) + " px, the label has " + std::to_string(width) + "x" +
                   std::to_string(height);
        return {};
    }
    // A radio button's text shares its width with the round indicator and the gap after it, so
    // both are taken from the room.
    if (auto* option = qobject_cast<const QRadioButton*>(&w))
        return lines(option->text(), width - style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) -
                                         style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing));
    if (auto* button = qobject_cast<const QPushButton*>(&w))
        return lines(button->text(), width - 2 * style->pixelMetric(QStyle::PM_ButtonMargin));
    if (auto* frame = qobject_cast<const QGroupBox*>(&w))
        return lines(frame->title(), width - 2 * fm.averageCharWidth());
    // Other widget types have no caption check and always count as fitting.
    return {};
}

} // namespace

TEST(QtCaptions, EveryCaptionFitsItsControl)
{
    AllOpen app;
    // The measurements mean nothing unless the front end reports the density this run was started
    // for.
    ASSERT_DOUBLE_EQ(app.frontEnd.dpiX(), screenDpi()) << "the test's screen is not at QM_TEST_DPI";
    int captions = 0;
    for (Form* form : app.forms()) {
        for (Control* c : form->Controls()) {
            const QWidget* w = app.widget(*c);
            ASSERT_NE(w, nullptr) << form->Name() << "." << c->Name();
            const std::string why = misfit(*w);
            // ASSERT stops at the first misfit, so only one caption is reported per run at a given
            // DPI.
            ASSERT_EQ(why, "") << form->Name() << "." << c->Name() << " at " << screenDpi() << " DPI";
            // Only non-empty captions are counted, so a run that found few or empty controls
            // cannot pass the check below.
            captions += !c->Caption().empty();
        }
        // Readable still: never below 6 points.
        EXPECT_GE(app.window(*form)->font().pointSizeF(), 6.0) << form->Name();
    }
    EXPECT_GE(captions, 25) << "the captions of the four windows";
    // Two-line option buttons take their caption on two lines.
    EXPECT_EQ(app.widget<QRadioButton>(app.f3().Option8)->text(), "No Winamp\nCommands");
    // The main window keeps the size the layout was drawn for where it fits.
    if (screenDpi() == 96) {
        // At 96 DPI no shrinking is needed, so the main window keeps its 8-point font.
        EXPECT_DOUBLE_EQ(app.window(app.f1())->font().pointSizeF(), 8.0);
    }
}

TEST(QtCaptions, ACaptionSetLaterStillFits)
{
    AllOpen app;
    // This caption is longer than the option was sized for; the test expects the window's font to
    // be reduced below 8 points so the caption still fits.
    app.f3().Option4.setCaption("Message Prompts");
    EXPECT_EQ(misfit(*app.widget(app.f3().Option4)), "");
    EXPECT_LT(app.window(app.f3())->font().pointSizeF(), 8.0);
}

TEST(QtScreen, EveryWindowFitsTheScreenAtItsDensity)
{
    AllOpen app;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The checks below assume a 1366x768 working area; another screen size stops the test here
    // rather than giving misleading results.
    ASSERT_EQ(area.size(), QSize(1366, 768));
    for (Form* form : app.forms()) {
        QWidget* w = app.window(*form);
        ASSERT_TRUE(w->isVisible()) << form->Name();
        // The offscreen screen draws no frame: leave room for a usual one.
        const QRect framed = w->geometry().marginsAdded(ExpectedFrame(w->fontMetrics().height()));
        const std::string where = form->Name() + " at " + std::to_string(screenDpi()) +
                                  " DPI: " + std::to_string(framed.x()) + "," + std::to_string(framed.y()) + " " +
                                  std::to_string(framed.width()) + "x" + std::to_string(framed.height());
        EXPECT_LE(framed.width(), area.width()) << where;
        EXPECT_LE(framed.height(), area.height()) << where;
        // Where the About window goes is the window manager's choice.
        if (form->Style().placement != Placement::SystemDefault) {
            EXPECT_TRUE(area.contains(framed)) << where;
        }
    }
}

TEST(QtScreen, MessageBoxesStayInFrontAndShowTheirWholeTitle)
{
    Gui::clearQuit();
    QtDesktop desktop;
    bool seen = false;
    // The check is queued before messageBox is called. It runs from the event loop that shows the
    // box, finds the box as the active modal widget, and clicks its one button so the call can
    // return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seen = true;
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(box->windowTitle(), "Quillmere Voice Command");
        EXPECT_EQ(box->text(), "Time for a break");
        const QFontMetrics fm(box->font());
        // The room asked for is the title's width plus six line heights, left for the frame's icon
        // and buttons around the title.
        EXPECT_GE(box->width(), fm.horizontalAdvance(box->windowTitle()) + 6 * fm.height())
            << "the window manager would cut the title";
        ASSERT_EQ(box->buttons().size(), 1);
        box->buttons().first()->click();
    });
    desktop.messageBox("Time for a break");
    // Proves the queued check ran at all; an ASSERT failing inside the lambda leaves only that
    // lambda.
    EXPECT_TRUE(seen);
}

TEST(QtMenus, TheTrayMenuShowsItsFiveCommands)
{
    AllOpen app;
    QStringList captions;
    Gui::clearQuit();
    // Same pattern as the message box: the check runs once the menu is up as the active pop-up,
    // reads its captions and closes it so the right-click handler returns.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no pop-up menu opened";
        for (QAction* a : menu->actions())
            captions << a->text();
        menu->close();
    });
    app.f1().Tray_RightButtonUp();
    EXPECT_EQ(captions, (QStringList{"Hide", "Show", "Disable", "Enable", "About"}));
}
