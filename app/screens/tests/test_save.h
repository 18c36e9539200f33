#pragma once

#include "async/task.h"
#include "models/question.h"
#include "models/test_item.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QColor;
class QWidget;
class AppIcon;
class BottomSheet;

// What the settings step chose for shuffling, points and time, in the test record's own terms.
struct TestSettingsChoice {
    bool shuffleQuestions = false;
    qint64 shuffleQMode = 1;
    QList<QuestionRange> shuffleQRanges;
    bool shuffleVariants = false;
    qint64 shuffleVMode = 1;
    QList<QuestionRange> shuffleVRanges;
    qint64 ballMode = 0;
    double singleBall = 1.0;
    QList<BallRange> ballRanges;
    std::optional<qint64> timeLimitMinutes;

    static TestSettingsChoice of(const TestItem &test);
    // `test` with these settings in place of its own.
    TestItem applyTo(const TestItem &test) const;
    bool operator==(const TestSettingsChoice &) const = default;
};

// One save of a composed test, as the opener of the composer receives it.
struct TestSaveRequest {
    QString status;
    std::optional<QDate> day;
    int questionCount = 0;
    QList<Question> questions;
    TestSettingsChoice settings;
};

// The opener's save: the store's error text, or none once the test is stored.
using TestSaveHandler = std::function<Task<std::optional<QString>>(TestSaveRequest)>;

// One range row as the teacher typed it: from and to, and for a points range the points.
struct RangeText {
    QString from;
    QString to;
    QString ball;
};

std::optional<qint64> readWholeNumber(const QString &text);
// A points text, with "," or "." as the separator.
std::optional<double> readPoints(const QString &text);
// The points typed for every answer; 1 when the field is empty or unreadable.
double readSingleBall(const QString &text);
// Only rows whose numbers all read are kept: a half-typed range is never stored.
QList<QuestionRange> readQuestionRanges(const QList<RangeText> &rows);
QList<BallRange> readBallRanges(const QList<RangeText> &rows);
// Stored ranges as rows again, at most `most` of them; none gives no rows.
QList<RangeText> questionRangeRows(const QList<QuestionRange> &ranges, int most);
QList<RangeText> ballRangeRows(const QList<BallRange> &ranges, int most);
QString pointsText(double value);

// The save-type sheet of a new test or a wizard: publish now, schedule for a day (picked within a
// year), draft or archive. The caller makes each button; it calls `tap` when pressed; `prepare`
// may dress the sheet and put rows above the buttons. Dismissing the sheet, or cancelling the
// day's picker and then the sheet, gives none.
struct SaveTypePick {
    QString status;
    std::optional<QDate> day;
};
using SaveTypeButton = std::function<QWidget *(AppIcon icon, const QString &label, const QColor &color,
                                               const QString &status, std::function<void()> tap)>;
Task<std::optional<SaveTypePick>> pickSaveType(QWidget *anchor, const QString &title, SaveTypeButton make,
                                               std::function<void(BottomSheet &)> prepare = {});
