/*
 * Builds the input widgets of a wizard's information step and fades its sections in one after
 * another. A tap, drag or key press ends in one setter per widget (select(), setFree() or
 * setValue()), which stores the new state, updates the child widgets to match and calls onChanged
 * if one is set and the state really changed. Typing in the price field reports through the same
 * onChanged as the paid and free cards. The slider is split in two: an inner track paints from its
 * owner's state, while the owner's event filter turns the track's mouse and key events into
 * values.
 */
#include "screens/wizard/wizard_info.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/rich/typing_sparkle_field.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"
#include "widgets/transform_effect.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// One 900 ms run drives the whole reveal; the step, latest start and span below are fractions of
// it. A section starts 81 ms after the one before it and takes 360 ms.
constexpr int kRevealMs = 900;
constexpr double kWizardInfoRevealStep = 0.09;
// Together with the span this makes exactly 1.0, so the latest section finishes as the run ends.
// Raise one and the other has to shrink, or late sections get a shorter fade.
constexpr double kRevealLatest = 0.6;
constexpr double kWizardInfoRevealSpan = 0.4;
constexpr double kRevealDrop = 26;
constexpr double kWizardInfoSectionSize = 15;
constexpr int kWizardInfoPreviewRadius = 20;
constexpr double kWizardInfoBadgeSize = 12;
constexpr double kWizardInfoCaptionSize = 12;
constexpr int kSliderHeight = 28;

// The 80 px tile behind the chosen emoji, in the brand gradient.
class PreviewTile : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // The gradient is built from the current rect, so it covers the tile at whatever size
        // Look::preview gives it.
        painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawRoundedRect(QRectF(rect()), kWizardInfoPreviewRadius, kWizardInfoPreviewRadius);
    }
};

} // namespace

QLabel *wizardSectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    // Plain text keeps a title containing "<" or "&" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(kWizardInfoSectionSize, 700));
    return label;
}

// Maps the shared run position t (0 to 1) to one section's own eased progress. For index 2 the
// window is 0.18 to 0.58, so t = 0.38 gives local 0.5 before easing. From index 7 on the start is
// capped at 0.6, so those sections move together.
double revealProgress(int index, double t)
{
    const double start = std::min(index * kWizardInfoRevealStep, kRevealLatest);
    const double end = std::min(start + kWizardInfoRevealSpan, 1.0);
    const double local = std::clamp((t - start) / (end - start), 0.0, 1.0);
    return Curves::easeOut().valueForProgress(local);
}

// Gives each section its own opacity and offset effect, then moves them all from a single linear
// animation; the easing happens per section in revealProgress(). The widgets and effects are held
// as raw pointers, so the sections have to stay alive, and keep these effects, until the run ends.
void revealSections(QWidget *owner, const QList<QWidget *> &sections)
{
    QList<TransformEffect *> effects;
    for (QWidget *section : sections) {
        auto *effect = new TransformEffect(section);
        // Starts invisible, so a section doesn't flash in place before the first animation step.
        effect->setOpacity(0);
        section->setGraphicsEffect(effect);
        effects.append(effect);
    }
    auto apply = [effects](double t) {
        for (int i = 0; i < effects.size(); ++i) {
            const double p = revealProgress(i, t);
            effects[i]->setOpacity(p);
            // At progress 0 a section sits 26 px below its place, at 0.5 it is 13 px below, and at
            // 1 it is home.
            effects[i]->setTranslation(QPointF(0, (1 - p) * kRevealDrop));
        }
    };
    animate(
        owner, 0.0, 1.0, kRevealMs, QEasingCurve(QEasingCurve::Linear),
        [apply](const QVariant &value) { apply(value.toDouble()); },
        // No offscreen pass stays over the fields once they are in place.
        [owner, sections] {
            // Clearing the graphics effect deletes it, and the step callback still holds pointers
            // to the effects. Waiting for the next event loop turn lets the animation finish its
            // own callbacks first. With owner as the timer's context, nothing runs once owner is
            // gone.
            QTimer::singleShot(0, owner, [sections] {
                for (QWidget *section : sections)
                    section->setGraphicsEffect(nullptr);
            });
        });
}

EmojiChooser::EmojiChooser(QStringList choices, QWidget *parent)
    : EmojiChooser(std::move(choices), Look(), parent)
{
}

// The first choice starts selected; value(0) gives an empty string when the list is empty. It
// reads m_choices rather than the moved-from parameter, so m_choices must stay declared before
// m_selected.
EmojiChooser::EmojiChooser(QStringList choices, Look look, QWidget *parent)
    : QWidget(parent), m_choices(std::move(choices)), m_look(look), m_selected(m_choices.value(0))
{
    m_preview = new PreviewTile(this);
    m_preview->setFixedSize(m_look.preview, m_look.preview);
    m_previewEmoji = new TextLabel(m_selected, m_preview);
    m_previewEmoji->setTextFormat(Qt::PlainText);
    m_previewEmoji->setObjectName(QStringLiteral("emojiPreview"));
    m_previewEmoji->setAlignment(Qt::AlignCenter);
    m_previewEmoji->setFont(AppFonts::poppins(m_look.previewEmoji));
    m_previewEmoji->setGeometry(0, 0, m_look.preview, m_look.preview);
    m_spin = new TransformEffect(m_previewEmoji);
    m_previewEmoji->setGraphicsEffect(m_spin);
    m_spinClock = new AnimationClock(kSpinMs, this, [this] {
        const double t = m_spinClock->value();
        // The lower bound keeps the scale from turning negative, which would draw the emoji
        // mirrored.
        m_spin->setScale(std::max(0.0, Curves::elasticOut().valueForProgress(t)));
        // From three quarters of a turn to a full one.
        m_spin->setRotation((0.75 + 0.25 * t) * 2 * std::numbers::pi);
    });
    auto *glow = new PulseGlow(m_preview, AppAccent::violet, this);
    // The same radius as the tile's corners, so the glow follows their outline.
    glow->setRadius(kWizardInfoPreviewRadius);
    for (const QString &emoji : m_choices) {
        auto *tile = new EmojiPickerTile(emoji, this);
        tile->setObjectName(QStringLiteral("emojiTile"));
        tile->setAccessibleName(emoji);
        tile->setSelected(emoji == m_selected);
        tile->setFixedSize(m_look.tile, m_look.tile);
        tile->onTap = [this, emoji] { select(emoji); };
        m_tiles.append(tile);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes a parent layout ask heightForWidth(), since a narrower chooser wraps its tiles into
    // more rows.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The path of a tap. Picking the current emoji again, or one that isn't among the choices, does
// nothing: no spin and no report.
void EmojiChooser::select(const QString &emoji)
{
    if (emoji == m_selected || !m_choices.contains(emoji))
        return;
    m_selected = emoji;
    m_previewEmoji->setText(emoji);
    for (EmojiPickerTile *tile : m_tiles)
        tile->setSelected(tile->emoji() == emoji);
    m_spinClock->restart();
    if (onChanged)
        onChanged(emoji);
}

// Sets the emoji from code, with neither spin nor onChanged, so filling in a stored value doesn't
// count as an edit. An emoji outside the choices is accepted too: the preview shows it and no tile
// is marked.
void EmojiChooser::show(const QString &emoji)
{
    m_selected = emoji;
    m_previewEmoji->setText(emoji);
    for (EmojiPickerTile *tile : m_tiles)
        tile->setSelected(tile->emoji() == emoji);
}

int EmojiChooser::heightForWidth(int width) const
{
    // One gap is added to the width because the last tile in a row needs none after it. With 48 px
    // tiles and 8 px gaps, 300 px would give 308 / 56 = 5 per row. The minimum of 1 avoids
    // dividing by zero when the width is tiny.
    const int perRow = std::max(1, (width + kGap) / (m_look.tile + kGap));
    // Division rounded up: 12 tiles at 5 per row make (12 + 4) / 5 = 3 rows.
    const int rows = (int(m_tiles.size()) + perRow - 1) / perRow;
    // Has to agree with placeTiles(). Tiles start one gap lower there, but the last row has no gap
    // beneath it, so both come to the same bottom edge.
    return m_look.preview + 2 * kGap + 8 + rows * (m_look.tile + kGap);
}

void EmojiChooser::resizeEvent(QResizeEvent *)
{
    placeTiles();
}

void EmojiChooser::placeTiles()
{
    // Once the glow wraps the preview, it is the preview's parent and the one to be centred; the
    // check avoids moving the chooser itself if there is no wrapper.
    if (QWidget *glow = m_preview->parentWidget(); glow != this)
        glow->setGeometry((width() - glow->sizeHint().width()) / 2, kGap, glow->sizeHint().width(),
                          glow->sizeHint().height());
    const int tile = m_look.tile;
    const int perRow = std::max(1, (width() + kGap) / (tile + kGap));
    const int top = m_look.preview + 3 * kGap + 8;
    // Fills row by row: with 5 per row, tile 7 lands in column 2 of row 1, counting from 0.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry((i % perRow) * (tile + kGap), top + (i / perRow) * (tile + kGap), tile, tile);
}

PriceChoice::PriceChoice(const QString &priceHint, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    m_paidCard =
        new PriceModeCard(AppIcon::Payments, tr2(this, QStringLiteral("Pullik"), QStringLiteral("Paid")),
                          AppAccent::violet, this);
    m_paidCard->setObjectName(QStringLiteral("paidCard"));
    m_paidCard->setAccessibleName(QStringLiteral("Pullik"));
    m_freeCard =
        new PriceModeCard(AppIcon::GiftCard, tr2(this, QStringLiteral("Bepul"), QStringLiteral("Free")),
                          AppAccent::green, this);
    m_freeCard->setObjectName(QStringLiteral("freeCard"));
    m_freeCard->setAccessibleName(QStringLiteral("Bepul"));
    m_paidCard->onTap = [this] { setFree(false); };
    m_freeCard->onTap = [this] { setFree(true); };
    cards->addWidget(m_paidCard, 1);
    cards->addWidget(m_freeCard, 1);
    column->addLayout(cards);

    auto *field = new AppTextField(AppIcon::Payments, this);
    m_price = field->edit();
    m_price->setObjectName(QStringLiteral("priceField"));
    m_price->setAccessibleName(QStringLiteral("Narx"));
    m_price->setValidator(new PriceFormatter(m_price));
    m_price->setInputMethodHints(Qt::ImhDigitsOnly);
    field->setHint(priceHint);
    auto *suffix = new TextLabel(QStringLiteral("so'm"), field);
    setTextTone(suffix, TextTone::Secondary);
    field->setTrailing(suffix);
    auto *sparkle =
        new TypingSparkleField(field, m_price->font(), QMargins(48, 18, 16, 18), AppAccent::violet);
    sparkle->follow(m_price);
    // The outermost wrapper is what the column holds and what refresh() hides, so the field, its
    // sparkles and its glow disappear together.
    m_priceField = new FocusGlow(sparkle, this);
    column->addWidget(m_priceField);
    // textChanged also fires when code sets the text, so prefilling the price reports a change as
    // well.
    connect(m_price, &QLineEdit::textChanged, this, [this] {
        if (onChanged)
            onChanged();
    });
    // Brings the cards and the field in line with the initial m_free without calling onChanged.
    refresh();
}

// Tapping the card that is already selected reports nothing. The widgets are refreshed before
// onChanged, so the callback sees the new state.
void PriceChoice::setFree(bool free)
{
    if (free == m_free)
        return;
    m_free = free;
    refresh();
    if (onChanged)
        onChanged();
}

void PriceChoice::refresh()
{
    m_paidCard->setSelected(!m_free);
    m_freeCard->setSelected(m_free);
    // Hidden, the price keeps its text: going back to paid shows it again.
    m_priceField->setVisible(!m_free);
}

namespace {

// The slider's track: painted by its owner's filter.
class SliderTrack : public QWidget {
public:
    SliderTrack(PercentSlider *owner, QWidget *parent) : QWidget(parent), m_owner(owner)
    {
        setFixedHeight(kSliderHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMouseTracking(true);
    }

protected:
    // Reads value, range, colour and hover from the owner on each paint, so whatever changes one
    // of them in the owner must also call update() on the track.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = m_owner->isHovered();
        const double track = hovered ? PercentSlider::kTrackHovered : PercentSlider::kTrack;
        const double thumb = hovered ? PercentSlider::kThumbHovered : PercentSlider::kThumb;
        // The inset is the hovered thumb's radius even when not hovered, so the track doesn't
        // shift under the pointer and the larger thumb has room at both ends. setFromX() uses the
        // same inset; change both together.
        const double left = PercentSlider::kThumbHovered;
        const double span = width() - 2 * left;
        // The filled part of the range: 20 on a scale from 10 to 50 gives 10 / 40 = 0.25. The
        // maximum must be above the minimum, or this divides by zero.
        const double share =
            (m_owner->value() - m_owner->minimum()) / (m_owner->maximum() - m_owner->minimum());
        const double cy = height() / 2.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).divider);
        painter.drawRoundedRect(QRectF(left, cy - track / 2, span, track), track / 2, track / 2);
        painter.setBrush(m_owner->trackColor());
        painter.drawRoundedRect(QRectF(left, cy - track / 2, span * share, track), track / 2, track / 2);
        painter.setBrush(AppAccent::white);
        painter.setPen(QPen(m_owner->trackColor(), 2));
        painter.drawEllipse(QPointF(left + span * share, cy), thumb, thumb);
    }

private:
    PercentSlider *m_owner;
};

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setFont(AppFonts::poppins(kWizardInfoCaptionSize));
    label->setWordWrap(true);
    setTextTone(label, TextTone::Secondary);
    return label;
}

} // namespace

PercentSlider::PercentSlider(const QString &title, const QString &captionText, double minimum, double maximum,
                             double value, const QColor &badgeColor, QWidget *parent)
    : QWidget(parent), m_min(minimum), m_max(maximum), m_value(value), m_color(badgeColor),
      m_trackColor(AppAccent::violet)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *head = new QHBoxLayout;
    m_head = head;
    m_title = new TextLabel(title, this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setFont(AppFonts::poppins(14, 600));
    head->addWidget(m_title, 1);
    m_badge = new TextLabel(this);
    m_badge->setTextFormat(Qt::PlainText);
    m_badge->setObjectName(QStringLiteral("percentBadge"));
    m_badge->setFont(AppFonts::poppins(kWizardInfoBadgeSize, 700));
    m_badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
            .arg(AppAccent::css(badgeColor), AppAccent::css(AppAccent::withOpacity(badgeColor, 0.14))));
    head->addWidget(m_badge);
    column->addLayout(head);
    m_caption = caption(captionText, this);
    m_caption->setVisible(!captionText.isEmpty());
    column->addWidget(m_caption);
    m_track = new SliderTrack(this, this);
    m_track->setObjectName(QStringLiteral("percentSlider"));
    m_track->setAccessibleName(title);
    // The track has no input handlers of its own; its events reach eventFilter() first.
    m_track->installEventFilter(this);
    // A reader moves it as the arrow keys do and sets it as a press on the track does.
    accessible::markSlider(m_track, {.minimum = m_min,
                                     .maximum = m_max,
                                     .value = [this] { return m_value; },
                                     .step = [this] { return m_step; },
                                     .choose = [this](double value) { setValue(value); },
                                     .valueText = [this] { return m_badge->text(); }});
    column->addWidget(m_track);
    auto *ends = new QHBoxLayout;
    m_minLabel = caption(QStringLiteral("%1%").arg(qRound(minimum)), this);
    ends->addWidget(m_minLabel);
    ends->addStretch();
    m_maxLabel = caption(QStringLiteral("%1%").arg(qRound(maximum)), this);
    ends->addWidget(m_maxLabel);
    column->addLayout(ends);
    // Comes last because it writes to the badge and the track, which must exist by then. It also
    // rounds the starting value to a step.
    setValue(value);
}

void PercentSlider::setTexts(const QString &title, const QString &captionText)
{
    m_title->setText(title);
    m_caption->setText(captionText);
    m_caption->setVisible(!captionText.isEmpty());
    m_track->setAccessibleName(title);
}

QString PercentSlider::title() const
{
    return m_title->text();
}

// Changes the step and the unit shown on the badge and both ends. The step must not be zero, as
// setValue() divides by it. The current value stays as it is until the next setValue() rounds it
// to the new step.
void PercentSlider::setScale(double step, const QString &unit)
{
    m_step = step;
    m_unit = unit;
    m_minLabel->setText(QString::number(qRound(m_min)) + unit);
    m_maxLabel->setText(QString::number(qRound(m_max)) + unit);
    m_badge->setText(QString::number(qRound(m_value)) + unit);
}

// Recolours the filled part and the thumb's outline; the badge and a leading icon keep the badge
// colour.
void PercentSlider::setTrackColor(const QColor &color)
{
    m_trackColor = color;
    m_track->update();
}

// Each call puts another icon in front of the title, so call it once per slider.
void PercentSlider::setLeadingIcon(const AppIcon &icon)
{
    auto *glyph = new IconView(icon, 18, TextTone::Accent, this);
    glyph->setColor(m_color);
    m_head->insertWidget(0, glyph);
}

// The single way in for mouse, keys and screen readers. It clamps, then rounds to whole steps
// counted from the minimum: with 0 to 100 in steps of 5, 37 becomes 35. The range should be a
// whole number of steps, because nothing clamps again after the rounding.
void PercentSlider::setValue(double value)
{
    const double stepped = m_min + std::round((std::clamp(value, m_min, m_max) - m_min) / m_step) * m_step;
    const bool changed = stepped != m_value;
    m_value = stepped;
    // Written even when the value is unchanged, since the constructor's call has to fill the empty
    // badge.
    m_badge->setText(QString::number(qRound(m_value)) + m_unit);
    m_track->update();
    if (changed && onChanged)
        onChanged(m_value);
}

// The reverse of the track's painting. If the inset were 12 and the track 224 px wide, x = 62
// would be 50 / 200 = 0.25 along, or 20 on a scale from 10 to 50. Positions beyond the ends are
// clamped by setValue().
void PercentSlider::setFromX(double x)
{
    const double left = kThumbHovered;
    // At least 1, so a track not yet laid out, or narrower than its insets, can't cause a division
    // by zero or a negative span.
    const double span = std::max(1.0, m_track->width() - 2 * left);
    setValue(m_min + (x - left) / span * (m_max - m_min));
}

bool PercentSlider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_track)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        m_hovered = true;
        m_track->update();
        break;
    case QEvent::Leave:
        m_hovered = false;
        m_track->update();
        break;
    case QEvent::MouseButtonPress:
        setFromX(static_cast<QMouseEvent *>(event)->position().x());
        // Consumed here, so the press reaches neither the track's own handler nor the widgets
        // around it.
        return true;
    case QEvent::MouseMove:
        // Mouse tracking is on, so moves arrive without a button held; only a drag with the left
        // one may change the value.
        if (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
            setFromX(static_cast<QMouseEvent *>(event)->position().x());
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Down) {
            setValue(m_value - m_step);
            // Consumed, so an arrow key moves the slider and doesn't also scroll or shift focus in
            // a parent.
            return true;
        }
        if (key == Qt::Key_Right || key == Qt::Key_Up) {
            setValue(m_value + m_step);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Builds a centred label with a save icon before it or, without saveIcon, an arrow after it. A
// height of zero or less leaves the button's own height alone.
ShimmerButton *wizardShimmerButton(const QString &label, bool saveIcon, int height, QWidget *parent)
{
    auto *face = new QWidget;
    auto *line = new QHBoxLayout(face);
    line->setContentsMargins(16, 0, 16, 0);
    line->setSpacing(6);
    line->addStretch();
    if (saveIcon)
        line->addWidget(new IconView(AppIcon::Save, 18, TextTone::White, face));
    auto *text = new TextLabel(label, face);
    text->setObjectName(QStringLiteral("shimmerLabel"));
    text->setFont(AppFonts::poppins(14, 700));
    setTextTone(text, TextTone::White);
    line->addWidget(text);
    if (!saveIcon)
        line->addWidget(new IconView(AppIcon::ArrowForward, 18, TextTone::White, face));
    line->addStretch();
    auto *button = new ShimmerButton(face, parent);
    // The visible text belongs to a child label, so the button is given its name for screen
    // readers here.
    button->setAccessibleName(label);
    if (height > 0)
        button->setFixedHeight(height);
    return button;
}
