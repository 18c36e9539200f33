/*
 * Drives the formula editor screen with key events and mouse clicks, and checks the controller's
 * LaTeX, the text given to the preview and the value returned on closing. physicalKeys puts the
 * screen straight into a window, because it looks only at key handling. The other tests use
 * PushedEditor, which pushes the screen on a navigator and keeps the pending result; they reach
 * controls by accessible name, and those that close the editor call finish to wait for its value.
 */
#include "editor_support.h"

#include "async/task.h"
#include "formula/render/math_view.h"
#include "support/test_main.h"
#include "widgets/navigator.h"

#include <QKeyEvent>

using editor::centre;
using editor::mouse;

namespace {

// A navigator in a window with a page under the editor, as the rich field pushes it.
struct PushedEditor {
    // The page pushed first stays under the editor, so closing the editor leaves a depth of 1. The
    // pending result is kept as a member because finish needs it later.
    explicit PushedEditor(const QString &initial) : stage(QSize(480, 800))
    {
        navigator = stage.hold(new Navigator);
        navigator->push(new QWidget);
        screen = new FormulaEditorScreen(initial);
        result = std::make_unique<Task<QVariant>>(navigator->pushForResult(screen));
        QCoreApplication::processEvents();
    }
    // Waits up to five seconds, the default of waitUntil. If the editor is still open, the text
    // returned equals none of the expected values, so the caller's comparison fails and
    // async::waitFor isn't entered with an unfinished task.
    QVariant finish()
    {
        if (!editor::waitUntil([this] { return result->isDone(); }))
            return QStringLiteral("not closed");
        return async::waitFor(*result);
    }
    // Takes the first descendant with that accessible name, or null. If two widgets shared a name,
    // tap would hit whichever comes first.
    QWidget *findNamed(const QString &name) const
    {
        for (QWidget *w : screen->findChildren<QWidget *>()) {
            if (w->accessibleName() == name)
                return w;
        }
        return nullptr;
    }
    // QVERIFY2 returns from tap only: a missing control is recorded as a failure, yet the calling
    // test runs on to its next line.
    void tap(const QString &name)
    {
        QWidget *w = findNamed(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    editor::Stage stage;
    Navigator *navigator = nullptr;
    FormulaEditorScreen *screen = nullptr;
    std::unique_ptr<Task<QVariant>> result;
};

// One key of the physical keyboard: "<Name>" for a named key, "<Shift+Minus>", or a character.
QKeyEvent keyEvent(const QString &spec)
{
    static const QHash<QString, Qt::Key> named = {
        {"<Backspace>", Qt::Key_Backspace},
        {"<Delete>", Qt::Key_Delete},
        {"<Left>", Qt::Key_Left},
        {"<Right>", Qt::Key_Right},
        {"<Enter>", Qt::Key_Enter},
        {"<Return>", Qt::Key_Return},
        {"<Up>", Qt::Key_Up},
        {"<Down>", Qt::Key_Down},
        {"<F1>", Qt::Key_F1},
        {"<Shift>", Qt::Key_Shift},
        {"<Escape>", Qt::Key_Escape},
    };
    static const QHash<QString, QString> texts = {
        {"<Backspace>", "\b"}, {"<Delete>", "\x7f"}, {"<Enter>", "\r"},
        {"<Return>", "\r"},    {"<Escape>", "\x1b"},
    };
    if (spec == "<Shift+Minus>")
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::ShiftModifier, "-");
    if (spec == "<Ctrl+A>")
        return QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, "\x01");
    if (named.contains(spec))
        return QKeyEvent(QEvent::KeyPress, named.value(spec), Qt::NoModifier, texts.value(spec));
    // What remains is a single character, including a lone "<", which isn't in the table. Letters
    // count up from Key_A, so "b" gives Key_A + 1, which is Key_B; other printable ASCII keys
    // share the character's code, so "+" gives Key_Plus. Only capitals carry Shift.
    const QChar c = spec.at(0);
    const int key = c.isLetter() ? int(Qt::Key_A) + (c.toLower().unicode() - 'a') : int(c.unicode());
    return QKeyEvent(QEvent::KeyPress, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, spec);
}

} // namespace

class FormulaEditorTest : public QObject {
    Q_OBJECT

private slots:
    void physicalKeys_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("handled"); // one y or n per key
        QTest::addColumn<QString>("withCaret");
        // The expected texts use two marks: caret stands between nodes, and hole takes its place
        // when the caret's row is empty.
        const QString caret = "\\textcolor{CC2233}{\\rule{0.06em}{0.9em}}";
        const QString hole = "\\textcolor{6C63FF}{\\square}";
        QTest::newRow("a+b") << "" << QStringList{"a", "+", "b"} << "yyy"
                             << "a+b" + caret;
        QTest::newRow("refused characters")
            << "x" << QStringList{"%", "{", "}", "\\", "&", "#", "$", "~", " "} << "nnnnnnnnn"
            << "x" + caret;
        QTest::newRow("keys without a character")
            << "x" << QStringList{"<Up>", "<Down>", "<F1>", "<Shift>", "<Escape>", "<Ctrl+A>"} << "nnnnnn"
            << "x" + caret;
        QTest::newRow("caret key") << "x" << QStringList{"^", "2"} << "yy"
                                   << "x^{2" + caret + "}";
        QTest::newRow("underscore") << "x" << QStringList{"_"} << "y"
                                    << "x_{" + hole + "}";
        // The event's text is "-", yet a subscript is expected, so the text alone can't decide
        // what this key does.
        QTest::newRow("shift and minus") << "x" << QStringList{"<Shift+Minus>"} << "y"
                                         << "x_{" + hole + "}";
        QTest::newRow("backspace") << "x+1" << QStringList{"<Backspace>"} << "y"
                                   << "x+" + caret;
        // A lone hole is an empty formula, so Delete is expected to take away the whole empty
        // fraction.
        QTest::newRow("left and delete")
            << "\\frac{}{}" << QStringList{"<Left>", "<Left>", "<Delete>"} << "yyy" << hole;
        QTest::newRow("left then right") << "ab" << QStringList{"<Left>", "<Left>", "<Right>"} << "yyy"
                                         << "a" + caret + "b";
        QTest::newRow("enter") << "a+b" << QStringList{"<Enter>"} << "y"
                               << "\\begin{cases}a+b\\\\" + hole + "\\end{cases}";
        QTest::newRow("return") << "a" << QStringList{"<Return>", "b"} << "yy"
                                << "\\begin{cases}a\\\\b" + caret + "\\end{cases}";
        QTest::newRow("letters, digits and symbols")
            << "" << QStringList{"Q", "7", "<", "'", "!", "|"} << "yyyyyy"
            << "Q7<'!|" + caret;
    }
    void physicalKeys()
    {
        QFETCH(QString, initial);
        QFETCH(QStringList, keys);
        QFETCH(QString, handled);
        QFETCH(QString, withCaret);
        editor::Stage stage;
        auto *screen = stage.hold(new FormulaEditorScreen(initial));
        QVERIFY(editor::waitUntil([screen] { return screen->hasFocus(); }));
        for (int i = 0; i < keys.size(); ++i) {
            QKeyEvent event = keyEvent(keys[i]);
            // Delivered as the platform does: to the focused page.
            QApplication::sendEvent(screen, &event);
            // A new QKeyEvent starts out accepted, so an n needs a handler that ignores it. The
            // handled string must have one letter for each key, as it is indexed alongside them.
            QVERIFY2(event.isAccepted() == (handled[i] == 'y'), qPrintable(keys[i]));
        }
        QCOMPARE(screen->controller().latexWithCaret(), withCaret);
        QCOMPARE(screen->preview()->latex(), withCaret);
    }

    void openedWithAFormulaReturnsItAtOnce_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QVariant>("result");
        QTest::newRow("x squared") << "x^{2}" << QVariant("x^{2}");
        QTest::newRow("blanks around") << "  a+b  " << QVariant("a+b");
        QTest::newRow("two lines") << "\\begin{cases}a\\\\b\\end{cases}"
                                   << QVariant("\\begin{cases}a\\\\b\\end{cases}");
        // A blank formula comes back as an invalid QVariant, not as an empty string: the same
        // value that closing without Tayyor gives.
        QTest::newRow("empty") << "" << QVariant();
        QTest::newRow("blank") << "   " << QVariant();
    }
    void openedWithAFormulaReturnsItAtOnce()
    {
        QFETCH(QString, initial);
        QFETCH(QVariant, result);
        PushedEditor e(initial);
        QCOMPARE(e.screen->selectedTab(), 0);
        QCOMPARE(e.screen->keyboard()->tabIndex(), 0);
        QCOMPARE(e.screen->preview()->options().style, mathrender::MathStyle::Display);
        QCOMPARE(e.screen->preview()->options().fontSize, 26.0);
        // The colour tells which mark the preview holds: 6C63FF belongs to the hole of an empty
        // formula, CC2233 to the caret in a filled one. A string of blanks counts as empty, hence
        // the trim.
        QVERIFY(e.screen->preview()->latex().contains(initial.trimmed().isEmpty() ? "6C63FF" : "CC2233"));
        e.tap("Tayyor");
        QCOMPARE(e.finish(), result);
    }

    void closingWithoutTayyorReturnsNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << "Yopish";
        QTest::newRow("escape") << "<Escape>";
    }
    void closingWithoutTayyorReturnsNothing()
    {
        QFETCH(QString, how);
        PushedEditor e("x");
        // Typing first makes the formula differ from the one opened, so the null result below
        // shows that neither the edit nor the original is returned.
        QKeyEvent plus = keyEvent("+");
        QApplication::sendEvent(e.screen, &plus);
        QCOMPARE(e.screen->controller().latex(), QString("x+"));
        if (how.startsWith('<')) {
            QKeyEvent event = keyEvent(how);
            QApplication::sendEvent(e.screen, &event);
        } else {
            e.tap(how);
        }
        QCOMPARE(e.finish(), QVariant());
        QCOMPARE(e.navigator->depth(), 1);
    }

    // A formula the preview can't draw can still be returned, but its text is rewritten: \foo{x}+1
    // becomes \foo x+1, with the braces gone and a blank that keeps \foo and x apart.
    void rejectedFormulaShowsDotsAndIsStillReturned()
    {
        PushedEditor e("\\foo{x}+1");
        mathrender::MathView *preview = e.screen->preview();
        QVERIFY(preview->hasError());
        QVERIFY(e.findNamed("Tayyor"));
        // What the box shows is the fallback text, not the source.
        QCOMPARE(preview->sizeHint().width() < 60, true);
        const QImage shot = preview->grab().toImage();
        QVERIFY(!shot.isNull());
        e.tap("Tayyor");
        QCOMPARE(e.finish(), QVariant(QString("\\foo x+1")));
    }

    void buttonsEditAndPillsSwitchTabs()
    {
        PushedEditor e("x+1");
        e.tap("Chapga");
        // The caret starts after the 1. One step left puts it between + and 1, so the delete
        // removes the + and leaves x1.
        e.tap("O'chirish");
        QCOMPARE(e.screen->controller().latex(), QString("x1"));
        e.tap("O'ngga");
        e.tap("Yangi qator");
        QCOMPARE(e.screen->controller().latex(), QString("\\begin{cases}x1\\\\\\square\\end{cases}"));
        // The empty second line goes; the one left stays a line of its own.
        e.tap("Tozalash");
        QCOMPARE(e.screen->controller().latex(), QString("\\begin{cases}x1\\end{cases}"));
        const QStringList tabs{"123", "abc", "f(x)", "Asosiy", "Matematika"};
        // Counting down makes each tap a real change, since tab 0 is already selected at the
        // start.
        for (int i = tabs.size() - 1; i >= 0; --i) {
            e.tap(tabs[i]);
            QCOMPARE(e.screen->selectedTab(), i);
            QCOMPARE(e.screen->keyboard()->tabIndex(), i);
            QTRY_COMPARE(e.screen->keyboard()->height(), FormulaEditorScreen::kKeyboardHeight);
        }
        // A key of the new tab goes into the formula.
        e.screen->selectTab(4);
        QCoreApplication::processEvents();
        // The key is found by its position, so reordering this tab's keys means changing the 20
        // here.
        MathKeyButton *taylor = e.screen->keyboard()->buttons().at(20);
        mouse(taylor, QEvent::MouseButtonPress, centre(taylor));
        mouse(taylor, QEvent::MouseButtonRelease, centre(taylor));
        const MathController &c = e.screen->controller();
        QVERIFY(c.latex().startsWith("\\begin{cases}x1f(x)=\\sum_{n=0}"));
        // The caret stands after the final superscript, on the line itself.
        QCOMPARE(c.caretRow().parentTemplate->kind, QString("matrix"));
        QCOMPARE(c.caretIndex(), c.caretRow().size());
        const TemplateNode *last = c.caretRow().at(c.caretIndex() - 1)->asTemplate();
        QVERIFY(last);
        QCOMPARE(last->kind, QString("sup"));
        QVERIFY(!e.screen->preview()->hasError());
        // Read before the tap, because the screen that c comes from closes with it. Trimmed,
        // because the editor returns its formula without outer blanks.
        const QString expected = c.latex().trimmed();
        e.tap("Tayyor");
        QCOMPARE(e.finish().toString(), expected);
    }

    // These names are also what tap finds its targets by, so renaming a control means changing the
    // tests that press it.
    void everyControlHasAName()
    {
        PushedEditor e("");
        for (const char *name : {"Yopish", "Chapga", "O'ngga", "Yangi qator", "Tozalash", "O'chirish",
                                 "Tayyor", "123", "Matematika"})
            QVERIFY2(e.findNamed(name), name);
    }
};

TOVREL_REGISTER_TEST(FormulaEditorTest);
#include "formula_editor_test.moc"
