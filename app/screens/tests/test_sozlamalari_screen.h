#pragma once

#include "async/task.h"
#include "screens/tests/test_save.h"
#include "widgets/page.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QVBoxLayout;
class QLabel;
class QLineEdit;

// The step after the composer: overall time, shuffling, points, and how the test is saved.
class TestSozlamalariScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMostRanges = 20;
    static constexpr int kCongratsMs = 4000;
    static constexpr int kCongratsScaleMs = 700;
    static constexpr int kCongratsFloatMs = 2000;
    static constexpr double kCongratsScrim = 0.87;
    static constexpr int kScheduleDays = 365;

    // The caller's save: the store's error text, or none once saved.
    using SaveHandler = std::function<Task<std::optional<QString>>(QString status, std::optional<QDate> day,
                                                                   TestSettingsChoice)>;

    using Range = RangeText;

    // `initial` is a stored test's settings, shown in place of the hand-over flags when editing.
    TestSozlamalariScreen(int questionCount, bool showBall, SaveHandler onSave, bool isEdit, bool returnBool,
                          QString testId, std::optional<TestSettingsChoice> initial = std::nullopt,
                          QWidget *parent = nullptr);

    // The first broken rule's message, or none.
    std::optional<QString> validate() const;
    // What the screen holds now, with only readable ranges kept.
    TestSettingsChoice choice() const;
    // The edit rule of the points fields: the accepted text, or none when the edit is refused.
    static std::optional<QString> decimalEdit(const QString &next);

    Task<bool> saveTest(QString status, std::optional<QDate> day);
    Task<> showSaveTuri();

    // State, for the cards and for tests.
    bool timeEnabled = false;
    QString timeText;
    bool shuffleQ = false;
    int shuffleQMode = 1;
    QList<Range> qRanges{Range{}};
    bool shuffleV = false;
    int shuffleVMode = 1;
    QList<Range> vRanges{Range{}};
    int ballMode = 0;
    QString singleBall;
    QList<Range> ballRanges{Range{}};

    void refresh();

protected:
    // The settings page of a saved test, from its edit hub: no overall time, the points always
    // shown and their ranges checked too, decimal fields kept as typed, and a save of its own.
    struct EditPage {};
    TestSozlamalariScreen(EditPage, QWidget *parent);
    // Shows a stored test's settings in place of the current ones.
    void fill(const TestSettingsChoice &stored);
    void setQuestionCount(int count) { m_questionCount = count; }
    bool isSaving() const { return isBusy(); }
    void setSaving(bool saving);
    // The edit page's save button.
    virtual void savePage() {}

    void retranslate() override;

private:
    QWidget *buildTimeCard();
    QWidget *buildShuffleCard(bool questions);
    QWidget *buildBallCard();
    QWidget *buildRangeRow(QList<Range> &list, int index, bool ball);
    QWidget *addTile(QList<Range> &list, bool counter, const QColor &color);
    // A points field: on the step a typed point becomes a comma; on the edit page it stays as typed.
    void bindDecimal(QLineEdit *edit, QString *value);
    void snack(const QString &error);
    void showCongrats();
    void returnToFirst();
    // How a part was last drawn (0 or 1), remembered across rebuilds so its change animates.
    double shownBefore(const QString &key, bool now);

    int m_questionCount;
    bool m_showBall;
    SaveHandler m_onSave;
    bool m_isEdit;
    bool m_returnBool;
    QString m_testId;
    QWidget *m_content = nullptr;
    bool m_saving = false;
    bool m_editPage = false;
    // The stored test's points value, kept while the points mode is not 1.
    std::optional<double> m_storedBall;
    QHash<QString, double> m_shown;
};
