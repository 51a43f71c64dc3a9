// At a scale of 2 the artwork is drawn from device pixels of its own: its edges are as sharp as
// its rendering at a scale of 1, enlarged pixel by pixel, and it shows detail of its own rather
// than that enlargement; sizes stay as the twips give them.
#include "core/run.h"
#include "tests/support/scripted.h"
#include "ui/controls/picture_button.h"
#include "ui/frm_zorvel.h"
#include "ui/picture.h"

#include <QApplication>
#include <QtTest>

using namespace kestova;

namespace {

// The mean square step between neighbouring pixels of an image's grey values: low where edges
// are blurred.
double sharpness(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    int steps = 0;
    for (int y = 0; y + 1 < grey.height(); ++y) {
        const uchar* line = grey.constScanLine(y);
        const uchar* below = grey.constScanLine(y + 1);
        for (int x = 0; x + 1 < grey.width(); ++x) {
            const double right = line[x + 1] - line[x];
            const double down = below[x] - line[x];
            sum += right * right + down * down;
            steps += 2;
        }
    }
    return sum / steps;
}

int differingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += qGray(a.pixel(x, y)) != qGray(b.pixel(x, y));
    return count;
}

} // namespace

class TestHiDpi : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void artworkCarriesTheRatio();
    void buttonsAreSharp_data();
    void buttonsAreSharp();
};

void TestHiDpi::artworkCarriesTheRatio()
{
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
    const QPixmap logo = artwork(QStringLiteral("logo"), QSize(61, 24));
    QCOMPARE(logo.devicePixelRatio(), 2.0);
    QCOMPARE(logo.size(), QSize(122, 48));
    QCOMPARE(logo.deviceIndependentSize().toSize(), QSize(61, 24));
}

void TestHiDpi::buttonsAreSharp_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QSize>("size");
    QTest::newRow("play from start") << 0 << "gp0_up" << QSize(30, 23);
    QTest::newRow("picture size") << 3 << "gp3_up" << QSize(29, 23);
    QTest::newRow("quit") << 4 << "gp4_up" << QSize(80, 23);
}

void TestHiDpi::buttonsAreSharp()
{
    QFETCH(int, index);
    QFETCH(QString, picture);
    QFETCH(QSize, size);
    test::TestRun run;
    run->media.gHasVideo = true;
    FrmZorvel& window = frmZorvel(run->windows());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Geometry in logical pixels is what the twips give, whatever the scale.
    QCOMPARE(window.size(), QSize(91, 195));
    PictureButton* button = window.gp(index);
    const QRect area(
        button->mapTo(&window,
            QPoint((button->width() - size.width()) / 2, (button->height() - size.height()) / 2)),
        size);
    const QPixmap shown = window.grab(area);
    QCOMPARE(shown.devicePixelRatio(), 2.0);
    const QImage crop = shown.toImage();
    QCOMPARE(crop.size(), size * 2);
    const QImage enlarged = artwork(picture, size, 1.0)
                                .toImage()
                                .scaled(size * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const double ours = sharpness(crop);
    const double reference = sharpness(enlarged);
    QVERIFY2(ours >= 0.8 * reference,
        qPrintable(QStringLiteral("%1 against %2").arg(ours).arg(reference)));
    // Drawn from its own device pixels, not from the enlargement.
    QVERIFY(differingPixels(crop, enlarged) > crop.width() * crop.height() / 20);
}

int main(int argc, char* argv[])
{
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestHiDpi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hidpi.moc"
