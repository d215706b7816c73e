// The windows from the keyboard, in-process: the whole Tab cycle of the add
// window, and the names a screen reader reads for each box, list and picture.
#include "GuiFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

using namespace qm;
using qm::test::Gui;

namespace {

struct Started : Gui {
    Started()
    {
        seed();
        EXPECT_TRUE(start());
    }
};

// What a screen reader says a control is: the label that labels it, where
// one does (a drop-down list here answers its current item as its name),
// else its own name.
QString accessibleName(QWidget* w)
{
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    if (!a)
        return QString();
    for (const auto& [label, relation] : a->relations(QAccessible::Label))
        if (label)
            return label->text(QAccessible::Name);
    return a->text(QAccessible::Name);
}

// Activates a window and waits until the application says so.
bool active(QWidget* top)
{
    top->activateWindow();
    return QTest::qWaitForWindowActive(top);
}

} // namespace

TEST(QtKeyboard, TabVisitsEachSetOfOptionButtonsOnceAndTheArrowsChoose)
{
    Started app;
    app.f1().mnu_addnewword_Click();
    Form3& f3 = app.f3();
    QWidget* add = app.window(f3);
    ASSERT_TRUE(active(add));
    auto focus = [] { return QApplication::focusWidget(); };
    EXPECT_EQ(focus(), app.widget(f3.Text1)) << "the window opens on the phrase box";

    auto tabs = [&](Qt::Key key, int times) {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(focus(), key);
    };
    // The whole cycle, by the tab positions: each container's option buttons are one stop.
    std::vector<QWidget*> cycle;
    for (int i = 0; i < 10; ++i) {
        tabs(Qt::Key_Tab, 1);
        cycle.push_back(focus());
    }
    const std::vector<QWidget*> expected = {app.widget(f3.Text3),    app.widget(f3.Command1), app.widget(f3.Command2),
                                            app.widget(f3.Command3), app.widget(f3.Option1),  app.widget(f3.Option2),
                                            app.widget(f3.Combo1),   app.widget(f3.Option7),  app.widget(f3.Text1),
                                            app.widget(f3.Text3)};
    EXPECT_EQ(cycle, expected);
    tabs(Qt::Key_Backtab, 2);
    EXPECT_EQ(focus(), app.widget(f3.Option7)) << "Shift+Tab goes back round";

    // Up from the first of the window's five wraps to the last, choosing it as a click does.
    tabs(Qt::Key_Tab, 6);
    ASSERT_EQ(focus(), app.widget(f3.Option1));
    QTest::keyClick(focus(), Qt::Key_Up);
    EXPECT_EQ(focus(), app.widget(f3.Option10));
    EXPECT_EQ(f3.selectedKind(), "Show");
    EXPECT_FALSE(app.widget(f3.Text3)->isEnabled()) << "the click's handler ran";
    // Frame2's "Winamp Commands" disables every kind: they are no stop while so.
    tabs(Qt::Key_Tab, 2);
    ASSERT_EQ(focus(), app.widget(f3.Option7));
    QTest::keyClick(focus(), Qt::Key_Space);
    EXPECT_TRUE(f3.Option7.Value());
    tabs(Qt::Key_Backtab, 1);
    EXPECT_EQ(focus(), app.widget(f3.Combo1));
    tabs(Qt::Key_Backtab, 1);
    EXPECT_EQ(focus(), app.widget(f3.Command2)) << "the disabled kinds and Browse are passed by";

    // Enter presses the focused button: Close.
    QTest::keyClick(focus(), Qt::Key_Return);
    Gui::deleteDeferred();
    EXPECT_FALSE(f3.Visible());
}

TEST(QtKeyboard, BoxesListsAndPicturesHaveNamesForScreenReaders)
{
    Started app;
    Form1& f1 = app.f1();
    app.f1().mnu_addnewword_Click();
    app.f1().mnu_wordlist_Click();
    app.f1().mnu_about_Click();
    Form2& f2 = app.f2();
    Form3& f3 = app.f3();
    const std::vector<std::pair<QWidget*, QString>> names = {
        {app.widget(f1.List1), "Word/Phrase"},
        {app.widget(f1.List3), "Command"},
        {app.widget(f1.List2), "File\\Message"},
        {app.widget(f1.Image1), "Hearing speech"},
        {app.widget(f2.List1), "Word/Phrase"},
        {app.widget(f2.List2), "Command"},
        {app.widget(f2.List3), "File/Message"},
        {app.widget(f3.Text1), "Word/Phrase:"},
        {app.widget(f3.Text3), "Locate the executable"},
        {app.widget(f3.Combo1), "Winamp Commands"},
        {app.widget(f3.Option4), "Message Prompt"},
        {app.widget(f3.Command1), "Save"},
        {app.widget(app.f4().Image1), "Quillmere Voice Command"},
    };
    for (const auto& [widget, name] : names) {
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(accessibleName(widget), name)
            << widget->objectName().toStdString() << " of " << widget->window()->windowTitle().toStdString();
    }
}
