#include "support/test_main.h"

#include "widgets/transform_effect.h"

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

constexpr int kSide = 200;

// The shadow of a box centred in a transparent picture; only its alpha is looked at.
QImage shadowOf(QSizeF box, double blur, double radius)
{
    QImage picture(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QRectF rect(QPointF((kSide - box.width()) / 2, (kSide - box.height()) / 2), box);
    paintBoxShadow(painter, rect, radius, {QColor(0, 0, 0), QPointF(), blur, 0});
    return picture;
}

int alphaAt(const QImage &picture, int x, int y)
{
    return qAlpha(picture.pixel(x, y));
}

} // namespace

class BoxShadowTest : public QObject {
    Q_OBJECT
private slots:
    // The blur runs along rows and columns alike: a square's shadow is the same on all four
    // sides and mirrored about its centre, full inside and gone three sigmas out.
    void aSquareShadowIsTheSameOnEverySide_data()
    {
        QTest::addColumn<double>("blur");
        QTest::addColumn<double>("radius");
        QTest::newRow("soft, square corners") << 24.0 << 0.0;
        QTest::newRow("tight, round corners") << 8.0 << 12.0;
    }
    void aSquareShadowIsTheSameOnEverySide()
    {
        QFETCH(double, blur);
        QFETCH(double, radius);
        const QImage picture = shadowOf(QSizeF(80, 80), blur, radius);
        const int centre = kSide / 2;
        QCOMPARE(alphaAt(picture, centre, centre), 255);
        int previous = 256;
        for (int d = 0; d < centre; ++d) {
            const int right = alphaAt(picture, centre + d, centre);
            QVERIFY2(qAbs(right - alphaAt(picture, centre - 1 - d, centre)) <= 1,
                     qPrintable(QString::number(d)));
            QVERIFY2(qAbs(right - alphaAt(picture, centre, centre + d)) <= 1, qPrintable(QString::number(d)));
            QVERIFY2(qAbs(right - alphaAt(picture, centre, centre - 1 - d)) <= 1,
                     qPrintable(QString::number(d)));
            QVERIFY2(right <= previous, qPrintable(QString::number(d)));
            previous = right;
        }
        const int edge = centre + 40;
        QVERIFY(alphaAt(picture, edge, centre) > 64 && alphaAt(picture, edge, centre) < 192);
        QCOMPARE(alphaAt(picture, edge + static_cast<int>(3 * blur / 2) + 2, centre), 0);
    }

    // A wide box blurs its short sides as much as its long ones.
    void aWideShadowFadesAlikeAcrossBothSides()
    {
        const QImage picture = shadowOf(QSizeF(160, 100), 8, 0);
        const int centre = kSide / 2;
        for (int d = -8; d < 16; ++d)
            QVERIFY2(qAbs(alphaAt(picture, centre + 80 + d, centre) -
                          alphaAt(picture, centre, centre + 50 + d)) <= 1,
                     qPrintable(QString::number(d)));
    }
};

TOVREL_REGISTER_TEST(BoxShadowTest);
#include "box_shadow_test.moc"
