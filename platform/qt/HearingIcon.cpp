#include "QtFrontEnd.h"

#include <QPainter>
#include <QPixmap>

namespace qm {

// The recognition indicator's square, in its colour and black border, over
// the lower right of every image: the tray says "hearing" with the picture
// the main window shows for it.
QIcon HearingIcon(const QIcon& icon)
{
    QIcon hearing;
    for (const QSize& size : icon.availableSizes()) {
        QPixmap pixmap = icon.pixmap(size);
        QPainter painter(&pixmap);
        const int side = size.width() * 9 / 16;
        const QRect square(size.width() - side, size.height() - side, side, side);
        painter.fillRect(square, Qt::black);
        painter.fillRect(square.adjusted(1, 1, -1, -1), QColor(26, 83, 161));
        painter.end();
        hearing.addPixmap(pixmap);
    }
    return hearing;
}

} // namespace qm
