/*
 * Checks how the 30-day income chart paints, words its axes and answers presses, drags and arrow
 * keys. Painting is tested by drawing into an image and reading single pixels, whose places come
 * from xOf and yOf, which repeat the chart's layout arithmetic. Behaviour is tested on a real
 * widget that ChartHost shows in a themed window and feeds mouse events. Both ways use the same
 * fixed days, 9 February to 10 March 2026, so day indexes, pixel columns and dates can be checked
 * against each other.
 */
#include "daromad_support.h"

#include "screens/daromad/income_chart.h"
#include "support/test_main.h"
#include "theme/income_colors.h"

#include <QPainter>
#include <QRegularExpression>

using namespace daromad;

namespace {

constexpr int kWidth = 600; // the chart area; its plot is 540 wide
constexpr double kPlot = kWidth - IncomeChart::kLeft - IncomeChart::kRight;

// Thirty days span 29 gaps, so day 0 lies on the plot's left edge and day 29 on its right edge.
// Day 10 is at 48 + 10 / 29 * 540, about 234.2. With a whole-number 29 the division would put the
// days before the last on day 0.
double xOf(int day, double plot = kPlot)
{
    return IncomeChart::kLeft + day / 29.0 * plot;
}

// Pixel rows grow downwards, hence the 1 - value / max: the maximum lands on kTop, and 75 % of it
// a quarter of the height lower. max must not be zero.
double yOf(double value, double max)
{
    return IncomeChart::kTop + (1 - value / max) * IncomeChart::kPlotHeight;
}

// Index 29 is the latest day, 10 March 2026, and index 0 is 29 days earlier, 9 February.
QList<income::DayStat> emptyDays()
{
    QList<income::DayStat> days(30);
    for (int i = 0; i < 30; ++i)
        days[i].date = QDate(2026, 3, 10).addDays(i - 29);
    return days;
}

// Day 10 has a course sale of 150 000, day 20 a book sale of 50 000.
QList<income::DayStat> sampleDays()
{
    QList<income::DayStat> days = emptyDays();
    days[10].amounts[0] = 150000;
    days[20].amounts[5] = 50000;
    return days;
}

// The image is at least one pixel wide because QPainter cannot paint on a null image, while
// paintChart still gets the real width, down to 0. The card colour goes in first, so a pixel the
// chart leaves alone compares equal to the card.
QImage painted(const QList<income::DayStat> &days, std::optional<int> hover, bool dark, int width = kWidth)
{
    QImage image(std::max(width, 1), IncomeChart::kAreaHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(dark ? AppColorScheme::dark().card : AppColorScheme::light().card);
    QPainter painter(&image);
    IncomeChart::paintChart(painter, width, days, IncomeChart::maxY(days), hover, dark);
    return image;
}

// Compares channel by channel, limit included, and ignores alpha. The slack lets a line pixel that
// is partly blended with its background still count as the line's colour.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

QColor at(const QImage &image, double x, double y)
{
    return image.pixelColor(int(x), int(y));
}

QString describe(const QColor &color)
{
    return color.name();
}

// A chart of `width` in a window under a theme.
struct ChartHost {
    // The theme scope is on the window before the chart is made. Zero margins give the chart the
    // window's full width, so x positions computed for `width` fit the widget, and the stretch
    // takes the spare height.
    explicit ChartHost(int width, bool dark = false)
    {
        window = std::make_unique<QWidget>();
        new ThemeScope(window.get(), dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        chart = new IncomeChart(window.get());
        layout->addWidget(chart);
        layout->addStretch();
        window->resize(width, 400);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    // Built by hand so that x keeps its fraction. sendEvent delivers before it returns, so the
    // mark can be checked on the next line.
    void press(double x)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(x, 100),
                          chart->area()->mapToGlobal(QPointF(x, 100)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(chart->area(), &event);
    }
    void release(double x)
    {
        QTest::mouseRelease(chart->area(), Qt::LeftButton, {}, QPoint(int(std::round(x)), 100));
    }
    // A move has no button of its own, so NoButton goes first and the held left button follows as
    // the state that makes it a drag.
    void drag(double x)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 100), chart->area()->mapToGlobal(QPointF(x, 100)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(chart->area(), &move);
    }
    std::unique_ptr<QWidget> window;
    IncomeChart *chart = nullptr;
};

} // namespace

class IncomeChartTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and data row, which is needed because
    // failOnWarning lasts for the current one only. A warning that mentions painting then fails
    // the test.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter|[Pp]aint"))); }

    void seriesInTheirColours()
    {
        const QList<income::DayStat> days = sampleDays();
        QCOMPARE(IncomeChart::maxY(days), 150000.0);
        const QImage image = painted(days, std::nullopt, false);
        // The course line reaches the top at day 10, the book line two thirds up at day 20.
        QVERIFY2(near(at(image, xOf(10), yOf(150000, 150000)), QColor(0x6C63FF)),
                 qPrintable(describe(at(image, xOf(10), 16))));
        QVERIFY2(near(at(image, xOf(20), yOf(50000, 150000)), QColor(0xEC4899)),
                 qPrintable(describe(at(image, xOf(20), yOf(50000, 150000)))));
        // Elsewhere every line lies on the bottom grid line, the book line drawn last.
        QVERIFY(near(at(image, xOf(3), yOf(0, 150000)), QColor(0xEC4899)));
        // Between them the plot shows only the card and the grid.
        QVERIFY(near(at(image, xOf(15), 100), AppColorScheme::light().card, 8));
        // No hover line or dots without a mark.
        QVERIFY(!near(at(image, xOf(10), yOf(150000, 150000)), Qt::white, 20));
    }

    void markedDayDotsOnlySeriesWithAValue()
    {
        const QImage image = painted(sampleDays(), 10, false);
        // A white core on the course point, none on the book line at the foot of that day.
        QVERIFY2(near(at(image, xOf(10), yOf(150000, 150000)), Qt::white, 30),
                 qPrintable(describe(at(image, xOf(10), 16))));
        QVERIFY(!near(at(image, xOf(10), yOf(0, 150000)), Qt::white, 60));
        // The hover line darkens the plot between the lines.
        const QColor line = at(image, xOf(10), 100);
        QVERIFY2(line.lightness() < AppColorScheme::light().card.lightness() - 10,
                 qPrintable(describe(line)));
    }

    void allZeroScale()
    {
        const QList<income::DayStat> days = emptyDays();
        // With no sales the scale falls back to 100 000, so value / max does not divide by zero.
        QCOMPARE(IncomeChart::maxY(days), 100000.0);
        const QImage image = painted(days, std::nullopt, false);
        QVERIFY(near(at(image, xOf(12), yOf(0, 100000)), QColor(0xEC4899)));
        QVERIFY(near(at(image, xOf(12), yOf(100000, 100000)), IncomeColors::gridLight, 12));
    }

    // The rows cover the three forms of fmtShort: plain digits, whole K, and M with one decimal.
    // On a scale of 2 000 000 the form changes on the way, from 500K to 1.0M.
    void axisTexts_data()
    {
        QTest::addColumn<double>("max");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("empty scale") << 100000.0 << QStringList{"0", "25K", "50K", "75K", "100K"};
        QTest::newRow("millions") << 2000000.0 << QStringList{"0", "500K", "1.0M", "1.5M", "2.0M"};
        QTest::newRow("small") << 900.0 << QStringList{"0", "225", "450", "675", "900"};
    }
    void axisTexts()
    {
        QFETCH(double, max);
        QFETCH(QStringList, texts);
        QStringList shown;
        for (int k = 0; k <= 4; ++k)
            shown << IncomeChart::fmtShort(k / 4.0 * max);
        QCOMPARE(shown, texts);
        QCOMPARE(IncomeChart::dayLabel(QDate(2026, 3, 7)), QStringLiteral("7 Mar"));
        QCOMPARE(IncomeChart::dayLabel(QDate(2026, 7, 31)), QStringLiteral("31 Iyl"));
        QCOMPARE(IncomeChart::dayLabel(QDate(2026, 12, 1)), QStringLiteral("1 Dek"));
    }

    void darkTheme()
    {
        // The mark is on day 15, so neither the grid sample at day 4 nor the course peak at day 10
        // is covered by the hover line or a dot.
        const QImage light = painted(sampleDays(), 15, false);
        const QImage dark = painted(sampleDays(), 15, true);
        const double gridY = IncomeChart::kTop + IncomeChart::kPlotHeight / 4.0; // the 75 % line
        QVERIFY(near(at(light, xOf(4), gridY), IncomeColors::gridLight, 10));
        QVERIFY(near(at(dark, xOf(4), gridY), IncomeColors::gridDark, 10));
        // The hover line lightens the dark plot; the series keep their colours.
        QVERIFY(at(dark, xOf(15), 100).lightness() > AppColorScheme::dark().card.lightness() + 10);
        QVERIFY(near(at(dark, xOf(10), yOf(150000, 150000)), QColor(0x6C63FF)));
        // The widget reads the theme it sits under.
        ChartHost host(kWidth, true);
        host.chart->setDays(sampleDays());
        const QImage grabbed = host.chart->area()->grab().toImage();
        QVERIFY2(near(grabbed.pixelColor(int(xOf(4)), int(gridY)), IncomeColors::gridDark, 14),
                 qPrintable(describe(grabbed.pixelColor(int(xOf(4)), int(gridY)))));
    }

    void pressAndDragMarkDays()
    {
        ChartHost host(kWidth);
        host.chart->setDays(sampleDays());
        QCOMPARE(host.chart->area()->width(), kWidth);
        // 48 is the left inset, so this is the plot's first pixel. Both edges belong to the plot:
        // 48 is day 0 and 588 is day 29, while 47 and 589 are outside and clear the mark.
        host.press(48);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(0));
        host.release(48);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(0)); // the mark stays after the press
        host.press(47);
        QVERIFY(!host.chart->hoverIndex());
        host.press(48 + kPlot);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(29));
        host.press(49 + kPlot);
        QVERIFY(!host.chart->hoverIndex());
        // Dragging moves the mark; outside the plot it stays where it is.
        host.press(xOf(10));
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(10));
        // Days are 540 / 29, about 18.6 pixels apart, so 3 pixels past day 12 is still nearest to
        // 12.
        host.drag(xOf(12) + 3);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(12));
        host.drag(47);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(12));
        host.drag(48);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(0));
        host.drag(48 + kPlot);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(29));
        // The nearest day: a little past half-way to day 1.
        host.press(48 + kPlot / 29 * 0.6);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(1));
        // The arrow keys move the mark too.
        host.chart->area()->setFocus();
        QTest::keyClick(host.chart->area(), Qt::Key_Left);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(0));
        QTest::keyClick(host.chart->area(), Qt::Key_Left);
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(0));
    }

    void tooltip()
    {
        ChartHost host(kWidth);
        host.chart->setDays(sampleDays());
        host.press(xOf(0));
        QVERIFY(host.chart->tooltip()->isVisible());
        // Placed as on day 10, the box would start at 48 - 80 = -32, so it is held at 0. On day 29
        // it is held at the plot's right edge, 588; the + 1 is there because QRect's right() is
        // the last pixel inside.
        QCOMPARE(host.chart->tooltip()->x(), 0);
        QCOMPARE(host.chart->tooltipLines(), (QStringList{"9 Fev", "Ma'lumot yo'q"}));
        host.press(xOf(29));
        QCOMPARE(host.chart->tooltip()->geometry().right() + 1, int(IncomeChart::kLeft + kPlot));
        QCOMPARE(host.chart->tooltip()->width(), IncomeChart::kTooltipWidth);
        host.press(xOf(10));
        QCOMPARE(host.chart->tooltip()->x(), int(std::lround(xOf(10) - 80)));
        QCOMPARE(host.chart->tooltipLines(), (QStringList{"19 Fev", "150 000 so'm"}));
        // The row's dot is in the course colour.
        const QImage box = host.chart->tooltip()->grab().toImage();
        bool courseDot = false;
        // Looks for one matching pixel in the first 30 columns, so the test does not depend on the
        // dot's exact place.
        for (int y = 0; y < box.height() && !courseDot; ++y)
            for (int x = 0; x < 30 && !courseDot; ++x)
                courseDot = near(box.pixelColor(x, y), QColor(0x6C63FF), 12);
        QVERIFY(courseDot);
        // The same day after the tab's rebuild keeps its mark; a press outside clears it.
        host.chart->setDays(sampleDays());
        QCOMPARE(host.chart->hoverIndex(), std::optional<int>(10));
        host.press(10);
        QVERIFY(!host.chart->tooltip()->isVisible());
        QVERIFY(host.chart->tooltipLines().isEmpty());
    }

    // Too narrow for the tooltip, or no plot at all: the chart paints and takes presses without
    // dividing by the plot's width.
    void narrowPlots_data()
    {
        // The insets take 60 pixels, so the rows leave a plot of 90 and then three of 0, where
        // width - 60 is 0, -30 and -60.
        QTest::addColumn<int>("width");
        QTest::newRow("narrower than the tooltip") << 150;
        QTest::newRow("plot of no width") << 60;
        QTest::newRow("narrower than the insets") << 30;
        QTest::newRow("nothing") << 0;
    }
    void narrowPlots()
    {
        QFETCH(int, width);
        const double plot = std::max(0, width - 60);
        // Marking day 29 makes the hover drawing run too, even on a plot with no width.
        const QImage image = painted(sampleDays(), 29, false, width);
        QVERIFY(!image.isNull());
        QCOMPARE(IncomeChart::tooltipLeft(29, width, 30), 0);
        QCOMPARE(IncomeChart::tooltipLeft(0, width, 30), 0);
        // At 150 the right edge is 48 + 90 = 138 and is day 29. With no plot, even the left inset
        // itself belongs to no day.
        if (plot > 0)
            QCOMPARE(IncomeChart::dayAt(48 + plot, width, 30), std::optional<int>(29));
        else
            QVERIFY(!IncomeChart::dayAt(48, width, 30));

        ChartHost host(std::max(width, 1));
        host.chart->setDays(sampleDays());
        host.chart->area()->setFixedWidth(width);
        host.chart->area()->setMinimumWidth(width);
        QTRY_COMPARE(host.chart->area()->width(), width);
        host.press(48 + plot);
        if (plot > 0) {
            QCOMPARE(host.chart->hoverIndex(), std::optional<int>(29));
            QCOMPARE(host.chart->tooltip()->x(), 0);
            QVERIFY(host.chart->tooltip()->width() <= width);
        } else {
            QVERIFY(!host.chart->hoverIndex());
        }
        // Asks for painting now, not in a later turn of the event loop, so that a painter warning
        // still falls under the rule set in init.
        host.chart->area()->repaint();
    }
};

TOVREL_REGISTER_TEST(IncomeChartTest);
#include "income_chart_test.moc"
