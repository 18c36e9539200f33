/*
 * Puts a ChemTextField on a navigator page and drives it with simulated keys and mouse presses.
 * FieldStage stores the text in the controller first, then builds the field over it and pushes the
 * page; a test then calls focus(), caretAt(), type() or press() and reads plain(). After acting,
 * these helpers call settle(), so a check that follows sees what the queued events have done.
 */
#pragma once

#include "editor_support.h"

#include "screens/rich/chem_text_field.h"
#include "utils/text_controller.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

namespace rich_test {

inline void settle()
{
    // Handling one event can queue another, so the queue is drained in five rounds of about 5 ms
    // at most; work that takes longer needs a wait of its own.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A chemistry field on a page of a navigator, with a plain input after it, as a composer holds it.
struct FieldStage {
    explicit FieldStage(const QString &stored, ChemTextField::Options options = {}) : stage(QSize(560, 760))
    {
        controller.setText(stored);
        navigator = stage.hold(new Navigator);
        page = new QWidget;
        auto *column = new QVBoxLayout(page);
        before = new QLineEdit(page);
        before->setAccessibleName(QStringLiteral("before"));
        column->addWidget(before);
        field = new ChemTextField(&controller, std::move(options), page);
        column->addWidget(field);
        after = new QLineEdit(page);
        after->setAccessibleName(QStringLiteral("after"));
        column->addWidget(after);
        column->addStretch();
        navigator->push(page);
        settle();
    }

    QTextEdit *edit() const { return field->editor(); }
    QString plain() const { return field->document()->toPlainText(); }

    void focus()
    {
        edit()->setFocus(Qt::MouseFocusReason);
        // QVERIFY returns from focus() alone: on failure the test is marked failed, but the caller
        // runs on.
        QVERIFY(editor::waitUntil([this] { return edit()->hasFocus(); }));
        settle();
    }
    void type(const QString &text)
    {
        for (QChar c : text) {
            QTest::keyClicks(edit(), QString(c));
            settle();
        }
    }
    void caretAt(int position)
    {
        QTextCursor cursor = edit()->textCursor();
        cursor.setPosition(position);
        edit()->setTextCursor(cursor);
        settle();
    }
    QWidget *tool(const QString &name) const
    {
        if (!field->toolbar())
            return nullptr;
        for (QWidget *w : field->toolbar()->findChildren<QWidget *>()) {
            // Hidden controls are skipped, so a tool that the toolbar holds but doesn't show
            // counts as absent.
            if (w->accessibleName() == name && w->isVisible())
                return w;
        }
        return nullptr;
    }
    // A toolbar control acts when the pointer goes down.
    bool press(const QString &name)
    {
        QPointer<QWidget> w = tool(name);
        if (!w)
            return false;
        QTest::mousePress(w, Qt::LeftButton, {}, w->rect().center());
        if (w) // an action that opens a screen takes the toolbar away
            QTest::mouseRelease(w, Qt::LeftButton, {}, w->rect().center());
        settle();
        // True says only that the control was found and pressed, not that its action had an
        // effect.
        return true;
    }

    TextController controller; // outlives the field, as the caller's does
    editor::Stage stage;
    Navigator *navigator = nullptr;
    QWidget *page = nullptr;
    QLineEdit *before = nullptr;
    ChemTextField *field = nullptr;
    QLineEdit *after = nullptr;
};

} // namespace rich_test
