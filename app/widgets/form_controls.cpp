/*
 * Implements the shared form controls, which mostly paint themselves from a few stored values.
 * Setters store a value and request a repaint, and the paint handlers work out the geometry from
 * the current size and take colours from the theme or the fixed accents. The ring and the switch
 * are driven by animations whose callbacks ask for repaints. The text field paints only its ground
 * and border, while a line edit inside it handles the typing and its focus changes trigger the
 * field's repaint. The gradient button carries a ring as a child and shows it while busy.
 */
#include "widgets/form_controls.h"
#include "widgets/text_label.h"

#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/gradient_band.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QVBoxLayout>

namespace {

constexpr double kPressedShade = 0.094;
constexpr double kDisabledOpacity = 0.5;
constexpr int kButtonIcon = 20;
constexpr int kButtonIconGap = 8;
constexpr int kEditMinHeight = 24;
constexpr double kFormActionTextSize = 14;
constexpr double kLinkTextSize = 13;
constexpr double kChipTextSize = 12;
constexpr int kChipIcon = 16;

void drawCentredText(QPainter &painter, const QRect &rect, const QString &text, const QFont &font,
                     const QColor &color)
{
    painter.setFont(font);
    painter.setPen(color);
    // Text wider than the rectangle is cut with an ellipsis at its end, so it does not run over
    // the edges.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    painter.drawText(rect, Qt::AlignCenter, shown);
}

// The input style of the fields: the platform's, with "•" for each hidden character.
class FieldStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return 0x2022;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *fieldStyle()
{
    // All fields share one style, made on first use. QWidget::setStyle takes no ownership, so the
    // application object is made its parent and deletes it.
    static FieldStyle *style = [] {
        auto *made = new FieldStyle;
        made->setParent(qApp);
        return made;
    }();
    return style;
}

} // namespace

// ---- ProgressRing

namespace {

// Holds the one loading text function for all rings. The reference lets the setter replace it, and
// it is empty until then, so it must be tested before a call.
std::function<QString()> &loadingText()
{
    static std::function<QString()> text;
    return text;
}

} // namespace

// Rings that already exist keep their accessible name until the next language change, so install
// the text before the first ring is built.
void ProgressRing::setLoadingText(std::function<QString()> text)
{
    loadingText() = std::move(text);
}

ProgressRing::ProgressRing(int size, const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedSize(size, size);
    // Mouse events pass through to the widget beneath, so a ring laid over a control does not
    // swallow them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (loadingText())
        setAccessibleName(loadingText()());
}

bool ProgressRing::event(QEvent *event)
{
    // The function is called again instead of reusing the old string, so it can answer in the new
    // language.
    if (event->type() == QEvent::LanguageChange && loadingText())
        setAccessibleName(loadingText()());
    return QWidget::event(event);
}

void ProgressRing::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A ninth of the width but at least 2: a ring of 28 gets a pen of about 3.1, one of 18 or less
    // gets 2. The box shrinks by half the pen so that the stroke stays inside the widget.
    const double pen = std::max(2.0, width() / 9.0);
    const QRectF box = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock, so the minus
    // turns the ring clockwise. A phase of 0.25 gives -1440, which is 90 degrees on, at six
    // o'clock. The 270 degree span leaves a quarter open.
    const int start = static_cast<int>(-m_phase * 360 * 16);
    painter.drawArc(box, start, 270 * 16);
}

void ProgressRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A loop starts only when no clock object exists, so repeated show events do not stack
    // animations. The QPointer becomes null by itself once that object is deleted.
    if (!m_clock)
        m_clock = animateLoop(this, 900, [this](double phase) {
            m_phase = phase;
            update();
        });
}

void ProgressRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_clock)
        m_clock->stop();
}

// ---- AppTextField

class AppTextField::Edit : public QLineEdit {
public:
    explicit Edit(AppTextField *field) : QLineEdit(field), m_field(field) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        QLineEdit::mousePressEvent(event);
        // Calling an empty std::function would throw, so an unset onTap is skipped. Other mouse
        // buttons do not count as a tap.
        if (event->button() == Qt::LeftButton && m_field->onTap)
            m_field->onTap();
    }

private:
    AppTextField *m_field;
};

AppTextField::AppTextField(AppIcon icon, QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 8, 8, 8);
    row->setSpacing(12);
    m_icon = new IconView(icon, kIconSize, TextTone::Accent, this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    m_label = new TextLabel(this);
    m_label->setFont(AppFonts::poppins(kLabelSize));
    setTextTone(m_label, TextTone::Secondary);
    // Hidden until setLabel() gets a text, so a field without a label leaves no gap above its
    // input.
    m_label->hide();
    m_edit = new Edit(this);
    m_edit->setFrame(false);
    m_edit->setFont(AppFonts::poppins(kTextSize));
    m_edit->setStyle(fieldStyle());
    // The field paints its own ground; the text and its colours come from the theme's palette.
    QPalette ground;
    // Only this role is set. The others stay unresolved in a default palette, so the edit still
    // inherits them and follows theme changes.
    ground.setBrush(QPalette::Base, Qt::transparent);
    m_edit->setPalette(ground);
    // Just the text's height: the field's own padding gives the room around it.
    m_edit->setFixedHeight(std::max(kEditMinHeight, QFontMetrics(m_edit->font()).height()));
    // Focus lands on the inner edit, not on the field, so the field has to watch it to know when
    // to redraw its border.
    m_edit->installEventFilter(this);
    column->addWidget(m_label);
    column->addWidget(m_edit);
    row->addLayout(column, 1);
    setMinimumHeight(kMinHeight);
    // Calling setFocus() on the field moves the focus to the edit.
    setFocusProxy(m_edit);
    setCursor(Qt::IBeamCursor);
}

void AppTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    m_label->setVisible(!label.isEmpty());
    // The label is the accessible name, with the hint as a fallback. setHint() applies the same
    // rule, so the two may be called in either order: a hint set after a label does not replace
    // the name.
    m_edit->setAccessibleName(label.isEmpty() ? m_edit->placeholderText() : label);
}

void AppTextField::setHint(const QString &hint)
{
    m_edit->setPlaceholderText(hint);
    m_edit->setAccessibleDescription(hint);
    if (m_label->text().isEmpty())
        m_edit->setAccessibleName(hint);
}

void AppTextField::setTrailing(QWidget *widget)
{
    widget->setParent(this);
    // The cast relies on the constructor having installed a QHBoxLayout, so change both together.
    // A second trailing widget lands to the right of the first.
    static_cast<QHBoxLayout *>(layout())->addWidget(widget, 0, Qt::AlignVCenter);
}

bool AppTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

void AppTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    // The inset is half of the 1.5 pen, so the focus border is not cut off at the widget's edge.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setBrush(colors.accentSoft);
    painter.setPen(m_edit->hasFocus() ? QPen(AppAccent::violet, 1.5) : Qt::NoPen);
    painter.drawRoundedRect(box, kRadius, kRadius);
}

// ---- IconButton

IconButton::IconButton(AppIcon icon, int size, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_size(size)
{
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab, but a click leaves the focus where it was, for instance in a text field
    // next to the button.
    setFocusPolicy(Qt::TabFocus);
}

void IconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(appColors(this).textHint, isDown() ? 0.18 : 0.10));
        painter.drawEllipse(rect());
    }
    const QColor color = toneColor(m_tone, appColors(this));
    // Centres the icon at any button size: with an icon of 20 the size hint is 36, which leaves 8
    // on each side.
    const QRectF box((width() - m_size) / 2.0, (height() - m_size) / 2.0, m_size, m_size);
    paintIcon(painter, m_icon, box, color);
}

// ---- GradientButton

GradientButton::GradientButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedHeight(kHeight);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ring = new ProgressRing(kRingSize, AppAccent::white, this);
    m_ring->hide();
}

// Busy is also a disabled state, so presses are refused. Ending it calls setEnabled(true) whatever
// the state was before, so a caller that wants the button off must disable it afterwards.
void GradientButton::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    m_ring->setVisible(busy);
    update();
}

void GradientButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    // The ring is outside any layout, so it is centred by hand whenever the size changes. At a
    // height of 52 its top is (52 - 22) / 2 = 15.
    m_ring->move((width() - m_ring->width()) / 2, (height() - m_ring->height()) / 2);
}

void GradientButton::setFill(const QColor &color)
{
    m_fill = color;
    update();
}

void GradientButton::setIdleFill(const QColor &color)
{
    m_idleFill = color;
    update();
}

void GradientButton::setIcon(AppIcon icon)
{
    m_icon = icon;
    update();
}

void GradientButton::setRadius(int radius)
{
    m_radius = radius;
    update();
}

void GradientButton::changeEvent(QEvent *event)
{
    // The enabled state decides the fill and the opacity, so the button must be redrawn when it
    // changes.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

void GradientButton::setLabelColor(const QColor &color)
{
    m_labelColor = color;
    update();
}

void GradientButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The idle fill comes first, then the flat fill, then the gradient. An invalid QColor, the
    // default of both fills, means not set.
    if (showsIdleFill())
        painter.setBrush(m_idleFill);
    else if (m_fill.isValid())
        painter.setBrush(m_fill);
    else
        painter.setBrush(AppAccent::brandGradient(rect()));
    // A button that cannot be pressed yet and has no idle fill of its own reads paler.
    if (!isEnabled() && !m_busy && !m_idleFill.isValid())
        painter.setOpacity(kDisabledOpacity);
    painter.drawRoundedRect(rect(), m_radius, m_radius);
    // Only the ground is paled; the label and icon below are drawn at full strength.
    painter.setOpacity(1);
    if (isDown()) {
        painter.setBrush(AppAccent::withOpacity(AppAccent::black, kPressedShade));
        painter.drawRoundedRect(rect(), m_radius, m_radius);
    }
    // The child ring paints itself on top, so the label and icon are left out.
    if (m_busy)
        return;
    TextStyle style = AppTextStyles::button();
    if (m_labelColor.isValid())
        style.color = m_labelColor;
    if (!m_icon) {
        drawCentredText(painter, rect().adjusted(12, 0, -12, 0), text(), style.font(), style.color);
        return;
    }
    // Icon, gap and text are centred as one group. With a width of 200 and a text of 100, left is
    // (200 - 128) / 2 = 36 and the text starts at 64. This branch does not shorten the text,
    // unlike the one without an icon, so the label has to fit.
    const int textWidth = QFontMetrics(style.font()).horizontalAdvance(text());
    const int left = (width() - (kButtonIcon + kButtonIconGap + textWidth)) / 2;
    paintIcon(painter, *m_icon, QRectF(left, (height() - kButtonIcon) / 2.0, kButtonIcon, kButtonIcon),
              style.color);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(QRect(left + kButtonIcon + kButtonIconGap, 0, textWidth + 2, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- OutlineButton

OutlineButton::OutlineButton(QWidget *parent) : QAbstractButton(parent), m_color(AppAccent::violet)
{
    setFixedHeight(GradientButton::kHeight);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void OutlineButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    painter.setPen(QPen(m_color, 1.5));
    painter.setBrush(isDown() ? AppAccent::withOpacity(m_color, 0.10) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, GradientButton::kRadius, GradientButton::kRadius);
    const QFont font = AppFonts::poppins(kFormActionTextSize, 600);
    if (!m_icon) {
        drawCentredText(painter, rect().adjusted(12, 0, -12, 0), text(), font, m_color);
        return;
    }
    const int textWidth = QFontMetrics(font).horizontalAdvance(text());
    // Icon 20, gap 8 and text form one centred group. The 28 in the text's rectangle below is this
    // icon plus gap, so change them together.
    const int total = 20 + 8 + textWidth;
    const int left = (width() - total) / 2;
    paintIcon(painter, *m_icon, QRectF(left, (height() - 20) / 2.0, 20, 20), m_color);
    painter.setFont(font);
    painter.setPen(m_color);
    painter.drawText(QRect(left + 28, 0, textWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- LinkButton

LinkButton::LinkButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
}

QSize LinkButton::sizeHint() const
{
    // Must use the same font as paintEvent(), or the label would be cut or sit in too wide a
    // button. The extra 16 gives 8 on each side.
    const QFontMetrics metrics(AppFonts::poppins(kLinkTextSize, 600));
    return QSize(metrics.horizontalAdvance(text()) + 16, 32);
}

void LinkButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.10));
        painter.drawRoundedRect(rect(), 8, 8);
    }
    drawCentredText(painter, rect(), text(), AppFonts::poppins(kLinkTextSize, 600), AppAccent::violet);
}

// ---- ChipButton

ChipButton::ChipButton(AppIcon icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
{
    setCursor(Qt::PointingHandCursor);
}

QSize ChipButton::sizeHint() const
{
    const QFontMetrics metrics(AppFonts::poppins(kChipTextSize, 600));
    // Left margin 12, icon 16, gap 6, the text, right margin 14. paintEvent() starts the text at
    // 34, the sum of the first three, and keeps 10 free on the right. A text of 50 gives a width
    // of 98 and 54 to draw in, so 4 are spare.
    return QSize(12 + 16 + 6 + metrics.horizontalAdvance(text()) + 14, 32);
}

void ChipButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppAccent::withOpacity(AppAccent::white, BandWhite::kBorder), 1));
    painter.setBrush(
        AppAccent::withOpacity(AppAccent::white, isDown() ? BandWhite::kPressedFill : BandWhite::kFill));
    // Half the 1 pixel pen, to keep the border inside. A radius of half the height makes the ends
    // round: 15.5 at a height of 32.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    paintIcon(painter, m_icon, QRectF(12, (height() - kChipIcon) / 2.0, kChipIcon, kChipIcon),
              AppAccent::white);
    painter.setFont(AppFonts::poppins(kChipTextSize, 600));
    painter.setPen(AppAccent::white);
    painter.drawText(QRect(34, 0, width() - 34 - 10, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- ErrorBox

ErrorBox::ErrorBox(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    auto *icon = new IconView(AppIcon::Error, kIconSize, TextTone::Red, this);
    m_text = new TextLabel(this);
    m_text->setWordWrap(true);
    m_text->setFont(AppFonts::poppins(kTextSize, 500));
    setTextTone(m_text, TextTone::Red);
    // Aligned to the top, so the icon stays beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(m_text, 1);
}

void ErrorBox::setText(const QString &text)
{
    m_text->setText(text);
    // The box itself carries the message as its accessible name, so a screen reader on it gets the
    // current error.
    setAccessibleName(text);
}

QString ErrorBox::text() const
{
    return m_text->text();
}

void ErrorBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(AppAccent::red, 0.10));
    painter.drawRoundedRect(rect(), kRadius, kRadius);
}

// ---- AppSwitch

AppSwitch::AppSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_position = new AnimatedValue(0, 150, QEasingCurve::OutCubic, this, [this] { update(); });
    // Position 0 is off and 1 is on. A change that emits toggled, such as a click or setChecked(),
    // starts the slide here.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) { m_position->animateTo(on ? 1 : 0); });
}

void AppSwitch::showValue(bool on)
{
    // An unchanged value returns early and leaves a running slide alone.
    if (isChecked() == on)
        return;
    // The blocker silences toggled for the constructor's own connection too, so the slide has to
    // be started by hand below.
    const QSignalBlocker blocker(this);
    setChecked(on);
    m_position->animateTo(on ? 1 : 0);
}

void AppSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = m_position->value();
    const QColor off = appColors(this).divider;
    // Mixes each channel by t, from the divider colour at 0 to the accent at 1. fromRgbF() expects
    // channels from 0 to 1, so an easing curve that overshoots would not suit this position.
    const QColor track = QColor::fromRgbF(off.redF() + (AppAccent::violet.redF() - off.redF()) * t,
                                          off.greenF() + (AppAccent::violet.greenF() - off.greenF()) * t,
                                          off.blueF() + (AppAccent::violet.blueF() - off.blueF()) * t);
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    const QRectF box(2, 2, width() - 4, height() - 4);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    // At 48 by 28 the track is 44 by 24 and the knob 18, with 3 free around it. The knob travels
    // 44 - 6 - 18 = 20, so x runs from 5 when off to 25 when on.
    const double diameter = box.height() - 6;
    const double x = box.left() + 3 + (box.width() - 6 - diameter) * t;
    painter.setBrush(AppAccent::white);
    painter.drawEllipse(QRectF(x, box.top() + 3, diameter, diameter));
}

GradientButton *saveChangesButton(int height, QWidget *parent)
{
    auto *save = new GradientButton(parent);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setText(QStringLiteral("O'zgarishlarni saqlash"));
    // Reads the label back, so it has to follow setText().
    save->setAccessibleName(save->text());
    save->setIcon(AppIcon::Save);
    // Replaces the fixed height set by the button's constructor; the corner radius stays at its
    // default.
    save->setFixedHeight(height);
    return save;
}
