/*
 * Builds the Qt widgets for setting up a test: date and time cards, option tiles, chips, buttons
 * and the cards that combine them. Values and the selected state come in through constructors, and
 * taps go out through callbacks, so the controls hold no test settings of their own. A control
 * describes its colours, border and shadow in targetLook, and its paintEvent calls paintBox first
 * and then draws icon and text on top. Text fields are the exception to the callback path: they
 * write each edit straight into strings owned by the caller, which must outlive them.
 */
#include "screens/courses/jonli_test_controls.h"

#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/premium_controls.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace jonli {

using AppAccent::withOpacity;

namespace {

// Shared by the summary lines and by ChoiceOption, where both heightForWidth and paintEvent
// reserve this width for the icon. Changing it moves the option text and its wrapping together.
constexpr int kJonliTestControlsTile = 36;
constexpr int kOptionRadius = 14;
constexpr int kJonliTestControlsFieldHeight = 40;

// The horizontal offset is fixed at zero, so the shadow falls straight down by dy. Hovered looks
// pass a larger opacity, dy and blur than resting ones, which makes the control seem to rise.
BoxShadow glow(const QColor &color, double opacity, double dy, double blur)
{
    return BoxShadow{withOpacity(color, opacity), QPointF(0, dy), blur, 0};
}

QLabel *label(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    return composerLabel(text, size, weight, tone, parent);
}

// Leaves the painter with no pen and with the fill as its brush, so a caller that draws outlines
// or text afterwards has to set its own pen. The corner radius stays 10 whatever the box size.
void jonliTestControlsPaintTile(QPainter &painter, const QRectF &box, const QColor &fill, AppIcon icon,
                                const QColor &ink)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    // The icon margin scales with the tile: a 36 pixel box gets 8.64 on each side and an icon of
    // 18.72, a 30 pixel box gets 7.2 and 15.6.
    const double inset = box.width() * 0.24;
    paintIcon(painter, icon, box.adjusted(inset, inset, -inset, -inset), ink);
}

// A small tinted icon tile, as the headings and the summary lines show it.
class TileIcon : public QWidget {
public:
    // Icon, accent and size are fixed here and have no setters, so showing another state takes a
    // new tile, as ballCard does when it picks the tint from its mode.
    TileIcon(AppIcon icon, const QColor &accent, int size, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_accent(accent)
    {
        setFixedSize(size, size);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        jonliTestControlsPaintTile(painter, QRectF(rect()), withOpacity(m_accent, 0.12), m_icon, m_accent);
    }

private:
    AppIcon m_icon;
    QColor m_accent;
};

} // namespace

// ---- PressControl

PressControl::PressControl(int lookMs, int pressMs, QWidget *parent)
    : ComposerControl(lookMs, Curves::easeOut(), parent)
{
    // Each step of the press clock needs both calls: applyTransform brings the widget to the new
    // motionScale, and update schedules the repaint that shows it.
    m_press = new AnimationClock(pressMs, this, [this] {
        applyTransform();
        update();
    });
}

double PressControl::pressValue() const
{
    return m_press->value();
}

// Turns press progress into a size factor through pressScale. It reads the clock at the moment of
// the call, so a press released halfway shrinks back from where it was.
double PressControl::motionScale() const
{
    return pressScale(m_press->value());
}

// Runs one clock in both directions instead of starting a second animation, so going down and
// coming back up share the same progress value.
void PressControl::pressed(bool down)
{
    if (down)
        m_press->forward();
    else
        m_press->reverse();
}

// ---- headings and summary

QWidget *sectionTitle(AppIcon icon, const QString &title, const QColor &accent, QWidget *parent)
{
    // The row holds a 30 pixel tile and the title, and the title takes the spare width so the tile
    // stays at the left edge. The 6 pixel top margin is the only outer spacing that the heading
    // brings with it.
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("sectionTitle"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 0);
    line->setSpacing(10);
    line->addWidget(new TileIcon(icon, accent, 30, row));
    line->addWidget(label(title, 15, 700, TextTone::Primary, row), 1);
    return row;
}

// Puts the caption above the value beside a tile. The value label has the same object name in
// every row, so a lookup by that name has to start from the row it wants, not from a common
// ancestor.
QWidget *summaryRow(AppIcon icon, const QString &caption, const QString &value, const QColor &accent,
                    QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(new TileIcon(icon, accent, kJonliTestControlsTile, row));
    auto *words = new QVBoxLayout;
    words->setSpacing(0);
    words->addWidget(label(caption, 11, 500, TextTone::Secondary, row));
    QLabel *shown = label(value, 14, 700, TextTone::Primary, row);
    shown->setObjectName(QStringLiteral("summaryValue"));
    words->addWidget(shown);
    line->addLayout(words, 1);
    return row;
}

// ---- DateCard, TimeCard

namespace {

// Shared face of DateCard and TimeCard, drawn over the box that paintBox has already painted. It
// sets pen and font before each text, so it doesn't depend on the painter's earlier state.
void paintCardFace(QPainter &painter, const QRect &rect, AppIcon icon, const QColor &iconColour,
                   const QString &caption, const QString &big, const QColor &bigColour, const QString &foot,
                   const AppColorScheme &colors)
{
    // The vertical offsets below are fixed and fit the cards' minimum height of 96. Insets of 12
    // leave 72 pixels: the caption ends at 18, the large text runs from 20 to 52 and the foot from
    // 52 to 70. A taller font or a lower minimum would make the lines collide or run out of the
    // box.
    const QRectF inner = QRectF(rect).adjusted(14, 12, -14, -12);
    paintIcon(painter, icon, QRectF(inner.left(), inner.top(), 16, 16), iconColour);
    painter.setPen(colors.textSecondary);
    painter.setFont(AppFonts::poppins(11, 600));
    // The text starts 22 pixels in, which is the 16 pixel icon plus a gap of 6. Its rectangle is
    // 20 high and begins 2 pixels above the icon, so both share one vertical centre.
    painter.drawText(QRectF(inner.left() + 22, inner.top() - 2, inner.width() - 22, 20),
                     Qt::AlignLeft | Qt::AlignVCenter, caption);
    painter.setPen(bigColour);
    painter.setFont(AppFonts::poppins(20, 800));
    painter.drawText(QRectF(inner.left(), inner.top() + 20, inner.width(), 32),
                     Qt::AlignLeft | Qt::AlignVCenter, big);
    painter.setPen(colors.textHint);
    painter.setFont(AppFonts::poppins(10, 500));
    painter.drawText(QRectF(inner.left(), inner.top() + 52, inner.width(), 18),
                     Qt::AlignLeft | Qt::AlignVCenter, foot);
}

} // namespace

DateCard::DateCard(QDate date, const QString &caption, QWidget *parent)
    : PressControl(kLookMs, kPressMs, parent), m_date(date), m_label(caption)
{
    // The face is painted and not made of labels, so the accessible name is what gives a screen
    // reader the caption and the date.
    setAccessibleName(caption + QLatin1Char(' ') + dateText(date));
    setMinimumHeight(96);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Used for both the face and the accessible name, so the two show the date in the same form. 5
// March 2026 gives 05.03.2026, and an invalid date gives an empty string.
QString DateCard::dateText(QDate date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString DateCard::dayName(QDate date)
{
    static const char *const names[] = {"Dushanba", "Seshanba", "Chorshanba", "Payshanba",
                                        "Juma",     "Shanba",   "Yakshanba"};
    // QDate counts days from 1 for Monday to 7 for Sunday and returns 0 for an invalid date. The
    // range test keeps that 0 from indexing names[-1]; the foot line is then empty. Day 1 reads
    // names[0], Dushanba.
    const int day = date.dayOfWeek();
    return day >= 1 && day <= 7 ? QString::fromLatin1(names[day - 1]) : QString();
}

// The fill is the same in both states; hovering changes the border, deepens the shadow and sets
// the lift. Without hover the lift keeps the default of Look.
ComposerControl::Look DateCard::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    look.fill = colors.card;
    if (isHovered()) {
        look.border = withOpacity(AppAccent::violet, 0.3);
        look.shadow = glow(AppAccent::violet, 0.22, 6, 16);
        look.lift = kLift;
    } else {
        look.border = colors.divider;
        look.shadow = glow(AppAccent::violet, 0.06, 2, 8);
    }
    return look;
}

void DateCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 16);
    const AppColorScheme &colors = appColors(this);
    paintCardFace(painter, rect(), AppIcon::Calendar, AppAccent::violet, m_label, dateText(m_date),
                  colors.textPrimary, dayName(m_date), colors);
}

TimeCard::TimeCard(QTime time, const QString &caption, const QColor &accent, QWidget *parent)
    : PressControl(kLookMs, kPressMs, parent), m_time(time), m_label(caption), m_accent(accent)
{
    setAccessibleName(caption + QLatin1Char(' ') + timeText(time));
    setMinimumHeight(96);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Pads both parts to two digits, so 9:05 becomes 09:05. It expects a valid time, because QTime
// reports -1 for the hour and minute of an invalid one.
QString TimeCard::timeText(QTime time)
{
    return QStringLiteral("%1:%2")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

ComposerControl::Look TimeCard::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    look.fill = colors.card;
    // Unlike DateCard, the border keeps the accent at rest and only gets stronger, from 0.25 to
    // 0.55 opacity and from 1 to 1.5 pixels wide. This keeps cards with different accents
    // distinguishable without hovering.
    look.border = withOpacity(m_accent, isHovered() ? 0.55 : 0.25);
    look.borderWidth = isHovered() ? 1.5 : 1;
    look.shadow = glow(m_accent, isHovered() ? 0.24 : 0.06, isHovered() ? 6 : 2, isHovered() ? 16 : 8);
    look.lift = isHovered() ? kLift : 0;
    return look;
}

void TimeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 16);
    paintCardFace(painter, rect(), AppIcon::Clock, m_accent, m_label, timeText(m_time), m_accent,
                  QStringLiteral("bosing o'zgartirish"), appColors(this));
}

// ---- ChoiceOption

ChoiceOption::ChoiceOption(Style style, AppIcon icon, const QString &title, const QString &description,
                           const QColor &accent, bool selected, QWidget *parent)
    : ComposerControl(style == Style::ballMode ? 180 : 150, Curves::easeOut(), parent), m_style(style),
      m_icon(icon), m_title(title), m_description(description), m_accent(accent), m_selected(selected)
{
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// Upper limit on description lines for each style: 3 for startMode, 2 for ballMode and 4 for
// audience. heightForWidth and paintEvent both use it, so the reserved height and the drawn text
// follow the same limit.
int ChoiceOption::descriptionLines() const
{
    return m_style == Style::startMode ? 3 : m_style == Style::ballMode ? 2 : 4;
}

int ChoiceOption::heightForWidth(int width) const
{
    // Takes the side margins, the icon tile and the space for the selection mark off the width,
    // which is 100 pixels in total. A width of 320 leaves 220 for words, and the floor of 40 keeps
    // the wrapping width positive for very narrow widgets.
    const double words = std::max(40, width - 12 - kJonliTestControlsTile - 12 - 40);
    const QFontMetricsF metrics(AppFonts::poppins(11));
    const QRectF box = metrics.boundingRect(QRectF(0, 0, words, 1000), Qt::TextWordWrap, m_description);
    // Wraps the description in a box far taller than needed, then converts the measured height to
    // lines. Rounding up counts a partly filled line as a whole one, an empty description still
    // counts as one, and descriptionLines caps the result.
    const int lines =
        std::min(descriptionLines(), std::max(1, int(std::ceil(box.height() / metrics.lineSpacing()))));
    // 24 covers padding and 20 the title line. The minimum of 64 leaves room around the 36 pixel
    // tile when the description is short.
    return std::max(64, int(24 + 20 + lines * metrics.lineSpacing()));
}

QSize ChoiceOption::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

// Selection is tested before hover, so a selected option neither lifts nor changes its border
// under the pointer. The audience style uses a softer border at 0.4 opacity, where the other
// styles use the full accent.
ComposerControl::Look ChoiceOption::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    if (m_selected) {
        look.fill = withOpacity(m_accent, 0.08);
        look.border = m_style == Style::audience ? withOpacity(m_accent, 0.4) : m_accent;
        look.borderWidth = 1.5;
    } else if (isHovered()) {
        look.fill = withOpacity(m_accent, 0.04);
        look.border = withOpacity(m_accent, 0.3);
        look.shadow = glow(m_accent, 0.14, 4, 12);
        look.lift = kLift;
    } else {
        look.fill = colors.accentSoft;
        look.border = colors.divider;
    }
    return look;
}

void ChoiceOption::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), kOptionRadius);
    const AppColorScheme &colors = appColors(this);
    // Hovering enlarges only the icon tile, and this applies to selected options too. The ballMode
    // style keeps its tile size.
    const double grow = isHovered() ? (m_style == Style::audience    ? 1.08
                                       : m_style == Style::startMode ? 1.06
                                                                     : 1)
                                    : 1;
    const double side = kJonliTestControlsTile * grow;
    // Half the size difference is taken off the left edge so the tile grows around its centre. At
    // 1.08 the side is 38.88 and the left edge moves from 12 to 10.56, which keeps the centre at x
    // = 30.
    const QRectF tile(12 + (kJonliTestControlsTile - side) / 2, (height() - side) / 2, side, side);
    if (m_style == Style::audience)
        jonliTestControlsPaintTile(painter, tile, withOpacity(m_accent, 0.14), m_icon, m_accent);
    else if (m_selected)
        jonliTestControlsPaintTile(painter, tile, m_accent, m_icon, AppAccent::white);
    else
        jonliTestControlsPaintTile(painter, tile, colors.divider, m_icon, colors.textHint);
    // The selection mark.
    const QRectF mark(width() - 34, (height() - 22) / 2.0, 22, 22);
    // The audience style shows selection with this icon and keeps its tile in the accent colour
    // either way. The other styles also recolour the tile, from grey to solid accent, and draw the
    // mark as a circle.
    if (m_style == Style::audience) {
        paintIcon(painter, m_selected ? AppIcon::CheckCircle : AppIcon::RadioUnchecked, mark,
                  m_selected ? m_accent : colors.textHint, m_selected);
    } else {
        painter.setPen(QPen(m_selected ? m_accent : colors.divider, 2));
        painter.setBrush(m_selected ? QBrush(m_accent) : QBrush(Qt::NoBrush));
        // The pen is 2 pixels wide and centred on the outline, so insetting by 1 keeps the whole
        // ring inside the 22 pixel mark.
        painter.drawEllipse(mark.adjusted(1, 1, -1, -1));
        if (m_selected)
            paintIcon(painter, AppIcon::Check, mark.adjusted(4, 4, -4, -4), AppAccent::white);
    }
    const double left = 12 + kJonliTestControlsTile + 12;
    // The text column starts at 60, after the tile and its margins, and stops 8 pixels before the
    // mark. With a width of 320 the mark begins at 286, so the words run from 60 to 278.
    const QRectF words(left, 10, mark.left() - left - 8, height() - 20);
    const bool accentTitle = m_selected && m_style != Style::audience;
    painter.setPen(accentTitle ? m_accent : colors.textPrimary);
    painter.setFont(AppFonts::poppins(13, 700));
    const QFontMetricsF titleMetrics(painter.font());
    // A title that is too long is cut with an ellipsis and stays on one line, because the
    // description is placed one title height below it and would otherwise be drawn over.
    painter.drawText(QRectF(words.left(), words.top(), words.width(), titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_title, Qt::ElideRight, words.width()));
    painter.setPen(m_style == Style::audience ? colors.textSecondary : colors.textHint);
    painter.setFont(AppFonts::poppins(11));
    const QFontMetricsF metrics(painter.font());
    // The rectangle is as high as the permitted number of lines. The description is not elided, so
    // text beyond that is clipped at the lower edge.
    const QRectF sub(words.left(), words.top() + titleMetrics.height() + 2, words.width(),
                     descriptionLines() * metrics.lineSpacing());
    painter.drawText(sub, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_description);
}

// Offers the values "open" and "triggered". The option whose value equals mode is shown as
// selected, and any other mode leaves both unselected.
QWidget *startModeCard(const QString &mode, std::function<void(QString)> onChange, QWidget *parent)
{
    auto *card = new ComposerCard({12, 12, 12, 12}, 10, parent);
    card->setObjectName(QStringLiteral("startModeCard"));
    struct Option {
        const char *value;
        AppIcon icon;
        QColor accent;
        const char *title;
        const char *description;
    };
    const Option options[] = {
        {"open", AppIcon::Globe, AppAccent::green, "O'quvchilar xohlagan vaqtda ishlaydi",
         "Test nashr etilgandan keyin darhol faol bo'ladi. O'quvchilar istalgan vaqtda kirishi mumkin."},
        {"triggered", AppIcon::PlayCircle, AppAccent::purple,
         "Boshlash tugmasini bosish orqali test boshlanadi",
         "O'quvchilar kiradi, \"Men tayyorman\" bosadi. Ustoz \"Testni boshlash\" bosganda hammada bir "
         "vaqtda "
         "boshlanadi."},
    };
    for (const Option &o : options) {
        const QString value = QString::fromLatin1(o.value);
        auto *option = new ChoiceOption(ChoiceOption::Style::startMode, o.icon, QString::fromUtf8(o.title),
                                        QString::fromUtf8(o.description), o.accent, mode == value, card);
        option->setObjectName(QStringLiteral("startMode_") + value);
        // Captures copies, because the options array is gone once this function returns, long
        // before a tap. The tap only reports the value, even for the option already selected; the
        // caller decides what to show next. onChange must hold a function.
        option->onTap = [onChange, value] { onChange(value); };
        card->column->addWidget(option);
    }
    return card;
}

// ---- HoverChip

HoverChip::HoverChip(const QString &text, bool selected, const QColor &accent, QWidget *parent)
    : PressControl(kLookMs, kPressMs, parent), m_label(text), m_selected(selected), m_accent(accent)
{
    setAccessibleName(text);
    setFixedHeight(36);
}

// Zero stands for no limit and gets its own text. Other counts are printed as numbers, so 3 gives
// "3 marta".
QString attemptsLabel(int count)
{
    return count == 0 ? QStringLiteral("∞ Cheksiz") : QString::number(count) + QStringLiteral(" marta");
}

double HoverChip::wobble(double p)
{
    // Adds 18 percent of the gap between the elastic curve and plain progress to a scale of 1.
    // Where the curve equals p the scale is exactly 1; a curve value of 1.3 at p = 0.3 gives 1.18,
    // and a curve below p gives a scale under 1.
    return 1 + 0.18 * (Curves::elasticOut().valueForProgress(p) - p);
}

QSize HoverChip::sizeHint() const
{
    const QFontMetricsF metrics(AppFonts::poppins(12, 700));
    // Adds 16 pixels on each side of the text. The font has to match the one in paintEvent,
    // otherwise the chip is sized for text of another width.
    return QSize(int(metrics.horizontalAdvance(m_label)) + 32, 36);
}

// Also sets the text colour through content, since white is needed on the solid accent and the
// secondary tone on the pale fills. A selected chip ignores hover.
ComposerControl::Look HoverChip::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    if (m_selected) {
        look.fill = m_accent;
        look.border = m_accent;
        look.content = AppAccent::white;
        look.shadow = glow(m_accent, 0.35, 3, 10);
    } else if (isHovered()) {
        look.fill = withOpacity(m_accent, 0.10);
        look.border = withOpacity(m_accent, 0.5);
        look.content = colors.textSecondary;
        look.shadow = glow(m_accent, 0.12, 2, 8);
        look.lift = kLift;
    } else {
        look.fill = colors.accentSoft;
        look.border = colors.divider;
        look.content = colors.textSecondary;
    }
    return look;
}

void HoverChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), height() / 2.0);
    // Reads the colour from currentLook and not from targetLook, so the text goes with the look
    // being shown and not with the one being moved towards.
    painter.setPen(currentLook().content);
    painter.setFont(AppFonts::poppins(12, 700));
    painter.drawText(rect(), Qt::AlignCenter, m_label);
}

// ---- JonliTestSaveBtn

JonliTestSaveBtn::JonliTestSaveBtn(AppIcon icon, const QString &text, const QColor &fill, QWidget *parent)
    : PressControl(kLookMs, kPressMs, parent), m_icon(icon), m_label(text), m_fill(fill)
{
    setAccessibleName(text);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ComposerControl::Look JonliTestSaveBtn::targetLook() const
{
    Look look;
    look.fill = m_fill;
    look.border = m_fill;
    // Hover is shown by the shadow alone; fill and border stay the same colour in both states.
    look.shadow = glow(m_fill, isHovered() ? 0.45 : 0.22, isHovered() ? 8 : 4, isHovered() ? 18 : 10);
    return look;
}

void JonliTestSaveBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 14);
    painter.setFont(AppFonts::poppins(14, 700));
    const QFontMetricsF metrics(painter.font());
    // Icon, gap and label are centred as one group. With a label 100 wide in a 300 pixel button
    // the group is 130, starts at 85 and puts the text at 115. The 2 extra pixels in the text
    // rectangle below give slack so rounding doesn't clip the last letter.
    const double width = 20 + 10 + metrics.horizontalAdvance(m_label);
    const double left = (this->width() - width) / 2;
    paintIcon(painter, m_icon, QRectF(left, (height() - 20) / 2.0, 20, 20), AppAccent::white);
    painter.setPen(AppAccent::white);
    painter.drawText(QRectF(left + 30, 0, width - 30 + 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_label);
}

// ---- MiniRadioTile

MiniRadioTile::MiniRadioTile(const QString &text, bool selected, QWidget *parent)
    : ComposerControl(kLookMs, Curves::easeOut(), parent), m_label(text), m_selected(selected)
{
    setAccessibleName(text);
    setFixedHeight(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ComposerControl::Look MiniRadioTile::targetLook() const
{
    const AppColorScheme &colors = appColors(this);
    Look look;
    if (m_selected) {
        look.fill = withOpacity(AppAccent::violet, 0.08);
        look.border = AppAccent::violet;
    } else if (isHovered()) {
        look.fill = withOpacity(AppAccent::violet, 0.04);
        look.border = withOpacity(AppAccent::violet, 0.25);
    } else {
        look.fill = colors.accentSoft;
        // A fully transparent border, so the resting tile shows only its fill, while hover and
        // selection bring in violet.
        look.border = QColor(0, 0, 0, 0);
    }
    return look;
}

void MiniRadioTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 10);
    const AppColorScheme &colors = appColors(this);
    const QRectF ring(12, (height() - 18) / 2.0, 18, 18);
    const QColor tone = m_selected ? AppAccent::violet : colors.textHint;
    painter.setPen(QPen(tone, 2));
    painter.setBrush(Qt::NoBrush);
    // Insetting by 1 keeps the 2 pixel stroke inside the 18 pixel ring. The dot below is inset by
    // 5 and so is 8 pixels across, which leaves a visible gap to the ring.
    painter.drawEllipse(ring.adjusted(1, 1, -1, -1));
    if (m_selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::violet);
        painter.drawEllipse(ring.adjusted(5, 5, -5, -5));
    }
    painter.setPen(m_selected ? AppAccent::violet : colors.textSecondary);
    painter.setFont(AppFonts::poppins(12, 600));
    // The ring ends at 30, so the text starts at 40 and stops 10 pixels before the right edge. In
    // a tile 200 wide it runs from 40 to 190.
    painter.drawText(QRectF(ring.right() + 10, 0, width() - ring.right() - 20, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

// ---- AddRangeCard, HoverIconBtn

AddRangeCard::AddRangeCard(const QString &text, const QColor &accent, QWidget *parent)
    : PressControl(kLookMs, kPressMs, parent), m_label(text), m_accent(accent)
{
    setAccessibleName(text);
    setFixedHeight(44);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

ComposerControl::Look AddRangeCard::targetLook() const
{
    Look look;
    look.fill = withOpacity(m_accent, isHovered() ? 0.12 : 0.06);
    look.border = withOpacity(m_accent, isHovered() ? 0.6 : 0.3);
    look.borderWidth = 1.2;
    look.shadow = isHovered() ? glow(m_accent, 0.2, 4, 12) : BoxShadow{};
    look.lift = isHovered() ? kLift : 0;
    return look;
}

void AddRangeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 12);
    painter.setFont(AppFonts::poppins(12, 700));
    const QFontMetricsF metrics(painter.font());
    const double width = 22 + 8 + metrics.horizontalAdvance(m_label);
    const double left = (this->width() - width) / 2;
    const QRectF badge(left, (height() - 22) / 2.0, 22, 22);
    // Moves the origin to the badge centre so the rotation turns the plus sign in place; the
    // shapes that follow are therefore drawn around (0, 0). Without the matching restore the label
    // would be rotated and shifted as well.
    painter.save();
    painter.translate(badge.center());
    // kTurn is in radians and QPainter::rotate takes degrees, hence the conversion. The angle
    // follows the hover flag directly and is not animated here.
    painter.rotate((isHovered() ? kTurn : 0) * 180 / M_PI);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(m_accent, 0.18));
    painter.drawRoundedRect(QRectF(-11, -11, 22, 22), 6, 6);
    paintIcon(painter, AppIcon::Add, QRectF(-8, -8, 16, 16), m_accent);
    painter.restore();
    painter.setPen(m_accent);
    painter.drawText(QRectF(badge.right() + 8, 0, width, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_label);
}

HoverIconBtn::HoverIconBtn(AppIcon icon, const QColor &color, int iconSize, QWidget *parent)
    : PressControl(kLookMs, kPressMs, parent), m_icon(icon), m_color(color), m_iconSize(iconSize)
{
    // Leaves 7 pixels around the icon, so an icon of 18 makes a button of 32, and paintEvent gets
    // the same 7 back as its inset. There is no text to take an accessible name from, so the
    // creator has to set one, as rangeRows does.
    setFixedSize(iconSize + 14, iconSize + 14);
}

ComposerControl::Look HoverIconBtn::targetLook() const
{
    Look look;
    look.fill = withOpacity(m_color, isHovered() ? 0.2 : 0.1);
    look.border = QColor(0, 0, 0, 0);
    return look;
}

void HoverIconBtn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintBox(painter, QRectF(rect()), 8);
    const double inset = (width() - m_iconSize) / 2.0;
    paintIcon(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_color);
}

// ---- input rules and fields

QString decimalFormat(const QString &next)
{
    QString t = next;
    // Must come before the filter, which would otherwise delete a decimal comma and turn 1,5 into
    // 15.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return t;
    static const QRegularExpression other(QStringLiteral("[^0-9.]"));
    t.remove(other);
    const int point = t.indexOf(QLatin1Char('.'));
    // Keeps everything up to the first point and removes later ones from the rest, so "1.5.2"
    // becomes "1.52".
    if (point >= 0)
        t = t.left(point + 1) + t.mid(point + 1).remove(QLatin1Char('.'));
    return t;
}

QString digitsOnly(const QString &next)
{
    static const QRegularExpression other(QStringLiteral("[^0-9]"));
    // Works on a copy because remove changes the string in place. "1a2" gives "12", and text
    // without digits gives an empty string.
    return QString(next).remove(other);
}

// Creates a field that starts with *value and writes the filtered text back on each user edit. The
// pointer is kept for as long as the field lives, so the string must not move or be destroyed
// before it.
QLineEdit *ruledField(QString *value, const QString &hint, std::function<QString(const QString &)> rule,
                      QWidget *parent)
{
    auto *edit = new QLineEdit(*value, parent);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    // The hint doubles as object name, so fields with the same hint share it; ballCard replaces
    // the name for its single amount field.
    edit->setObjectName(hint);
    edit->setMinimumHeight(kJonliTestControlsFieldHeight);
    edit->setAlignment(Qt::AlignCenter);
    edit->setFont(AppFonts::poppins(13, 700));
    // textEdited fires for user input but not for setText, so the correction below doesn't call
    // this handler again. With edit as the context object the connection ends together with the
    // field.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, value, rule](const QString &next) {
        const QString kept = rule(next);
        *value = kept;
        // The text is replaced only if the rule changed something. This leaves the cursor alone
        // while valid text is typed in the middle; after a correction it goes to the end.
        if (kept != next) {
            edit->setText(kept);
            edit->setCursorPosition(int(kept.size()));
        }
    });
    return edit;
}

namespace {

// Builds one card per range and, below the limit, a button for adding another. With ball set, a
// range gets a heading line and a third field for its points; otherwise number, limits and remove
// button share one line and range.ball is left untouched.
QWidget *rangeRows(QList<RangeText> &ranges, bool ball, const RangeCallbacks &callbacks, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // The last remaining range gets no remove button, and the null pointer tells the layout code
    // below to leave it out. An empty list shows only the add button.
    const bool removable = ranges.size() > 1;
    for (int i = 0; i < ranges.size(); ++i) {
        // A reference and not a copy, since the fields keep pointers to its strings. Adding or
        // removing ranges can move the elements, so these rows must be replaced before their
        // fields are used again.
        RangeText &range = ranges[i];
        auto *row = new ComposerCard({10, 8, 10, 8}, 6, box);
        row->setObjectName(QStringLiteral("range_") + QString::number(i + 1));
        HoverIconBtn *remove = nullptr;
        if (removable) {
            remove = new HoverIconBtn(AppIcon::Close, AppAccent::red, ball ? 14 : 18, row);
            remove->setObjectName(QStringLiteral("removeRange"));
            remove->setAccessibleName(QStringLiteral("Oraliqni o'chirish"));
            // Passes the zero-based position in the list, while the object name and visible number
            // start at 1. The position is fixed when the row is built, so it is right only until
            // the list changes.
            remove->onTap = [remove_ = callbacks.remove, i] { remove_(i); };
        }
        auto *inputs = new QHBoxLayout;
        inputs->setSpacing(8);
        const QColor accent = ball ? AppAccent::amberDeep : AppAccent::violet;
        if (ball) {
            auto *top = new QHBoxLayout;
            QLabel *badge = label(QString::number(i + 1), 11, 700, TextTone::Primary, row);
            setTextColor(badge, accent);
            top->addWidget(badge);
            top->addWidget(
                label(QString::number(i + 1) + QStringLiteral("-oraliq"), 12, 600, TextTone::Primary, row),
                1);
            if (remove)
                top->addWidget(remove);
            row->column->addLayout(top);
        } else {
            QLabel *number =
                label(QString::number(i + 1) + QLatin1Char('.'), 12, 700, TextTone::Primary, row);
            number->setObjectName(QStringLiteral("rangeNumber"));
            number->setFixedWidth(24);
            setTextColor(number, accent);
            inputs->addWidget(number);
        }
        inputs->addWidget(ruledField(&range.from, QStringLiteral("dan"), digitsOnly, row), 1);
        if (ball)
            inputs->addWidget(label(QStringLiteral("—"), 13, 500, TextTone::Secondary, row));
        inputs->addWidget(ruledField(&range.to, QStringLiteral("gacha"), digitsOnly, row), 1);
        if (ball) {
            QLabel *equals = label(QStringLiteral("="), 14, 700, TextTone::Primary, row);
            setTextColor(equals, AppAccent::amberDeep);
            inputs->addWidget(equals);
            inputs->addWidget(ruledField(&range.ball, QStringLiteral("ball"), decimalFormat, row), 1);
        } else if (remove) {
            inputs->addWidget(remove);
        }
        row->column->addLayout(inputs);
        column->addWidget(row);
    }
    // At kMostRanges the button is left out altogether, so the limit is kept by not offering
    // another range.
    if (ranges.size() < kMostRanges) {
        auto *add =
            new AddRangeCard(ball ? QStringLiteral("+ Oraliq qo'shish") : QStringLiteral("Oraliq qo'shish"),
                             ball ? AppAccent::amberDeep : AppAccent::violet, box);
        add->setObjectName(QStringLiteral("addRange"));
        add->onTap = callbacks.add;
        column->addWidget(add);
    }
    return box;
}

} // namespace

// Mode 0 means no points, 1 the same points for each answer and 2 points per range. The mode
// decides the heading tint, the status text and which input follows the three options; amount is
// used only in mode 1 and ranges only in mode 2.
QWidget *ballCard(int mode, std::function<void(int)> onMode, QString *amount, QList<RangeText> &ranges,
                  RangeCallbacks callbacks, QWidget *parent)
{
    auto *card = new ComposerCard({16, 14, 16, 14}, 10, parent);
    card->setObjectName(QStringLiteral("ballCard"));
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    // An invalid colour marks mode 0, and the isValid test below then leaves the status label in
    // its hint tone.
    const QColor accent = mode == 0 ? QColor() : AppAccent::violet;
    auto *tile =
        new TileIcon(AppIcon::Stars, mode == 0 ? appColors(parent).textHint : AppAccent::violet, 40, card);
    head->addWidget(tile);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(label(QStringLiteral("Javob uchun ballar"), 14, 700, TextTone::Primary, card));
    QLabel *status = label(mode == 0   ? QStringLiteral("Faqat to'g'ri javoblar soni ko'rsatiladi")
                           : mode == 1 ? QStringLiteral("Yoqilgan — barcha savollar uchun")
                                       : QStringLiteral("Yoqilgan — oraliqlar bo'yicha"),
                           11, 500, mode == 0 ? TextTone::Hint : TextTone::Primary, card);
    status->setObjectName(QStringLiteral("ballStatus"));
    if (accent.isValid())
        setTextColor(status, accent);
    words->addWidget(status);
    head->addLayout(words, 1);
    card->column->addLayout(head);
    auto *line = new QFrame(card);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    card->column->addWidget(line);
    card->column->addWidget(label(QStringLiteral("Ball hisoblash turi"), 12, 600, TextTone::Secondary, card));
    struct Mode {
        AppIcon icon;
        QColor accent;
        const char *title;
        const char *description;
    };
    const Mode modes[] = {
        {AppIcon::Block, AppAccent::slate, "Ball hisoblanmasin",
         "Faqat to'g'ri javoblar soni hisoblanadi. Ball hisoblanmaydi."},
        {AppIcon::Stars, AppAccent::violet, "Hammasi uchun ball",
         "Har to'g'ri javob uchun bir xil ball (0.1 – 25)"},
        {AppIcon::ListNumbered, AppAccent::amberDeep, "Oraliqlar bo'yicha ball",
         "Har bir oraliq savollari uchun alohida ball"},
    };
    for (int m = 0; m < 3; ++m) {
        auto *option =
            new ChoiceOption(ChoiceOption::Style::ballMode, modes[m].icon, QString::fromUtf8(modes[m].title),
                             QString::fromUtf8(modes[m].description), modes[m].accent, mode == m, card);
        option->setObjectName(QStringLiteral("ballMode") + QString::number(m));
        option->onTap = [onMode, m] { onMode(m); };
        card->column->addWidget(option);
    }
    if (mode == 1) {
        card->column->addWidget(label(QStringLiteral("Ball miqdori"), 12, 600, TextTone::Secondary, card));
        auto *row = new QHBoxLayout;
        // The hint shows a comma, but decimalFormat stores and displays a point: typing 1,5 leaves
        // 1.5 in the field and in *amount.
        QLineEdit *field = ruledField(amount, QStringLiteral("Masalan: 1,5"), decimalFormat, card);
        field->setObjectName(QStringLiteral("singleBall"));
        field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Only suggests a suitable on-screen keyboard. The filtering itself is done by
        // decimalFormat.
        field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        row->addWidget(field, 1);
        row->addWidget(label(QStringLiteral("ball"), 12, 600, TextTone::Secondary, card));
        card->column->addLayout(row);
    } else if (mode == 2) {
        card->column->addWidget(label(QStringLiteral("Oraliqlar"), 12, 600, TextTone::Secondary, card));
        card->column->addWidget(rangeRows(ranges, true, callbacks, card));
    }
    return card;
}

// Shows a switch with a status line and, when enabled, two choices: mode 1 covers everything and
// mode 2 the listed ranges. The range rows here have no points field.
QWidget *shuffleMiniCard(const ShuffleTexts &texts, bool enabled, std::function<void(bool)> onToggle,
                         int mode, std::function<void(int)> onMode, QList<RangeText> &ranges,
                         RangeCallbacks callbacks, QWidget *parent)
{
    auto *card = new ComposerCard({16, 14, 16, 14}, 10, parent);
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *icon = new IconView(texts.icon, 22, enabled ? TextTone::Primary : TextTone::Hint, card);
    if (enabled)
        icon->setColor(AppAccent::violet);
    head->addWidget(icon);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(label(texts.title, 13, 700, TextTone::Primary, card));
    QLabel *status = label(enabled ? texts.onText : texts.offText, 11, 500, TextTone::Hint, card);
    status->setObjectName(QStringLiteral("shuffleStatus"));
    if (enabled)
        setTextColor(status, AppAccent::violet);
    words->addWidget(status);
    head->addLayout(words, 1);
    auto *toggle = new PremiumSwitch(card);
    toggle->setObjectName(QStringLiteral("shuffleSwitch"));
    toggle->setAccessibleName(texts.title);
    toggle->setFaceScale(0.8);
    toggle->setActiveColor(AppAccent::violet);
    // Set before the handler is attached, so putting the switch in its initial position cannot
    // reach onToggle and be taken for a user action.
    toggle->setValue(enabled);
    toggle->onChanged = std::move(onToggle);
    head->addWidget(toggle);
    card->column->addLayout(head);
    // A disabled card consists of its heading alone; mode, onMode and the ranges are not used.
    if (!enabled)
        return card;
    auto *all = new MiniRadioTile(texts.allLabel, mode == 1, card);
    all->setObjectName(QStringLiteral("mode1"));
    // onMode is copied into both tiles, while onToggle could be moved because a single control
    // uses it.
    all->onTap = [onMode] { onMode(1); };
    auto *listed = new MiniRadioTile(texts.rangesLabel, mode == 2, card);
    listed->setObjectName(QStringLiteral("mode2"));
    listed->onTap = [onMode] { onMode(2); };
    card->column->addWidget(all);
    card->column->addWidget(listed);
    if (mode == 2)
        card->column->addWidget(rangeRows(ranges, false, callbacks, card));
    return card;
}

} // namespace jonli
