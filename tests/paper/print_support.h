/*
 * Puts the real screen into a running app, so that a print test can work as a user would. Build a
 * Composer first: it waits for the main window and pushes the screen. Then import questions, call
 * openDialog, and reach widgets through their layer's object name. The screen and the lookups all
 * hang off the one app object. The free functions make the questions, pupils and keystrokes that
 * tests feed in.
 */
#pragma once

// The composer in the whole application for the print tests: questions imported straight, the
// print options dialog and the print job's dialogs found by name.
#include "shell/shell_support.h"
#include "support/await.h"

#include "screens/courses/paper/print_options.h"
#include "screens/courses/paper/test_toplam_yozish_screen.h"
#include "theme/animation.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace printtest {

inline ImportedQuestion choice(const QString &text, QStringList options, int correct, int difficulty = 3)
{
    ImportedQuestion q;
    q.questionText = text;
    q.variants = std::move(options);
    q.correctIndex = correct;
    q.difficulty = difficulty;
    return q;
}

inline QList<ImportedQuestion> several(int count)
{
    QList<ImportedQuestion> list;
    // The correct option cycles with i % 4: the first four questions have a, b, c and d as
    // answers, and the fifth has a again.
    for (int i = 0; i < count; ++i)
        list.append(choice(QStringLiteral("Savol %1").arg(i + 1), {"a", "b", "c", "d"}, i % 4));
    return list;
}

struct Composer {
    explicit Composer(const std::function<void(FakeBackend &)> &routes = {})
        : app(QStringLiteral("token-1"), QSize(1280, 900), std::nullopt, std::nullopt, routes)
    {
        setAnimationsEnabled(false);
        app.waitForMain();
        screen = new TestToplamYozishScreen;
        Navigator::app()->push(screen);
        // The QPointer turns null if the screen is deleted, so it is tested before isVisible() is
        // called.
        shell::waitUntil([this] { return screen && screen->isVisible(); });
    }
    ~Composer() { setAnimationsEnabled(true); }

    void import(const QList<ImportedQuestion> &questions) { await(screen->importQuestions(questions)); }

    ModalLayer *layer(const QString &name) const
    {
        // A closed layer can still be found among the window's children, so it is passed over.
        // Reopening a dialog under the same name then finds the open one.
        for (ModalLayer *found : app.window->findChildren<ModalLayer *>(name))
            if (!found->isClosed())
                return found;
        return nullptr;
    }
    StudentCountDialog *openDialog()
    {
        screen->save();
        ModalLayer *found = nullptr;
        // The condition stores the layer as it tests for it. If none turns up, found stays null
        // and the caller gets nullptr, so check the result before using it.
        shell::waitUntil([&] { return (found = layer(QStringLiteral("printOptionsDialog"))) != nullptr; });
        return found ? found->findChild<StudentCountDialog *>() : nullptr;
    }
    template <typename W = QWidget> W *in(const QString &layerName, const QString &name) const
    {
        ModalLayer *found = layer(layerName);
        return found ? found->findChild<W *>(name) : nullptr;
    }
    QString snack() const
    {
        for (QLabel *bar : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return QString();
    }

    shell::ShellApp app;
    QPointer<TestToplamYozishScreen> screen;
};

inline void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    // Selecting everything lets one Backspace empty the field, so an empty text simply clears it.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!text.isEmpty())
        QTest::keyClicks(edit, text);
}

inline GuruhStudentSelection group(int pupils, const QString &name = QStringLiteral("9-A"))
{
    GuruhStudentSelection selection;
    selection.guruhId = QStringLiteral("g1");
    selection.guruhName = name;
    for (int i = 0; i < pupils; ++i) {
        Subscriber pupil;
        pupil.id = QStringLiteral("p%1").arg(i + 1);
        pupil.firstName = QStringLiteral("O'quvchi %1").arg(i + 1);
        selection.students.append(pupil);
    }
    return selection;
}

} // namespace printtest
