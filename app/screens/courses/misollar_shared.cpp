/*
 * Builds shared form controls: captions, switch rows, choice chips, a number field with minus and
 * plus buttons, a stepper, and the block that edits a MisollarFormulaState. The formula controls
 * do not edit the state at the moment of a tap; they hand the edit to a rebuild callback. In
 * FormulaBlockView that callback runs the edit, replaces the widgets with new ones built from the
 * state, and then tells its owner. The controls hold a plain pointer to the state, so it must
 * outlive them. CountInputRow instead stays in place, reporting clamped numbers through its
 * callback and keeping its field and an optional TextController on the same text.
 */
#include "screens/courses/misollar_shared.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/arith_controls.h"
#include "widgets/transform_effect.h"
#include "widgets/wrap_layout.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr AppIcon kMisollarSharedMinusIcon{0xe15b};
constexpr double kMisollarSharedNoteSize = 11;
constexpr double kMisollarSharedHintSize = 11.5;
constexpr double kMisollarSharedSectionSize = 13;
constexpr double kSubSize = 11.5;
constexpr int kCaptionGap = 8;
constexpr double kSwitchTitleSize = 13.5;
constexpr double kSwitchTextSize = 11.5;

// Two wordings for one switch: answersSwitch takes the title and text for "at the end" when it is
// on, and the "after each exercise" pair when it is off.
const QString kAtEndTitle = QStringLiteral("Oxirida ko'rsatish");
const QString kEachTitle = QStringLiteral("Har bir misoldan keyin ko'rsatish");
const QString kAtEndText =
    QStringLiteral("O'quvchi barcha misollarni yechib bo'lgach, natijalarni hisobot ko'rinishida ko'radi");
const QString kEachText =
    QStringLiteral("Har bir misoldan so'ng darhol \"To'g'ri\"/\"Noto'g'ri\" ko'rsatiladi va "
                   "keyingisiga o'tiladi");
// Used both as chip labels and inside the lock note, so the note quotes exactly what the chips
// say.
const QString kFaqatQoshish = QStringLiteral("Faqat qo'shish");
const QString kAralash = QStringLiteral("Aralash (+/-)");

QLabel *misollarSharedPlainLabel(const QString &text, double size, int weight, TextTone tone)
{
    return makeLabel(text, size, weight, tone);
}

QWidget *wrapRow(const QList<QWidget *> &children, int gap)
{
    auto *row = new QWidget;
    auto *layout = new WrapLayout(row, gap);
    for (QWidget *child : children)
        layout->addWidget(child);
    // A narrower row breaks into more lines and grows taller, so the row declares that its height
    // depends on its width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    row->setSizePolicy(policy);
    return row;
}

// Chips sharing a row in equal parts.
QWidget *chipRow(const QList<QWidget *> &chips)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(misollar::kChipGap);
    for (QWidget *chip : chips)
        layout->addWidget(chip, 1);
    return row;
}

// An empty widget rather than a layout spacer, because the formula block is handed over as a plain
// list of widgets.
QWidget *gap(int height)
{
    auto *space = new QWidget;
    space->setFixedHeight(height);
    return space;
}

// The unit chips of one family, dimmed and untouchable while the family is locked.
QWidget *formulaUnitRowFor(MisollarFormulaState &state, const QString &key, const QList<int> &units,
                           const QString &sign, const FormulaRebuild &rebuild)
{
    const bool locked = state.keyLocked(key);
    const QList<int> chosen = state.formulaUnits.units(key);
    QList<QWidget *> chips;
    for (int unit : units) {
        auto *face = new ChoiceChipFace(sign + QString::number(unit), chosen.contains(unit),
                                        ChoiceChipFace::Kind::Unit);
        // A locked family still shows which units are chosen; dimming changes the look, and the
        // tap is switched off separately below.
        face->setDimmed(locked);
        auto *chip = new HoverScale(face);
        chip->setAccessibleName(face->label());
        chip->setTapEnabled(!locked);
        MisollarFormulaState *target = &state;
        // Two lambdas: the outer one is the tap, the inner one the edit. Everything is captured by
        // value because key, unit and rebuild are gone from the stack by the time of a tap.
        chip->onTap = [rebuild, target, key, unit] {
            rebuild([=] { target->toggleFormulaUnit(key, unit); });
        };
        chips << chip;
    }
    QWidget *row = wrapRow(chips, misollar::kUnitChipGap);
    row->setObjectName(QStringLiteral("units_") + key);
    return row;
}

// The chip counts as selected as soon as its family has at least one unit chosen, not only when
// all of them are. The key is also the tail of the object name, for example "family_kichik_plus".
HoverScale *familyChip(MisollarFormulaState &state, const QString &label, const QString &key, bool enabled,
                       const FormulaRebuild &rebuild)
{
    MisollarFormulaState *target = &state;
    HoverScale *chip = choiceChip(
        label, !state.formulaUnits.units(key).isEmpty(),
        [rebuild, target, key] { rebuild([=] { target->toggleFormulaFamily(key); }); }, enabled);
    chip->setObjectName(QStringLiteral("family_") + key);
    return chip;
}

} // namespace

// ---- captions

QLabel *sectionLabel(const QString &text)
{
    return misollarSharedPlainLabel(text, kMisollarSharedSectionSize, 700, TextTone::Primary);
}

QLabel *subLabel(const QString &text)
{
    return misollarSharedPlainLabel(text, kSubSize, 600, TextTone::Secondary);
}

QLabel *hintLabel(const QString &text)
{
    QLabel *label = misollarSharedPlainLabel(text, kMisollarSharedHintSize, 400, TextTone::Hint);
    label->setWordWrap(true);
    return label;
}

namespace misollar {

// Returns the parts along with the row, so a caller can adjust them afterwards, as answersSwitch
// does. The labels are named after the row: "answers" gives "answersTitle" and "answersText".
SwitchRow switchRow(const QString &name, const QString &toggleName, const QString &title, const QString &text,
                    bool on, std::function<void(bool)> onChanged)
{
    auto *holder = new QWidget;
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = makeLabel(title, kSwitchTitleSize, 600, TextTone::Primary);
    titleLabel->setObjectName(name + QStringLiteral("Title"));
    titleLabel->setWordWrap(true);
    QLabel *textLabel = makeLabel(text, kSwitchTextSize, 400, TextTone::Secondary);
    textLabel->setObjectName(name + QStringLiteral("Text"));
    textLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    texts->addWidget(textLabel);
    // Until this call the inner layout belongs to no widget; adding it gives both labels to the
    // holder, which then owns them.
    line->addLayout(texts, 1);
    auto *toggle = new SwipeToggle;
    toggle->setObjectName(toggleName);
    toggle->setAccessibleName(title);
    toggle->setValue(on);
    // Attached after the starting value is set, so setting that value does not call the handler.
    toggle->onChanged = std::move(onChanged);
    line->addWidget(toggle, 0, Qt::AlignVCenter);
    return {holder, titleLabel, textLabel, toggle};
}

// The wording follows the atEnd passed in and stays as it is for the life of this row; showing the
// other wording takes a newly built row.
QWidget *answersSwitch(bool atEnd, std::function<void(bool)> onChanged)
{
    const SwitchRow parts = switchRow(QStringLiteral("answers"), QStringLiteral("answersToggle"),
                                      atEnd ? kAtEndTitle : kEachTitle, atEnd ? kAtEndText : kEachText, atEnd,
                                      std::move(onChanged));
    parts.title->setWordWrap(false);
    // switchRow named the toggle after its title, which differs between the two settings. This
    // fixed name keeps the control recognisable in both.
    parts.toggle->setAccessibleName(QStringLiteral("Javoblarni ko'rsatish"));
    return parts.row;
}

QWidget *labelled(const QString &caption, QWidget *control)
{
    auto *part = new QWidget;
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(subLabel(caption));
    column->addWidget(control);
    return part;
}

} // namespace misollar

// ---- ChoiceChipFace

ChoiceChipFace::ChoiceChipFace(const QString &label, bool selected, Kind kind, QWidget *parent)
    : QWidget(parent), m_label(label), m_selected(selected), m_kind(kind)
{
    // Choice chips stretch so that a row can share its width among them; unit chips keep their own
    // width and flow in a wrapping row.
    setSizePolicy(kind == Kind::Choice ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChoiceChipFace::setDimmed(bool dimmed)
{
    m_dimmed = dimmed;
    update();
}

QSize ChoiceChipFace::sizeHint() const
{
    const bool unit = m_kind == Kind::Unit;
    // Must be the same font as in paintEvent, or the label would no longer match the room reserved
    // for it. The bold weight is used for selected and unselected chips alike, so a selection does
    // not change the size.
    const QFontMetrics metrics(AppFonts::poppins(unit ? kSmallTextSize : kTextSize, 700));
    const int padX = unit ? kSmallPaddingX : kPaddingX;
    const int padY = unit ? kSmallPaddingY : kPaddingY;
    return QSize(metrics.horizontalAdvance(m_label) + 2 * padX, metrics.height() + 2 * padY);
}

QSize ChoiceChipFace::minimumSizeHint() const
{
    // A choice chip may shrink below its text, so a long label does not force the whole row wider.
    // A unit chip never goes below its full width, and the height is fixed for both.
    return QSize(m_kind == Kind::Unit ? sizeHint().width() : 0, sizeHint().height());
}

void ChoiceChipFace::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_dimmed)
        painter.setOpacity(misollar::kDimmedOpacity);
    const AppColorScheme &colors = appColors(this);
    const bool unit = m_kind == Kind::Unit;
    // One pixel is left free on every side for the outline: the 1.5-wide pen reaches 0.75 beyond
    // the box.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor text = colors.textSecondary;
    // Three looks: a selected unit is solid violet with white text, a selected choice has a soft
    // violet gradient with an outline, and anything else is a plain card with a divider line. Each
    // branch only sets pen and brush for the shared drawing call at the end.
    if (m_selected && unit) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::violet);
        text = AppAccent::white;
    } else if (m_selected) {
        // The shadow comes first so that the card colour covers its inner part; otherwise it would
        // show through the translucent gradient.
        paintBoxShadow(painter, box, kRadius,
                       {AppAccent::withOpacity(AppAccent::violet, 0.18), QPointF(0, 3), 8, 0});
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, AppAccent::withOpacity(AppAccent::violet, 0.16));
        fill.setColorAt(1, AppAccent::withOpacity(AppAccent::violet, 0.08));
        // The soft fill lies over the card colour, so it reads the same on both themes.
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.card);
        painter.drawRoundedRect(box, kRadius, kRadius);
        painter.setPen(QPen(AppAccent::violet, 1.5));
        painter.setBrush(fill);
        text = AppAccent::violet;
    } else {
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(colors.card);
    }
    painter.drawRoundedRect(box, kRadius, kRadius);
    painter.setPen(text);
    painter.setFont(AppFonts::poppins(unit ? kSmallTextSize : kTextSize, 700));
    painter.drawText(box, Qt::AlignCenter, m_label);
}

HoverScale *choiceChip(const QString &label, bool selected, std::function<void()> onTap, bool enabled)
{
    auto *face = new ChoiceChipFace(label, selected);
    // The look and the behaviour of a disabled chip are set separately, here and with
    // setTapEnabled; both must follow the same flag. The tap handler is stored even when the chip
    // is disabled.
    face->setDimmed(!enabled);
    auto *chip = new HoverScale(face);
    chip->setAccessibleName(label);
    chip->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
    chip->setTapEnabled(enabled);
    chip->onTap = std::move(onTap);
    return chip;
}

// ---- CountInputRow

CountInputRow::CountInputRow(TextController *controller, int minimum, std::function<void(int)> onChanged,
                             const QString &suffix, int value, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_minimum(minimum), m_onChanged(std::move(onChanged)),
      m_value(value)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(4);
    m_minus = new HoverIconButton(kMisollarSharedMinusIcon, {});
    m_minus->setAccessibleName(QStringLiteral("-"));
    m_plus = new HoverIconButton(AppIcon::Add, {});
    m_plus->setAccessibleName(QStringLiteral("+"));
    m_field = new QLineEdit;
    m_field->setFrame(false);
    m_field->setFixedWidth(kFieldWidth);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setFont(AppFonts::poppins(kTextSize, 700));
    m_field->setAccessibleName(suffix);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(palette);
    // With a controller its text wins over the passed value for what the field shows. m_value
    // still starts from the parameter, and the buttons step from that.
    m_field->setText(controller ? controller->text() : QString::number(value));
    QLabel *suffixLabel = misollarSharedPlainLabel(suffix, kTextSize, 500, TextTone::Secondary);
    row->addWidget(m_minus);
    row->addStretch(1);
    row->addWidget(m_field);
    row->addWidget(suffixLabel);
    row->addStretch(1);
    row->addWidget(m_plus);

    // textEdited fires for the user's typing but not for setText, so texts written by apply or by
    // the controller do not come back through typed.
    connect(m_field, &QLineEdit::textEdited, this, &CountInputRow::typed);
    connect(m_field, &QLineEdit::returnPressed, this, &CountInputRow::commit);
    m_field->installEventFilter(this);
    if (controller) {
        connect(controller, &TextController::changed, this, [this] {
            // The comparison stops echoes: text that typed has just sent to the controller is
            // already in the field, and setting it again would move the cursor to the end while
            // the user types in the middle.
            if (m_controller && m_field->text() != m_controller->text())
                m_field->setText(m_controller->text());
        });
    }
    updateButtons();
}

void CountInputRow::setValue(int value)
{
    // Neither typing nor the buttons write m_value; they report through the callback, and the
    // number the buttons step from changes when the owner calls this. The field text is left
    // alone.
    m_value = value;
    updateButtons();
}

void CountInputRow::setMaximum(int maximum)
{
    // Does not pull the current value down. The new limit acts on the plus button at once and on
    // numbers entered from then on.
    m_maximum = maximum;
    updateButtons();
}

void CountInputRow::updateButtons()
{
    // At a limit the button gets an empty function, so there is nothing to call. With minimum 1
    // and value 1 minus is empty, while plus still leads to 2 if the maximum allows it. Because
    // each handler reads m_value when pressed, it steps from the latest number.
    m_minus->setOnPressed(m_minimum < m_value ? std::function<void()>([this] { apply(qint64(m_value) - 1); })
                                              : std::function<void()>());
    m_plus->setOnPressed(m_value < m_maximum ? std::function<void()>([this] { apply(qint64(m_value) + 1); })
                                             : std::function<void()>());
}

std::optional<qint64> CountInputRow::parseWhole(const QString &text)
{
    // Accepts surrounding spaces, one optional sign and then only the digits 0 to 9. " +12 " gives
    // 12 and "-3" gives -3, while an empty text, a lone "-" and "3.5" give nothing.
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == QLatin1Char('+') || trimmed[at] == QLatin1Char('-'))) {
        negative = trimmed[at] == QLatin1Char('-');
        ++at;
    }
    if (at == trimmed.size())
        return std::nullopt;
    // Saturates instead of overflowing: a long run of digits is just a very big number.
    constexpr qint64 kCeiling = qint64(1) << 40;
    qint64 value = 0;
    for (; at < trimmed.size(); ++at) {
        const QChar c = trimmed[at];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // The cap is applied at every digit, so the product is at most ten times the ceiling plus
        // nine, far inside 64 bits. The capped number is still beyond the int range, so clamped
        // turns it into the limit.
        value = std::min(kCeiling, value * 10 + (c.unicode() - '0'));
    }
    return negative ? -value : value;
}

int CountInputRow::clamped(qint64 value) const
{
    // std::clamp requires that the minimum is not above the maximum, so setMaximum must not be
    // given less than m_minimum. Both bounds are ints, which makes the narrowing lossless.
    return int(std::clamp<qint64>(value, m_minimum, m_maximum));
}

void CountInputRow::apply(qint64 value)
{
    // The owner hears the clamped number first, then the field and the controller get its text.
    // The field is written before the controller so that the controller's change signal finds
    // equal texts and does nothing. With a maximum of 20, an entry of 25 is reported and shown as
    // 20.
    const int c = clamped(value);
    if (m_onChanged)
        m_onChanged(c);
    const QString text = QString::number(c);
    if (m_field->text() != text) {
        m_field->setText(text);
        m_field->setCursorPosition(int(text.size()));
    }
    if (m_controller)
        m_controller->setText(text);
}

void CountInputRow::typed(const QString &text)
{
    // The controller receives the raw text, even if it is no number, while the owner receives only
    // clamped numbers. The field is not corrected during typing: with minimum 5, typing "12"
    // reports 5 after the "1" and 12 after the "2", if the maximum allows it. Correction waits for
    // commit.
    if (m_controller)
        m_controller->setText(text);
    if (const std::optional<qint64> number = parseWhole(text); number && m_onChanged)
        m_onChanged(clamped(*number));
}

void CountInputRow::commit()
{
    // Text that is no number falls back to the last value set: clearing the field at 7 brings 7
    // back. Enter and a later loss of focus both end up here, so the owner can be told the same
    // number more than once.
    apply(parseWhole(m_field->text()).value_or(m_value));
}

bool CountInputRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field) {
        // While the application filter is on, the field's events reach this method through both
        // filters. The flag keeps installing and removing paired.
        if (event->type() == QEvent::FocusIn && !m_watchingOutside) {
            m_watchingOutside = true;
            // Presses on other widgets can only be seen with a filter on the whole application, so
            // it is on just while the field has focus.
            qApp->installEventFilter(this);
        } else if (event->type() == QEvent::FocusOut) {
            if (m_watchingOutside) {
                m_watchingOutside = false;
                qApp->removeEventFilter(this);
            }
            // Later, and only while the row lives: focus also leaves when the owner's window
            // closes, and then nothing may be reported to an owner half gone.
            QTimer::singleShot(0, this, &CountInputRow::commit);
        }
        // Events are only observed, never swallowed, so the field and the pressed widget still
        // handle them as usual.
        return false;
    }
    // A press anywhere but the field ends the edit, as leaving it does.
    if (m_watchingOutside && event->type() == QEvent::MouseButtonPress) {
        // The application filter also sees presses sent to objects that are not widgets, such as
        // the native window; the cast gives null for those and they are ignored.
        auto *target = qobject_cast<QWidget *>(watched);
        // Children of the field count as the field, but the row's own minus and plus buttons count
        // as outside. Clearing the focus leads to the FocusOut branch above, which does the
        // commit.
        if (target && target != m_field && !m_field->isAncestorOf(target))
            m_field->clearFocus();
    }
    return false;
}

void CountInputRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    // The half-pixel inset centres the one-pixel outline on whole pixels, so it is drawn sharp and
    // not cut off at the edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

CountInputRow *countInputRow(TextController *controller, int minimum, std::function<void(int)> onChanged,
                             const QString &suffix, int value)
{
    return new CountInputRow(controller, minimum, std::move(onChanged), suffix, value);
}

// ---- StepperRow

StepperRow::StepperRow(std::function<void()> onMinus, std::function<void()> onPlus, const QString &label,
                       QWidget *parent)
    : QWidget(parent)
{
    // The row keeps no number: the buttons run the callbacks they are given and the label shows
    // the text passed in, so limits and counting are up to the caller.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    m_minus = new HoverIconButton(kMisollarSharedMinusIcon, std::move(onMinus));
    m_minus->setAccessibleName(label + QStringLiteral(" -"));
    m_plus = new HoverIconButton(AppIcon::Add, std::move(onPlus));
    m_plus->setAccessibleName(label + QStringLiteral(" +"));
    m_label = misollarSharedPlainLabel(label, kTextSize, 700, TextTone::Primary);
    m_label->setAlignment(Qt::AlignCenter);
    row->addWidget(m_minus);
    row->addWidget(m_label, 1);
    row->addWidget(m_plus);
}

void StepperRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

StepperRow *stepperRow(std::function<void()> onMinus, std::function<void()> onPlus, const QString &label)
{
    return new StepperRow(std::move(onMinus), std::move(onPlus), label);
}

// ---- the formula block

QList<QWidget *> buildFormulaBlock(MisollarFormulaState &state, FormulaRebuild rebuild)
{
    // The widgets are returned without a parent, in order from top to bottom; the caller has to
    // put them into a layout, which takes them over.
    MisollarFormulaState *target = &state;
    QList<QWidget *> block;
    // Every caption but the first gets a spacer above it, in addition to the spacing of the column
    // that holds the block.
    const auto caption = [&](QLabel *label, bool first = false) {
        if (!first)
            block << gap(misollar::kSectionGap - misollar::kRowGap);
        block << label;
    };
    // Turns an edit of the state into a tap handler that passes the edit to rebuild instead of
    // running it itself.
    const auto change = [rebuild](std::function<void()> edit) { return [rebuild, edit] { rebuild(edit); }; };

    // aralash alone does not say which chip is active, since it is also there during
    // multiplication or division. Both upper chips then stay unselected because addSub is false.
    const bool addSub = state.operationType == QLatin1String("add_sub");
    caption(sectionLabel(QStringLiteral("Amal turi")), true);
    block << chipRow(
        {choiceChip(kFaqatQoshish, addSub && !state.aralash,
                    change([target] { target->selectFaqatQoshish(); })),
         choiceChip(kAralash, addSub && state.aralash, change([target] { target->selectAralash(); }))});
    block << chipRow(
        {choiceChip(QStringLiteral("Ko'paytiruv"), state.operationType == QLatin1String("multiplication"),
                    change([target] { target->operationType = QStringLiteral("multiplication"); })),
         choiceChip(QStringLiteral("Bo'luv"), state.operationType == QLatin1String("division"),
                    change([target] { target->operationType = QStringLiteral("division"); }))});

    // Multiplication and division have only a choice of number sizes, so this branch returns
    // early, without the formula, difficulty and digit sections.
    if (state.isMultiplyDivide()) {
        const bool times = state.operationType == QLatin1String("multiplication");
        const std::vector<std::pair<QString, QString>> patterns =
            times
                ? std::vector<std::pair<QString, QString>>{{QStringLiteral("X × A"), QStringLiteral("1x1")},
                                                           {QStringLiteral("X × AB (yoki XY × A)"),
                                                            QStringLiteral("1x2")},
                                                           {QStringLiteral("X × ABC (yoki XYZ × A)"),
                                                            QStringLiteral("1x3")},
                                                           {QStringLiteral("XY × AB"), QStringLiteral("2x2")}}
                : std::vector<std::pair<QString, QString>>{
                      {QStringLiteral("XY ÷ A"), QStringLiteral("2/1")},
                      {QStringLiteral("XYZ ÷ A"), QStringLiteral("3/1")},
                      {QStringLiteral("XYZ ÷ AB"), QStringLiteral("3/2")}};
        // Each operation has its own pattern field, so switching between the two does not
        // overwrite the choice made for the other.
        const QString current = times ? state.multiplicationPattern : state.divisionPattern;
        QList<QWidget *> chips;
        for (const auto &[label, pattern] : patterns) {
            HoverScale *chip =
                choiceChip(label, current == pattern, change([target, times, pattern] {
                               (times ? target->multiplicationPattern : target->divisionPattern) = pattern;
                           }));
            // Choice chips expand by default; in a wrapping row they should take just the width of
            // their label.
            chip->child()->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            chips << chip;
        }
        caption(sectionLabel(QStringLiteral("Sonlar necha xonali bo'lsin")));
        block << wrapRow(chips, misollar::kChipGap);
        return block;
    }

    // Without mixing, the "Formulasiz" chip and the plus and minus families are locked; "Mix +" is
    // the only formula chip that still takes taps.
    const bool mixed = state.aralash;
    caption(sectionLabel(QStringLiteral("Formula")));
    HoverScale *none = choiceChip(QStringLiteral("Formulasiz"), state.formulasEmpty(),
                                  change([target] { target->clearFormulas(); }), mixed);
    none->setObjectName(QStringLiteral("formulasiz"));
    block << none;

    const auto family = [&](const QString &title, const char *plusLabel, const char *minusLabel,
                            const char *group, const QList<int> &units) {
        // The group name forms the keys of the state: "kichik" gives "kichik_plus" and
        // "kichik_minus". A changed group name would therefore look up other units.
        const QString plus = QLatin1String(group) + QStringLiteral("_plus");
        const QString minus = QLatin1String(group) + QStringLiteral("_minus");
        block << subLabel(title);
        block << chipRow({familyChip(state, QLatin1String(plusLabel), plus, mixed, rebuild),
                          familyChip(state, QLatin1String(minusLabel), minus, mixed, rebuild)});
        // The unit row exists only while its family has a chosen unit, so removing the last one
        // makes the row disappear at the next rebuild.
        if (!state.formulaUnits.units(plus).isEmpty())
            block << formulaUnitRowFor(state, plus, units, QStringLiteral("+"), rebuild);
        if (!state.formulaUnits.units(minus).isEmpty())
            block << formulaUnitRowFor(state, minus, units, QStringLiteral("-"), rebuild);
    };
    family(QStringLiteral("Kichik do'st"), "+5", "-5", "kichik", {1, 2, 3, 4});
    family(QStringLiteral("Katta do'st"), "+10", "-10", "katta", {1, 2, 3, 4, 5, 6, 7, 8, 9});

    block << subLabel(QStringLiteral("Mix formula"));
    const QString mixPlus = QStringLiteral("mix_plus");
    const QString mixMinus = QStringLiteral("mix_minus");
    // Without mixing, an empty widget stands in for "Mix -". It expands like a chip, so "Mix +"
    // keeps its half of the row instead of filling it.
    QWidget *mixMinusChip =
        mixed ? static_cast<QWidget *>(familyChip(state, QStringLiteral("Mix -"), mixMinus, true, rebuild))
              : new QWidget;
    if (!mixed)
        mixMinusChip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    block << chipRow({familyChip(state, QStringLiteral("Mix +"), mixPlus, true, rebuild), mixMinusChip});
    if (!state.formulaUnits.units(mixPlus).isEmpty())
        block << formulaUnitRowFor(state, mixPlus, {6, 7, 8, 9}, QStringLiteral("+"), rebuild);
    // Units may still be stored under this key without mixing; the extra check keeps their row
    // hidden as long as the chip is.
    if (mixed && !state.formulaUnits.units(mixMinus).isEmpty())
        block << formulaUnitRowFor(state, mixMinus, {6, 7, 8, 9}, QStringLiteral("-"), rebuild);

    if (!mixed) {
        QLabel *note = misollarSharedPlainLabel(
            QLatin1Char('"') + kFaqatQoshish +
                QStringLiteral("\" tanlangan — formula avtomatik belgilandi va o'zgartirib "
                               "bo'lmaydi. O'zgartirish uchun \"") +
                kAralash + QStringLiteral("\"ni tanlang."),
            kMisollarSharedNoteSize, 400, TextTone::Hint);
        note->setWordWrap(true);
        note->setObjectName(QStringLiteral("lockNote"));
        block << note;
    }

    if (state.activeSingleFamily()) {
        caption(sectionLabel(QStringLiteral("Qiyinlik darajasi")));
        block << hintLabel(QStringLiteral("Tanlangan formulaning qatorlar ichidagi ulushini belgilaydi"));
        auto *slider = new DifficultySlider;
        slider->setAccessibleName(QStringLiteral("Qiyinlik darajasi"));
        slider->setValue(state.difficulty);
        // A new level also goes through rebuild, so in FormulaBlockView the slider itself is
        // replaced by one that starts from the stored difficulty.
        slider->onChanged = [rebuild, target](const QString &level) {
            rebuild([=] { target->difficulty = level; });
        };
        block << slider;
    }

    caption(sectionLabel(QStringLiteral("Xona")));
    block << hintLabel(QStringLiteral("Bir nechtasini tanlasangiz, sonlar aralash xonada chiqadi"));
    QList<QWidget *> digits;
    // The digit counts 1 to 4 are toggled one by one, so several chips can be selected together.
    for (int n = 1; n <= 4; ++n)
        digits << choiceChip(QStringLiteral("%1 xonali").arg(n), state.xona.contains(n),
                             change([target, n] { target->toggleXona(n); }));
    block << chipRow(digits);
    return block;
}

// ---- FormulaBlockView

FormulaBlockView::FormulaBlockView(MisollarFormulaState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(misollar::kRowGap);
    refresh();
}

void FormulaBlockView::refresh()
{
    // The tapped chip is still delivering its click: the old widgets go once it is done.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, and until then the old widgets are still children
            // of this view; hiding them keeps them from showing among the new ones.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which must be deleted here. That does not delete the
        // widget it pointed to.
        delete item;
    }
    // Every handler in the block carries a copy of this guarded pointer, which turns null when the
    // view is destroyed; a late callback then does nothing.
    QPointer<FormulaBlockView> self(this);
    const QList<QWidget *> block = buildFormulaBlock(m_state, [self](std::function<void()> change) {
        if (!self)
            return;
        // The order matters: the edit first, so that refresh reads the new state, and the owner
        // last, so that it finds the block already up to date.
        change();
        self->refresh();
        if (self->onChanged)
            self->onChanged();
    });
    for (QWidget *widget : block)
        m_column->addWidget(widget);
}
