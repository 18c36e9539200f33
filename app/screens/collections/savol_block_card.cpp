/*
 * Draws one question block: a text field, a row with the control for the current step, and tiles
 * for similar problems that were found. The card never moves itself to another step. Its buttons
 * only emit signals, and whoever listens answers with setState(), which locks or frees the field,
 * swaps the control and rebuilds the tiles. The stored status drives both the action row and the
 * border colour, so it is set before either is redrawn.
 */
#include "screens/collections/savol_block_card.h"
#include "widgets/text_label.h"

#include "screens/rich/chem_text_field.h"
#include "theme/app_theme.h"
#include "widgets/form_controls.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

constexpr int kSavolBlockCardActionHeight = 32;
constexpr int kActionPadX = 12;
constexpr int kIconGap = 6;
constexpr int kSavolBlockCardRingSize = 18;
constexpr int kSavolBlockCardTileRadius = 10;
constexpr double kSavolBlockCardTileTint = 0.10;
constexpr int kSavolBlockCardTileIcon = 18;
constexpr double kTileTextSize = 12.5;

} // namespace

SmallActionButton::SmallActionButton(const QString &label, AppIcon icon, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_color(color)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFont(AppFonts::poppins(kTextSize, 700));
}

// The width is both side paddings, the icon, the gap and the text. A label 80 wide needs 24 + 6 +
// 80 = 110 plus the icon size.
QSize SmallActionButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(2 * kActionPadX + kIconSize + kIconGap + metrics.horizontalAdvance(text()),
                 kSavolBlockCardActionHeight);
}

void SmallActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(m_color, underMouse() ? kTint * 1.6 : kTint));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    // Dividing by 2.0 keeps half pixels, so an icon whose size differs from the height by an odd
    // number is still centred.
    const QRectF icon(kActionPadX, (height() - kIconSize) / 2.0, kIconSize, kIconSize);
    paintIcon(painter, m_icon, icon, m_color);
    painter.setPen(m_color);
    painter.setFont(font());
    // The text starts one gap after the icon, the same layout sizeHint() measures, which leaves
    // the right padding free at the hinted width.
    painter.drawText(QRectF(icon.right() + kIconGap, 0, width() - icon.right() - kIconGap, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

MatchTile::MatchTile(const MasalaMatch &match, QWidget *parent) : QWidget(parent)
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(10, 6, 6, 6);
    line->setSpacing(8);
    auto *icon = new IconView(AppIcon::PersonSearch, kSavolBlockCardTileIcon, TextTone::Primary, this);
    icon->setColor(AppAccent::amber);
    line->addWidget(icon);
    // A match without a teacher name still reads as a full sentence, and the same fallback goes
    // into the link's accessible name.
    const QString name = match.teacherName.isEmpty() ? QStringLiteral("Ustoz") : match.teacherName;
    m_text = new TextLabel(QStringLiteral("Topildi: ") + name + QStringLiteral(" joyladi"), this);
    m_text->setObjectName(QStringLiteral("matchText"));
    // The name comes from data, so characters that look like markup are shown as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setFont(AppFonts::poppins(kTileTextSize));
    line->addWidget(m_text, 1);
    // Without a collection id there is nothing to open.
    if (!match.contentId.isEmpty()) {
        auto *view = new LinkButton(this);
        view->setObjectName(QStringLiteral("matchView"));
        view->setText(QStringLiteral("Ko'rish"));
        view->setAccessibleName(QStringLiteral("Ko'rish: ") + name);
        // The id is copied into the callback because `match` is a reference that need not outlive
        // the constructor.
        connect(view, &QAbstractButton::clicked, this,
                [this, id = match.contentId] { emit viewRequested(id); });
        m_view = view;
        line->addWidget(view);
    }
}

QString MatchTile::shownText() const
{
    return m_text->text();
}

void MatchTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(AppAccent::amber, kSavolBlockCardTileTint));
    painter.drawRoundedRect(QRectF(rect()), kSavolBlockCardTileRadius, kSavolBlockCardTileRadius);
}

SavolBlockCard::SavolBlockCard(TextController *text, const QString &hint, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    ChemTextField::Options options;
    options.placeholder = hint;
    options.minLines = kLines;
    options.fontSize = kFontSize;
    m_field = new ChemTextField(text, options, this);
    m_field->setObjectName(QStringLiteral("questionField"));
    m_field->setAccessibleName(hint);
    m_field->editor()->setAccessibleName(hint);
    // The effect is installed once and the field takes ownership of it. setState() casts the
    // field's effect back to this type without a check, so it must not be replaced by another
    // kind.
    auto *veil = new QGraphicsOpacityEffect(m_field);
    veil->setOpacity(1);
    m_field->setGraphicsEffect(veil);
    column->addWidget(m_field);
    m_actionRow = new QHBoxLayout;
    // The leading stretch pushes whatever control is added later to the right edge.
    m_actionRow->addStretch();
    column->addLayout(m_actionRow);
    m_matchColumn = new QVBoxLayout;
    m_matchColumn->setSpacing(6);
    column->addLayout(m_matchColumn);
    buildActionRow();
}

// Moves the card to a step. `matches` is used only with foundMatches; for any other status the
// tiles are cleared and the list is ignored.
void SavolBlockCard::setState(BlockStatus status, const QList<MasalaMatch> &matches)
{
    m_status = status;
    const bool editing = status == BlockStatus::editing;
    // Text can be typed only while editing. In every later step the field is read-only and dimmed,
    // so the text being checked or saved stays as it was locked.
    m_field->editor()->setReadOnly(!editing);
    static_cast<QGraphicsOpacityEffect *>(m_field->graphicsEffect())
        ->setOpacity(editing ? 1 : kFrozenOpacity);
    buildActionRow();
    for (MatchTile *tile : std::as_const(m_tiles))
        delete tile;
    // The pointers are dangling after the deletes, so the list is emptied before new tiles are
    // added.
    m_tiles.clear();
    if (status == BlockStatus::foundMatches)
        for (const MasalaMatch &match : matches) {
            auto *tile = new MatchTile(match, this);
            connect(tile, &MatchTile::viewRequested, this, &SavolBlockCard::openRequested);
            m_matchColumn->addWidget(tile);
            // A child added to a parent that is already visible stays hidden until it is shown.
            tile->show();
            m_tiles << tile;
        }
    update();
}

// Replaces the control in the action row with the one for m_status: a button where the user can
// act, a mark where there is nothing to press.
void SavolBlockCard::buildActionRow()
{
    // The old control may be the one whose click got us here: it goes once that click is over.
    for (QWidget *old : {static_cast<QWidget *>(m_action), m_mark})
        if (old) {
            // Hiding takes effect at once, so the old control is not seen beside the new one while
            // it waits to be deleted.
            old->hide();
            old->deleteLater();
        }
    // Each status fills only one of the two pointers, so both are cleared first and neither keeps
    // a control that is about to be deleted.
    m_action = nullptr;
    m_mark = nullptr;
    const auto action = [this](const char *label, AppIcon icon, const QColor &color, auto signal) {
        auto *button = new SmallActionButton(QString::fromUtf8(label), icon, color, this);
        button->setObjectName(QStringLiteral("blockAction"));
        connect(button, &QAbstractButton::clicked, this, signal);
        m_action = button;
        m_actionRow->addWidget(button);
        button->show();
    };
    switch (m_status) {
    case BlockStatus::editing:
        action("Tayyor", AppIcon::Check, AppAccent::violet, &SavolBlockCard::lockRequested);
        break;
    case BlockStatus::locked:
        action("Shu savol platformada bormi", AppIcon::Search, AppAccent::violetDeep,
               &SavolBlockCard::checkRequested);
        break;
    // There is no button during the check, so a second one cannot be started from the card.
    case BlockStatus::checking:
        m_mark = new ProgressRing(kSavolBlockCardRingSize, AppAccent::violetDeep, this);
        m_mark->setObjectName(QStringLiteral("blockChecking"));
        m_actionRow->addWidget(m_mark);
        m_mark->show();
        break;
    // Found or not, the same signal asks for the block to be saved. Only the wording and colour
    // tell the user that similar problems exist.
    case BlockStatus::foundMatches:
        action("Baribir saqlansin", AppIcon::Save, AppAccent::amber, &SavolBlockCard::confirmRequested);
        break;
    case BlockStatus::noMatches:
        action("Saqlansin", AppIcon::Save, AppAccent::green, &SavolBlockCard::confirmRequested);
        break;
    case BlockStatus::saved: {
        m_mark = new QWidget(this);
        m_mark->setObjectName(QStringLiteral("blockSaved"));
        auto *line = new QHBoxLayout(m_mark);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        auto *check = new IconView(AppIcon::CheckCircle, 16, TextTone::Green, m_mark);
        line->addWidget(check);
        auto *label = new TextLabel(QStringLiteral("Saqlandi"), m_mark);
        label->setFont(AppFonts::poppins(12, 600));
        setTextTone(label, TextTone::Green);
        line->addWidget(label);
        m_actionRow->addWidget(m_mark);
        m_mark->show();
        break;
    }
    }
}

void SavolBlockCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor border = m_status == BlockStatus::saved
                              ? AppAccent::withOpacity(AppAccent::green, kSavedBorderOpacity)
                              : appColors(this).divider;
    painter.setPen(QPen(border, 1.5));
    painter.setBrush(appColors(this).card);
    // A pen 1.5 wide reaches 0.75 beyond the line it follows, so the inset of 1 keeps the border
    // inside the widget instead of being clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
}
