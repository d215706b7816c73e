/*
 * Checks whether each widget's caption fits in the part of the widget left uncovered, and shrinks
 * a window's font until every caption does. FitCaptions sets a point size on the window, rewraps
 * each option button's caption from the text SetOptionCaption stored in a widget property, then
 * asks CaptionFits about every child. CaptionFits measures labels, option buttons, push buttons
 * and group boxes against the area that uncovered leaves them, using inside. Option captions must
 * be set through SetOptionCaption, so that the unwrapped text stays available for rewrapping at
 * each trial size.
 */
#include "CaptionFit.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QVariant>

#include <algorithm>

namespace qm {

namespace {

// Widget property that holds an option button's unwrapped caption; FitCaptions reads it back at
// each trial size.
constexpr const char* kCaptionProperty = "qmCaption";
// FitCaptions tries 8, 7.5, 7, 6.5 and 6 points in that order, so at most five sizes.
constexpr double kLargestPoints = 8.0, kSmallestPoints = 6.0;
// A height no caption reaches, so boundingRect is limited only by the box width and reports the
// full wrapped height.
constexpr int kUnbounded = 1 << 20;

// The widget's rectangle, in its own coordinates, less what a later sibling
// (drawn over it) covers on its right: the add window's phrase label runs
// under the phrase box, and each column header touches the top row of a list.
QRect uncovered(const QWidget& w)
{
    QRect r = w.geometry();
    if (QWidget* parent = w.parentWidget()) {
        const QObjectList& siblings = parent->children();
        const auto self = std::find(siblings.begin(), siblings.end(), &w);
        // Only children after the widget in the parent's list are checked, and nothing is checked
        // when the widget is not found there; each match narrows r, so the leftmost covering
        // sibling sets the final right edge.
        for (auto it = self == siblings.end() ? self : self + 1; it != siblings.end(); ++it) {
            auto* other = qobject_cast<QWidget*>(*it);
            if (!other || other->isHidden() || other->isWindow())
                continue;
            // Only what covers the widget's middle row can cover its text.
            const QRect o = other->geometry();
            const int middle = r.center().y();
            // A sibling whose left edge is at or left of the widget's own left edge is ignored.
            // Example: a widget spanning x 10 to 109 and a sibling starting at x 60 give a right
            // edge of 59, a width of 50.
            if (o.top() <= middle && o.bottom() >= middle && o.left() > r.left() && o.left() <= r.right())
                r.setRight(o.left() - 1);
        }
    }
    // Moved to the origin so it matches contentsRect and the style rectangles, which are in the
    // widget's own coordinates.
    return QRect(QPoint(0, 0), r.size());
}

// Whether the text, laid out as the style draws it, stays inside the box.
bool inside(const QWidget& w, const QRect& box, const QString& text, int flags)
{
    const QFontMetrics fm(w.font(), const_cast<QWidget*>(&w));
    // TextShowMnemonic treats an "&" marker as the style does, as an underline and not as a drawn
    // character.
    const QRect need = fm.boundingRect(QRect(0, 0, box.width(), kUnbounded), flags | Qt::TextShowMnemonic, text);
    if (need.width() > box.width() || need.height() > box.height())
        return false;
    if (flags & Qt::TextWordWrap) {
        // A word wider than the box is not broken: it overflows.
        for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            if (fm.horizontalAdvance(word) > box.width())
                return false;
    }
    return true;
}

QRect optionTextRect(const QRadioButton& button, const QRect& area)
{
    QStyleOptionButton opt;
    opt.initFrom(&button);
    opt.rect = area;
    const QStyle* style = button.style();
    // The text begins after the round indicator and the gap the style puts after it.
    const int mark = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, &button) +
                     style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &opt, &button);
    return area.adjusted(mark, 0, 0, 0);
}

} // namespace

bool CaptionFits(const QWidget& widget)
{
    const QRect area = uncovered(widget);
    if (auto* label = qobject_cast<const QLabel*>(&widget)) {
        // An empty label, or one showing a picture, has no caption that could overflow.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return true;
        return inside(widget, label->contentsRect().intersected(area), label->text(),
                      label->wordWrap() ? Qt::TextWordWrap : 0);
    }
    if (auto* option = qobject_cast<const QRadioButton*>(&widget))
        return inside(widget, optionTextRect(*option, area), option->text(), 0);
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.rect = area;
        const QRect text =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, button).intersected(area);
        return inside(widget, text, button->text(), 0);
    }
    if (auto* frame = qobject_cast<const QGroupBox*>(&widget)) {
        if (frame->title().isEmpty())
            return true;
        QStyleOptionGroupBox opt;
        opt.initFrom(frame);
        opt.rect = area;
        opt.text = frame->title();
        opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect label = frame->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, frame);
        // Only the title must lie wholly inside the uncovered area; the frame is not measured.
        return area.contains(label);
    }
    // Any other kind of widget counts as fitting.
    return true;
}

QString WrapOption(const QRadioButton& button, const QString& caption)
{
    const QRect box = optionTextRect(button, uncovered(button));
    const QFontMetrics fm(button.font(), const_cast<QRadioButton*>(&button));
    // A caption that fits on one line is returned unchanged, with no line breaks.
    if (fm.horizontalAdvance(caption) <= box.width())
        return caption;
    QStringList lines;
    // Greedy fill: a word joins the last line while the joined width stays within the box, else it
    // starts a new line; a word wider than the box gets a line of its own.
    for (const QString& word : caption.split(u' ', Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && fm.horizontalAdvance(lines.last() + u' ' + word) <= box.width())
            lines.last() += u' ' + word;
        else
            lines.append(word);
    }
    const QString wrapped = lines.join(u'\n');
    // When the wrapped lines are still too wide or too tall, the single-line caption is kept.
    return inside(button, box, wrapped, 0) ? wrapped : caption;
}

void SetOptionCaption(QRadioButton& button, const QString& caption)
{
    // Stored before wrapping so FitCaptions can rewrap from the original text after a font change.
    button.setProperty(kCaptionProperty, caption);
    button.setText(WrapOption(button, caption));
}

double FitCaptions(QWidget& window)
{
    const QList<QWidget*> widgets = window.findChildren<QWidget*>();
    QFont font = window.font();
    double points = kLargestPoints;
    for (;; points -= 0.5) {
        font.setPointSizeF(points);
        // Children that set no font of their own take the window's font.
        window.setFont(font);
        bool fits = true;
        for (QWidget* w : widgets) {
            if (auto* option = qobject_cast<QRadioButton*>(w))
                option->setText(WrapOption(*option, option->property(kCaptionProperty).toString()));
            // Every option is rewrapped at each size, even after a failure; the && stops calling
            // CaptionFits once any widget has failed.
            fits = fits && CaptionFits(*w);
        }
        // At the smallest size the search stops even when something still overflows, and 6 is
        // returned.
        if (fits || points <= kSmallestPoints)
            return points;
    }
}

} // namespace qm
