/*
 * Converts a test's settings between the stored record, the settings value and the texts typed
 * into fields, and runs the sheet that asks how a new test is to be saved. The read functions turn
 * typed text into numbers and give none or a default when it does not read, while the row
 * functions turn stored ranges back into text. pickSaveType() is a coroutine: its buttons write
 * into a shared pick and close the sheet, and the waiting coroutine then returns that pick.
 */
#include "screens/tests/test_save.h"

#include "theme/app_colors.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_pickers.h"

#include <QPointer>

#include <memory>

namespace {

// Added to today's date for the upper end of the scheduling picker's range.
constexpr int kTestSaveScheduleDays = 365;

} // namespace

TestSettingsChoice TestSettingsChoice::of(const TestItem &test)
{
    TestSettingsChoice c;
    c.shuffleQuestions = test.shuffleQuestions;
    c.shuffleQMode = test.shuffleQMode;
    c.shuffleQRanges = test.shuffleQRanges;
    c.shuffleVariants = test.shuffleVariants;
    c.shuffleVMode = test.shuffleVMode;
    c.shuffleVRanges = test.shuffleVRanges;
    c.ballMode = test.ballMode;
    c.singleBall = test.singleBall;
    c.ballRanges = test.ballRanges;
    c.timeLimitMinutes = test.timeLimitMinutes;
    return c;
}

TestItem TestSettingsChoice::applyTo(const TestItem &test) const
{
    TestItem out = test.copyWith({.shuffleQuestions = shuffleQuestions,
                                  .shuffleQMode = shuffleQMode,
                                  .shuffleQRanges = shuffleQRanges,
                                  .shuffleVariants = shuffleVariants,
                                  .shuffleVMode = shuffleVMode,
                                  .shuffleVRanges = shuffleVRanges,
                                  .ballMode = ballMode,
                                  .singleBall = singleBall,
                                  .ballRanges = ballRanges});
    // copyWith keeps the time limit; it is the one field it cannot set.
    out.timeLimitMinutes = timeLimitMinutes;
    return out;
}

std::optional<qint64> readWholeNumber(const QString &text)
{
    bool ok = false;
    // Empty text, a fraction such as "1,5" and a number too large for 64 bits all leave ok false
    // and give none. A minus sign does read, so a caller that needs a positive number has to check
    // for it.
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> readPoints(const QString &text)
{
    bool ok = false;
    QString copy = text.trimmed();
    const double value = copy.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

double readSingleBall(const QString &text)
{
    // The 1 replaces text that does not read; a typed "0" reads, so it stays 0.
    return readPoints(text).value_or(1.0);
}

QList<QuestionRange> readQuestionRanges(const QList<RangeText> &rows)
{
    QList<QuestionRange> out;
    for (const RangeText &row : rows) {
        const auto from = readWholeNumber(row.from);
        const auto to = readWholeNumber(row.to);
        // The order of from and to is not looked at here: "9" to "3" is kept as typed, and it is
        // for the caller to refuse it beforehand.
        if (from && to)
            out.append({*from, *to});
    }
    return out;
}

QList<BallRange> readBallRanges(const QList<RangeText> &rows)
{
    QList<BallRange> out;
    for (const RangeText &row : rows) {
        const auto from = readWholeNumber(row.from);
        const auto to = readWholeNumber(row.to);
        const auto ball = readPoints(row.ball);
        if (from && to && ball)
            out.append({double(*from), double(*to), *ball});
    }
    return out;
}

QList<RangeText> questionRangeRows(const QList<QuestionRange> &ranges, int most)
{
    QList<RangeText> rows;
    for (const QuestionRange &r : ranges.mid(0, most))
        rows.append({QString::number(r.from), QString::number(r.to), {}});
    return rows;
}

QList<RangeText> ballRangeRows(const QList<BallRange> &ranges, int most)
{
    QList<RangeText> rows;
    // The bounds are stored as doubles but shown as whole numbers, so 5.0 gives "5"; the points
    // keep their fraction, so 0.5 gives "0,5".
    for (const BallRange &r : ranges.mid(0, most))
        rows.append({QString::number(qint64(r.from)), QString::number(qint64(r.to)), pointsText(r.ball)});
    return rows;
}

QString pointsText(double value)
{
    // Ten significant digits hide binary rounding and drop trailing zeros: 0.1 + 0.2 gives "0,3"
    // and 1.0 gives "1". Very small or large values come out with an exponent, such as "1e-05".
    return QString::number(value, 'g', 10).replace(QLatin1Char('.'), QLatin1Char(','));
}

Task<std::optional<SaveTypePick>> pickSaveType(QWidget *anchor, const QString &title, SaveTypeButton make,
                                               std::function<void(BottomSheet &)> prepare)
{
    QPointer<QWidget> self(anchor);
    auto *sheet = new BottomSheet(anchor, title);
    sheet->setObjectName(QStringLiteral("saveTypeSheet"));
    if (prepare)
        prepare(*sheet);
    // Shared, because the tap handlers and the picker's coroutine write it while this coroutine
    // waits for the sheet. It starts empty, which is what a dismissed sheet returns.
    auto picked = std::make_shared<std::optional<SaveTypePick>>();
    // One day's picker at a time.
    auto picking = std::make_shared<bool>(false);
    struct Choice {
        AppIcon icon;
        const char *label;
        QColor color;
        const char *status;
    };
    const Choice choices[] = {
        {AppIcon::RocketLaunch, "Hozir nashr etish", AppAccent::green, "published"},
        {AppIcon::Schedule, "Nashr etishni rejalashtirish", AppAccent::indigo, "scheduled"},
        {AppIcon::Drafts, "Qoralamaga saqlash", AppAccent::amber, "draft"},
        {AppIcon::Archive, "Arxivga saqlash", AppAccent::slate, "archived"},
    };
    for (const Choice &c : choices) {
        const QString status = QString::fromLatin1(c.status);
        QPointer<BottomSheet> guard(sheet);
        auto tap = [guard, picked, picking, status] {
            // Once a pick is made or the sheet is closed, further taps are ignored, so the first
            // choice stands.
            if (!guard || picked->has_value() || guard->isClosed())
                return;
            if (status != QLatin1String("scheduled")) {
                *picked = SaveTypePick{status, std::nullopt};
                guard->close();
                return;
            }
            if (*picking)
                return;
            *picking = true;
            // The sheet stays open when the picker is cancelled.
            [](QPointer<BottomSheet> sheet, auto picked, auto picking) -> Task<> {
                // The lambda takes its state as parameters, since those are copied into the
                // coroutine's frame; captures would belong to the lambda object, which is gone by
                // the time the picker answers.
                const QDate today = QDate::currentDate();
                Task<std::optional<QDate>> asking =
                    showDatePicker(sheet.data(), QStringLiteral("Nashr sanasini tanlang"), today.addDays(1),
                                   today, today.addDays(kTestSaveScheduleDays));
                const std::optional<QDate> day = co_await std::move(asking);
                *picking = false;
                // The sheet may have been destroyed during the wait. The flag is already cleared,
                // so after a cancelled picker the schedule button works again.
                if (!sheet || !day)
                    co_return;
                *picked = SaveTypePick{QStringLiteral("scheduled"), day};
                sheet->close();
            }(guard, picked, picking);
        };
        sheet->addRow(make(c.icon, QString::fromUtf8(c.label), c.color, status, tap));
    }
    co_await sheet->exec();
    // With the anchor destroyed during the wait, even a finished pick is dropped.
    if (!self)
        co_return std::nullopt;
    co_return *picked;
}
