/*
 * Drives the formula keyboard with synthetic mouse events and checks what its keys write, how
 * their faces and popups are laid out, and how the matrix dialog reports back. KeyboardStage puts
 * one tab in a window and applies each fired key to its own controller, so a test sends events to
 * a button and then reads the controller's LaTeX. Long-press tests must wait for the popup before
 * asking for a cell position, because positions are measured from the open popup. The matrix tests
 * use a whole FormulaEditorScreen instead and answer the dialog while the key's action is still
 * waiting.
 */
#include "editor_support.h"

#include "async/task.h"
#include "formula/render/math_formula.h"
#include "formula/render/math_view.h"
#include "support/settled.h"
#include "support/test_main.h"
#include "widgets/modal_layer.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

using editor::centre;
using editor::mouse;

namespace {

// Taps key `index` of a keyboard of `tab` and applies what it hands over to a new formula.
struct TappedKey {
    QString latex;
    bool caretAtEnd = false;
};

// A keyboard of one tab in a window, whose keys go to a formula of its own.
struct KeyboardStage {
    // The member initialisers run before this body, so the controller and the list exist by the
    // time a key can fire. The callback captures this, so the struct has to stay where it was
    // built.
    explicit KeyboardStage(int tab, QSize size = QSize(480, 268)) : stage(size)
    {
        // The callback looks the controller up when a key fires, not when the keyboard is built,
        // so a test may swap in a new controller between taps.
        keyboard = stage.hold(new FormulaKeyboard(tab, [this](const KeyAction &key) {
            // The label is noted before the action runs. Waiting for the action here lets a test
            // read the finished LaTeX straight after the release.
            fired << key.label;
            async::waitFor(key.apply(stage.window.get(), *controller));
        }));
    }
    MathKeyButton *button(int index) const { return keyboard->buttons().at(size_t(index)); }
    // Matches the face, not the inserted text: the parentheses key is found as "(\square)"
    // although it writes "\left(\square\right)". The first match wins, and an unknown face gives
    // null.
    MathKeyButton *buttonFaced(const QString &label) const
    {
        for (MathKeyButton *b : keyboard->buttons()) {
            if (b->key().label == label)
                return b;
        }
        return nullptr;
    }
    // The release follows the press at the same point without waiting, so the hold ends before the
    // long-press timer can run out and the key gives its own action.
    void tap(MathKeyButton *key)
    {
        mouse(key, QEvent::MouseButtonPress, centre(key));
        mouse(key, QEvent::MouseButtonRelease, centre(key));
    }
    // The centre of variant cell i of an open popup, in the key's coordinates.
    QPointF cellCentre(MathKeyButton *key, int i) const
    {
        // The popup has to be open already; there is no null check here.
        const QWidget *popup = key->popup();
        // The events go to the key even while the pointer is over the popup, so the popup's corner
        // is carried through global coordinates into the key's own.
        const QPoint topLeft = key->mapFromGlobal(popup->mapToGlobal(QPoint(0, 0)));
        // Half a step is added to land in the middle of the cell: with a 54 px step, cell 1 is
        // centred 54 + 27 = 81 px right of the inset.
        return QPointF(topLeft.x() + VariantPopupGeometry::kInset + i * VariantPopupGeometry::kCellStep +
                           VariantPopupGeometry::kCellStep / 2.0,
                       topLeft.y() + VariantPopupGeometry::kHeight / 2.0);
    }

    // Declared first and so destroyed last: the window is still there when the controller and the
    // list go.
    editor::Stage stage;
    FormulaKeyboard *keyboard = nullptr;
    std::unique_ptr<MathController> controller = std::make_unique<MathController>();
    // Labels in firing order. A variant chosen from a popup is listed under its own label, not
    // that of the key held.
    QStringList fired;
};

// The timer that opens a key's variants when it is held.
QTimer *longPressOf(const MathKeyButton *key)
{
    // The timer is recognised by its interval alone, so another timer in the key with the same
    // interval would make this ambiguous. The tests use the result without a null check.
    for (QTimer *timer : key->findChildren<QTimer *>())
        if (timer->interval() == MathKeyButton::kLongPressMs)
            return timer;
    return nullptr;
}

} // namespace

// Qt Test calls each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name. QFETCH finds a column by its name, so the variable and the column
// must be spelled alike.
class FormulaKeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // Key counts are compared exactly, so a key added to or moved within a tab needs the same
    // change here. A space before "@" belongs to the expected LaTeX: a command such as \pi is
    // written with a space after it, while \% is not.
    void everyKeyGivesItsLatex_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected");
        // One entry per key in grid order; "@" marks a key that leaves the caret at the end of
        // the formula; the matrix key (a dialog) is "-".
        QTest::newRow("123") << 0
                             << QStringList{"\\left(\\square\\right)",
                                            ">@",
                                            "7@",
                                            "8@",
                                            "9@",
                                            "\\div @",
                                            "\\frac{\\square}{\\square}",
                                            "\\sqrt{\\square}",
                                            "4@",
                                            "5@",
                                            "6@",
                                            "\\times @",
                                            "{}^{2}@",
                                            "x@",
                                            "1@",
                                            "2@",
                                            "3@",
                                            "-@",
                                            "\\pi @",
                                            "\\%@",
                                            "0@",
                                            ".@",
                                            "=@",
                                            "+@"};
        QStringList abc;
        // 26 letters and the two marks below make 28 entries.
        for (char c = 'a'; c <= 'z'; ++c)
            abc << QString(QChar(c)) + "@";
        abc << "!@"
            << ",@";
        QTest::newRow("abc") << 1 << abc;
        QTest::newRow("f(x)") << 2
                              << QStringList{"\\sin\\left(\\square\\right)",
                                             "\\cos\\left(\\square\\right)",
                                             "\\tan\\left(\\square\\right)",
                                             "\\cot\\left(\\square\\right)",
                                             "\\log\\left(\\square\\right)",
                                             "\\ln\\left(\\square\\right)",
                                             "\\exp\\left(\\square\\right)",
                                             "e@",
                                             "(@",
                                             ")@",
                                             "{}^{\\square}",
                                             "\\sqrt{\\square}"};
        // The dialog tests take the matrix key by its position in this tab, index 11, so a key put
        // in front of it shifts them too.
        QTest::newRow("Asosiy") << 3
                                << QStringList{"\\frac{\\square}{\\square}",
                                               "\\sqrt{\\square}",
                                               "\\sqrt[3]{\\square}",
                                               "\\sqrt[\\square]{\\square}",
                                               "\\left|\\square\\right|",
                                               "\\left(\\square\\right)",
                                               "\\left[\\square\\right]",
                                               "\\left\\{\\square\\right\\}",
                                               "\\vec{\\square}",
                                               "\\overline{\\square}",
                                               "\\bar{\\square}",
                                               "-",
                                               "\\xrightarrow{\\square}"};
        // The integral test relies on the definite integral being at index 2. The two long series
        // at the end have no open slot, which is why their caret ends up behind them.
        QTest::newRow("Matematika") << 4
                                    << QStringList{
                                           "\\lim_{{\\square} \\to {\\square}}",
                                           "\\frac{d}{dx}\\left(\\square\\right)",
                                           "\\int_{\\square}^{\\square}{\\square}",
                                           "\\iint_{\\square}^{\\square}{\\square}",
                                           "\\iiint_{\\square}^{\\square}{\\square}",
                                           "\\oint_{\\square}^{\\square}{\\square}",
                                           "\\sum_{\\square}^{\\square}{\\square}",
                                           "\\prod_{\\square}^{\\square}{\\square}",
                                           "\\infty @",
                                           "{}_{\\square}P_{\\square}",
                                           "{}_{\\square}C_{\\square}",
                                           "\\left\\lfloor \\square\\right\\rfloor ",
                                           "\\left\\lceil \\square\\right\\rceil ",
                                           "\\bmod @",
                                           "\\gcd\\left(\\square\\right)",
                                           "\\operatorname{lcm}\\left(\\square\\right)",
                                           "\\sigma @",
                                           "\\sigma ^{2}@",
                                           "\\bar{\\square}",
                                           "P\\left(\\square\\right)",
                                           "f(x)=\\sum_{n=0}^{\\infty}{\\frac{f^{(n)}(a)}{n!}}(x-a)^{n}@",
                                           "f(x)=\\sum_{n=0}^{\\infty}{\\frac{f^{(n)}(0)}{n!}}x^{n}@"};
    }
    void everyKeyGivesItsLatex()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        KeyboardStage k(tab, QSize(480, 900));
        QCOMPARE(int(k.keyboard->buttons().size()), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            // The matrix key would wait for a dialog that nobody answers here. The minus key is
            // not caught by this test, since its entry is "-@".
            if (expected[i] == "-")
                continue;
            QString want = expected[i];
            // "\pi @" becomes the text "\pi " with the caret expected at the end; "\sqrt{\square}"
            // stays as it is and expects the caret elsewhere.
            const bool atEnd = want.endsWith('@');
            if (atEnd)
                want.chop(1);
            // A new formula for each key keeps the output of earlier keys out of the comparison.
            // The reference below is taken only after this swap, or it would refer to a destroyed
            // controller.
            k.controller = std::make_unique<MathController>();
            k.tap(k.button(i));
            const MathController &c = *k.controller;
            QVERIFY2(c.latex() == want, qPrintable(QString("key %1: %2").arg(i).arg(c.latex())));
            // The rows are compared by address, because a caret inside a slot could have an index
            // that happens to equal the root row's size.
            const bool caretAtEnd = &c.caretRow() == &c.rootRow() && c.caretIndex() == c.rootRow().size();
            QVERIFY2(caretAtEnd == atEnd, qPrintable(QString("key %1 caret").arg(i)));
            // Whatever a key builds can be stored and opened again.
            QCOMPARE(MathController(c.latex()).latex(), c.latex());
        }
    }

    void keyFacesAndLayout_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("aspect");
        QTest::newRow("123") << 0 << 6 << 1.15;
        QTest::newRow("abc") << 1 << 6 << 1.15;
        QTest::newRow("f(x)") << 2 << 4 << 1.4;
        QTest::newRow("Asosiy") << 3 << 3 << 1.7;
        QTest::newRow("Matematika") << 4 << 3 << 1.7;
    }
    void keyFacesAndLayout()
    {
        QFETCH(int, tab);
        QFETCH(int, columns);
        QFETCH(double, aspect);
        KeyboardStage k(tab);
        const auto &buttons = k.keyboard->buttons();
        // One row holds `columns` keys 7 px apart, each `aspect` times as wide as high.
        QCOMPARE(buttons[0]->y(), buttons[size_t(columns) - 1]->y());
        // Together with the line above this fixes the column count: the key at index columns - 1
        // is still in the first row and the next one is already lower.
        QVERIFY(buttons[size_t(columns)]->y() > buttons[0]->y());
        // QRect::right() is x + width - 1, hence the extra 1: a key at 0 that is 70 px wide has
        // right 69, and a neighbour at 77 gives 77 - 69 - 1 = 7. Two pixels are allowed for
        // rounding.
        QVERIFY(std::abs(buttons[1]->x() - buttons[0]->geometry().right() - 1 - FormulaKeyboard::kSpacing) <=
                2);
        // Whole-pixel sizes cannot hit the ratio exactly: 69 by 60 is 1.15, but 69 by 59 is
        // already 1.17.
        QVERIFY(std::abs(double(buttons[0]->width()) / buttons[0]->height() - aspect) < 0.06);
        for (MathKeyButton *b : buttons) {
            QVERIFY2(keyFaceSize(b->key().label, b->size(), MathKeyButton::kFacePx) > 0,
                     qPrintable(b->key().label));
            QCOMPARE(b->accessibleName(), b->key().label);
        }
    }

    void facesStayLegible_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("face");
        QTest::addColumn<int>("change"); // -1 shrunk to fit, 0 as the text size, 1 enlarged
        QTest::newRow("d/dx") << 4 << "\\frac{d}{dx}" << 1;
        QTest::newRow("fraction") << 0 << "\\frac{\\square}{\\square}" << 1;
        QTest::newRow("cube root") << 3 << "\\sqrt[3]{\\square}" << 1;
        QTest::newRow("root index") << 0 << "\\sqrt[\\square]{\\square}" << 1;
        QTest::newRow("letter") << 0 << "x" << 0;
        QTest::newRow("sine") << 2 << "\\sin" << 0;
        QTest::newRow("long word") << 0 << "\\text{Maclaurin}" << -1;
    }
    void facesStayLegible()
    {
        // The tab only sets the size of the key. The face is given freely and need not be the
        // label of a key in that tab.
        QFETCH(int, tab);
        QFETCH(QString, face);
        QFETCH(int, change);
        // A key of the tab in the editor's 480 px column.
        const int cols = FormulaKeyboard::columns(tab);
        // Six columns 7 px apart leave (448 - 35) / 6 = 68.8 px for a key; three columns leave
        // (448 - 14) / 3 = 144.7 px.
        const double width = (448.0 - (cols - 1) * FormulaKeyboard::kSpacing) / cols;
        const QSizeF key(width, width / FormulaKeyboard::keyAspect(tab));
        const double size = keyFaceSize(face, key, MathKeyButton::kFacePx);
        QVERIFY(size > 0);
        // An enlarged face has to gain more than a fifth, so a rounding difference does not pass
        // as enlargement.
        if (change == 0)
            QCOMPARE(size, MathKeyButton::kFacePx);
        else if (change < 0)
            QVERIFY(size < MathKeyButton::kFacePx);
        else
            QVERIFY2(size > MathKeyButton::kFacePx * 1.2, qPrintable(QString::number(size)));
        // The face is laid out afresh at the chosen size, so the fit is measured on the result and
        // not taken from keyFaceSize.
        const auto layout = mathrender::MathFormula::parse(face).layout(
            {mathrender::MathStyle::Text, size, Qt::black, false});
        // Whatever size it takes, the face fits its key.
        QVERIFY(layout.width() <= key.width() && layout.size().height() <= key.height());
        // Indices and scripts are drawn smaller than the face's nominal size, so the smallest
        // glyph is what decides whether an enlarged face can be read.
        if (change > 0)
            QVERIFY(layout.smallestGlyphSize() > 10);
    }

    void tapAndLongPress()
    {
        KeyboardStage k(0);
        MathKeyButton *x = k.buttonFaced("x");
        QVERIFY(x && x->hasVariants());
        k.tap(x);
        QCOMPARE(k.controller->latex(), QString("x"));
        QVERIFY(!x->popup());

        // Held: nothing before 260 ms, then the popup with x, y, z and x lit.
        QElapsedTimer clock;
        // Started before the press, so the measured time cannot come out shorter than the hold.
        clock.start();
        mouse(x, QEvent::MouseButtonPress, centre(x));
        QVERIFY(!x->popup());
        QVERIFY(editor::waitUntil([x] { return x->popup() != nullptr; }, 10000));
        // A coarse timer may be 5 % early.
        QVERIFY(clock.elapsed() >= MathKeyButton::kLongPressMs * 95 / 100);
        QCOMPARE(x->highlightedIndex(), 0);
        QCOMPARE(x->popup()->width(), 3 * 54 + 8);
        // geometry() is relative to the popup's parent and the key is mapped to its window, so the
        // two heights compare only while the popup is a direct child of that window.
        QVERIFY(x->popup()->geometry().bottom() < x->mapTo(x->window(), QPoint(0, 0)).y());
        // Taken while the popup is open, since the release closes it and the same point is needed
        // for both events.
        const QPointF second = k.cellCentre(x, 1);
        mouse(x, QEvent::MouseMove, second);
        QCOMPARE(x->highlightedIndex(), 1);
        mouse(x, QEvent::MouseButtonRelease, second);
        QVERIFY(!x->popup());
        // The controller still holds the x of the first tap, so the chosen variant y is appended
        // to it.
        QCOMPARE(k.controller->latex(), QString("xy"));
        QCOMPARE(k.fired, QStringList({"x", "y"}));
    }

    void longPressReleasedFarAwayGivesTheFirstVariant_data()
    {
        QTest::addColumn<double>("dy"); // from the popup's top
        // The popup reacts up to 24 px above its top, so -25 is the first whole pixel outside.
        QTest::newRow("far above") << -200.0;
        QTest::newRow("just beyond the top room") << -25.0;
        QTest::newRow("far below") << 180.0;
    }
    void longPressReleasedFarAwayGivesTheFirstVariant()
    {
        QFETCH(double, dy);
        KeyboardStage k(0, QSize(480, 600));
        // Moves the keyboard down to leave room for the popup and for the point 200 px above it.
        k.stage.layout->setContentsMargins(0, 300, 0, 0);
        MathKeyButton *x = k.buttonFaced("x");
        mouse(x, QEvent::MouseButtonPress, centre(x));
        QVERIFY(editor::waitUntil([x] { return x->popup() != nullptr; }, 3000));
        const QPointF third = k.cellCentre(x, 2);
        // The widget stands a little higher than the top that highlighting is measured from, so
        // kRaise is added back after going from the cell's centre to the widget's upper edge.
        const qreal top = third.y() - VariantPopupGeometry::kHeight / 2.0 + VariantPopupGeometry::kRaise;
        // Lighting the third cell first shows that the highlight really returns to 0 afterwards
        // and did not simply stay there.
        mouse(x, QEvent::MouseMove, third);
        QCOMPARE(x->highlightedIndex(), 2);
        // Only the height changes; the pointer stays in the third cell's column, so the distance
        // alone causes the fallback.
        mouse(x, QEvent::MouseMove, QPointF(third.x(), top + dy));
        QCOMPARE(x->highlightedIndex(), 0);
        mouse(x, QEvent::MouseButtonRelease, QPointF(third.x(), top + dy));
        QCOMPARE(k.controller->latex(), QString("x"));
    }

    void movingBeforeTheLongPressKeepsTheKey()
    {
        KeyboardStage k(0);
        MathKeyButton *x = k.buttonFaced("x");
        mouse(x, QEvent::MouseButtonPress, centre(x));
        mouse(x, QEvent::MouseMove, centre(x) + QPointF(9, 9)); // 12.7 px away
        // A stopped timer cannot open the popup later, so there is no need to sit out the long
        // press.
        QVERIFY(!longPressOf(x)->isActive());
        drainEvents();
        QVERIFY(!x->popup());
        mouse(x, QEvent::MouseButtonRelease, centre(x) + QPointF(9, 9));
        QCOMPARE(k.controller->latex(), QString("x"));

        // Within the slop the popup still opens.
        mouse(x, QEvent::MouseButtonPress, centre(x));
        mouse(x, QEvent::MouseMove, centre(x) + QPointF(8, 8)); // 11.3 px
        QVERIFY(editor::waitUntil([x] { return x->popup() != nullptr; }, 3000));
        // No move comes before this release, so the release position itself has to select cell 2.
        // Its z joins the x from the first half.
        mouse(x, QEvent::MouseButtonRelease, k.cellCentre(x, 2));
        QCOMPARE(k.controller->latex(), QString("xz"));
    }

    void keyWithoutVariantsOpensNothing()
    {
        KeyboardStage k(0);
        MathKeyButton *seven = k.buttonFaced("7");
        QVERIFY(!seven->hasVariants());
        mouse(seven, QEvent::MouseButtonPress, centre(seven));
        // The timer exists even in a key without variants; the press just does not start it.
        QVERIFY(!longPressOf(seven)->isActive());
        drainEvents();
        QVERIFY(!seven->popup());
        // A press alone inserts nothing: an empty formula is written as a single \square.
        QVERIFY(k.controller->latex() == "\\square");
        mouse(seven, QEvent::MouseButtonRelease, centre(seven));
        QCOMPARE(k.controller->latex(), QString("7"));
    }

    void popupGeometryStaysOnScreen_data()
    {
        QTest::addColumn<QRectF>("key");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("left");
        // The key's centre is 200 + 30 = 230 and three cells are 170 px wide, so the popup starts
        // at 145.
        QTest::newRow("centred") << QRectF(200, 300, 60, 50) << 3 << 230.0 - (3 * 54 + 8) / 2.0;
        // Centred, four cells (224 px) would run from 338 to 562, so the popup is moved back to
        // end 6 px before 480, which puts its left at 250.
        QTest::newRow("right edge") << QRectF(420, 300, 60, 50) << 4 << 480.0 - (4 * 54 + 8) - 6;
        QTest::newRow("left edge") << QRectF(0, 300, 60, 50) << 4 << 6.0;
        // Ten cells take 548 px and cannot fit in 480. The left margin wins, and the popup runs
        // over the right edge.
        QTest::newRow("wider than the screen") << QRectF(0, 300, 60, 50) << 10 << 6.0;
    }
    void popupGeometryStaysOnScreen()
    {
        QFETCH(QRectF, key);
        QFETCH(int, count);
        QFETCH(double, left);
        const auto g = VariantPopupGeometry::forKey(key, count, 480);
        QCOMPARE(g.width, count * 54.0 + 8);
        QCOMPARE(g.left, left);
        QCOMPARE(g.cellOrigin, left + 4);
        QCOMPARE(g.top, key.top() - 62);
        // Cells are 54 px apart from the origin; the band of 24 px above and below counts.
        QCOMPARE(g.highlightAt(QPointF(g.cellOrigin + 54 + 1, g.top + 10)), std::min(1, count - 1));
        // Far to the right the index is held at the last cell, and 23 px above the top is still
        // inside the band.
        QCOMPARE(g.highlightAt(QPointF(g.cellOrigin + 54 * 30, g.top - 23)), count - 1);
        QCOMPARE(g.highlightAt(QPointF(g.cellOrigin - 40, g.top + 75)), 0);
        // The same column gave cell 1 above. The popup is 52 px high, so 52 + 24 = 76 is the first
        // offset below the band and the first cell is lit instead.
        QCOMPARE(g.highlightAt(QPointF(g.cellOrigin + 54 + 1, g.top + 76)), 0);
    }

    void popupIsKeptInsideTheWindow_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("face");
        // True only where the popup must touch the right margin. The key w stands in the fifth of
        // six columns, so for it only the limits are checked.
        QTest::addColumn<bool>("rightEdge");
        QTest::newRow("f at the right edge") << 1 << "f" << true;
        QTest::newRow("w at the right edge") << 1 << "w" << false;
        QTest::newRow("parentheses at the left edge") << 0 << "(\\square)" << false;
    }
    void popupIsKeptInsideTheWindow()
    {
        QFETCH(int, tab);
        QFETCH(QString, face);
        QFETCH(bool, rightEdge);
        KeyboardStage k(tab, QSize(480, 400));
        k.stage.layout->setContentsMargins(0, 120, 0, 0);
        // Lets the new margin take effect before positions are read from the layout.
        drainEvents();
        MathKeyButton *key = k.buttonFaced(face);
        QVERIFY(key && key->hasVariants());
        mouse(key, QEvent::MouseButtonPress, centre(key));
        QVERIFY(editor::waitUntil([key] { return key->popup() != nullptr; }, 3000));
        const QRect popup = key->popup()->geometry();
        const int keyTop = key->mapTo(k.stage.window.get(), QPoint(0, 0)).y();
        QCOMPARE(popup.width(), int(key->variants().size()) * 54 + 8);
        QCOMPARE(popup.height(), 52);
        // 62 px is the distance from VariantPopupGeometry; the widget itself stands 2 px higher.
        QCOMPARE(popup.top(), keyTop - 62 - 2);
        // In a 480 px window the popup has to end at 474; right() is one less than that edge,
        // hence the + 1.
        if (rightEdge)
            QCOMPARE(popup.right() + 1, k.stage.window->width() - 6);
        QVERIFY(popup.left() >= 6);
        QVERIFY(popup.right() + 1 <= k.stage.window->width() - 6);
        mouse(key, QEvent::MouseButtonRelease, centre(key));
        QVERIFY(!key->popup());
    }

    void integralKeyOffersDefiniteAndIndefinite()
    {
        KeyboardStage k(4, QSize(480, 400));
        k.stage.layout->setContentsMargins(0, 120, 0, 0);
        MathKeyButton *integral = k.button(2);
        // The label leaves the body unbraced, while the inserted LaTeX puts braces around it.
        QCOMPARE(integral->key().label, QString("\\int_{\\square}^{\\square}\\square"));
        QCOMPARE(int(integral->variants().size()), 2);
        QCOMPARE(integral->variants()[1].label, QString("\\int \\square"));
        mouse(integral, QEvent::MouseButtonPress, centre(integral));
        QVERIFY(editor::waitUntil([integral] { return integral->popup() != nullptr; }, 3000));
        mouse(integral, QEvent::MouseButtonRelease, k.cellCentre(integral, 1));
        QCOMPARE(k.controller->latex(), QString("\\int{\\square}"));
        // The caret waits in the body.
        QCOMPARE(k.controller->caretRow().parentTemplate->kind, QString("bigop"));
    }

    void matrixDialogInsertsOrCancels_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cols");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("latex");
        // Unescaped, each break reads as two backslashes followed by the next \square, so this is
        // a single column of three cells.
        QTest::newRow("3 x 1") << 3 << 1 << true
                               << "\\begin{pmatrix}\\square\\\\\\square\\\\\\square\\end{pmatrix}";
        QTest::newRow("2 x 2 as it starts")
            << 2 << 2 << true << "\\begin{pmatrix}\\square&\\square\\\\\\square&\\square\\end{pmatrix}";
        QTest::newRow("5 x 5") << 5 << 5 << true << QString();
        QTest::newRow("cancelled") << 4 << 3 << false << "\\square";
    }
    void matrixDialogInsertsOrCancels()
    {
        QFETCH(int, rows);
        QFETCH(int, cols);
        QFETCH(bool, add);
        QFETCH(QString, latex);
        // KeyboardStage would not do here: its callback waits for the action inside the release,
        // and the test could never get to the dialog's buttons.
        editor::Stage stage(QSize(480, 800));
        auto *screen = stage.hold(new FormulaEditorScreen());
        screen->selectTab(3);
        MathKeyButton *matrixKey = screen->keyboard()->buttons().at(11);
        // Guards the fixed index, so a reordered tab fails here and not further on in a puzzling
        // way.
        QVERIFY(matrixKey->key().label.startsWith("\\begin{pmatrix}"));
        mouse(matrixKey, QEvent::MouseButtonPress, centre(matrixKey));
        mouse(matrixKey, QEvent::MouseButtonRelease, centre(matrixKey));
        // The layer may be deleted once it closes. QPointer then turns null, and the wait below
        // accepts that as well as a closed layer.
        QPointer<ModalLayer> layer;
        QVERIFY(
            editor::waitUntil([&] { return (layer = stage.window->findChild<ModalLayer *>()) != nullptr; }));
        auto *rowsBox = layer->findChild<QComboBox *>("Qator");
        auto *colsBox = layer->findChild<QComboBox *>("Ustun");
        QVERIFY(rowsBox && colsBox);
        QCOMPARE(rowsBox->count(), 5);
        QCOMPARE(rowsBox->currentText(), QString("2"));
        QCOMPARE(colsBox->currentText(), QString("2"));
        // The sizes start at 1, so size n is at index n - 1; the default of 2 is at index 1.
        rowsBox->setCurrentIndex(rows - 1);
        colsBox->setCurrentIndex(cols - 1);
        const QString label = add ? QString("Qo'shish") : QString("Bekor qilish");
        QPushButton *button = nullptr;
        for (QPushButton *b : layer->findChildren<QPushButton *>()) {
            if (b->text() == label)
                button = b;
        }
        QVERIFY2(button, qPrintable(label));
        button->click();
        QVERIFY(editor::waitUntil([&] { return !layer || layer->isClosed(); }));
        // Gives the key's waiting action a chance to finish its insertion after the dialog has
        // closed.
        QCoreApplication::processEvents();
        const MathController &c = screen->controller();
        // The 5 x 5 row leaves its text out; its slot count of 25 and its attributes are still
        // checked below.
        if (!latex.isEmpty())
            QCOMPARE(c.latex(), latex);
        // A cancelled dialog leaves no matrix to look at, so the checks on the root row's first
        // node must not be reached.
        if (!add) {
            QVERIFY(c.isEmpty());
            return;
        }
        const TemplateNode *matrix = c.rootRow().at(0)->asTemplate();
        QVERIFY(matrix);
        QCOMPARE(matrix->slotCount(), rows * cols);
        QCOMPARE(matrix->attrs.value("rows"), QString::number(rows));
        QCOMPARE(matrix->attrs.value("cols"), QString::number(cols));
        QCOMPARE(matrix->attrs.value("env"), QString("pmatrix"));
        // The caret waits in the top left cell, and the preview shows it.
        QCOMPARE(&c.caretRow(), matrix->slot(0));
        QVERIFY(!screen->preview()->hasError());
    }

    void pageClosedWhileTheMatrixDialogIsOpen()
    {
        editor::Stage stage(QSize(480, 800));
        QPointer<FormulaEditorScreen> screen = stage.hold(new FormulaEditorScreen());
        screen->selectTab(3);
        MathKeyButton *matrixKey = screen->keyboard()->buttons().at(11);
        mouse(matrixKey, QEvent::MouseButtonPress, centre(matrixKey));
        mouse(matrixKey, QEvent::MouseButtonRelease, centre(matrixKey));
        QPointer<ModalLayer> layer;
        QVERIFY(
            editor::waitUntil([&] { return (layer = stage.window->findChild<ModalLayer *>()) != nullptr; }));
        // The dialog was found under the stage's window and not under the screen, so it outlives
        // the page while the key's action still waits for its answer.
        delete screen.data();
        QPushButton *add = nullptr;
        for (QPushButton *b : layer->findChildren<QPushButton *>()) {
            if (b->text() == "Qo'shish")
                add = b;
        }
        QVERIFY(add);
        // The key's wait ends with no page to insert into, and nothing is touched.
        add->click();
        QVERIFY(editor::waitUntil([&] { return !layer || layer->isClosed(); }));
        QCoreApplication::processEvents();
        // The QPointer was cleared by the delete above; getting this far means that answering the
        // dialog did not need the page.
        QVERIFY(!screen);
    }
};

// The class has Q_OBJECT in a .cpp file, so moc's output is included right after it; without that
// include the class's meta-object would be undefined at link time.
TOVREL_REGISTER_TEST(FormulaKeyboardTest);
#include "formula_keyboard_test.moc"
