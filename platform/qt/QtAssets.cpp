#include "QtAssets.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace qm {

QString AssetPath(const std::string& asset)
{
    if (asset == "indicator")
        return QStringLiteral(":/quillmere/indicator.png");
    if (asset == "about")
        return QStringLiteral(":/quillmere/about.bmp");
    return {};
}

QIcon ProgramIcon()
{
    // Qt's ico reader adds every image of the file, so each place picks the size it needs.
    return QIcon(QStringLiteral(":/quillmere/quillmere.ico"));
}

QIcon GreyIcon(const QIcon& icon)
{
    QIcon grey;
    for (const QSize& size : icon.availableSizes()) {
        QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGray(line[x]);
                line[x] = qRgba(g, g, g, qAlpha(line[x]));
            }
        }
        grey.addPixmap(QPixmap::fromImage(image));
    }
    return grey;
}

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
