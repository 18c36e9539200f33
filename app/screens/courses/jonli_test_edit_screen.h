#pragma once

#include "async/task.h"
#include "models/jonli_test.h"
#include "widgets/page.h"

#include <QPointer>

#include <optional>

class EditSectionCard;
class QLabel;

// The edit hub of a saved live test: its name and questions in the composer, its settings in the
// live-test settings. When a section closes the hub takes the record from the store again.
class JonliTestEditScreen : public Page {
    Q_OBJECT
public:
    explicit JonliTestEditScreen(JonliTest test, QWidget *parent = nullptr);
    ~JonliTestEditScreen() override;

    const JonliTest &jonliTest() const { return m_jonliTest; }
    static QString questionsSubtitle(const JonliTest &test);

    Task<> openQuestionsEdit();
    Task<> openSozlamalar();

protected:
    void retranslate() override;

private:
    Task<> openSection(QWidget *screen);
    Task<> refresh();
    void redraw();
    // The hub's save of the questions section; the store's error text, or none.
    Task<std::optional<QString>> saveQuestions(int count, QList<Question> questions);
    static Task<std::optional<QString>> saveVia(QPointer<JonliTestEditScreen> self, int count,
                                                QList<Question> questions);

    JonliTest m_jonliTest;
    QLabel *m_emoji = nullptr;
    QLabel *m_title = nullptr;
    EditSectionCard *m_questions = nullptr;
};
