/*
 * Turns a pupil's live record into what the monitor shows. Free functions derive the texts,
 * colours, order and running time from a record, and the widgets display those results.
 * ParticipantCard keeps the record it was last given, so a tick can work out its time cell again
 * from that record and the caller's clock without touching the rest. StudentDetailSheet is filled
 * once in its constructor and has no way to take newer data. The painted boxes draw their
 * background from stored colours, and ask the theme for the card colour at paint time.
 */
#include "screens/courses/live_monitor_parts.h"
#include "widgets/text_label.h"

#include "models/date_time.h"
#include "theme/app_theme.h"
#include "widgets/form_controls.h"
#include "widgets/web_avatar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace live_monitor {

namespace {

constexpr QMargins kLiveMonitorPartsCardPadding{12, 10, 12, 10};
constexpr int kCellIcon = 16;
constexpr double kLiveMonitorPartsNameSize = 14;
constexpr double kLiveMonitorPartsStatusSize = 11.5;
constexpr double kLiveMonitorPartsValueSize = 14;
constexpr double kLiveMonitorPartsSmallSize = 10.5;
constexpr double kLiveMonitorPartsRankSize = 11;
constexpr double kLiveMonitorPartsChipTint = 0.10;
constexpr double kLiveMonitorPartsRowTint = 0.08;
constexpr double kLiveMonitorPartsRowBorder = 0.35;
constexpr int kLiveMonitorPartsChipRadius = 10;
constexpr QMargins kLiveMonitorPartsSheetPadding{20, 4, 20, 20};
constexpr double kSheetNameSize = 18;
constexpr int kLiveMonitorPartsRowRadius = 12;
constexpr int kAnswerIcon = 20;
constexpr double kLeftOpacity = 0.54;

// Fixed notation keeps large values out of exponent form, and a whole number still gets its
// decimal: 7 gives "7.0".
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

// Rounds instead of cutting off: 66.7 gives "67".
QString noDecimals(double value)
{
    return QString::number(value, 'f', 0);
}

// An absent status compares unequal to both texts, so it counts as not working without a separate
// check. The answer decides whether a pupil's clock runs in runningSeconds and is part of what
// activeList lets in.
bool isWorking(const std::optional<QString> &status)
{
    return status == QLatin1String("active") || status == QLatin1String("rejoined");
}

// The question number in white on a square of its colour.
class LiveMonitorPartsNumberBadge : public TextLabel {
public:
    LiveMonitorPartsNumberBadge(qint64 number, const QColor &color, QWidget *parent)
        : TextLabel(QString::number(number), parent)
    {
        setTextFormat(Qt::PlainText);
        setFixedSize(StudentDetailSheet::kBadge, StudentDetailSheet::kBadge);
        setAlignment(Qt::AlignCenter);
        setFont(AppFonts::poppins(12, 700));
        m_color = color;
    }

protected:
    // Paints the square and the number itself and does not call the base class, so the text is
    // drawn once, on top of the colour.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawRoundedRect(rect(), 8, 8);
        painter.setPen(AppAccent::white);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QColor m_color;
};

} // namespace

QLabel *textLabel(const QString &text, double size, int weight, QWidget *parent)
{
    auto *l = new TextLabel(text, parent);
    // Names and answers come from the records. As plain text, a name containing "<b>" shows as
    // typed; QLabel's automatic detection could read it as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(AppFonts::poppins(size, weight));
    return l;
}

TintBox::TintBox(const QColor &color, double tint, double borderOpacity, int radius, QWidget *parent)
    : QWidget(parent), m_color(color), m_tint(tint), m_borderOpacity(borderOpacity), m_radius(radius)
{
}

void TintBox::setTint(double tint, double borderOpacity)
{
    // Exact comparison of doubles is enough here, because callers pass the same constants again,
    // and an unchanged look then costs no repaint.
    if (tint == m_tint && borderOpacity == m_borderOpacity)
        return;
    m_tint = tint;
    m_borderOpacity = borderOpacity;
    update();
}

void TintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A border opacity of 0 means no outline, not a transparent one.
    painter.setPen(m_borderOpacity > 0 ? QPen(AppAccent::withOpacity(m_color, m_borderOpacity), 1)
                                       : QPen(Qt::NoPen));
    // A tint of 0 takes the theme's card colour at this moment, so a repaint after a theme change
    // picks up the new one.
    painter.setBrush(m_tint > 0 ? AppAccent::withOpacity(m_color, m_tint) : appColors(this).card);
    // Half a pixel of inset keeps the 1 pixel outline inside the widget: at a width of 100 the
    // path runs from 0.5 to 99.5 and the stroke covers 0 to 100. Without it the outer half of the
    // line would be clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

StatusLook statusLook(const std::optional<QString> &status)
{
    const QString s = status.value_or(QString());
    if (s == QLatin1String("active"))
        return {QStringLiteral("Ishlamoqda"), QStringLiteral("🟢"), AppAccent::green};
    if (s == QLatin1String("rejoined"))
        return {QStringLiteral("Qayta kirdi"), QStringLiteral("🔵"), AppAccent::blue};
    if (s == QLatin1String("submitted"))
        return {QStringLiteral("Topshirdi"), QStringLiteral("🟣"), AppAccent::purple};
    if (s == QLatin1String("disconnected"))
        return {QStringLiteral("Internet uzildi"), QStringLiteral("🔴"), AppAccent::red};
    if (s == QLatin1String("left"))
        return {QStringLiteral("Ilovadan chiqdi"), QStringLiteral("⚫"),
                AppAccent::withOpacity(AppAccent::black, kLeftOpacity)};
    // The fallback for an absent status and for texts not listed above, "ready" among them.
    return {QStringLiteral("Kutmoqda"), QStringLiteral("🟡"), AppAccent::amber};
}

// Only an absent name gets the substitute; a name that is present but empty is returned as it is.
QString nameOf(const LiveParticipant &record)
{
    return record.studentName.value_or(QStringLiteral("Noma'lum"));
}

// There is no hour field, so minutes run on past 59: 3725 seconds gives "62:05", and 65 gives
// "1:05".
QString clockText(qint64 seconds)
{
    // Clamped before the division, since the remainder of a negative number is negative in C++ and
    // would put a minus sign in the seconds.
    seconds = std::max<qint64>(0, seconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// With a record of 90 seconds, last seen at 10000 ms and a clock at 13900 ms, the difference of
// 3900 ms counts as 3 whole seconds and the result is 93. For a status that is not working, or
// without a last-seen time, the record's total stands still.
qint64 runningSeconds(const LiveParticipant &record, std::optional<qint64> lastSeenMs, qint64 nowMs)
{
    qint64 seconds = record.totalTimeSeconds;
    if (isWorking(record.status) && lastSeenMs)
        seconds += (nowMs - *lastSeenMs) / 1000;
    // A clock behind the last-seen time makes the added part negative, which can pull a small
    // total below 0.
    return std::max<qint64>(0, seconds);
}

double progressFraction(const LiveParticipant &record)
{
    // Nothing answered yet gives an empty bar and keeps the division below away from zero.
    if (record.totalAnswered < 1)
        return 0;
    // The cast makes this a fractional division, so 3 of 4 gives 0.75 and not 0. Counts that
    // disagree, such as 7 right of 5 answered, are held at 1.
    return std::clamp(double(record.correctAnswers) / record.totalAnswered, 0.0, 1.0);
}

// Works in two steps: the parser decides whether the text is a time at all, then the pattern
// copies the digits out of the original text. Taking the digits from the text is what keeps the
// zone as written. A time ending in "T09:05" gives "09:05:00".
std::optional<QString> readyTime(const std::optional<QString> &readyAt)
{
    if (!readyAt || !DateTime::parse(*readyAt))
        return std::nullopt;
    // The clock fields as written: a "Z" time shows as UTC, an offset is not applied.
    static const QRegularExpression clock(QStringLiteral("[T ](\\d{2}):(\\d{2})(?::(\\d{2}))?"));
    const QRegularExpressionMatch match = clock.match(*readyAt);
    // The text parsed but has no clock part, as with a bare date, so it shows as midnight and not
    // as missing.
    if (!match.hasMatch())
        return QStringLiteral("00:00:00");
    // The seconds group is optional in the pattern and captures nothing when the text stops at the
    // minutes.
    const QString seconds = match.captured(3).isEmpty() ? QStringLiteral("00") : match.captured(3);
    return match.captured(1) + QLatin1Char(':') + match.captured(2) + QLatin1Char(':') + seconds;
}

QList<LiveParticipant> activeList(const QList<LiveParticipant> &participants)
{
    QList<LiveParticipant> working;
    for (const LiveParticipant &p : participants) {
        // Pupils who lost the connection or left the app keep their place among the cards; those
        // with "ready" or "submitted" do not get in.
        if (isWorking(p.status) || p.status == QLatin1String("disconnected") ||
            p.status == QLatin1String("left"))
            working.append(p);
    }
    // Five right in 80 seconds comes before five right in 95, and both before four right in 10.
    // The sort is stable, so full ties keep their incoming order and their cards do not swap
    // places between refreshes. It uses the record's time, not the running one, so a tick alone
    // cannot change the order.
    std::stable_sort(working.begin(), working.end(), [](const LiveParticipant &a, const LiveParticipant &b) {
        if (a.correctAnswers != b.correctAnswers)
            return a.correctAnswers > b.correctAnswers;
        return a.totalTimeSeconds < b.totalTimeSeconds;
    });
    return working;
}

QList<LiveParticipant> readyList(const QList<LiveParticipant> &participants)
{
    QList<LiveParticipant> ready;
    for (const LiveParticipant &p : participants) {
        if (p.status == QLatin1String("ready"))
            ready.append(p);
    }
    return ready;
}

MiniStat::MiniStat(AppIcon icon, const QString &label, const QColor &color, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto *glyph = new IconView(icon, kCellIcon, TextTone::Hint, this);
    // An invalid colour leaves the icon in its hint tone; the time cell on the card is made this
    // way.
    if (color.isValid())
        glyph->setColor(color);
    column->addWidget(glyph, 0, Qt::AlignHCenter);
    m_value = textLabel(QString(), kLiveMonitorPartsValueSize, 700, this);
    m_value->setAlignment(Qt::AlignCenter);
    column->addWidget(m_value);
    QLabel *caption = textLabel(label, kLiveMonitorPartsSmallSize, 400, this);
    caption->setAlignment(Qt::AlignCenter);
    setTextTone(caption, TextTone::Secondary);
    column->addWidget(caption);
}

void MiniStat::setValue(const QString &value)
{
    m_value->setText(value);
}

QString MiniStat::value() const
{
    return m_value->text();
}

// Builds the card with empty texts; setRecord fills them. The tick connection has the card as its
// context, so it ends when the card is destroyed. The clock function is called on each tick as
// well as on each changed record, so it has to stay callable and cheap for the card's whole life.
ParticipantCard::ParticipantCard(const Observable<int> &tick, std::function<qint64()> nowMs, QWidget *parent)
    : QAbstractButton(parent), m_nowMs(std::move(nowMs))
{
    setCursor(Qt::PointingHandCursor);
    // The slot is the distance from one card's top to the next, so the card is 162 - 10 = 152 high
    // and the gap stays free below it.
    setFixedHeight(kSlot - kGap);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kLiveMonitorPartsCardPadding);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    m_avatar = new WebAvatar(kAvatar, AppAccent::violet, this);
    header->addWidget(m_avatar);
    auto *who = new QVBoxLayout;
    who->setSpacing(0);
    m_name = textLabel(QString(), kLiveMonitorPartsNameSize, 700, this);
    m_name->setObjectName(QStringLiteral("cardName"));
    m_status = textLabel(QString(), kLiveMonitorPartsStatusSize, 600, this);
    m_status->setObjectName(QStringLiteral("cardStatus"));
    who->addWidget(m_name);
    who->addWidget(m_status);
    header->addLayout(who, 1);
    m_rank = textLabel(QString(), kLiveMonitorPartsRankSize, 700, this);
    m_rank->setObjectName(QStringLiteral("cardRank"));
    m_rank->setContentsMargins(8, 2, 8, 2);
    // A label does not fill its background by default; without this the Window colour set below
    // would not show.
    m_rank->setAutoFillBackground(true);
    QPalette rankPalette = m_rank->palette();
    rankPalette.setColor(QPalette::Window,
                         AppAccent::withOpacity(AppAccent::violet, kLiveMonitorPartsChipTint));
    rankPalette.setColor(QPalette::WindowText, AppAccent::violet);
    m_rank->setPalette(rankPalette);
    header->addWidget(m_rank, 0, Qt::AlignTop);
    column->addLayout(header);

    auto *cells = new QHBoxLayout;
    cells->setSpacing(4);
    // The order is relied on elsewhere: setRecord fills cells 0 to 3 by index, and updateTime and
    // timeText take the last cell as the time.
    m_cells = {new MiniStat(AppIcon::Assignment, QStringLiteral("Savol"), AppAccent::indigo, this),
               new MiniStat(AppIcon::CheckCircle, QStringLiteral("To'g'ri"), AppAccent::green, this),
               new MiniStat(AppIcon::Cancel, QStringLiteral("Noto'g'ri"), AppAccent::red, this),
               new MiniStat(AppIcon::Star, QStringLiteral("Ball"), AppAccent::amber, this),
               new MiniStat(AppIcon::Timer, QStringLiteral("Vaqt"), QColor(), this)};
    m_cells.last()->setObjectName(QStringLiteral("cardTime"));
    for (MiniStat *cell : std::as_const(m_cells))
        cells->addWidget(cell, 1);
    column->addLayout(cells);

    m_progress = new ProgressLine(this);
    column->addWidget(m_progress);
    auto *footer = new QHBoxLayout;
    m_percent = textLabel(QString(), kLiveMonitorPartsSmallSize, 500, this);
    m_answered = textLabel(QString(), kLiveMonitorPartsSmallSize, 500, this);
    setTextTone(m_percent, TextTone::Secondary);
    setTextTone(m_answered, TextTone::Secondary);
    footer->addWidget(m_percent);
    footer->addStretch(1);
    footer->addWidget(m_answered);
    column->addLayout(footer);

    // Only the time cell follows the tick.
    connect(&tick, &ObservableBase::changed, this, [this] { updateTime(); });
}

// Copies a record into the widgets, skipping the work when neither the record nor its last-seen
// time changed. That makes it cheap for the screen to call this for every kept card on each
// refresh.
void ParticipantCard::setRecord(const LiveParticipant &record, const std::optional<QDateTime> &lastSeen)
{
    // A flag of its own tells the first call apart, because a first record could equal the default
    // one held in m_record and would then be skipped.
    const bool first = !m_filled;
    const std::optional<qint64> lastSeenMs =
        lastSeen ? std::optional<qint64>(lastSeen->toMSecsSinceEpoch()) : std::nullopt;
    // The last-seen time counts too: an equal record that arrived again moves the point from which
    // the running time is measured.
    if (!first && record == m_record && lastSeenMs == m_lastSeenMs)
        return;
    m_filled = true;
    m_record = record;
    m_lastSeenMs = lastSeenMs;
    const StatusLook look = statusLook(record.status);
    m_avatar->setPhoto(record.studentPhoto.value_or(QString()));
    m_name->setText(nameOf(record));
    m_status->setText(look.emoji + QLatin1Char(' ') + look.label);
    // Setting a palette is not free: only a new colour gets one.
    if (first || look.color != m_color)
        setTextColor(m_status, look.color);
    m_color = look.color;
    // rankText reads this hidden state to tell a pupil without a rank.
    m_rank->setVisible(record.rank.has_value());
    m_rank->setText(record.rank ? QStringLiteral("#%1").arg(*record.rank) : QString());
    // The index starts at 0, so it is shown one higher, and it is widened before the addition so
    // the largest int cannot overflow.
    m_cells[0]->setValue(QString::number(qint64(record.currentQuestion) + 1));
    m_cells[1]->setValue(QString::number(record.correctAnswers));
    m_cells[2]->setValue(QString::number(record.wrongAnswers));
    m_cells[3]->setValue(oneDecimal(record.totalScore));
    m_progress->set(progressFraction(record), look.color);
    m_percent->setText(noDecimals(record.scorePercent) + QStringLiteral("% to'g'ri"));
    m_answered->setText(QString::number(record.totalAnswered) + QStringLiteral(" ta savolga javob"));
    // Each of these tells the accessibility bridge, even when nothing changed.
    if (accessibleName() != nameOf(record))
        setAccessibleName(nameOf(record));
    if (accessibleDescription() != look.label)
        setAccessibleDescription(look.label);
    // Has to come after m_record and m_lastSeenMs are stored, since it computes from them.
    updateTime();
    // The border takes its colour from m_color in paintEvent, which the changed labels alone would
    // not repaint.
    update();
}

void ParticipantCard::setParked(bool parked)
{
    if (parked == m_parked)
        return;
    m_parked = parked;
    // The cells have layouts of their own; the card's comes last, so it sizes laid-out cells.
    QList<QLayout *> layouts;
    // Looks through all descendants and collects those with a layout of their own. The header and
    // footer are sub-layouts of the card's own layout and so are covered by it.
    for (QWidget *part : findChildren<QWidget *>())
        if (part->layout())
            layouts << part->layout();
    layouts << layout();
    for (QLayout *each : std::as_const(layouts)) {
        // Enabling alone does not lay anything out; activating then applies what changed while the
        // card was parked.
        each->setEnabled(!parked);
        if (!parked)
            each->activate();
    }
    // Switched on last, so the repaint that Qt requests at this point finds the final geometry.
    setUpdatesEnabled(!parked);
}

// Runs on the tick even for a parked card, so its time text stays current; only the layout and
// painting are held back.
void ParticipantCard::updateTime()
{
    m_cells.last()->setValue(clockText(runningSeconds(m_record, m_lastSeenMs, m_nowMs())));
}

QString ParticipantCard::timeText() const
{
    return m_cells.last()->value();
}

QString ParticipantCard::statusText() const
{
    return m_status->text();
}

std::optional<QString> ParticipantCard::rankText() const
{
    // Asks for the explicit hidden flag, not for visibility, so the answer also holds while the
    // card itself is not on screen.
    if (m_rank->isHidden())
        return std::nullopt;
    return m_rank->text();
}

QStringList ParticipantCard::cellValues() const
{
    QStringList values;
    for (const MiniStat *cell : m_cells)
        values << cell->value();
    return values;
}

double ParticipantCard::progress() const
{
    return m_progress->fraction();
}

void ParticipantCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppAccent::withOpacity(m_color, kBorderOpacity), kBorder));
    painter.setBrush(appColors(this).card);
    // Half the pen's width, 0.75, keeps the outline inside the card's edge.
    const qreal inset = kBorder / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), kRadius, kRadius);
}

InfoChip::InfoChip(const QString &text, const QColor &color, QWidget *parent)
    : TextLabel(text, parent), m_color(color)
{
    setTextFormat(Qt::PlainText);
    setFont(AppFonts::poppins(12, 600));
    setContentsMargins(10, 5, 10, 5);
    setTextColor(this, color);
}

// The tint is painted in a block of its own so that its painter ends before the base class opens
// another on the same widget; two painters may not be active on one device. The base then draws
// the text over the tint.
void InfoChip::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_color, kLiveMonitorPartsChipTint));
        painter.drawRoundedRect(rect(), kLiveMonitorPartsChipRadius, kLiveMonitorPartsChipRadius);
    }
    TextLabel::paintEvent(event);
}

StudentDetailSheet::StudentDetailSheet(const LiveStudentDetail &detail, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("studentDetailSheet"));
    const LiveParticipant &p = detail.participant;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kLiveMonitorPartsSheetPadding);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    QLabel *name = textLabel(nameOf(p), kSheetNameSize, 700, this);
    name->setObjectName(QStringLiteral("detailName"));
    header->addWidget(name, 1);
    auto *close = new IconButton(AppIcon::Close, 22, this);
    close->setObjectName(QStringLiteral("detailClose"));
    close->setTone(TextTone::Secondary);
    close->setAccessibleName(QStringLiteral("Yopish"));
    connect(close, &QAbstractButton::clicked, this, &StudentDetailSheet::closeRequested);
    header->addWidget(close);
    column->addLayout(header);

    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    m_chips = {new InfoChip(QStringLiteral("✅ %1 to'g'ri").arg(p.correctAnswers), AppAccent::green, this),
               new InfoChip(QStringLiteral("❌ %1 noto'g'ri").arg(p.wrongAnswers), AppAccent::red, this),
               new InfoChip(noDecimals(p.scorePercent) + QLatin1Char('%'), AppAccent::violet, this),
               new InfoChip(clockText(p.totalTimeSeconds), appColors(this).textSecondary, this)};
    for (InfoChip *chip : std::as_const(m_chips))
        chips->addWidget(chip);
    chips->addStretch(1);
    column->addLayout(chips);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, appColors(this).divider);
    divider->setPalette(dividerPalette);
    column->addWidget(divider);

    // Without answers the sheet ends here and m_rows stays empty, so answerRows returns an empty
    // list.
    if (detail.answers.isEmpty()) {
        QLabel *none = textLabel(QStringLiteral("Hali javob bermagan"), 14, 500, this);
        none->setObjectName(QStringLiteral("detailNoAnswers"));
        none->setAlignment(Qt::AlignCenter);
        setTextTone(none, TextTone::Secondary);
        column->addWidget(none, 1);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The list takes the viewport's width, so long answers wrap instead of running off to the
    // side, where there is no scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    setThemeRole(list, ThemeRole::Transparent);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    for (const LiveAnswer &answer : detail.answers) {
        const QColor color = answer.isCorrect ? AppAccent::green : AppAccent::red;
        auto *row = new TintBox(color, kLiveMonitorPartsRowTint, kLiveMonitorPartsRowBorder,
                                kLiveMonitorPartsRowRadius, list);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 12, 8);
        line->setSpacing(10);
        // Widened first: the index is the channel's, and may be the largest int.
        const qint64 number = qint64(answer.questionIndex) + 1;
        line->addWidget(new LiveMonitorPartsNumberBadge(number, color, row), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *given = textLabel(
            QStringLiteral("Javob: ") + answer.selectedAnswer.value_or(QStringLiteral("-")), 13, 700, row);
        setTextColor(given, color);
        given->setWordWrap(true);
        texts->addWidget(given);
        // Collects the row's texts as they are built, for answerRows. A wrong third answer reads
        // "3 | Javob: B | To'g'ri: C | 4.0s | cross"; a right one has no "To'g'ri" part.
        QStringList parts{QString::number(number), given->text()};
        if (!answer.isCorrect) {
            QLabel *right =
                textLabel(QStringLiteral("To'g'ri: ") + answer.correctAnswer.value_or(QStringLiteral("-")),
                          12, 500, row);
            setTextColor(right, AppAccent::green);
            right->setWordWrap(true);
            texts->addWidget(right);
            parts << right->text();
        }
        line->addLayout(texts, 1);
        QLabel *spent = textLabel(oneDecimal(answer.timeSpentSeconds) + QLatin1Char('s'), 12, 500, row);
        setTextTone(spent, TextTone::Secondary);
        line->addWidget(spent);
        auto *mark = new IconView(answer.isCorrect ? AppIcon::CheckCircle : AppIcon::Cancel, kAnswerIcon,
                                  TextTone::Hint, row);
        mark->setColor(color);
        mark->setFilled(true);
        line->addWidget(mark);
        parts << spent->text() << (answer.isCorrect ? QStringLiteral("check") : QStringLiteral("cross"));
        row->setProperty("rowText", parts.join(QStringLiteral(" | ")));
        rows->addWidget(row);
        m_rows << row;
    }
    // Takes up the spare height so that a few rows stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
}

QStringList StudentDetailSheet::chipTexts() const
{
    QStringList texts;
    for (const InfoChip *chip : m_chips)
        texts << chip->text();
    return texts;
}

QStringList StudentDetailSheet::answerRows() const
{
    QStringList rows;
    for (const QWidget *row : m_rows)
        rows << row->property("rowText").toString();
    return rows;
}

} // namespace live_monitor
