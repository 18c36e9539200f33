// The corner detector over frames of a printed sheet on a desk: which corners it finds, where,
// when it refuses, and that the arrangement check tells a sheet seen head-on from a skewed one.
#include "sheet_frames.h"
#include "video_frames.h"

#include "support/test_main.h"

#include "screens/courses/scan_camera.h"
#include "screens/courses/sheet_corners.h"

#include <QTest>

using namespace sheetcorners;

Q_DECLARE_METATYPE(FrameLook)

namespace {

LumaPlane planeOf(const QImage &grey)
{
    return {grey.constBits(), grey.sizeInBytes(), grey.width(), grey.height(), int(grey.bytesPerLine())};
}

// Each found corner's mark lies towards its own corner of the frame, as a sheet's does.
bool pointsOutwards(const Corners &corners)
{
    const std::optional<QPointF> &tl = corners[TopLeft];
    const std::optional<QPointF> &tr = corners[TopRight];
    const std::optional<QPointF> &bl = corners[BottomLeft];
    const std::optional<QPointF> &br = corners[BottomRight];
    return (!tl || (tl->x() < 0.5 && tl->y() < 0.5)) && (!tr || (tr->x() > 0.5 && tr->y() < 0.5)) &&
           (!bl || (bl->x() < 0.5 && bl->y() > 0.5)) && (!br || (br->x() > 0.5 && br->y() > 0.5));
}

QString found(const Corners &corners)
{
    QString mask;
    for (const auto &point : corners)
        mask += point ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

// The top-left window of a 600 × 800 frame is 180 × 240 pixels.
const QRectF kTopLeftWindow(0, 0, 180, 240);

} // namespace

class SheetCornersTest : public QObject {
    Q_OBJECT
private slots:
    void sheetFrames_data()
    {
        QTest::addColumn<FrameLook>("look");
        QTest::addColumn<QString>("found"); // top left, top right, bottom left, bottom right
        QTest::addColumn<bool>("plausible");

        QTest::newRow("straight") << FrameLook{} << "1111" << true;
        QTest::newRow("turned 5 degrees") << FrameLook{.angle = 5} << "1111" << true;
        QTest::newRow("turned -8 degrees") << FrameLook{.angle = -8} << "1111" << true;
        QTest::newRow("smaller in the frame") << FrameLook{.scale = 0.62} << "1111" << true;
        QTest::newRow("landscape frame")
            << FrameLook{.size = QSize(1280, 720), .scale = 0.9} << "1111" << true;
        QTest::newRow("dimmed") << FrameLook{.dim = 0.6} << "1111" << true;
        QTest::newRow("noisy") << FrameLook{.noise = 12} << "1111" << true;
        // A hand over the top-left corner, lit evenly: every sample alike, nothing darker.
        QTest::newRow("partly covered")
            << FrameLook{.cover = QRectF(0, 0, 260, 320), .coverGrey = 180} << "0111" << false;
        // A flat black object filling more than 12 % of the window: no sample below the threshold.
        QTest::newRow("flat black window")
            << FrameLook{.cover = QRectF(0, 0, 180, 110), .coverGrey = 0} << "0111" << false;
        // A bright, empty corner: a tenth of it black, but the threshold is 250.
        QTest::newRow("bright empty corner")
            << FrameLook{.cover = kTopLeftWindow, .coverGrey = 250, .coverMark = QRectF(20, 20, 57, 76)}
            << "0111" << false;
        // The same just below the bound of 210 is a mark.
        QTest::newRow("grey corner with a mark")
            << FrameLook{.cover = kTopLeftWindow, .coverGrey = 200, .coverMark = QRectF(20, 20, 57, 76)}
            << "1111" << true;
        // Without the lens's darkening the desk is one grey: no corner stands out.
        QTest::newRow("evenly lit desk") << FrameLook{.vignette = 0} << "0000" << false;
    }
    void sheetFrames()
    {
        QFETCH(FrameLook, look);
        QFETCH(QString, found);
        QFETCH(bool, plausible);
        const QImage frame = sheetFrame(look);
        const Corners corners = analyse(planeOf(frame));
        QCOMPARE(::found(corners), found);
        QCOMPARE(sheetcorners::plausible(corners), plausible);
        QVERIFY(pointsOutwards(corners));
    }

    // The centroid of the dark samples, to the sample: a tenth of the window black, the rest grey.
    void centroidOfAMark()
    {
        const QImage frame =
            sheetFrame({.cover = kTopLeftWindow, .coverGrey = 200, .coverMark = QRectF(20, 20, 57, 76)});
        const std::optional<QPointF> mark = windowCentroid(planeOf(frame), cornerWindow(600, 800, TopLeft));
        QVERIFY(mark);
        // Samples at columns 20..76 and rows 20..92 of every fourth: means 48 and 56.
        QCOMPARE(mark->x(), 48.0 / 180);
        QCOMPARE(mark->y(), 56.0 / 240);
    }

    void windowsAndLimits()
    {
        // 0.3 of the size, halves away from zero: 0.3 × 605 = 181.5 → 182.
        QCOMPARE(cornerWindow(605, 805, BottomRight), QRect(605 - 182, 805 - 242, 182, 242));
        QCOMPARE(cornerWindow(600, 800, TopRight), QRect(420, 0, 180, 240));
        QCOMPARE(cornerWindow(600, 800, BottomLeft), QRect(0, 560, 180, 240));

        QImage tiny(40, 40, QImage::Format_Grayscale8);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                tiny.scanLine(y)[x] = uchar(x * 4 + y);
        // A 12 × 12 window holds 9 samples: too few.
        QVERIFY(!windowCentroid(planeOf(tiny), QRect(0, 0, 12, 12)));
        QVERIFY(windowCentroid(planeOf(tiny), QRect(0, 0, 20, 20)));
        // A plane cut short: samples past its end are left out, never read.
        LumaPlane cut = planeOf(tiny);
        cut.size = 40 * 4 + 16;
        QVERIFY(!windowCentroid(cut, QRect(0, 0, 40, 40)));
        QVERIFY(!windowCentroid(LumaPlane{}, QRect(0, 0, 40, 40)));
    }

    void arrangement_data()
    {
        QTest::addColumn<QList<QPointF>>("points");
        QTest::addColumn<bool>("plausible");
        const QPointF c(0.5, 0.5);
        QTest::newRow("all at their centres") << QList<QPointF>{c, c, c, c} << true;
        QTest::newRow("near the centres, the same way")
            << QList<QPointF>{{0.51, 0.5}, {0.51, 0.5}, {0.51, 0.5}, {0.51, 0.5}} << true;
        QTest::newRow("all shifted the same way")
            << QList<QPointF>{{0.8, 0.5}, {0.8, 0.5}, {0.8, 0.5}, {0.8, 0.5}} << false;
        QTest::newRow("a sheet head-on")
            << QList<QPointF>{{0.3, 0.2}, {0.7, 0.2}, {0.3, 0.8}, {0.7, 0.8}} << true;
        // Top left and bottom right leaning the same way a little (dot 0.0078) and too much (0.0156).
        QTest::newRow("opposite marks a little the same way")
            << QList<QPointF>{{0.625, 0.5}, {0.7, 0.2}, {0.3, 0.8}, {0.5625, 0.5}} << true;
        QTest::newRow("opposite marks too much the same way")
            << QList<QPointF>{{0.625, 0.5}, {0.7, 0.2}, {0.3, 0.8}, {0.625, 0.5}} << false;
        QTest::newRow("the other diagonal the same way")
            << QList<QPointF>{{0.3, 0.2}, {0.2, 0.2}, {0.2, 0.3}, {0.7, 0.8}} << false;
    }
    void arrangement()
    {
        QFETCH(QList<QPointF>, points);
        QFETCH(bool, plausible);
        Corners corners;
        for (int i = 0; i < 4; ++i)
            corners[std::size_t(i)] = points.at(i);
        QCOMPARE(sheetcorners::plausible(corners), plausible);
        // A missing mark is never plausible.
        corners[BottomLeft].reset();
        QVERIFY(!sheetcorners::plausible(corners));
    }

    // The luma comes from plane 0 of the planar formats, at their own bytes per line, and from a
    // grey conversion of anything else.
    void frameFormats_data()
    {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<double>("tolerance");
        QTest::newRow("YUV420P") << int(QVideoFrameFormat::Format_YUV420P) << 0.0;
        QTest::newRow("NV12") << int(QVideoFrameFormat::Format_NV12) << 0.0;
        QTest::newRow("NV21") << int(QVideoFrameFormat::Format_NV21) << 0.0;
        QTest::newRow("YUYV") << int(QVideoFrameFormat::Format_YUYV) << 0.02;
    }
    void frameFormats()
    {
        QFETCH(int, pixels);
        QFETCH(double, tolerance);
        // An odd width: rows of the frame are padded beyond it.
        const QImage grey = sheetFrame({.size = QSize(602, 802), .noise = 6});
        const Corners expected = analyse(planeOf(grey));
        QCOMPARE(found(expected), QStringLiteral("1111"));
        const QVideoFrame frame = videoFrameOf(grey, QVideoFrameFormat::PixelFormat(pixels));
        QVERIFY(frame.isValid());
        const Corners corners = analyseVideoFrame(frame);
        QCOMPARE(found(corners), found(expected));
        for (int i = 0; i < 4; ++i) {
            const QPointF delta = *corners[std::size_t(i)] - *expected[std::size_t(i)];
            QVERIFY2(
                std::abs(delta.x()) <= tolerance && std::abs(delta.y()) <= tolerance,
                qPrintable(QStringLiteral("corner %1 moved by %2, %3").arg(i).arg(delta.x()).arg(delta.y())));
        }
    }
};

TOVREL_REGISTER_TEST(SheetCornersTest);
#include "sheet_corners_test.moc"
