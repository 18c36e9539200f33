#pragma once

#include "models/test_item.h"
#include "screens/tests/test_save.h"
#include "widgets/page.h"

#include <QString>

class QVBoxLayout;
class TestState;

// Where a saved standalone test is changed: its main information, its settings and its
// questions, each saved on its own through the test store. The hub itself writes nothing.
class TestEditHubScreen : public Page {
    Q_OBJECT
public:
    explicit TestEditHubScreen(QString testId, QWidget *parent = nullptr);

    const QString &testId() const { return m_testId; }
    // The header's line: "12 ta savol  •  Bepul", or the price in thousands with "K so'm".
    static QString headerLine(const TestItem &test);

    void openMainInfo();
    void openSettings();
    void openQuestions();

protected:
    void retranslate() override;

private:
    void refresh();

    QString m_testId;
    QWidget *m_content = nullptr;
};
