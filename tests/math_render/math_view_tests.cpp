/*
 * Drives a MathView through new formulas, font and style changes, malformed input and shrinking,
 * and checks what it reports through its Qt widget interface. Each case builds its own view, so
 * nothing carries over between them. The error case is data driven: a row pairs the fallback text
 * given to the view with the text expected in its place.
 */
#include "formula/render/math_view.h"
#include "support/test_main.h"

#include <QFontMetricsF>

using mathrender::MathStyle;
using mathrender::MathView;

class MathViewTest : public QObject {
    Q_OBJECT

private slots:
    void accessibleNameIsTheFormula()
    {
        MathView view("\\frac{1}{2}", MathStyle::Display);
        QCOMPARE(view.accessibleName(), QString("\\frac{1}{2}"));
        view.setLatex("x^{2}");
        QCOMPARE(view.accessibleName(), QString("x^{2}"));
        QVERIFY(!view.hasError());
    }

    void sizeHintFollowsTheLayout()
    {
        MathView view("\\sum_{n=1}^{N} n", MathStyle::Display);
        view.setFontSize(26);
        const QSize display = view.sizeHint();
        // The hint rounds the layout width up to whole pixels: a width of 40.2 gives 41, where
        // truncation would ask for less room than the formula takes.
        QCOMPARE(display.width(), int(std::ceil(view.mathLayout().width())));
        view.setMathStyle(MathStyle::Text);
        // The font size is still 26 here, so the drop in height comes from the style alone.
        QVERIFY(view.sizeHint().height() < display.height());
        view.setFontSize(13);
        QVERIFY(view.sizeHint().width() < display.width());
    }

    void errorShowsTheCallersFallback_data()
    {
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("shown");
        // The editor preview shows its own text; the chip and the display show the source.
        QTest::newRow("own text") << "..."
                                  << "...";
        // An empty fallback makes the view show the formula's source.
        QTest::newRow("source") << ""
                                << "\\frac{a";
    }
    void errorShowsTheCallersFallback()
    {
        QFETCH(QString, fallback);
        QFETCH(QString, shown);
        MathView view("\\frac{a");
        QFont mono("monospace");
        mono.setPixelSize(13);
        view.setFallback(mono, QColor(0xEF4444), fallback);
        QVERIFY(view.hasError());
        QVERIFY(!view.errorMessage().isEmpty());
        QCOMPARE(view.toolTip(), view.errorMessage());
        const QFontMetricsF fm(mono);
        // The shown text is checked through its width: the hint must equal the advance of the
        // expected text in the fallback font, rounded up.
        QCOMPARE(view.sizeHint().width(), int(std::ceil(fm.horizontalAdvance(shown))));
        QCOMPARE(view.accessibleName(), QString("\\frac{a"));
        // A grab paints the fallback without trouble.
        view.resize(view.sizeHint());
        QVERIFY(!view.grab().isNull());

        // A valid formula set on the same view must clear both the error and the tooltip that
        // carried its message.
        view.setLatex("\\frac{a}{b}");
        QVERIFY(!view.hasError());
        QVERIFY(view.toolTip().isEmpty());
    }

    void shrinkToFitPaintsInsideASmallBox()
    {
        MathView view("\\int_{\\square}^{\\square}\\square");
        view.setFontSize(17);
        view.setShrinkToFit(true);
        // With shrinking on, the view claims no minimum, so a parent layout may squeeze it below
        // the formula's natural size.
        QCOMPARE(view.minimumSizeHint(), QSize(0, 0));
        view.resize(20, 12);
        QVERIFY(!view.grab().isNull());
    }
};

TOVREL_REGISTER_TEST(MathViewTest);
#include "math_view_tests.moc"
