/*
 * Makes the Qt widget for each control model and keeps the two in step in both directions.
 * BindControl picks the widget by the model's dynamic type, falling back to a label for any other
 * control. It then sets the widget's name, its rectangle in pixels, its tool tip and its enabled
 * and hidden state. Each bind function sets an observer on the model that copies changes into the
 * widget under a QSignalBlocker, so the widget's own signals do not echo them back. It also
 * connects the widget's user signals to the model's user methods inside guarded, which names the
 * form's handler and reports a failure through the site's callback.
 */
#include "QtControlBindings.h"

#include "CaptionFit.h"
#include "Controls.h"
#include "Image.h"
#include "ListBox.h"
#include "QtAssets.h"
#include "QtText.h"
#include "WindowGeometry.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <memory>

namespace qm {

namespace {

void showRow(QListWidget* list, int row)
{
    // Setting only a different row spares a needless change; the first call runs before the
    // selection handler is connected, so the model's starting row raises no Click.
    if (list->currentRow() != row)
        list->setCurrentRow(row);
}

// The state every control shares. Returns whether the change was one of them.
bool applyCommon(Change c, const Control& model, QWidget* w)
{
    // Both changes are read back from the model, so the widget shows what the model holds rather
    // than what was asked.
    switch (c) {
    case Change::Enabled:
        w->setEnabled(model.Enabled());
        return true;
    case Change::Visible:
        w->setVisible(model.Visible());
        return true;
    default:
        return false;
    }
}

QWidget* bindList(ListBox* list, QWidget* parent, const ControlSite& site)
{
    auto* lw = new QListWidget(parent);
    lw->setSelectionMode(QAbstractItemView::SingleSelection);
    lw->setUniformItemSizes(true);
    // Rebuilds every row from the model's items in one addItems call; it runs at bind time and on
    // Change::Items.
    auto fill = [lw, list] {
        QStringList items;
        items.reserve(list->ListCount());
        for (const std::string& item : list->Items())
            items.append(text(item));
        lw->clear();
        lw->addItems(items);
    };
    fill();
    showRow(lw, list->ListIndex());
    // A reload appends up to 32,767 rows to each of six lists, one
    // notification a row. Appends are gathered and added at once at the
    // end of the event loop's turn, or before any other change to the
    // list; inserting them one by one costs about three times as much.
    auto pending = std::make_shared<QStringList>();
    // An empty batch returns at once, so a queued flush that arrives after another change already
    // flushed does nothing.
    auto flush = [lw, pending] {
        if (pending->isEmpty())
            return;
        const QSignalBlocker quiet(lw);
        lw->addItems(*pending);
        pending->clear();
    };
    list->setObserver([lw, list, fill, pending, flush](Change ch, int index) {
        // Only an append goes into the batch, meaning a row placed after every shown and pending
        // row. With 10 rows shown and 3 pending, index 13 is batched, while index 5 flushes first
        // and is then inserted. Only the first append of a batch queues the flush.
        if (ch == Change::ItemAdded && index == lw->count() + pending->size()) {
            if (pending->isEmpty())
                QMetaObject::invokeMethod(lw, flush, Qt::QueuedConnection);
            pending->append(text(list->List(index)));
            return;
        }
        // Flushed first so that the model's indexes match the widget's rows: removing index 12
        // needs the pending rows 10 to 12 to be present.
        flush();
        const QSignalBlocker quiet(lw);
        switch (ch) {
        case Change::ItemAdded:
            lw->insertItem(index, text(list->List(index)));
            break;
        case Change::ItemRemoved:
            delete lw->takeItem(index);
            break;
        case Change::Cleared:
            lw->clear();
            break;
        case Change::Items:
            fill();
            break;
        default:
            applyCommon(ch, *list, lw);
            break;
        }
        // Appends return before reaching this, so the current row is not moved for them.
        showRow(lw, list->ListIndex());
    });
    // Only a row the user selects: changes from the model arrive with
    // signals blocked, and the current row that Qt gives a list when it
    // takes the focus is not selected. Taking it for a choice would let the
    // word list's Delete remove an entry that the user never chose.
    QObject::connect(lw, &QListWidget::itemSelectionChanged, lw, [failed = site.failed, form = site.form, lw, list] {
        const QList<QListWidgetItem*> chosen = lw->selectedItems();
        // Row -1 when nothing is selected; a row equal to ListIndex is the model's own choice, so
        // it raises no second Click.
        const int row = chosen.isEmpty() ? -1 : lw->row(chosen.first());
        if (row >= 0 && row != list->ListIndex())
            guarded(*failed, handlerName(*form, *list, "Click"), [&] { list->userSelect(row); });
    });
    // A double click is passed on to the model with no row; it uses the selection it already
    // holds.
    QObject::connect(lw, &QListWidget::itemDoubleClicked, lw, [failed = site.failed, form = site.form, list] {
        guarded(*failed, handlerName(*form, *list, "DblClick"), [&] { list->userDoubleClick(); });
    });
    return lw;
}

QWidget* bindTextBox(TextBox* box, QWidget* parent, const ControlSite& site)
{
    auto* edit = new QLineEdit(parent);
    // Set before textEdited is connected; textEdited comes only from the user's typing, never from
    // setText.
    edit->setText(text(box->Text()));
    box->setObserver([edit, box](Change ch, int) {
        const QSignalBlocker quiet(edit);
        if (ch == Change::Text) {
            // Compared first, so that the model's echo of what the user just typed leaves the
            // edit, and its cursor, alone.
            if (edit->text() != text(box->Text()))
                edit->setText(text(box->Text()));
        } else {
            applyCommon(ch, *box, edit);
        }
    });
    QObject::connect(edit, &QLineEdit::textEdited, edit,
                     [failed = site.failed, form = site.form, edit, box](const QString& typed) {
                         guarded(*failed, handlerName(*form, *box, "Change"), [&] {
                             // A refused text (a pasted line break) leaves the box as the model has it.
                             if (!box->userSetText(typed.toStdString()) && edit->text() != text(box->Text())) {
                                 const QSignalBlocker quiet(edit);
                                 edit->setText(text(box->Text()));
                             }
                         });
                     });
    return edit;
}

QWidget* bindCombo(ComboBox* combo, QWidget* parent, const ControlSite& site)
{
    auto* cb = new QComboBox(parent);
    cb->setEditable(true);
    // The list holds the model's items only: Return must not add the typed text,
    // and no completion may change the text behind the model's back.
    cb->setInsertPolicy(QComboBox::NoInsert);
    cb->setCompleter(nullptr);
    // The index is set before the text because choosing an item replaces the edit text; setting
    // the text afterwards keeps the model's text when it differs from the item.
    auto sync = [cb, combo] {
        const QSignalBlocker quiet(cb);
        if (cb->currentIndex() != combo->ListIndex())
            cb->setCurrentIndex(combo->ListIndex());
        if (cb->currentText() != text(combo->Text()))
            cb->setEditText(text(combo->Text()));
    };
    for (const std::string& item : combo->Items())
        cb->addItem(text(item));
    sync();
    combo->setObserver([cb, combo, sync](Change ch, int index) {
        {
            // The blocker ends with this block, before sync opens its own; a change handled by
            // applyCommon returns without syncing.
            const QSignalBlocker quiet(cb);
            switch (ch) {
            case Change::ItemAdded:
                cb->insertItem(index, text(combo->List(index)));
                break;
            case Change::Cleared:
                cb->clear();
                break;
            case Change::Selection:
            case Change::Text:
                break;
            default:
                applyCommon(ch, *combo, cb);
                return;
            }
        }
        sync();
    });
    // After the model's handler runs, sync shows what the model kept, which may differ from the
    // item the user picked.
    QObject::connect(cb, &QComboBox::activated, cb, [failed = site.failed, form = site.form, combo, sync](int index) {
        guarded(*failed, handlerName(*form, *combo, "Click"), [&] { combo->userSelect(index); });
        sync();
    });
    // Typing in the edit field goes to the model as a Change; sync then puts back any text the
    // model altered or refused.
    QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb,
                     [failed = site.failed, form = site.form, combo, sync](const QString& typed) {
                         guarded(*failed, handlerName(*form, *combo, "Change"),
                                 [&] { combo->userSetText(typed.toStdString()); });
                         sync();
                     });
    return cb;
}

QWidget* bindOption(OptionButton* option, QWidget* parent, const ControlSite& site)
{
    auto* rb = new QRadioButton(parent);
    SetOptionCaption(*rb, plainCaption(option->Caption()));
    // The form groups its option buttons by container; Qt must not group them again.
    rb->setAutoExclusive(false);
    rb->setChecked(option->Value());
    // A new caption may need another width, so every caption of the window is fitted again.
    option->setObserver([rb, option, top = site.top](Change ch, int) {
        const QSignalBlocker quiet(rb);
        if (ch == Change::Checked) {
            rb->setChecked(option->Value());
        } else if (ch == Change::Caption) {
            SetOptionCaption(*rb, plainCaption(option->Caption()));
            FitCaptions(*top);
        } else
            applyCommon(ch, *option, rb);
    });
    // Qt toggles the button before this runs; the model's Value decides what stays shown.
    QObject::connect(rb, &QAbstractButton::clicked, rb, [failed = site.failed, form = site.form, rb, option] {
        guarded(*failed, handlerName(*form, *option, "Click"), [&] { option->userClick(); });
        // A click on a chosen button stays chosen, whatever Qt toggled.
        const QSignalBlocker quiet(rb);
        rb->setChecked(option->Value());
    });
    return rb;
}

QWidget* bindButton(CommandButton* button, QWidget* parent, const ControlSite& site)
{
    auto* pb = new QPushButton(plainCaption(button->Caption()), parent);
    // Without this, a button in a dialog becomes the default whenever it holds the focus, and
    // Return presses it.
    pb->setAutoDefault(false);
    button->setObserver([pb, button, top = site.top](Change ch, int) {
        if (ch == Change::Caption) {
            pb->setText(plainCaption(button->Caption()));
            FitCaptions(*top);
        } else
            applyCommon(ch, *button, pb);
    });
    QObject::connect(pb, &QPushButton::clicked, pb, [failed = site.failed, form = site.form, button] {
        guarded(*failed, handlerName(*form, *button, "Click"), [&] { button->userClick(); });
    });
    return pb;
}

QWidget* bindFrame(Frame* frame, QWidget* parent, const ControlSite& site)
{
    // Controls whose container is this frame are later made as children of this group box.
    auto* group = new QGroupBox(text(frame->Caption()), parent);
    frame->setObserver([group, frame, top = site.top](Change ch, int) {
        if (ch == Change::Caption) {
            group->setTitle(text(frame->Caption()));
            FitCaptions(*top);
        } else
            applyCommon(ch, *frame, group);
    });
    return group;
}

QWidget* bindImage(Image* image, QWidget* parent)
{
    auto* picture = new QLabel(parent);
    // The picture is stretched to the box, whatever its own size.
    picture->setScaledContents(true);
    // An unknown asset gives an empty path, so the pixmap is null and the label shows nothing.
    picture->setPixmap(QPixmap(AssetPath(image->Asset())));
    image->setObserver([picture, image](Change ch, int) { applyCommon(ch, *image, picture); });
    return picture;
}

QWidget* bindLabel(Control& c, QWidget* parent, const ControlSite& site)
{
    // Plain text, so "<b>" shows as three characters; wrapped and set at the top left, as the
    // caption sits in the control's box.
    auto* label = new QLabel(labelText(c.Caption()), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    // Holds the control by reference, so the observer has to be cleared before the control goes.
    c.setObserver([label, &c, top = site.top](Change ch, int) {
        if (ch == Change::Caption) {
            label->setText(labelText(c.Caption()));
            FitCaptions(*top);
        } else
            applyCommon(ch, c, label);
    });
    return label;
}
} // namespace

QRect ControlPixels(const ControlSite& site, const Twips& t)
{
    // Horizontal values use dpiX and vertical ones use dpiY; the left edge and the width scale
    // alike.
    return QRect(TwipsToPixels(t.left, site.dpiX), TwipsToPixels(t.top, site.dpiY), TwipsToPixels(t.width, site.dpiX),
                 TwipsToPixels(t.height, site.dpiY));
}

QWidget* BindControl(Control& c, QWidget* parent, const ControlSite& site)
{
    QWidget* made = nullptr;
    if (auto* list = dynamic_cast<ListBox*>(&c))
        made = bindList(list, parent, site);
    else if (auto* box = dynamic_cast<TextBox*>(&c))
        made = bindTextBox(box, parent, site);
    else if (auto* combo = dynamic_cast<ComboBox*>(&c))
        made = bindCombo(combo, parent, site);
    else if (auto* option = dynamic_cast<OptionButton*>(&c))
        made = bindOption(option, parent, site);
    else if (auto* button = dynamic_cast<CommandButton*>(&c))
        made = bindButton(button, parent, site);
    else if (auto* frame = dynamic_cast<Frame*>(&c))
        made = bindFrame(frame, parent, site);
    else if (auto* image = dynamic_cast<Image*>(&c))
        made = bindImage(image, parent);
    else
        made = bindLabel(c, parent, site);

    // The object name is the control's Name, so the widget can be found by that name.
    made->setObjectName(text(c.Name()));
    made->setGeometry(ControlPixels(site, c.Geometry()));
    if (!c.ToolTipText().empty())
        made->setToolTip(text(c.ToolTipText()));
    made->setEnabled(c.Enabled());
    // Only hidden, never shown here: a visible control appears when its parent is shown.
    if (!c.Visible())
        made->hide();
    return made;
}

} // namespace qm
