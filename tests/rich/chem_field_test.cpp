/*
 * Drives a chemistry text field on a staged page and checks the text its controller holds after
 * typing, toolbar presses, pastes and formula edits. A stored value enters through FieldStage; the
 * test then acts on the editor and compares the controller's text with an exact string. Three
 * kinds of stored value run through the tests: plain text, deltas the field writes itself, and
 * deltas it can show only as text. The stored string must survive until something is really
 * changed. The paste tests share one clipboard, so each fills it before it pastes.
 */
#include "rich_support.h"

#include "screens/formula/formula_editor_screen.h"
#include "screens/rich/formula_embed.h"
#include "support/test_main.h"
#include "utils/rich_delta.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QTextBlock>

using rich_test::FieldStage;
using rich_test::settle;

namespace {

const QString kFraction = QStringLiteral(R"(\frac{1}{2})");

// Where the formula at `position` is drawn, in the editor's viewport.
QPoint formulaCentre(QTextEdit *edit, int position)
{
    // The point is worked out in document coordinates, which match the viewport's only while the
    // editor is not scrolled; the texts used here are short and start at the top.
    const QTextDocument *doc = edit->document();
    const QTextBlock block = doc->findBlock(position);
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const QPointF origin = doc->documentLayout()->blockBoundingRect(block).topLeft();
    // An embedded formula takes exactly one character, so its box runs from the caret before it to
    // the caret after it. With edges at 10 and 30 the click lands at 20, plus the block's left.
    const qreal left = line.cursorToX(position - block.position());
    const qreal right = line.cursorToX(position - block.position() + 1);
    return QPointF(origin.x() + (left + right) / 2, origin.y() + line.y() + line.height() / 2).toPoint();
}

} // namespace

// Qt Test runs the private slots as tests, except those ending in _data, which supply the rows for
// the slot of the same name. QFETCH finds a column by name and type, so both must agree between
// the pair. Every test builds its own stage, which keeps edits from leaking into the next one.
class ChemFieldTest : public QObject {
    Q_OBJECT

private slots:
    // What the field writes after each kind of edit, byte for byte.
    void writesDeltaForms_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("written");
        // Steps: plain letters are typed; {B} {I} {U} {sup} {sub} {centre} press toolbar buttons;
        // {all} selects everything; {del} deletes; {end} puts the caret at the end.
        QTest::newRow("typed text") << ""
                                    << "Salom"
                                    << R"([{"insert":"Salom\n"}])";
        QTest::newRow("emptied field") << R"([{"insert":"abc\n"}])"
                                       << "{all}{del}"
                                       << R"([{"insert":"\n"}])";
        QTest::newRow("subscript mode") << ""
                                        << "H{sub}2{sub}O"
                                        << R"([{"insert":"H₂O\n"}])";
        // The mode is on from the first letter: S and O stay as they are, 4 becomes ₄, and the
        // minus is kept as typed, unlike in superscript mode below.
        QTest::newRow("subscript keeps signs") << ""
                                               << "{sub}SO4-"
                                               << R"([{"insert":"SO₄-\n"}])";
        QTest::newRow("superscript charges") << ""
                                             << "Ca{sup}2+{sup} e{sup}-"
                                             << R"([{"insert":"Ca²⁺ e⁻\n"}])";
        QTest::newRow("bold run")
            << ""
            << "a{B}bc{B}d"
            << R"([{"insert":"a"},{"insert":"bc","attributes":{"bold":true}},{"insert":"d\n"}])";
        // Text formats stay off the closing newline, so a formatted last run forces the newline
        // into an insert of its own. In the row above, d has no format and the newline joins it.
        QTest::newRow("three formats")
            << ""
            << "{B}{I}{U}x"
            << R"([{"insert":"x","attributes":{"bold":true,"italic":true,"underline":true}},{"insert":"\n"}])";
        // Alignment belongs to the line and is stored on the newline that ends it, so T itself
        // stays without attributes.
        QTest::newRow("alignment on its line")
            << ""
            << "T{centre}"
            << R"([{"insert":"T"},{"insert":"\n","attributes":{"align":"center"}}])";
        // A caret move changes no text, so nothing is written; the first typed character is.
        QTest::newRow("stored plain text, caret placed") << "H2O"
                                                         << "{end}"
                                                         << "H2O";
        QTest::newRow("stored plain text, typed") << "H2O"
                                                  << "{end}!"
                                                  << R"([{"insert":"H2O!\n"}])";
        QTest::newRow("array that is no delta") << "[2, 5]"
                                                << "{end}."
                                                << R"([{"insert":"[2, 5].\n"}])";
    }
    void writesDeltaForms()
    {
        QFETCH(QString, stored);
        QFETCH(QString, steps);
        QFETCH(QString, written);
        FieldStage s(stored);
        s.focus();
        // A step is either a name in braces, kept in the first capture, or a single character,
        // kept in the second. {sub}SO4- thus gives sub, S, O, 4 and -. Each character is typed
        // separately, which matters to the index modes because they convert one character per
        // insertion.
        static const QRegularExpression token(QStringLiteral("\\{(\\w+)\\}|(.)"));
        for (auto it = token.globalMatch(steps); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString step = m.captured(1);
            if (step.isEmpty())
                s.type(m.captured(2));
            else if (step == u"B")
                QVERIFY(s.press("Qalin (Bold)"));
            else if (step == u"I")
                QVERIFY(s.press("Kursiv (Italic)"));
            else if (step == u"U")
                QVERIFY(s.press("Tagiga chizish (Underline)"));
            else if (step == u"sup")
                QVERIFY(s.press("Yuqori indeks"));
            else if (step == u"sub")
                QVERIFY(s.press("Pastki indeks"));
            else if (step == u"centre")
                QVERIFY(s.press("O'rtaga tekislash"));
            else if (step == u"all")
                s.edit()->selectAll();
            else if (step == u"del")
                QTest::keyClick(s.edit(), Qt::Key_Delete);
            else if (step == u"end")
                s.caretAt(s.field->document()->characterCount() - 1);
            settle();
        }
        QCOMPARE(s.controller.text(), written);
    }

    // Every stored form the field writes comes back unchanged once the teacher places the caret.
    void storedDeltasRoundTrip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("two formulas in a row")
            << R"([{"insert":"x = "},{"insert":{"formula":"\\frac{1}{2}"}},{"insert":{"formula":"\\frac{1}{2}"}},{"insert":"\n"}])";
        QTest::newRow("bold formula inside a bold run")
            << R"([{"insert":"a "},{"insert":"b","attributes":{"bold":true}},{"insert":{"formula":"x^{2}"},"attributes":{"bold":true}},{"insert":"\n"}])";
        // The align attribute covers only the line its newline ends. Here that is two; one ends at
        // the newline inside the first insert and three at the one in the last, and neither is
        // aligned.
        QTest::newRow("only the aligned line carries align")
            << R"([{"insert":"one\ntwo"},{"insert":"\n","attributes":{"align":"right"}},{"insert":"three\n"}])";
        QTest::newRow("left set explicitly")
            << R"([{"insert":"L"},{"insert":"\n","attributes":{"align":"left"}}])";
        // This literal is not raw, so C++ removes one layer of escapes: the stored JSON holds the
        // quotes, backslash, tab and newline as two-character escapes, while the indices, the
        // arrow and the curly quotes are plain UTF-8.
        QTest::newRow("raw UTF-8 and escapes") << "[{\"insert\":\"Ca²⁺ → “q” \\\"x\\\" \\\\ tab\\tend\\n\"}]";
        QTest::newRow("formula alone on a line")
            << R"([{"insert":"a\n"},{"insert":{"formula":"\\begin{pmatrix}1&0\\\\0&1\\end{pmatrix}"}},{"insert":"\nb\n"}])";
    }
    void storedDeltasRoundTrip()
    {
        QFETCH(QString, stored);
        FieldStage s(stored);
        QCOMPARE(s.controller.text(), stored); // nothing is written before a change
        s.focus();
        s.caretAt(1);
        QCOMPARE(s.controller.text(), stored);
        // A value that is no delta would pass the comparisons above too, since it loads as text
        // and stays as it is. This check makes sure each row is one the reader accepts.
        QVERIFY(readDelta(stored).has_value());
    }

    void valuesThatAreNoDeltaLoadAsText_data()
    {
        // Each row fails at a different point: an array of things other than operations, an array
        // with nothing in it, text that only begins like an array, and JSON whose root is an
        // object.
        QTest::addColumn<QString>("stored");
        QTest::newRow("numbers") << "[2, 5]";
        QTest::newRow("empty array") << "[]";
        QTest::newRow("not JSON") << "[2; 5)";
        QTest::newRow("object") << R"({"insert":"x\n"})";
    }
    void valuesThatAreNoDeltaLoadAsText()
    {
        QFETCH(QString, stored);
        FieldStage s(stored);
        QCOMPARE(s.plain(), stored);
        QCOMPARE(s.controller.text(), stored);
        // The text-only state is for deltas shown without all they contain. Here the text is the
        // whole value, so nothing is left out and the note stays hidden.
        QVERIFY(!s.field->showsTextOnly());
        QVERIFY(!s.field->textOnlyNote()->isVisible());
    }

    // A delta of a shape the field does not write shows its text, never its JSON, says so, and
    // stays stored byte for byte until the teacher changes the text.
    void unreadDeltasShowTheirTextAndStayStored_data()
    {
        // Every row is an array of operations, yet each holds something the field does not write,
        // such as another align value or a number in place of true. One such detail is enough to
        // put the whole value in the text-only state.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("justified line")
            << R"([{"insert":"Kislota"},{"insert":"\n","attributes":{"align":"justify"}}])"
            << "Kislota";
        QTest::newRow("bold as a number") << R"([{"insert":"H2SO4","attributes":{"bold":1}},{"insert":"\n"}])"
                                          << "H2SO4";
        // With one insert unreadable, the formula beside it is left out of the shown text as well,
        // though the field reads formulas in other deltas. What remains is the text before it, the
        // line break and ikki.
        QTest::newRow("picture beside a formula")
            << R"([{"insert":"x = "},{"insert":{"formula":"\\frac{1}{2}"}},{"insert":{"image":"a.png"}},{"insert":"\nikki\n"}])"
            << "x = \nikki";
        QTest::newRow("unknown embed alone") << R"([{"insert":{"image":"a.png"}},{"insert":"\n"}])"
                                             << "";
        QTest::newRow("insert of a number") << R"([{"insert":5}])"
                                            << "";
        QTest::newRow("attributes not an object") << R"([{"insert":"a\n","attributes":[1]}])"
                                                  << "a";
    }
    void unreadDeltasShowTheirTextAndStayStored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        FieldStage s(stored);
        QCOMPARE(s.plain(), shown);
        QVERIFY(s.field->showsTextOnly());
        QVERIFY(s.field->textOnlyNote()->isVisible());
        QCOMPARE(s.field->textOnlyNote()->text(), QStringLiteral("Faqat matni ko'rsatilmoqda"));
        // Focus, caret moves and a selection all reach the editor without changing the text. A
        // field that wrote on these would replace the stored delta with its reduced form and lose
        // what it could not show.
        s.focus();
        s.caretAt(0);
        s.caretAt(s.field->document()->characterCount() - 1);
        s.edit()->selectAll();
        settle();
        QCOMPARE(s.controller.text(), stored);
        // characterCount includes the closing paragraph separator, so the last caret position is
        // one less: Kislota counts 8 and the caret goes to 7. Placing the caret also drops the
        // selection, which the typed mark would otherwise replace.
        s.caretAt(s.field->document()->characterCount() - 1);
        s.type(QStringLiteral("!"));
        // Reading the new value and writing it again must give the same string, which shows that
        // the field now holds a form it writes itself. value_or keeps a failed read from touching
        // an empty optional and compares with an empty delta instead.
        QCOMPARE(s.controller.text(), writeDelta(readDelta(s.controller.text()).value_or(Delta())));
        QCOMPARE(deltaTextOrPlain(s.controller.text()), (shown + QStringLiteral("!")).trimmed());
        QVERIFY(!s.field->textOnlyNote()->isVisible());
    }

    // The index modes convert the character just typed where the document says it went in, not
    // where a comparison of texts first sees a difference.
    void indexModeConvertsTheTypedCharacter_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caretAfter");
        // Typing 2 at caret 1 turns H2 into H22. A comparison of the two texts first differs at
        // index 2, the digit that was already there, and would give H2₂; the insertion happened at
        // index 1, which gives H₂2.
        QTest::newRow("2 before an existing 2") << "H2" << 1 << "Pastki indeks"
                                                << "2"
                                                << "H₂2" << 2;
        QTest::newRow("2 at the end") << "H" << 1 << "Pastki indeks"
                                      << "2"
                                      << "H₂" << 2;
        QTest::newRow("into the middle") << "SO" << 1 << "Yuqori indeks"
                                         << "3"
                                         << "S³O" << 2;
        QTest::newRow("same digit repeated") << "x11" << 1 << "Yuqori indeks"
                                             << "1"
                                             << "x¹11" << 2;
        QTest::newRow("letters stay") << "H" << 1 << "Pastki indeks"
                                      << "a"
                                      << "Ha" << 2;
        QTest::newRow("plus in subscript") << "N" << 1 << "Pastki indeks"
                                           << "+"
                                           << "N+" << 2;
    }
    void indexModeConvertsTheTypedCharacter()
    {
        QFETCH(QString, stored);
        QFETCH(int, caret);
        QFETCH(QString, mode);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, caretAfter);
        FieldStage s(stored);
        s.focus();
        // The mode is chosen before the caret is placed, so it also has to survive a caret move.
        QVERIFY(s.press(mode));
        s.caretAt(caret);
        s.type(typed);
        QCOMPARE(s.plain(), shown);
        QCOMPARE(s.edit()->textCursor().position(), caretAfter);
        // An index is stored as a Unicode character and not as an attribute, so the expected delta
        // is a single plain insert, for example H₂2 and a newline.
        QCOMPARE(s.controller.text(), writeDelta({DeltaOp::plain(shown + u'\n')}));
    }

    void indexModeConvertsOnlyTheFirstOfAPaste()
    {
        // The braces matter: with parentheses, FieldStage s(QString()) would declare a function
        // and not create a stage.
        FieldStage s{QString()};
        s.focus();
        QVERIFY(s.press("Pastki indeks"));
        QGuiApplication::clipboard()->setText(QStringLiteral("12"));
        // A paste puts in both characters at once, and just the first is converted. Typed one by
        // one in this mode, the same 12 would become ₁₂.
        s.edit()->paste();
        settle();
        QCOMPARE(s.plain(), QStringLiteral("₁2"));
    }

    void modeButtons()
    {
        FieldStage s{QString()};
        s.focus();
        QVERIFY(s.press("Yuqori indeks"));
        QCOMPARE(s.field->mode(), ChemTextField::Mode::Superscript);
        // The plain-text button exists only while an index mode is on, so it is found here and no
        // longer after the mode returns to Normal. A second press on the active mode switches it
        // off, while a press on the other mode replaces it.
        QVERIFY(s.tool("Oddiy matn"));
        QVERIFY(s.press("Pastki indeks"));
        QCOMPARE(s.field->mode(), ChemTextField::Mode::Subscript);
        QVERIFY(s.press("Pastki indeks"));
        QCOMPARE(s.field->mode(), ChemTextField::Mode::Normal);
        QVERIFY(!s.tool("Oddiy matn"));
        QVERIFY(s.press("Yuqori indeks"));
        QVERIFY(s.press("Oddiy matn"));
        QCOMPARE(s.field->mode(), ChemTextField::Mode::Normal);
    }

    void alignmentAlreadyCurrentChangesNothing()
    {
        FieldStage s(QStringLiteral("abc"));
        s.focus();
        s.caretAt(1);
        const QString before = s.controller.text();
        QVERIFY(s.press("Chapga tekislash")); // none set: left is current
        QCOMPARE(s.controller.text(), before);
        QVERIFY(!s.controller.text().contains(u"align"));
        // Once another alignment has been set, going back to left is a real change: it writes left
        // out in full instead of removing the attribute.
        QVERIFY(s.press("O'ngga tekislash"));
        QVERIFY(s.press("Chapga tekislash"));
        QCOMPARE(s.controller.text(),
                 QStringLiteral(R"([{"insert":"abc"},{"insert":"\n","attributes":{"align":"left"}}])"));
    }

    void pasteCleaning_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("windows html headers")
            << "Version:1.0\r\nStartHTML:000000105\r\nEndHTML:000000300\r\nStartFragment:000000141\r\n"
               "EndFragment:000000264\r\nSourceURL:https://example.test/"
               "page\r\n<!--StartFragment-->H2SO4<!--EndFragment-->"
            << "H2SO4";
        // Header names match in any case. After startfragment just the number and the blank behind
        // it are removed, so text on the same line stays.
        QTest::newRow("any case") << "sourceurl: file:///a\nstartfragment:12 text"
                                  << "text";
        // Whitespace is cut at the start only: the blank lines and the indent of a go, while the
        // blank before b and the one at the end stay.
        QTest::newRow("leading blank lines only") << "\n\n  a\n b "
                                                  << "a\n b ";
        QTest::newRow("plain text untouched") << "NaCl + H2O"
                                              << "NaCl + H2O";
        QTest::newRow("marks with blanks") << "<!--  EndFragment  -->x"
                                           << "x";
    }
    void pasteCleaning()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, cleaned);
        QCOMPARE(ChemTextField::sanitizePaste(clipboard), cleaned);
        // Through the editor: rich content is not taken, only the cleaned text.
        FieldStage s(QStringLiteral("X"));
        s.focus();
        s.caretAt(1);
        // The clipboard takes ownership of the object in setMimeData, so it must not be deleted
        // here.
        auto *data = new QMimeData;
        data->setText(clipboard);
        data->setHtml(QStringLiteral("<b>bold</b><img src='x.png'>"));
        QGuiApplication::clipboard()->setMimeData(data);
        s.edit()->paste();
        settle();
        QCOMPARE(s.plain(), QString(u'X' + cleaned));
        // The word bold stands in the HTML as text and would stand in the delta as an attribute
        // name, so one search catches either way of taking the rich content.
        QVERIFY(!s.controller.text().contains(u"bold"));
    }

    // Copied from one chemistry field and pasted into another, formats and formulas survive.
    void copyBetweenFieldsKeepsFormatsAndFormulas()
    {
        const QString stored = QStringLiteral(
            R"([{"insert":"a"},{"insert":"b","attributes":{"bold":true}},{"insert":{"formula":"x^{2}"}},{"insert":"c\n"}])");
        FieldStage from(stored);
        from.focus();
        QTextCursor cursor = from.edit()->textCursor();
        // The text is a, b, the formula and c at positions 0 to 3. Selecting from 1 to 3 therefore
        // copies b and the formula, which counts as one character.
        cursor.setPosition(1);
        cursor.setPosition(3, QTextCursor::KeepAnchor);
        from.edit()->setTextCursor(cursor);
        from.edit()->copy();
        FieldStage to(QStringLiteral("Z"));
        to.focus();
        to.caretAt(1);
        to.edit()->paste();
        settle();
        QCOMPARE(
            to.controller.text(),
            QStringLiteral(
                R"([{"insert":"Z"},{"insert":"b","attributes":{"bold":true}},{"insert":{"formula":"x^{2}"}},{"insert":"\n"}])"));
        // Changed on the way, the clipboard text is pasted as plain text.
        auto *changed = new QMimeData;
        changed->setText(QStringLiteral("other"));
        // The private format holds the plain text, a zero byte and then the delta. Its text part
        // is b while the clipboard text is other, so the delta no longer belongs to it and is
        // ignored. The length 2 is needed because QByteArray would otherwise stop at the zero
        // byte.
        changed->setData(QStringLiteral("application/x-tovrel-chem-delta"),
                         QByteArray("b\0", 2) + QByteArray(R"([{"insert":"b","attributes":{"bold":true}}])"));
        QGuiApplication::clipboard()->setMimeData(changed);
        to.edit()->paste();
        settle();
        QVERIFY(to.plain().endsWith(u"other"));
    }

    void tabMovesTheFocus()
    {
        FieldStage s(QStringLiteral("x"));
        s.focus();
        QTest::keyClick(s.edit(), Qt::Key_Tab);
        settle();
        QVERIFY(s.after->hasFocus());
        s.focus();
        QTest::keyClick(s.edit(), Qt::Key_Backtab, Qt::ShiftModifier);
        settle();
        QVERIFY(s.before->hasFocus());
        QCOMPARE(s.plain(), QStringLiteral("x"));
        QVERIFY(!s.field->toolbar());
    }

    void symbols()
    {
        QCOMPARE(ChemTextField::symbols().size(), 48);
        QCOMPARE(ChemTextField::symbols().first(), QStringLiteral("→"));
        // U+0399 is the Greek capital iota, which looks like a Latin I; the code point leaves no
        // doubt about which letter is meant.
        QCOMPARE(ChemTextField::symbols().last(), QString(QChar(0x0399)));
        // A symbol replaces the selection, also one made backwards, and the panel stays open.
        FieldStage s(QStringLiteral("ab"));
        s.edit()->setFocus();
        settle();
        QVERIFY(s.press("Maxsus belgilar"));
        QVERIFY(s.field->symbolsOpen());
        s.caretAt(0);
        QTextCursor selection = s.edit()->textCursor();
        // The caret ends at 0 with the anchor at 2, so the replaced range has to run from the
        // lower to the upper end and not from anchor to caret. One symbol then stands for both
        // letters and the caret follows it at 1.
        selection.setPosition(2);
        selection.setPosition(0, QTextCursor::KeepAnchor); // made backwards
        s.edit()->setTextCursor(selection);
        QVERIFY(s.press("Δ"));
        QCOMPARE(s.plain(), QStringLiteral("Δ"));
        QCOMPARE(s.edit()->textCursor().position(), 1);
        QVERIFY(s.field->symbolsOpen());
    }

    // A tap on an embed opens the editor on its LaTeX; what the editor returns replaces it.
    void tapOnFormulaEditsIt()
    {
        const QString stored = QStringLiteral(
            R"([{"insert":"x "},{"insert":{"formula":"a"},"attributes":{"bold":true}},{"insert":" y\n"}])");
        FieldStage s(stored);
        s.focus();
        const QPoint at = formulaCentre(s.edit(), 2);
        QTest::mouseClick(s.edit()->viewport(), Qt::LeftButton, {}, at);
        QVERIFY(editor::waitUntil([&s] { return qobject_cast<FormulaEditorScreen *>(s.navigator->top()); }));
        auto *screen = qobject_cast<FormulaEditorScreen *>(s.navigator->top());
        QCOMPARE(screen->result(), QStringLiteral("a"));
        // The editor opens with its caret behind the loaded LaTeX: Backspace removes the a and the
        // typed b takes its place.
        QTest::keyClick(screen, Qt::Key_Backspace);
        QTest::keyClicks(screen, QStringLiteral("b"));
        QCOMPARE(screen->result(), QStringLiteral("b"));
        QWidget *done = nullptr;
        for (QWidget *w : screen->findChildren<QWidget *>())
            if (w->accessibleName() == u"Tayyor")
                done = w;
        QVERIFY(done);
        QTest::mouseClick(done, Qt::LeftButton, {}, done->rect().center());
        QVERIFY(editor::waitUntil([&s] { return s.navigator->top() == s.page; }));
        settle();
        QCOMPARE(
            s.controller.text(),
            QStringLiteral(
                R"([{"insert":"x "},{"insert":{"formula":"b"},"attributes":{"bold":true}},{"insert":" y\n"}])"));
        QCOMPARE(s.edit()->textCursor().position(), 3);
    }

    void closingTheEditorLeavesTheFormula()
    {
        const QString stored = QStringLiteral(R"([{"insert":{"formula":"x^{2}"}},{"insert":"\n"}])");
        FieldStage s(stored);
        s.focus();
        QTest::mouseClick(s.edit()->viewport(), Qt::LeftButton, {}, formulaCentre(s.edit(), 0));
        QVERIFY(editor::waitUntil([&s] { return qobject_cast<FormulaEditorScreen *>(s.navigator->top()); }));
        // pop closes the screen without handing back a result, which must leave the embed as it
        // was instead of replacing it with nothing.
        s.navigator->pop();
        QVERIFY(editor::waitUntil([&s] { return s.navigator->top() == s.page; }));
        settle();
        QCOMPARE(s.controller.text(), stored);
        // A tap beside the formula opens nothing.
        QTest::mouseClick(s.edit()->viewport(), Qt::LeftButton, {},
                          QPoint(s.edit()->viewport()->width() - 4, 4));
        // The formula stands at the start of the line and the click near the right edge, where the
        // nearest caret position is still next to the formula. Opening the editor therefore has to
        // depend on the drawn formula being hit.
        settle();
        QCOMPARE(s.navigator->top(), s.page);
    }

    // The formula button embeds what the editor returns over the selection.
    void formulaButtonEmbedsTheResult()
    {
        FieldStage s(QStringLiteral("abcd"));
        s.focus();
        QTextCursor selection = s.edit()->textCursor();
        selection.setPosition(3);
        selection.setPosition(1, QTextCursor::KeepAnchor);
        s.edit()->setTextCursor(selection);
        QVERIFY(s.press("Formula (LaTeX)"));
        QVERIFY(editor::waitUntil([&s] { return qobject_cast<FormulaEditorScreen *>(s.navigator->top()); }));
        auto *screen = qobject_cast<FormulaEditorScreen *>(s.navigator->top());
        QTest::keyClicks(screen, QStringLiteral("7"));
        // The result is handed over straight through the navigator and not by the editor's own
        // button, so this test covers the field's side of the exchange.
        s.navigator->popScreen(screen, screen->result());
        QVERIFY(editor::waitUntil([&s] { return s.navigator->top() == s.page; }));
        settle();
        QCOMPARE(s.controller.text(),
                 QStringLiteral(R"([{"insert":"a"},{"insert":{"formula":"7"}},{"insert":"d\n"}])"));
        // Typed right after the formula, text is text.
        s.type(QStringLiteral("e"));
        // The e joins the plain run after the formula, giving ed and a newline. If it took over
        // the format of the character before the caret, it would carry the formula's format.
        QCOMPARE(s.controller.text(),
                 QStringLiteral(R"([{"insert":"a"},{"insert":{"formula":"7"}},{"insert":"ed\n"}])"));
    }

    void toolbarFollowsTheFocus()
    {
        ChemTextField::Options options;
        options.onImage = [] {};
        options.imageTooltip = QStringLiteral("Rasm");
        FieldStage s(QString(), options);
        QVERIFY(!s.field->toolbar());
        s.focus();
        QVERIFY(s.field->toolbar());
        QVERIFY(s.tool("Rasm"));
        // Both points are mapped to the window, because the toolbar and the field need not share a
        // parent and their own coordinates could not be compared.
        const QPoint under = s.field->mapTo(s.stage.window.get(), QPoint(0, s.field->height()));
        const QPoint top = s.field->toolbar()->mapTo(s.stage.window.get(), QPoint(0, 0));
        QCOMPARE(top.y(), under.y() + ChemTextField::kToolbarGap);
        QVERIFY(s.press("Qalin (Bold)"));
        QVERIFY(s.edit()->hasFocus()); // the toolbar takes no focus
        QTest::mouseClick(s.after, Qt::LeftButton);
        settle();
        QVERIFY(!s.field->toolbar());
    }

    void minimumHeight_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("height");
        QTest::newRow("one line") << 1 << 44;
        // For three lines the sum is 3 * (18.9 + 6) + 20 = 94.7, rounded up to 95. The same sum
        // for one line would give 44.9 and so 45; the single-line height of 44 is therefore a case
        // of its own.
        QTest::newRow("three lines") << 3 << int(std::ceil(3 * (14 * 1.35 + 6) + 20));
    }
    void minimumHeight()
    {
        QFETCH(int, lines);
        QFETCH(int, height);
        ChemTextField::Options options;
        options.minLines = lines;
        FieldStage s(QString(), options);
        QCOMPARE(s.field->height(), height);
    }
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this .cpp;
// without it the class's meta-object code would be missing at link time.
TOVREL_REGISTER_TEST(ChemFieldTest);
#include "chem_field_test.moc"
