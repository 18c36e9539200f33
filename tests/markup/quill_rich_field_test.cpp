#include "support/test_main.h"

#include "kit/kit_support.h"

#include "screens/rich/quill_rich_field.h"
#include "utils/light_markup.h"
#include "utils/text_controller.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>

namespace {

using namespace MarkupFormat;

// The field on a shown stage, with the caller's controller beside it.
struct FieldStage {
    explicit FieldStage(const QString &stored) : controller(stored)
    {
        field = stage.hold(new QuillRichField(&controller, QStringLiteral("Tavsif")));
        stage.show();
        edit = field->editor();
        edit->setFocus();
    }
    void type(const QString &text) { QTest::keyClicks(edit, text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(edit, key, modifiers); }
    void placeCaret(int position)
    {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(position);
        edit->setTextCursor(cursor);
    }
    void select(int from, int to)
    {
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        edit->setTextCursor(cursor);
    }

    kit::Stage stage;
    TextController controller;
    QuillRichField *field = nullptr;
    QPlainTextEdit *edit = nullptr;
};

// The formats drawn over the editor's first block, as "start+length:mask" per run.
QStringList drawnFormats(QPlainTextEdit *edit)
{
    QStringList runs;
    for (const QTextLayout::FormatRange &range : edit->document()->firstBlock().layout()->formats()) {
        const int mask = (range.format.fontWeight() >= QFont::Bold ? kBold : 0) |
                         (range.format.fontItalic() ? kItalic : 0) |
                         (range.format.fontUnderline() ? kUnderline : 0);
        runs << QStringLiteral("%1+%2:%3").arg(range.start).arg(range.length).arg(mask);
    }
    return runs;
}

} // namespace

class QuillRichFieldTest : public QObject {
    Q_OBJECT
private slots:
    void controllerKeepsFormatsAroundEdits()
    {
        auto rich = RangeRichController::fromMarkdown(QStringLiteral("**ab**cd"));
        QCOMPARE(rich->text(), QStringLiteral("abcd"));
        // Typing in the middle, after the bold b: the caret takes b's format.
        rich->setSelection(2, 2);
        QCOMPARE(rich->typingFormat(), kBold);
        rich->replace(2, 0, QStringLiteral("X"));
        QCOMPARE(rich->toMarkdown(), QStringLiteral("**abX**cd"));
        // Deleting across the border keeps both sides.
        rich->replace(1, 3, QString());
        QCOMPARE(rich->toMarkdown(), QStringLiteral("**a**d"));
        // A value set from outside without a place: common beginning and end keep their formats.
        rich->setSelection(0, 0);
        rich->setValue(QStringLiteral("a12d"), 3, 3);
        QCOMPARE(rich->toMarkdown(), QStringLiteral("**a**12d"));
    }

    void formatButtonsActOnTheSelectionOrTheTypingFormat()
    {
        auto rich = RangeRichController::fromMarkdown(QStringLiteral("a**b**c"));
        rich->setSelection(0, 3);
        rich->applyFormat(kBold);
        QCOMPARE(rich->toMarkdown(), QStringLiteral("**abc**"));
        rich->applyFormat(kBold);
        QCOMPARE(rich->toMarkdown(), QStringLiteral("abc"));
        // No selection: only the typing format flips, the value stays.
        QSignalSpy content(rich.get(), &RangeRichController::contentChanged);
        rich->setSelection(3, 3);
        rich->applyFormat(kItalic);
        QCOMPARE(rich->typingFormat(), kItalic);
        QCOMPARE(content.count(), 0);
        rich->replace(3, 0, QStringLiteral("d"));
        QCOMPARE(rich->toMarkdown(), QStringLiteral("abc*d*"));
    }

    void typingWritesMarkupBackToTheCaller()
    {
        FieldStage s{QString()};
        s.type(QStringLiteral("Salom "));
        kit::tap(s.field->formatButton(kBold));
        QVERIFY(s.edit->hasFocus());
        s.type(QStringLiteral("dunyo"));
        QCOMPARE(s.controller.text(), QStringLiteral("Salom **dunyo**"));
        // B again ends the run.
        kit::tap(s.field->formatButton(kBold));
        s.type(QStringLiteral("!"));
        QCOMPARE(s.controller.text(), QStringLiteral("Salom **dunyo**!"));
        // The editor draws what the markup says.
        QCOMPARE(drawnFormats(s.edit), QStringList{QStringLiteral("6+5:1")});
        // Selecting and pressing I makes the selection italic.
        s.select(0, 5);
        kit::tap(s.field->formatButton(kItalic));
        QCOMPARE(s.controller.text(), QStringLiteral("*Salom* **dunyo**!"));
        // Clearing the field writes the empty text.
        s.edit->selectAll();
        s.key(Qt::Key_Delete);
        QCOMPARE(s.controller.text(), QString());
    }

    // Opening a stored value and only moving around in it leaves the stored value as it was.
    void caretAndSelectionAloneDoNotRewriteTheValue_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("afterTyping");
        QTest::newRow("delta") << R"([{"insert":"Salom"},{"insert":"\n","attributes":{"align":"center"}}])"
                               << "Salom!";
        // Underline outside italic: this field would write the same formats the other way round.
        QTest::newRow("markup another client wrote") << "__*a*__"
                                                     << "*__a!__*";
    }

    void caretAndSelectionAloneDoNotRewriteTheValue()
    {
        QFETCH(QString, stored);
        QFETCH(QString, afterTyping);
        FieldStage s(stored);
        QSignalSpy writes(&s.controller, &TextController::changed);
        QTest::mouseClick(s.edit->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        s.key(Qt::Key_End);
        s.key(Qt::Key_Left);
        s.key(Qt::Key_Home, Qt::ShiftModifier);
        s.key(Qt::Key_End);
        kit::tap(s.field->formatButton(kUnderline));
        kit::tap(s.field->formatButton(kUnderline));
        QCOMPARE(writes.count(), 0);
        QCOMPARE(s.controller.text(), stored);
        // A real change writes the field's markup.
        s.placeCaret(int(s.edit->toPlainText().size()));
        s.type(QStringLiteral("!"));
        QCOMPARE(s.controller.text(), afterTyping);
    }

    // A character typed before an equal one lands where it was typed, with the typing format.
    void typingBeforeAnEqualCharacterKeepsTheFormatsInPlace()
    {
        FieldStage s(QStringLiteral("**a**"));
        s.placeCaret(0);
        s.type(QStringLiteral("a"));
        QCOMPARE(s.controller.text(), QStringLiteral("a**a**"));
        s.placeCaret(2);
        s.key(Qt::Key_Backspace);
        QCOMPARE(s.controller.text(), QStringLiteral("a"));
    }

    void callerChangesAreLoadedAndNotRewritten()
    {
        FieldStage s(QStringLiteral("eski"));
        QSignalSpy writes(&s.controller, &TextController::changed);
        s.controller.setText(QStringLiteral("__yangi__"));
        QCOMPARE(s.edit->toPlainText(), QStringLiteral("yangi"));
        QCOMPARE(s.field->richController()->masks(), (QList<int>{4, 4, 4, 4, 4}));
        QCOMPARE(drawnFormats(s.edit), QStringList{QStringLiteral("0+5:4")});
        QCOMPARE(writes.count(), 1);
        // A stored delta set from outside shows its text and stays stored as it is.
        s.controller.setText(QStringLiteral(R"([{"insert":"Salom\n"}])"));
        QCOMPARE(s.edit->toPlainText(), QStringLiteral("Salom"));
        QCOMPARE(s.controller.text(), QStringLiteral(R"([{"insert":"Salom\n"}])"));
    }

    void keyboardShortcutsAndAccessibleNames()
    {
        FieldStage s{QString()};
        s.key(Qt::Key_I, Qt::ControlModifier);
        s.type(QStringLiteral("qiya"));
        QCOMPARE(s.controller.text(), QStringLiteral("*qiya*"));
        for (int bit : {kBold, kItalic, kUnderline})
            QVERIFY(!s.field->formatButton(bit)->accessibleName().isEmpty());
        QCOMPARE(s.edit->accessibleName(), QStringLiteral("Tavsif"));
    }

    void closingTheFieldLeavesTheCallerIntact()
    {
        TextController controller(QStringLiteral("**a**"));
        {
            kit::Stage stage;
            stage.hold(new QuillRichField(&controller, QString()));
            stage.show();
        }
        controller.setText(QStringLiteral("b"));
        QCOMPARE(controller.text(), QStringLiteral("b"));
    }
};

TOVREL_REGISTER_TEST(QuillRichFieldTest);
#include "quill_rich_field_test.moc"
