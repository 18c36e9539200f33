#pragma once

#include "state/live_monitor.h"
#include "widgets/app_icons.h"
#include "widgets/progress_line.h"
#include "widgets/text_label.h"

#include <QAbstractButton>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class WebAvatar;

// The parts of the live monitor screen: what one pupil's record looks like on a card, in the
// ready list and in the detail sheet. Only the monitor screen builds them.
namespace live_monitor {

// How a participant status shows on a card.
struct StatusLook {
    QString label;
    QString emoji;
    QColor color;
};
StatusLook statusLook(const std::optional<QString> &status);

// `studentName`, or "Noma'lum".
QString nameOf(const LiveParticipant &record);
// Minutes (not padded), ":" and seconds in two digits; below 0 counts as 0.
QString clockText(qint64 seconds);
// The card's running time: the record's time plus, while the pupil works and was seen, the whole
// seconds since that record arrived. Times are milliseconds since the epoch.
qint64 runningSeconds(const LiveParticipant &record, std::optional<qint64> lastSeenMs, qint64 nowMs);
// The share of right answers among those given, within 0..1 whatever the counts say.
double progressFraction(const LiveParticipant &record);
// "hh:mm:ss" as `readyAt` states them, without a change of zone; none when it does not read.
std::optional<QString> readyTime(const std::optional<QString> &readyAt);

// The working pupils, most right answers first, then the faster one.
QList<LiveParticipant> activeList(const QList<LiveParticipant> &participants);
// The ready pupils in table order.
QList<LiveParticipant> readyList(const QList<LiveParticipant> &participants);

// A label in Poppins of a size and weight.
QLabel *textLabel(const QString &text, double size, int weight, QWidget *parent);
// A rounded box on a tint of a colour (the card colour for no tint), optionally bordered in it.
class TintBox : public QWidget {
    Q_OBJECT
public:
    TintBox(const QColor &color, double tint, double borderOpacity, int radius, QWidget *parent = nullptr);
    void setTint(double tint, double borderOpacity);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    double m_tint;
    double m_borderOpacity;
    int m_radius;
};

// One cell of a card: an icon over a value over a small label.
class MiniStat : public QWidget {
    Q_OBJECT
public:
    MiniStat(AppIcon icon, const QString &label, const QColor &color, QWidget *parent = nullptr);
    void setValue(const QString &value);
    QString value() const;

private:
    QLabel *m_value = nullptr;
};

// One working pupil in the Monitoring tab. The time cell follows the monitor's tick; the rest
// changes only with a new record. A card is kept for its pupil while the list changes around it.
// `nowMs` gives the monitor's clock as last read (milliseconds since the epoch): the screen reads
// the clock once per tick or rebuild, not once per card.
class ParticipantCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSlot = 162;
    static constexpr int kGap = 10;
    static constexpr int kAvatar = 42;
    static constexpr int kRadius = 14;
    static constexpr double kBorder = 1.5;
    static constexpr double kBorderOpacity = 0.25;

    ParticipantCard(const Observable<int> &tick, std::function<qint64()> nowMs, QWidget *parent = nullptr);
    void setRecord(const LiveParticipant &record, const std::optional<QDateTime> &lastSeen);
    const LiveParticipant &record() const { return m_record; }
    // A card away from the view is parked: it stays shown, so focus and screen readers still reach
    // it, but its layout and painting wait and its new texts cost neither. Unparked, it lays out
    // and paints what it holds.
    void setParked(bool parked);
    bool isParked() const { return m_parked; }

    QString timeText() const;
    QString statusText() const;
    std::optional<QString> rankText() const;
    QStringList cellValues() const;
    double progress() const;
    WebAvatar *avatar() const { return m_avatar; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateTime();

    std::function<qint64()> m_nowMs;
    LiveParticipant m_record;
    std::optional<qint64> m_lastSeenMs;
    bool m_filled = false;
    bool m_parked = false;
    QColor m_color;
    WebAvatar *m_avatar = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_rank = nullptr;
    QList<MiniStat *> m_cells;
    ProgressLine *m_progress = nullptr;
    QLabel *m_percent = nullptr;
    QLabel *m_answered = nullptr;
};

// A text in a colour on a 10 % tint of it.
class InfoChip : public TextLabel {
    Q_OBJECT
public:
    InfoChip(const QString &text, const QColor &color, QWidget *parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// A pupil's answers as the detail step gave them.
class StudentDetailSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr double kInitialShare = 0.85;
    static constexpr double kMinShare = 0.40;
    static constexpr double kMaxShare = 0.95;
    static constexpr int kBadge = 28;

    explicit StudentDetailSheet(const LiveStudentDetail &detail, QWidget *parent = nullptr);
    QStringList chipTexts() const;
    // Each answer row's texts, top to bottom, joined by " | ".
    QStringList answerRows() const;

signals:
    void closeRequested();

private:
    QList<InfoChip *> m_chips;
    QList<QWidget *> m_rows;
};

} // namespace live_monitor
