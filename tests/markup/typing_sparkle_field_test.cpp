/*
 * Checks the layer that lets typed characters sparkle over an input. The layer follows a line edit
 * or a rich controller, compares texts as they change and adds at most one ghost per change,
 * placed by the width of the text before it. Each ghost then runs through its pop, rise and fade
 * on the animation clock and leaves. The tests drive that clock by hand, so ages are exact and
 * nothing waits in real time.
 */
#include "support/test_main.h"

#include "kit/kit_support.h"

#include "screens/rich/quill_rich_field.h"
#include "screens/rich/typing_sparkle_field.h"
#include "theme/app_colors.h"

#include <QFontMetricsF>
#include <QLineEdit>

namespace {

// The input and the sparkle layer must share this font, since ghost positions are compared with
// its text widths.
QFont inputFont()
{
    return AppFonts::poppins(14);
}

// A line input wrapped in the sparkle on a shown stage.
struct SparkleStage {
    // The starting text is in the edit before follow is called, so it is the base for comparison
    // and not a change.
    explicit SparkleStage(const QString &text, QMargins inset = QMargins(12, 12, 12, 12))
    {
        edit = new QLineEdit(text);
        edit->setFont(inputFont());
        sparkle = stage.hold(new TypingSparkleField(edit, inputFont(), inset, AppAccent::violet));
        sparkle->follow(edit);
        stage.show();
    }
    kit::Stage stage;
    QLineEdit *edit = nullptr;
    TypingSparkleField *sparkle = nullptr;
};

} // namespace

class TypingSparkleFieldTest : public QObject {
    Q_OBJECT
private slots:
    void oneGhostPerTypedCharacter_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("ghost"); // empty: none
        // The text to the left of the ghost; its width is the expected x offset.
        QTest::addColumn<QString>("typedAfter");
        QTest::newRow("letter at the end") << "Salom"
                                           << "Saloma"
                                           << "a"
                                           << "Salom";
        QTest::newRow("blank at the end") << "Salom"
                                          << "Salom "
                                          << ""
                                          << "";
        // The new character is found between the common beginning "Sa" and the common end "lom",
        // not at the end of the text.
        QTest::newRow("letter in the middle") << "Salom"
                                              << "SaXlom"
                                              << "X"
                                              << "Sa";
        // Five characters arrive in one change, yet one ghost appears, for the first of them.
        QTest::newRow("paste sparkles its first") << "Salom"
                                                  << "Salom12345"
                                                  << "1"
                                                  << "Salom";
        QTest::newRow("deletion") << "Salom"
                                  << "Salo"
                                  << ""
                                  << "";
        // Both letters are new, but the text got shorter, so nothing sparkles.
        QTest::newRow("replaced by a shorter text") << "Salom"
                                                    << "Xy"
                                                    << ""
                                                    << "";
        QTest::newRow("first letter") << ""
                                      << "a"
                                      << "a"
                                      << "";
    }

    void oneGhostPerTypedCharacter()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, ghost);
        QFETCH(QString, typedAfter);
        // Declared before the stage, the clock is there when the field is built and is destroyed
        // after it.
        TestAnimationClock clock;
        SparkleStage s(before);
        QCOMPARE(s.sparkle->ghosts().size(), 0); // what was there does not sparkle
        // setText emits textChanged but not textEdited, so changes made by code count here as
        // typing does.
        s.edit->setText(after);
        if (ghost.isEmpty()) {
            QCOMPARE(s.sparkle->ghosts().size(), 0);
            return;
        }
        QCOMPARE(s.sparkle->ghosts().size(), 1);
        const TypingSparkleField::Ghost g = s.sparkle->ghosts().first();
        QCOMPARE(g.character, ghost);
        QVERIFY(qAbs(g.offset.x() - QFontMetricsF(inputFont()).horizontalAdvance(typedAfter)) < 1);
        QCOMPARE(g.offset.y(), 0.0);
    }

    // In the light-markup field the sparkle follows the rich controller: caret moves and format
    // changes notify it, and none of them sparkles.
    void caretAndFormatChangesMakeNoGhost()
    {
        TestAnimationClock clock;
        RangeRichController rich;
        // The value is loaded before follow, so it is what later texts are compared with.
        rich.setValue(QStringLiteral("Salom"), 5, 5);
        kit::Stage stage;
        auto *sparkle = stage.hold(new TypingSparkleField(new QWidget, inputFont(), {}, AppAccent::violet));
        sparkle->follow(&rich);
        stage.show();
        rich.setSelection(2, 2);
        rich.setSelection(0, 5);
        // With 0 to 5 selected this changes the formats of the text. The later call has no
        // selection and flips the typing format alone.
        rich.applyFormat(1);
        rich.setSelection(5, 5);
        rich.applyFormat(2);
        QCOMPARE(sparkle->ghosts().size(), 0);
        // A real insertion must still sparkle; otherwise the zero above could just mean that the
        // layer was not listening.
        rich.replace(5, 0, QStringLiteral("!"));
        QCOMPARE(sparkle->ghosts().size(), 1);
    }

    void ghostsLeave520msAfterTheyCame()
    {
        TestAnimationClock clock;
        SparkleStage s{QString()};
        s.edit->setText(QStringLiteral("a"));
        clock.advance(250);
        // 250 of 520 ms is 0.48, within the allowed 0.03 of one half.
        QVERIFY(qAbs(s.sparkle->ghostClock(0) - 0.5) < 0.03);
        s.edit->setText(QStringLiteral("ab"));
        QCOMPARE(s.sparkle->ghosts().size(), 2);
        clock.advance(260); // 510 ms after the first
        QCOMPARE(s.sparkle->ghosts().size(), 2);
        clock.advance(20); // 530 ms after the first, 280 after the second
        QCOMPARE(s.sparkle->ghosts().size(), 1);
        QCOMPARE(s.sparkle->ghosts().first().character, QStringLiteral("b"));
        // The remaining ghost is now first in the list but keeps number 1, so a number is not a
        // list position.
        QCOMPARE(s.sparkle->ghosts().first().number, 1);
        // The second ghost is now 280 + 250 = 530 ms old and past its own end.
        clock.advance(250);
        QCOMPARE(s.sparkle->ghosts().size(), 0);
    }

    void ghostPopsRisesAndSettles_data()
    {
        QTest::addColumn<double>("t");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("rise");
        QTest::addColumn<double>("opacity");
        QTest::newRow("start") << 0.0 << 0.0 << 0.0 << 1.0;
        QTest::newRow("top of the pop") << 0.35 << 1.8 << 16.0 << 1.0;
        QTest::newRow("end") << 1.0 << 1.0 << 0.0 << 0.0;
    }

    void ghostPopsRisesAndSettles()
    {
        QFETCH(double, t);
        QFETCH(double, scale);
        QFETCH(double, rise);
        QFETCH(double, opacity);
        // The look depends on t alone, so it is checked without a stage or a clock.
        const TypingSparkleField::Look look = TypingSparkleField::lookAt(t);
        QVERIFY(qAbs(look.scale - scale) < 1e-6);
        QVERIFY(qAbs(look.rise - rise) < 1e-6);
        QVERIFY(qAbs(look.opacity - opacity) < 1e-6);
        // Overshoot while popping never goes past the limit.
        for (double u = 0; u <= 1; u += 0.01)
            QVERIFY(TypingSparkleField::lookAt(u).scale <= 3);
    }

    void ghostIsDrawnFromTheInset()
    {
        TestAnimationClock clock;
        // The left and top insets differ, so swapping them would show. The text starts empty,
        // which puts the ghost at offset 0.
        SparkleStage s(QString(), QMargins(48, 15, 12, 15));
        s.edit->setText(QStringLiteral("a"));
        const QRectF box = s.sparkle->ghostBox(s.sparkle->ghosts().first());
        // The box begins 2 px left of the 48 px inset.
        QCOMPARE(box.left(), 46.0);
        QCOMPARE(box.top(), 15.0);
        // 175 of 520 ms is 0.337, just short of the top at 0.35, so the rise is near 16 and the
        // tolerance covers the rest.
        clock.advance(175);
        QVERIFY(qAbs(s.sparkle->ghostBox(s.sparkle->ghosts().first()).top() - (15.0 - 16.0)) < 0.5);
        // The layer lets the pointer reach the input.
        QWidget *under = s.sparkle->childAt(s.edit->geometry().center());
        // childAt passes over widgets that are transparent to the mouse, so it has to find the
        // input or something inside it, not the layer on top.
        QVERIFY(under == s.edit || s.edit->isAncestorOf(under));
    }
};

TOVREL_REGISTER_TEST(TypingSparkleFieldTest);
#include "typing_sparkle_field_test.moc"
