/*
 * Provides the widgets of a wizard's structure step: the step indicator, the buttons, and a card
 * for each topic with its subtopic rows. A card reports taps and switch changes through its
 * TopicCardActions and leaves the resulting change to them. TopicCard::refresh then brings the
 * widgets in line with the entry: it sets the badge, the enabling and the visibility, and has
 * SubtopicRows::sync create, move or drop rows by id. Names travel separately, through a two-way
 * binding between each line edit and its TextController. The constructor leaves the badge and rows
 * empty, so a new card needs a refresh with its index.
 */
#include "screens/wizard/wizard_structure.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/premium_controls.h"
#include "widgets/transform_effect.h"

#include <QEnterEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr int kWizardStructureDot = 30;
constexpr int kWizardStructureLineHeight = 2;
constexpr double kStepLabelSize = 11;
constexpr int kAddHeight = 48;
constexpr int kAddCompactHeight = 38;
// Opacity of a disabled ActionPill or AddButton.
constexpr double kFaded = 0.4;
constexpr int kWizardStructureRadius = 14;
constexpr int kWizardStructureCardRadius = 18;
constexpr int kWizardStructureBadge = 30;
constexpr int kWizardStructurePillHeight = 40;
constexpr int kPillCompactHeight = 32;
constexpr double kWizardStructurePillTint = 0.08;
constexpr double kPillHoverTint = 0.16;
constexpr double kWizardStructureMiniHoverScale = 1.12;

// One numbered circle of the indicator. Done and active circles share the gradient; a done one
// shows a check in place of its number, so the active one is the lit circle that still has a
// number.
class StepDot : public QWidget {
public:
    StepDot(int number, bool done, bool active, QWidget *parent)
        : QWidget(parent), m_number(number), m_done(done), m_active(active)
    {
        setFixedSize(kWizardStructureDot, kWizardStructureDot);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const bool lit = m_done || m_active;
        painter.setBrush(lit ? QBrush(AppAccent::brandGradient(rect())) : QBrush(appColors(this).divider));
        // The inset of 1 px keeps the smoothed edge inside the widget.
        painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        const QColor ink = lit ? AppAccent::white : appColors(this).textSecondary;
        if (m_done) {
            // An inset of 7 px on each side leaves a 16 px check in the 30 px circle.
            paintIcon(painter, AppIcon::Check, QRectF(rect()).adjusted(7, 7, -7, -7), ink);
            return;
        }
        painter.setPen(ink);
        painter.setFont(AppFonts::poppins(13, 700));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
    bool m_done;
    bool m_active;
};

// The bar between two circles, violet once the step to its right has been reached.
class StepLine : public QWidget {
public:
    StepLine(bool done, QWidget *parent) : QWidget(parent), m_done(done)
    {
        setFixedHeight(kWizardStructureLineHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_done ? AppAccent::violet : appColors(this).divider);
    }

private:
    bool m_done;
};

} // namespace

// A frameless line edit whose hint doubles as its accessible name. It fills its own background
// from the palette's AlternateBase, which sets it apart from a card or row painted in another
// colour.
QLineEdit *nameField(const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    edit->setFont(AppFonts::poppins(14, 500));
    edit->setMinimumHeight(40);
    edit->setFrame(false);
    edit->setTextMargins(8, 0, 8, 0);
    edit->setAutoFillBackground(true);
    edit->setBackgroundRole(QPalette::AlternateBase);
    return edit;
}

QLabel *numberBadge(QWidget *parent)
{
    auto *badge = new TextLabel(parent);
    badge->setTextFormat(Qt::PlainText);
    // A minimum and not a fixed size, so a long number such as "10.12" can widen the badge.
    badge->setMinimumSize(kWizardStructureBadge, kWizardStructureBadge);
    badge->setAlignment(Qt::AlignCenter);
    badge->setFont(AppFonts::poppins(12, 700));
    badge->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 0 6px; }")
            .arg(AppAccent::css(AppAccent::white), AppAccent::css(AppAccent::violet)));
    return badge;
}

// Keeps the edit and the controller equal in both directions. Each connection has one of the two
// as sender and the other as context, so destroying either one cuts both.
void bindText(QLineEdit *edit, TextController *controller)
{
    // Filled before the connections exist, so the starting text isn't written back to the
    // controller.
    edit->setText(controller->text());
    QObject::connect(edit, &QLineEdit::textChanged, controller,
                     [controller](const QString &text) { controller->setText(text); });
    QObject::connect(controller, &TextController::changed, edit, [edit, controller] {
        // Stops the echo: typing sets the controller, its signal comes back here, and the texts
        // already match. Setting the text again would also throw the cursor to the end in the
        // middle of a word.
        if (edit->text() != controller->text())
            edit->setText(controller->text());
    });
}

ActionPill::ActionPill(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact)
{
    accessible::markPressable(this);
    setFixedHeight(compact ? kPillCompactHeight : kWizardStructurePillHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Sets the look and rebuilds the accessible name from the label and the caption. setCaption does
// the same, so the two can be called in either order.
void ActionPill::present(const AppIcon &icon, const QString &label, const QColor &color)
{
    m_icon = icon;
    m_label = label;
    m_color = color;
    setAccessibleName(m_caption.isEmpty() ? label : label + QLatin1Char(' ') + m_caption);
    update();
}

void ActionPill::setCaption(const QString &caption)
{
    m_caption = caption;
    setAccessibleName(caption.isEmpty() ? m_label : m_label + QLatin1Char(' ') + caption);
    update();
}

void ActionPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kFaded);
    // At rest the box leaves 2 px free at the top, under the pointer 2 px at the bottom. It rises
    // by 2 px with its height unchanged: a 40 px pill draws a 38 px box either way.
    const QRectF box = QRectF(rect()).adjusted(1, m_hovered ? 0 : 2, -1, m_hovered ? -2 : 0);
    painter.setPen(QPen(AppAccent::withOpacity(m_color, m_hovered ? 0.6 : 0.3), 1.2));
    painter.setBrush(AppAccent::withOpacity(m_color, m_hovered ? kPillHoverTint : kWizardStructurePillTint));
    painter.drawRoundedRect(box, 10, 10);
    const double iconSize = m_compact ? 14 : 16;
    const QFont font = AppFonts::poppins(m_compact ? 11 : 12, 600);
    const double textWidth = QFontMetricsF(font).horizontalAdvance(m_label);
    const double total = iconSize + 6 + textWidth;
    // Centres the icon, the 6 px gap and the label as one group. With a 16 px icon and a 58 px
    // label the group is 80 px wide, so it starts 40 px left of the centre.
    const double x = box.center().x() - total / 2;
    // With a caption the label line moves up and the caption goes under it.
    const QFont captionFont = AppFonts::poppins(m_compact ? 10 : 11, 600);
    const double captionHeight = m_caption.isEmpty() ? 0 : QFontMetricsF(captionFont).height();
    // The icon and label centre in what the caption leaves of the height; with no caption this is
    // the whole box.
    const QRectF line(box.left(), box.top(), box.width(), box.height() - captionHeight);
    paintIcon(painter, m_icon, QRectF(x, line.center().y() - iconSize / 2, iconSize, iconSize), m_color);
    painter.setPen(m_color);
    painter.setFont(font);
    // The 2 px of extra width keep rounding from cutting the last letter.
    painter.drawText(QRectF(x + iconSize + 6, line.top(), textWidth + 2, line.height()), Qt::AlignVCenter,
                     m_label);
    if (!m_caption.isEmpty()) {
        painter.setFont(captionFont);
        // Drawn a third of its height higher than the space kept for it, which brings it closer to
        // the label. With a caption 15 px high, it ends 5 px above the bottom of the box.
        painter.drawText(QRectF(box.left(), line.bottom() - captionHeight / 3, box.width(), captionHeight),
                         Qt::AlignHCenter | Qt::AlignTop, m_caption);
    }
}

// Acts on release, and only inside the pill, so pressing and then dragging off cancels the tap.
void ActionPill::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

// With no onTap set, Space and Return go to the base class like any other key, which leaves them
// to the parent.
void ActionPill::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onTap)
        onTap();
    else
        QWidget::keyPressEvent(event);
}

void ActionPill::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void ActionPill::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// Places a circle with its label for each step and a stretching line between neighbours. With
// active = 1 of three steps, step 0 shows a check, step 1 a lit "2" and step 2 a grey "3". An
// active value equal to the number of labels marks every step as done.
StepIndicator::StepIndicator(QStringList labels, int active, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stepIndicator"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(6);
    for (int i = 0; i < labels.size(); ++i) {
        // The line stands before step i, so it is lit when step i is reached: with active = 1 the
        // first line is violet and the second is not.
        if (i > 0)
            row->addWidget(new StepLine(i <= active, this), 1, Qt::AlignTop);
        auto *step = new QWidget(this);
        auto *column = new QVBoxLayout(step);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        column->addWidget(new StepDot(i + 1, i < active, i == active, step), 0, Qt::AlignHCenter);
        auto *label = new TextLabel(labels.at(i), step);
        label->setFont(AppFonts::poppins(kStepLabelSize, i == active ? 700 : 500));
        setTextTone(label, i <= active ? TextTone::Accent : TextTone::Secondary);
        column->addWidget(label, 0, Qt::AlignHCenter);
        row->addWidget(step);
    }
}

AddButton::AddButton(const QString &label, bool compact, QWidget *parent)
    : QWidget(parent), m_label(label), m_compact(compact)
{
    accessible::markPressable(this);
    setFixedHeight(compact ? kAddCompactHeight : kAddHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(label);
}

// The accessible name has to follow the label, since the visible text is only painted.
void AddButton::setLabel(const QString &label)
{
    m_label = label;
    setAccessibleName(label);
    update();
}

void AddButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kFaded);
    // A disabled button stays down even under the pointer. As in ActionPill, the lift moves a box
    // of the same height by 2 px.
    const bool lift = m_hovered && isEnabled();
    const QRectF box = QRectF(rect()).adjusted(1, lift ? 0 : 2, -1, lift ? -2 : 0);
    painter.setPen(QPen(AppAccent::violet, 1.5, Qt::DashLine));
    painter.setBrush(AppAccent::withOpacity(AppAccent::violet, m_hovered ? 0.08 : 0.04));
    painter.drawRoundedRect(box, kWizardStructureRadius, kWizardStructureRadius);
    const QFont font = AppFonts::poppins(m_compact ? 12 : 14, 600);
    const double iconSize = m_compact ? 16 : 20;
    const double textWidth = QFontMetricsF(font).horizontalAdvance(m_label);
    const double x = box.center().x() - (iconSize + 6 + textWidth) / 2;
    // The saved state brings back the plain coordinates for the label, which must not move or turn
    // with the icon.
    painter.save();
    // The plus turns a quarter under the pointer.
    painter.translate(x + iconSize / 2, box.center().y());
    if (m_hovered)
        painter.rotate(90);
    // The origin is now the icon's centre, so the icon is drawn from minus half its size and turns
    // about its own middle.
    paintIcon(painter, AppIcon::Add, QRectF(-iconSize / 2, -iconSize / 2, iconSize, iconSize),
              AppAccent::violet);
    painter.restore();
    painter.setPen(AppAccent::violet);
    painter.setFont(font);
    painter.drawText(QRectF(x + iconSize + 6, box.top(), textWidth + 2, box.height()), Qt::AlignVCenter,
                     m_label);
}

void AddButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onTap)
        onTap();
}

void AddButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onTap)
        onTap();
    else
        QWidget::keyPressEvent(event);
}

void AddButton::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void AddButton::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}

// The cursor follows the enabled state here, so callers need nothing more than setEnabled.
void AddButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    QWidget::changeEvent(event);
}

// A small icon button that answers a tap with a full turn (spin) or a short sideways shake. The
// motion and the hover scale both go through one TransformEffect on the icon, so the button's own
// geometry stays the same.
MiniIconAction::MiniIconAction(const AppIcon &icon, const QColor &color, int size, bool spin, QWidget *parent)
    : QWidget(parent), m_color(color), m_spin(spin)
{
    accessible::markPressable(this);
    // Leaves 6 px around the icon, matching the move below: an 18 px icon gives a 30 px square.
    setFixedSize(size + 12, size + 12);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_icon = new IconView(icon, size, TextTone::Primary, this);
    m_icon->setColor(color);
    // Lets the pointer pass through the icon, so the button itself gets the release.
    m_icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_icon->move(6, 6);
    auto *effect = new TransformEffect(m_icon);
    m_icon->setGraphicsEffect(effect);
    m_clock = new AnimationClock(kTapMs, this, [this, effect] {
        const double t = m_clock->value();
        // Set on each tick as well as on enter and leave, so the scale stays right when the
        // pointer comes or goes during the animation.
        const double scale = m_hovered ? kWizardStructureMiniHoverScale : 1.0;
        effect->setScale(scale);
        if (m_spin) {
            // Ends at a full turn, which looks the same as the start, so nothing has to be reset
            // afterwards.
            effect->setRotation(Curves::easeOut().valueForProgress(t) * 2 * std::numbers::pi);
        } else {
            // A shake that dies away.
            effect->setTranslation(QPointF(std::sin(t * 6 * std::numbers::pi) * 4 * (1 - t), 0));
        }
    });
}

// The animation starts first and onTap comes last, so nothing here touches the button after a
// callback that may drop its row.
void MiniIconAction::tap()
{
    m_clock->restart();
    if (onTap)
        onTap();
}

void MiniIconAction::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        tap();
}

void MiniIconAction::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return)
        tap();
    else
        QWidget::keyPressEvent(event);
}

void MiniIconAction::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    // Applied directly, because the clock's callback sets the scale only while a tap animation
    // runs. The cast relies on the constructor having installed a TransformEffect.
    if (auto *effect = static_cast<TransformEffect *>(m_icon->graphicsEffect()))
        effect->setScale(kWizardStructureMiniHoverScale);
    update();
}

void MiniIconAction::leaveEvent(QEvent *)
{
    m_hovered = false;
    if (auto *effect = static_cast<TransformEffect *>(m_icon->graphicsEffect()))
        effect->setScale(1);
    update();
}

// Paints only the tinted backing under the pointer; the icon is a child widget and draws itself.
void MiniIconAction::paintEvent(QPaintEvent *)
{
    if (!m_hovered)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(m_color, 0.12));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// A pair of equally wide pills for the video and the test. The callbacks are looked up at tap
// time, so the owner may set onVideo and onTest after construction.
VideoTestButtons::VideoTestButtons(bool compact, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *video = new ActionPill(compact, this);
    video->setObjectName(QStringLiteral("videoPill"));
    video->onTap = [this] {
        // Checks the flag besides the pill's own disabled state, so calling the pill's onTap
        // directly is also held back.
        if (m_enabled && onVideo)
            onVideo();
    };
    auto *test = new ActionPill(compact, this);
    test->setObjectName(QStringLiteral("testPill"));
    test->present(AppIcon::Checklist, QStringLiteral("Test"), AppAccent::amber);
    test->onTap = [this] {
        if (m_enabled && onTest)
            onTest();
    };
    row->addWidget(video, 1);
    row->addWidget(test, 1);
    m_video = video;
    m_test = test;
    // Gives the video pill its first icon and label. It must follow the assignment of m_video,
    // which setHasVideo uses.
    setHasVideo(false);
}

void VideoTestButtons::setHasVideo(bool hasVideo)
{
    // The cast holds because the constructor stores an ActionPill here.
    auto *pill = static_cast<ActionPill *>(m_video);
    if (hasVideo)
        pill->present(AppIcon::CheckCircle, QStringLiteral("Video mavjud"), AppAccent::green);
    else
        pill->present(AppIcon::PlayCircle, QStringLiteral("Video dars"), AppAccent::violet);
}

// Only the icon changes with the state; the label and the amber stay, unlike the video pill, which
// changes all three.
void VideoTestButtons::setHasTest(bool hasTest)
{
    static_cast<ActionPill *>(m_test)->present(hasTest ? AppIcon::CheckCircle : AppIcon::Checklist,
                                               QStringLiteral("Test"), AppAccent::amber);
}

// Sets the flag that the tap callbacks test and disables both pills, which fades them.
void VideoTestButtons::setActive(bool enabled)
{
    m_enabled = enabled;
    m_video->setEnabled(enabled);
    m_test->setEnabled(enabled);
}

// Rows have a layout of their own above the add button, so an index in m_rows is the subtopic's
// index and the button always stays last.
SubtopicRows::SubtopicRows(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    m_add = new AddButton(QStringLiteral("+ Mavzucha qo'shish"), true, this);
    m_add->setObjectName(QStringLiteral("addSubtopic"));
    column->addWidget(m_add);
}

// Makes the rows match ids in content and order while reusing existing ones, so a name being typed
// keeps its focus and cursor. The ids must be unique, since a repeated one would find the same row
// and move it. `make` is called only for an id without a row and must return a widget.
void SubtopicRows::sync(const QStringList &ids, const std::function<QWidget *(const QString &)> &make)
{
    for (int i = 0; i < ids.size(); ++i) {
        QWidget *row = m_byId.value(ids.at(i));
        if (!row) {
            row = make(ids.at(i));
            m_byId.insert(ids.at(i), row);
        }
        // A new row has index -1 and so always gets inserted. Going from a, b, c to c, a: c moves
        // to 0, giving c, a, b; a already stands at 1; b is left at the end for the loop below.
        if (m_rows->indexOf(row) != i) {
            m_rows->removeWidget(row);
            m_rows->insertWidget(i, row);
        }
    }
    for (auto it = m_byId.begin(); it != m_byId.end();) {
        if (ids.contains(it.key())) {
            ++it;
            continue;
        }
        // Hidden at once so that it takes no space, but deleted only from the event loop, because
        // the tap being handled may come from a button inside this very row.
        it.value()->hide();
        it.value()->deleteLater();
        // erase returns the next entry, which is why the loop header doesn't advance the iterator.
        it = m_byId.erase(it);
    }
}

// Builds the part of a row that holds the badge and the name. It returns the layouts too, so that
// TopicCard::makeRow can add its buttons; sync is what places the row in m_rows.
SubtopicRows::RowParts SubtopicRows::newRow(const QString &id, TextController *nameText)
{
    RowParts parts;
    parts.row = new QWidget(this);
    parts.row->setObjectName(QStringLiteral("subtopicRow_") + id);
    parts.row->setAutoFillBackground(true);
    parts.row->setBackgroundRole(QPalette::Base);
    parts.column = new QVBoxLayout(parts.row);
    parts.column->setContentsMargins(12, 10, 12, 10);
    parts.column->setSpacing(8);
    parts.head = new QHBoxLayout;
    auto *badge = numberBadge(parts.row);
    // TopicCard::refresh finds the badge by this name to write its number, so the two must agree.
    badge->setObjectName(QStringLiteral("subtopicBadge"));
    parts.head->addWidget(badge);
    auto *name = nameField(tr2(this, QStringLiteral("Mavzucha nomi..."), QStringLiteral("Subtopic name...")),
                           parts.row);
    name->setObjectName(QStringLiteral("subtopicName"));
    bindText(name, nameText);
    parts.head->addWidget(name, 1);
    parts.column->addLayout(parts.head);
    return parts;
}

// Spaces alone are no name, so they leave the actions that need a name disabled.
bool WizardTopicEntry::hasName() const
{
    return !name->text().trimmed().isEmpty();
}

// Returns a pointer that the entry goes on owning, or null for an unknown id.
WizardSubtopicEntry *WizardTopicEntry::subtopic(const QString &subId) const
{
    for (const auto &sub : subtopics)
        if (sub->id == subId)
            return sub.get();
    return nullptr;
}

// Builds the fixed parts of the card once; everything that depends on the entry's state is set in
// refresh. The entry's name controller must already exist, since it is bound and connected here.
TopicCard::TopicCard(WizardTopicEntry &entry, TopicCardActions actions, NameRules rules, QWidget *parent)
    : QWidget(parent), m_entry(entry), m_actions(std::move(actions)), m_rules(rules)
{
    setObjectName(QStringLiteral("topicCard_") + entry.id);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    m_badge = numberBadge(this);
    head->addWidget(m_badge);
    m_nameEdit = nameField(
        tr2(this, QStringLiteral("Mavzu nomini kiriting..."), QStringLiteral("Enter topic name...")), this);
    m_nameEdit->setObjectName(QStringLiteral("topicName"));
    bindText(m_nameEdit, entry.name);
    head->addWidget(m_nameEdit, 1);
    auto *edit = new MiniIconAction(AppIcon::Edit, AppAccent::violet, 18, true, this);
    edit->setObjectName(QStringLiteral("renameTopic"));
    edit->setAccessibleName(tr2(this, QStringLiteral("Mavzuni tahrirlash"), QStringLiteral("Edit topic")));
    edit->onTap = [this] { m_actions.rename(); };
    head->addWidget(edit);
    auto *remove = new MiniIconAction(AppIcon::Delete, AppAccent::red, 18, false, this);
    remove->setObjectName(QStringLiteral("removeTopic"));
    remove->setAccessibleName(tr2(this, QStringLiteral("Mavzuni o'chirish"), QStringLiteral("Delete topic")));
    remove->onTap = [this] { m_actions.remove(); };
    head->addWidget(remove);
    column->addLayout(head);

    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(new IconView(AppIcon::ListBulleted, 18, TextTone::Secondary, this));
    auto *ask = new TextLabel(QStringLiteral("Mavzuchalar qo'shiladimi?"), this);
    ask->setTextFormat(Qt::PlainText);
    ask->setFont(AppFonts::poppins(13, 500));
    switchRow->addWidget(ask, 1);
    m_switch = new PremiumSwitch(this);
    m_switch->setObjectName(QStringLiteral("subtopicSwitch"));
    m_switch->setAccessibleName(ask->text());
    // Only reports the choice. The card's own buttons and the subtopic rows change places at the
    // next refresh, which reads hasSubtopics from the entry.
    m_switch->onChanged = [this](bool on) { m_actions.setHasSubtopics(on); };
    switchRow->addWidget(m_switch);
    column->addLayout(switchRow);

    m_own = new VideoTestButtons(false, this);
    m_own->setObjectName(QStringLiteral("ownButtons"));
    m_own->onVideo = [this] { m_actions.video(); };
    m_own->onTest = [this] { m_actions.test(); };
    column->addWidget(m_own);

    m_subArea = new SubtopicRows(this);
    m_subArea->addButton()->onTap = [this] { m_actions.addSubtopic(); };
    column->addWidget(m_subArea);
    // The enabling follows the name as it is typed.
    connect(entry.name, &TextController::changed, this, [this] { refresh(m_index); });
}

// Completes a row from newRow with the edit and remove buttons and the compact pills. sync calls
// it once for each new id.
QWidget *TopicCard::makeRow(WizardSubtopicEntry &sub)
{
    const SubtopicRows::RowParts parts = m_subArea->newRow(sub.id, sub.name);
    QWidget *row = parts.row;
    QVBoxLayout *column = parts.column;
    QHBoxLayout *head = parts.head;
    // The callbacks below outlive this call, so they hold a copy of the id and not a reference to
    // the subtopic, which may be gone by the time of a tap.
    const QString id = sub.id;
    auto *edit = new MiniIconAction(AppIcon::Edit, AppAccent::violet, 16, true, row);
    edit->setObjectName(QStringLiteral("renameSubtopic"));
    edit->setAccessibleName(
        tr2(this, QStringLiteral("Mavzuchani tahrirlash"), QStringLiteral("Edit subtopic")));
    edit->onTap = [this, id] { m_actions.renameSubtopic(id); };
    head->addWidget(edit);
    auto *remove = new MiniIconAction(AppIcon::Close, AppAccent::red, 16, false, row);
    remove->setObjectName(QStringLiteral("removeSubtopic"));
    remove->setAccessibleName(
        tr2(this, QStringLiteral("Mavzuchani o'chirish"), QStringLiteral("Delete subtopic")));
    remove->onTap = [this, id] { m_actions.removeSubtopic(id); };
    head->addWidget(remove);
    auto *buttons = new VideoTestButtons(true, row);
    // refresh looks the pills up by this name within the row, so every row can use the same one.
    buttons->setObjectName(QStringLiteral("subtopicButtons"));
    buttons->onVideo = [this, id] { m_actions.videoSubtopic(id); };
    buttons->onTest = [this, id] { m_actions.testSubtopic(id); };
    column->addWidget(buttons);
    return row;
}

// Brings every widget in line with the entry. The index counts from 0 and is kept, because a
// change of the name calls this again with the last one.
void TopicCard::refresh(int index)
{
    m_index = index;
    m_badge->setText(QString::number(index + 1));
    const bool named = m_entry.hasName();
    m_switch->setValue(m_entry.hasSubtopics);
    // Each rule works alone: the switch is enabled when its rule is off or a name is present. With
    // both rules on and a name of spaces, the switch, the card's pills and the add button are all
    // disabled.
    m_switch->setEnabled(!m_rules.switchNeedsName || named);
    // Exactly one of the two areas shows: the topic's own pills, or its subtopics with their add
    // button.
    m_own->setVisible(!m_entry.hasSubtopics);
    m_own->setActive(!m_rules.actionsNeedName || named);
    m_own->setHasVideo(m_entry.video.has_value());
    m_subArea->setVisible(m_entry.hasSubtopics);
    m_subArea->addButton()->setEnabled(!m_rules.actionsNeedName || named);

    QStringList ids;
    for (const auto &sub : m_entry.subtopics)
        ids.append(sub->id);
    // The lookup can't return null here, because the ids were just collected from the same entry.
    m_subArea->sync(ids, [this](const QString &id) { return makeRow(*m_entry.subtopic(id)); });
    // Runs after sync, when every subtopic has its row. All badges are written again, since moving
    // or removing one subtopic renumbers the others.
    for (int i = 0; i < int(m_entry.subtopics.size()); ++i) {
        const WizardSubtopicEntry &sub = *m_entry.subtopics[i];
        QWidget *row = m_subArea->row(sub.id);
        // Both numbers count from 1: the first subtopic of the card at index 1 reads "2.1".
        row->findChild<QLabel *>(QStringLiteral("subtopicBadge"))
            ->setText(QStringLiteral("%1.%2").arg(index + 1).arg(i + 1));
        row->findChild<VideoTestButtons *>(QStringLiteral("subtopicButtons"))
            ->setHasVideo(sub.video.has_value());
    }
}

void TopicCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_hovered ? AppAccent::violet : appColors(this).divider, m_hovered ? 1.5 : 1));
    painter.setBrush(appColors(this).card);
    // The frame rises by 3 px under the pointer at an unchanged height: 4 px are left out at the
    // top at rest, and 1 px at the top plus 3 px at the bottom when hovered. The child widgets
    // don't move with it.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, m_hovered ? 1 : 4, -1, m_hovered ? -3 : 0),
                            kWizardStructureCardRadius, kWizardStructureCardRadius);
}

void TopicCard::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
}

void TopicCard::leaveEvent(QEvent *)
{
    m_hovered = false;
    update();
}
