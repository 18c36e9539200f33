#pragma once

#include "async/task.h"
#include "models/imported_question.h"
#include "widgets/page.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

// Reads the numbered choice questions of a PDF or Word file through the backend and hands them on;
// the right answers and the difficulty are set afterwards in the composer.
class TestDocumentImportScreen : public Page {
    Q_OBJECT
public:
    explicit TestDocumentImportScreen(QWidget *parent = nullptr);

    // Pushes the screen over `opener`; completes with the questions, or none when it was left.
    static Task<std::optional<QList<ImportedQuestion>>> open(QWidget *opener);

    // Where the file comes from: a file dialog on the desktop, a fake in tests. None: cancelled.
    using FilePicker = std::function<Task<std::optional<QString>>(QWidget *anchor)>;
    static FilePicker &filePicker();

    Task<> pickAndParse();
    // Closes with the questions when there is at least one.
    void continueWithQuestions();

    bool isParsing() const { return m_parsing; }
    double progress() const { return m_progress; }
    std::optional<QString> errorText() const { return m_error; }
    std::optional<QString> warning() const { return m_warning; }
    const std::optional<QList<ImportedQuestion>> &questions() const { return m_questions; }

private:
    void build();
    void refresh();

    bool m_parsing = false;
    double m_progress = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_warning;
    std::optional<QList<ImportedQuestion>> m_questions;

    QWidget *m_pick = nullptr;
    QWidget *m_busy = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_result = nullptr;
    QLabel *m_count = nullptr;
    QWidget *m_warningBox = nullptr;
    QLabel *m_warningLabel = nullptr;
    QWidget *m_continue = nullptr;
    QWidget *m_again = nullptr;
};
