#include "formula/math_controller.h"
#include "formula_ops.h"
#include "support/test_main.h"

#include <random>

// Every tree the editor can build must come back unchanged when its LaTeX is stored and opened
// again: writing, reading and writing gives the same text.
class FormulaRoundTripTest : public QObject {
    Q_OBJECT

private slots:
    void generatedTrees_data();
    void generatedTrees();
};

void FormulaRoundTripTest::generatedTrees_data()
{
    QTest::addColumn<unsigned>("seed");
    QTest::addColumn<int>("trees");
    QTest::addColumn<int>("maxSteps");
    QTest::newRow("short edits") << 20240601u << 3000 << 12;
    QTest::newRow("long edits") << 7u << 1000 << 80;
}

void FormulaRoundTripTest::generatedTrees()
{
    QFETCH(unsigned, seed);
    QFETCH(int, trees);
    QFETCH(int, maxSteps);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> steps(1, maxSteps);
    int withTemplates = 0;
    int multiLine = 0;
    for (int tree = 0; tree < trees; ++tree) {
        MathController c;
        QStringList history;
        const int count = steps(random);
        for (int step = 0; step < count; ++step) {
            const unsigned choice = random();
            history << formula_ops::applyStep(c, choice, unsigned(random()));
            const QString broken = formula_ops::checkController(c);
            if (!broken.isEmpty())
                QFAIL(qPrintable(broken + QStringLiteral(" after ") + history.join(QStringLiteral("; "))));
            const QString changed = formula_ops::checkRoundTrip(c);
            if (!changed.isEmpty())
                QFAIL(qPrintable(changed + QStringLiteral(" after ") + history.join(QStringLiteral("; "))));
        }
        // Opened again, the formula is the same and its caret is at the end.
        MathController reopened(c.latex());
        QCOMPARE(reopened.latex(), c.latex());
        QCOMPARE(formula_ops::checkController(reopened), QString());
        withTemplates += c.latex().contains(u'{') ? 1 : 0;
        multiLine += c.latex().startsWith(QLatin1String("\\begin{cases}")) ? 1 : 0;
    }
    // The generator must reach the structure it is meant to test.
    QVERIFY(withTemplates > trees / 2);
    QVERIFY(multiLine > 0);
}

TOVREL_REGISTER_TEST(FormulaRoundTripTest);

#include "formula_round_trip_test.moc"
