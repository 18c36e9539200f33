#pragma once

#include "async/task.h"
#include "models/jonli_test.h"
#include "screens/tests/test_save.h"
#include "widgets/page.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

class QLineEdit;
class QuillRichField;
class TextController;

// Everything about a live test but its questions: shuffling, start mode, retakes, navigation, the
// time window, points, price, audience and a comment; saves a new live test through the save-type
// sheet, or an edited one at once.
class JonliTestSozlamalarScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr int kSaveHeight = 54;
    static constexpr int kCommentHeight = 120;
    static constexpr int kSavedSnackMs = 3000;
    static constexpr int kEditedSnackMs = 2000;

    struct Window {
        QDate startDate;
        QTime startTime;
        QDate endDate;
        QTime endTime;
        bool operator==(const Window &) const = default;
    };
    // The window a new live test starts with at the moment `now`: the start rounded up to the
    // next half hour, one hour long, each date moved to the next day when its time passed midnight.
    static Window initialWindow(const DateTime &now);
    static QTime roundUp(QTime time);
    static QTime addHour(QTime time);
    // "45 daqiqa", "2 soat", "1 soat 30 daqiqa"; empty for less than a minute or a negative span.
    static QString durationText(const DateTime &start, const DateTime &end);
    static DateTime toDateTime(QDate date, QTime time);
    // The date pickers' span: 2020 to 2030, widened to take in `shown` and today.
    static std::pair<QDate, QDate> pickerSpan(QDate shown, QDate today);
    static QString statusLabel(const QString &status);

    JonliTestSozlamalarScreen(QString testId, int questionCount, std::optional<JonliTest> jonliTest,
                              std::optional<QString> title, QWidget *parent = nullptr);
    ~JonliTestSozlamalarScreen() override;

    const QString testId;
    const int questionCount;
    const std::optional<JonliTest> jonliTest;
    const std::optional<QString> title;
    bool isEdit() const { return jonliTest.has_value(); }

    // State, for the controls and for tests.
    QDate startDate;
    QTime startTime;
    QDate endDate;
    QTime endTime;
    std::optional<QString> errorText;
    bool shuffleQuestions = false;
    int shuffleQMode = 1;
    QList<RangeText> shuffleQRanges{RangeText{}};
    bool shuffleVariants = false;
    int shuffleVMode = 1;
    QList<RangeText> shuffleVRanges{RangeText{}};
    bool retakeEnabled = false;
    int attempts = 2;
    bool allowQuestionNavigation = false;
    int ballMode = 0;
    QString singleBall;
    QList<RangeText> ballRanges{RangeText{}};
    QString startMode = QStringLiteral("open");
    bool isFree = true;
    bool oneTimePromo = false;
    bool subscribersOnly = false;
    QLineEdit *priceEdit() const { return m_price; }
    TextController *comment() const { return m_comment; }

    bool isValid() const;
    QString duration() const;
    void validate();
    // The record a save sends, for a new test (status and day from the sheet) or an edit.
    JonliTest buildRecord(const QString &status, std::optional<QDate> day) const;

    Task<> pickStartDate();
    Task<> pickStartTime();
    Task<> pickEndDate();
    Task<> pickEndTime();
    Task<> showSaveTuri();
    Task<> saveJonliTest(QString status, std::optional<QDate> day);

    void refresh();

protected:
    void retranslate() override;

private:
    double price() const;
    void snackError(const QString &text);
    void changed(const std::function<void()> &change);
    QWidget *buildHeader(QWidget *parent);
    QWidget *buildRetakes(QWidget *parent);
    QWidget *buildNavigation(QWidget *parent);
    QWidget *buildTimeRow(bool start, QWidget *parent);
    QWidget *buildPrice(QWidget *parent);
    QWidget *buildAudience(QWidget *parent);
    QWidget *buildSave(QWidget *parent);

    QWidget *m_content = nullptr;
    QWidget *m_priceBox = nullptr;
    QLineEdit *m_price = nullptr;
    TextController *m_comment = nullptr;
    QuillRichField *m_commentField = nullptr;
};
