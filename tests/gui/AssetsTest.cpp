// The pictures compiled into the program: the formats the other desktop's
// build relies on, and the pixels the windows show.
#include "GuiFixture.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qm;

namespace {

// If the resource cannot be opened, the failure is recorded and the returned bytes are empty, so
// the callers' size assertions stop the test.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// le reads a T at a byte offset in little-endian order, whatever the host's byte order, without
// checking bounds, so callers assert the size first.
template <class T>
T le(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<T>(b.constData() + at);
}

} // namespace

TEST(Assets, TheIconHoldsEightImagesInThreeDepths)
{
    const QByteArray ico = bytesOf(":/quillmere/quillmere.ico");
    // The file needs a 6-byte header plus eight 16-byte directory entries, 134 bytes, before any
    // entry is read.
    ASSERT_GE(ico.size(), 6 + 8 * 16);
    EXPECT_EQ(le<quint16>(ico, 0), 0);
    EXPECT_EQ(le<quint16>(ico, 2), 1) << "an icon, not a cursor";
    ASSERT_EQ(le<quint16>(ico, 4), 8);
    struct Entry {
        int side, bits;
    } expected[] = {
        {32, 4}, {16, 4}, {48, 8}, {32, 8}, {16, 8}, {48, 32}, {32, 32}, {16, 32},
    };
    for (int i = 0; i < 8; ++i) {
        // Entry i starts at 6 + 16 * i, so entry 2 is at byte 38; its width is at +0, height at
        // +1, colour count at +2, bit depth at +6, data size at +8 and data offset at +12.
        const qsizetype at = 6 + 16 * i;
        const auto side = static_cast<quint8>(ico[at]);
        const auto colours = static_cast<quint8>(ico[at + 2]);
        const quint16 bits = le<quint16>(ico, at + 6);
        const quint32 size = le<quint32>(ico, at + 8), offset = le<quint32>(ico, at + 12);
        EXPECT_EQ(side, expected[i].side) << "image " << i;
        EXPECT_EQ(static_cast<quint8>(ico[at + 1]), expected[i].side) << "image " << i;
        EXPECT_EQ(bits, expected[i].bits) << "image " << i;
        // Only the 4-bit images are expected to give a 16-colour count; the 8- and 32-bit entries
        // must store 0.
        EXPECT_EQ(colours, expected[i].bits == 4 ? 16 : 0) << "image " << i;
        // The image's bytes must lie inside the file before its header is read at offset.
        ASSERT_LE(qsizetype(offset) + qsizetype(size), ico.size()) << "image " << i;
        // Each image is a bitmap whose height counts the colour and mask halves.
        EXPECT_EQ(le<quint32>(ico, offset), 40u) << "image " << i;
        EXPECT_EQ(le<qint32>(ico, offset + 4), expected[i].side) << "image " << i;
        EXPECT_EQ(le<qint32>(ico, offset + 8), 2 * expected[i].side) << "image " << i;
        EXPECT_EQ(le<quint16>(ico, offset + 14), expected[i].bits) << "image " << i;
    }
    QImageReader reader(":/quillmere/quillmere.ico");
    EXPECT_EQ(reader.imageCount(), 8) << "Qt's ico plugin reads them all";
    QImage first;
    ASSERT_TRUE(reader.read(&first)) << reader.errorString().toStdString();
    EXPECT_EQ(first.size(), QSize(32, 32));
}

TEST(Assets, TheAboutPictureIsAnUncompressed24BitBitmap)
{
    const QByteArray bmp = bytesOf(":/quillmere/about.bmp");
    // 2359350 is the 54-byte header plus 1024 * 768 * 3 pixel bytes; a row of 3072 bytes is
    // already a multiple of 4, so no row padding is added.
    ASSERT_EQ(bmp.size(), 2359350);
    EXPECT_EQ(bmp.left(2), "BM");
    EXPECT_EQ(le<quint32>(bmp, 2), 2359350u);
    EXPECT_EQ(le<quint32>(bmp, 10), 54u) << "the pixels follow the 54-byte header";
    EXPECT_EQ(le<quint32>(bmp, 14), 40u);
    EXPECT_EQ(le<qint32>(bmp, 18), 1024);
    EXPECT_EQ(le<qint32>(bmp, 22), 768);
    EXPECT_EQ(le<quint16>(bmp, 28), 24);
    EXPECT_EQ(le<quint32>(bmp, 30), 0u) << "uncompressed";
    EXPECT_EQ(QImage::fromData(bmp, "BMP").size(), QSize(1024, 768));
}

TEST(Assets, TheIndicatorIsABlueSquareWithABlackBorderOnNothing)
{
    const QImage png(":/quillmere/indicator.png");
    const QImage bmp(QStringLiteral(QM_ASSETS_DIR "/indicator.bmp"));
    const QRgb clear = qRgba(0, 0, 0, 0), black = qRgba(0, 0, 0, 255), blue = qRgba(26, 83, 161, 255);
    struct Pixel {
        int x, y;
        QRgb colour;
    } table[] = {
        {0, 0, clear},   {7, 11, clear},  {8, 10, clear}, {8, 11, black},  {38, 11, black}, {39, 11, clear},
        {8, 41, black},  {38, 41, black}, {8, 42, clear}, {9, 12, blue},   {37, 40, blue},  {23, 26, blue},
        {49, 49, clear}, {9, 11, black},  {8, 12, black}, {37, 41, black},
    };
    // The same pixel table is checked against the compiled-in PNG and the BMP on disk, so the two
    // copies must agree.
    for (const QImage& image : {png, bmp}) {
        ASSERT_EQ(image.size(), QSize(50, 50));
        ASSERT_TRUE(image.hasAlphaChannel());
        // Converting to ARGB32 makes pixel() return plain alpha and colour values that compare
        // directly with the qRgba constants.
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (const auto& p : table)
            EXPECT_EQ(argb.pixel(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;
        int opaque = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x)
                opaque += qAlpha(argb.pixel(x, y)) != 0;
        // The table puts the black border at x and y from 8 to 38 inclusive, 31 pixels a side, so
        // exactly 961 pixels may be opaque.
        EXPECT_EQ(opaque, 31 * 31) << "nothing but the square shows";
    }
}

TEST(Assets, TheImageControlsShowTheirPicturesStretched)
{
    test::Gui app;
    app.seed();
    ASSERT_TRUE(app.start());
    app.f4();
    struct Case {
        const Image& image;
        QSize picture, box;
    } cases[] = {
        {app.f1().Image1, {50, 50}, {42, 34}},
        {app.f4().Image1, {1024, 768}, {144, 88}},
    };
    for (const auto& c : cases) {
        // If the control's widget is not a QLabel, the cast gives null, and the assertion below
        // catches it.
        auto* label = app.widget<QLabel>(c.image);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pixmap().size(), c.picture) << c.image.Name();
        EXPECT_TRUE(label->hasScaledContents()) << c.image.Name();
        // Each box is smaller than its picture (50x50 into 42x34, 1024x768 into 144x88), so only
        // scaled contents make the whole picture fit.
        EXPECT_EQ(label->size(), c.box) << c.image.Name();
    }
    // What the indicator draws: its blue, scaled into the box.
    const QImage shown = app.widget(app.f1().Image1)->grab().toImage();
    // Scaled from 50x50 into 42x34, the box's centre maps near pixel 25,25, inside the blue area
    // from 9 to 37.
    EXPECT_EQ(shown.pixel(shown.width() / 2, shown.height() / 2), qRgb(26, 83, 161));
}
