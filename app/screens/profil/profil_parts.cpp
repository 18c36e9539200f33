/*
 * Supplies the building blocks of the profile screens: helpers that turn stored values into text,
 * an avatar choice or a message, and widgets for sheets, rows, cards and pills. The row buttons
 * paint their own background and the tinted tile, while a layout places the icon and labels on
 * top; those children let mouse events through, so the row acts as one click target.
 * ProfilMenuCard paints its surface and dividers behind its items, and ProfilInfoCard swaps a list
 * of rows for a text when the list is empty. The setters for texts, rows and trailing widgets
 * replace what an earlier call left.
 */
#include "screens/profil/profil_parts.h"
#include "widgets/text_label.h"

#include "screens/home/home_widgets.h"
#include "services/app_config.h"
#include "theme/app_theme.h"
#include "widgets/bottom_sheet.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kProfilPartsHandleGap = 14;
constexpr double kProfilPartsBadgeTextSize = 11;
constexpr int kBadgeMin = 22;
constexpr QMargins kBadgePadding{8, 2, 8, 2};
constexpr double kGreenBadgeFill = 0.15;
constexpr double kProfilPartsTileTint = 0.14;
constexpr double kProfilPartsRowTint = 0.06;
constexpr double kProfilPartsTitleSize = 14;
constexpr double kProfilPartsSubtitleSize = 12;
constexpr int kProfilPartsTileRadius = 12;
constexpr int kProfilPartsGap = 12;
constexpr int kProfilPartsChevron = 18;
constexpr int kProfilPartsPillIcon = 14;
constexpr double kProfilPartsPillText = 12;
constexpr int kProfilPartsPillPaddingX = 12;
constexpr int kProfilPartsPillGap = 5;
constexpr int kProfilPartsInfoIcon = 20;
constexpr int kInfoRowIcon = 18;
constexpr double kInfoTitleSize = 15;
constexpr double kInfoRowSize = 13;
constexpr int kInfoRowGap = 10;

// One line of plain text cut with an ellipsis when the room is short.
class ProfilPartsElidedLabel : public TextLabel {
public:
    explicit ProfilPartsElidedLabel(QWidget *parent) : TextLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        // With Ignored the layout disregards the text's own width, so a long text is cut instead
        // of pushing the row wider.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    void setFullText(const QString &text)
    {
        m_full = text;
        setToolTip(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Cuts from m_full, not from the shown text, so a label that grows again gets its lost
    // characters back.
    void elide() { QLabel::setText(fontMetrics().elidedText(m_full, Qt::ElideRight, std::max(0, width()))); }
    QString m_full;
};

// A pill whose corner radius is half its height; at the smallest size, 22 by 22, that makes a
// circle. The text colour is set in the palette: white on solid red, green on a faint green.
class ProfilPartsBadge : public TextLabel {
public:
    ProfilPartsBadge(const QString &text, bool red, QWidget *parent) : TextLabel(parent), m_red(red)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setAlignment(Qt::AlignCenter);
        setFont(AppFonts::poppins(kProfilPartsBadgeTextSize, 700));
        setContentsMargins(kBadgePadding);
        setMinimumSize(kBadgeMin, kBadgeMin);
        QPalette fixed = palette();
        fixed.setColor(QPalette::WindowText, red ? AppAccent::white : AppAccent::green);
        setPalette(fixed);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_red ? AppAccent::red : AppAccent::withOpacity(AppAccent::green, kGreenBadgeFill));
        const QRectF box(rect());
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        // Ended by hand because the base class opens its own painter on the same widget, and two
        // cannot be active at once.
        painter.end();
        TextLabel::paintEvent(event);
    }

private:
    bool m_red;
};

// Only centres the icon in a box of size by size and paints no background: the button that holds
// it draws the tint at the same spot with profilPartsPaintTile. Letting mouse events through sends
// a press on the icon to that button.
QWidget *iconTile(AppIcon icon, const QColor &accent, int size, int iconSize, QWidget *parent)
{
    auto *tile = new QWidget(parent);
    tile->setFixedSize(size, size);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 0, 0);
    auto *view = new IconView(icon, iconSize, TextTone::Primary, tile);
    view->setColor(accent);
    row->addWidget(view, 0, Qt::AlignCenter);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    return tile;
}

// Leaves the painter with no pen and the tint as brush, so a caller that draws on must set its
// own.
void profilPartsPaintTile(QPainter &painter, const QRectF &box, const QColor &accent)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(accent, kProfilPartsTileTint));
    painter.drawRoundedRect(box, kProfilPartsTileRadius, kProfilPartsTileRadius);
}

} // namespace

namespace profile {

QString telegramLinkPrefix()
{
    return QStringLiteral("https://") + PaymentContactConfig::kDefaultLinkPrefix + QLatin1Char('/');
}

QString telegramUsernameOnly(const QString &text)
{
    // Escaped so that a dot in the prefix matches a dot and not any character.
    const QString domain = QRegularExpression::escape(PaymentContactConfig::kDefaultLinkPrefix);
    QString name = text.trimmed();
    static const QRegularExpression::PatternOption noCase = QRegularExpression::CaseInsensitiveOption;
    // Two passes: the first takes a link with a scheme and an optional www, the second the bare
    // prefix and slash. Both are tied to the start and ignore case, so the same text further in is
    // kept.
    name.remove(
        QRegularExpression(QStringLiteral("^https?://(www\\.)?") + domain + QStringLiteral("/"), noCase));
    name.remove(QRegularExpression(QStringLiteral("^") + domain + QStringLiteral("/"), noCase));
    // Takes out the first @ wherever it stands, and only that one: "@ali" gives "ali".
    const qsizetype at = name.indexOf(QLatin1Char('@'));
    if (at >= 0)
        name.remove(at, 1);
    return name;
}

QString telegramValue(const QString &typed)
{
    // A name, a name with @ and a full link end in the same link. If nothing is left after
    // stripping, the result is an empty string and not a bare prefix.
    const QString name = telegramUsernameOnly(typed);
    return name.isEmpty() ? QString() : telegramLinkPrefix() + name;
}

namespace {

// A string is taken without its JSON quotes, which dump would add; other types keep their JSON
// form, so the number 5 becomes "5". Null gives an empty string.
QString profilPartsTextOf(const json::Json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return QString::fromStdString(value.dump());
}

} // namespace

// Reason "Spam" with contentTitle "Dars 1" gives: Spam — "Dars 1". A missing or null title leaves
// the reason alone, and a value that is no object gives an empty string.
QString warningText(const json::Json &warning)
{
    if (!warning.is_object())
        return QString();
    const auto reason = warning.find("reason");
    const QString reasonText = reason == warning.end() ? QString() : profilPartsTextOf(*reason);
    const auto title = warning.find("contentTitle");
    if (title == warning.end() || title->is_null())
        return reasonText;
    return reasonText + QStringLiteral(" \u2014 \"") + profilPartsTextOf(*title) + QLatin1Char('"');
}

QString warningDate(const json::Json &warning)
{
    if (!warning.is_object())
        return QString();
    const auto created = warning.find("createdAt");
    if (created == warning.end() || created->is_null())
        return QString();
    // An instant that carries a zone is shown on the local calendar: 21:30 UTC falls on the next
    // day at UTC+5. Text that does not parse gives no date.
    const QDateTime instant = QDateTime::fromString(profilPartsTextOf(*created), Qt::ISODateWithMs);
    if (!instant.isValid())
        return QString();
    return instant.toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
}

// Picks between the photo and a letter. A data URI and an own file are decoded here to see whether
// they give a picture; a web photo is passed on unchecked, with the name's letter beside it. A
// missing photo gives the name's letter at once.
AvatarFace avatarFace(const std::optional<QString> &photo, const QString &firstName)
{
    const QString letter = home::avatarLetter(firstName);
    if (!photo)
        return {QString(), letter};
    switch (home::photoSource(*photo)) {
    case home::PhotoSource::DataUri:
        if (!home::decodeDataUri(*photo).isNull())
            return {*photo, letter};
        break;
    case home::PhotoSource::Web:
        return {*photo, letter};
    case home::PhotoSource::OwnFile:
        if (!QImage(*photo).isNull())
            return {*photo, letter};
        break;
    case home::PhotoSource::None:
        break;
    }
    // A photo that cannot be shown: the reference's own first character.
    const QString first = home::firstGrapheme(*photo).toUpper();
    // The empty photo leaves the letter as the only thing to show. It is taken from the reference
    // and not from the name: a broken data URI gives "D", a reference without a first character
    // "?".
    return {QString(), first.isEmpty() ? QStringLiteral("?") : first};
}

void snack(QWidget *anchor, const QString &text, int milliseconds)
{
    if (anchor)
        showSnackBar(anchor, text, SnackKind::Success, milliseconds);
}

void errorSnack(QWidget *anchor, const QString &error)
{
    if (anchor)
        showSnackBar(anchor, QStringLiteral("Xato: ") + error, SnackKind::Error, 4000);
}

FitScrollArea::FitScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // The sheet's surface shows through: the area fills the content unless told otherwise.
    viewport()->setAutoFillBackground(false);
    // Has to come after setWidget, which switches the content's fill on.
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

bool FitScrollArea::eventFilter(QObject *watched, QEvent *event)
{
    // The content grew or shrank: the sheet around takes the new height.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize FitScrollArea::sizeHint() const
{
    // Asks for the content's full height; with the zero minimum below, the area may still be
    // squeezed and scroll when there is less room.
    return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
}

QSize FitScrollArea::minimumSizeHint() const
{
    return QSize(0, 0);
}

Divider::Divider(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(1);
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), appColors(this).divider);
}

QLabel *redBadge(const QString &text, QWidget *parent)
{
    return new ProfilPartsBadge(text, true, parent);
}

QLabel *greenBadge(const QString &text, QWidget *parent)
{
    return new ProfilPartsBadge(text, false, parent);
}

} // namespace profile

// ---- ProfilSheet

ProfilSheet::ProfilSheet(QWidget *anchor, const QString &title) : ModalLayer(anchor, Placement::Bottom)
{
    // The limit covers the whole card, so both side paddings are added to leave kContentWidth for
    // the content.
    setCardMaxWidth(kContentWidth + kPadding.left() + kPadding.right());
    setCardRadius(24);
    QVBoxLayout *column = cardLayout();
    column->setContentsMargins(kPadding);
    column->setSpacing(0);
    column->addWidget(new DragHandle(card()), 0, Qt::AlignHCenter);
    column->addSpacing(kProfilPartsHandleGap);
    m_title = new TextLabel(card());
    m_title->setTextFormat(Qt::PlainText);
    m_title->setText(title);
    m_title->setFont(AppFonts::poppins(kTitleSize, 800));
    column->addWidget(m_title);
    column->addSpacing(kGap);
    // The body has its own holder so that its entries are spaced by kGap, while the column around
    // it has spacing 0 and sets each gap by hand.
    auto *holder = new QWidget(card());
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(kGap);
    column->addWidget(holder);
}

// ---- SecListTile

SecListTile::SecListTile(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle,
                         QWidget *trailing, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding);
    row->setSpacing(kProfilPartsGap);
    row->addWidget(iconTile(icon, accent, kTile, kTileIcon, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *titleLabel = makeLabel(title, kProfilPartsTitleSize, 600, TextTone::Primary, this);
    titleLabel->setObjectName(QStringLiteral("tileTitle"));
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty())
        texts->addWidget(makeLabel(subtitle, kProfilPartsSubtitleSize, 400, TextTone::Secondary, this));
    row->addLayout(texts, 1);
    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing);
    } else {
        row->addWidget(new IconView(AppIcon::ChevronRight, kProfilPartsChevron, TextTone::Hint, this));
    }
    // Run last, when the children exist. The trailing widget is left out so that it can take its
    // own clicks; a press on another child goes to the row.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child != trailing)
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void SecListTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        AppAccent::withOpacity(m_accent, isDown() ? kProfilPartsRowTint * 2 : kProfilPartsRowTint));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    // Worked out from the same padding and size the layout uses for iconTile, so icon and tint
    // meet; change both together.
    const QRectF tile(kPadding.left(), (height() - kTile) / 2.0, kTile, kTile);
    profilPartsPaintTile(painter, tile, m_accent);
}

// ---- ProfilMenuItem

ProfilMenuItem::ProfilMenuItem(AppIcon icon, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(kPaddingX, 0, kPaddingX, 0);
    m_row->setSpacing(kProfilPartsGap);
    m_row->addWidget(iconTile(icon, accent, kTile, kTileIcon, this));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // The stretches above and below keep the text centred, also when the subtitle is hidden and
    // the title stands alone.
    texts->addStretch();
    auto *title = new ProfilPartsElidedLabel(this);
    title->setFont(AppFonts::poppins(kProfilPartsTitleSize, 600));
    setTextTone(title, TextTone::Primary);
    m_title = title;
    auto *subtitle = new ProfilPartsElidedLabel(this);
    subtitle->setFont(AppFonts::poppins(kProfilPartsSubtitleSize));
    setTextTone(subtitle, TextTone::Secondary);
    m_subtitle = subtitle;
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addStretch();
    m_row->addLayout(texts, 1);
    m_chevron = new IconView(AppIcon::ChevronRight, kProfilPartsChevron, TextTone::Hint, this);
    m_row->addWidget(m_chevron);
    for (QWidget *child : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_subtitle),
                           static_cast<QWidget *>(m_chevron)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ProfilMenuItem::setTexts(const QString &title, const QString &subtitle)
{
    // The casts hold because the constructor puts a ProfilPartsElidedLabel in both; plain setText
    // would not store the full text needed for cutting anew.
    static_cast<ProfilPartsElidedLabel *>(m_title)->setFullText(title);
    static_cast<ProfilPartsElidedLabel *>(m_subtitle)->setFullText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
}

// Takes ownership. The previous widget is deleted first, so the one handed in must be a different
// one; null clears the place and brings the chevron back.
void ProfilMenuItem::setTrailing(QWidget *trailing)
{
    delete m_trailing;
    m_trailing = trailing;
    if (trailing) {
        trailing->setParent(this);
        // Goes in before the last entry, the chevron: with tile, texts and chevron the count is 3
        // and the index 2.
        m_row->insertWidget(m_row->count() - 1, trailing);
    }
    showTrailing(trailing != nullptr);
}

void ProfilMenuItem::showTrailing(bool shown)
{
    if (m_trailing)
        m_trailing->setVisible(shown);
    // Either the trailing widget or the chevron shows, not both; with no trailing widget the
    // chevron stays, whatever is asked.
    m_chevron->setVisible(!m_trailing || !shown);
}

void ProfilMenuItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            AppAccent::withOpacity(m_accent, isDown() ? kProfilPartsRowTint * 2 : kProfilPartsRowTint));
        painter.drawRect(rect());
    }
    profilPartsPaintTile(painter, QRectF(kPaddingX, (height() - kTile) / 2.0, kTile, kTile), m_accent);
}

// ---- ProfilMenuCard

ProfilMenuCard::ProfilMenuCard(QWidget *parent) : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The free pixel between items is where paintEvent draws the divider; without it a hovered
    // item's fill would run over the line.
    m_column->setSpacing(1);
}

void ProfilMenuCard::addItem(QWidget *item)
{
    item->setParent(this);
    m_items << item;
    m_column->addWidget(item);
}

void ProfilMenuCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    painter.setPen(QPen(colors.divider, 1));
    for (int i = 0; i + 1 < m_items.size(); ++i) {
        // bottom() is the last pixel row inside the item: for an item at 0 with height 60 it is
        // 59, so y is 60, the free pixel, and the next item starts at 61. The 0.5 centres the line
        // in that pixel; without it antialiasing would spread the line over two.
        const int y = m_items.at(i)->geometry().bottom() + 1;
        painter.drawLine(QPointF(ProfilMenuItem::kPaddingX, y + 0.5),
                         QPointF(width() - ProfilMenuItem::kPaddingX, y + 0.5));
    }
}

// ---- MiniActionPill

MiniActionPill::MiniActionPill(AppIcon icon, const QColor &accent, QWidget *parent)
    : QAbstractButton(parent), m_icon(icon), m_accent(accent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(AppFonts::poppins(kProfilPartsPillText, 600));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hover = new QVariantAnimation(this);
    m_hover->setDuration(kHoverMs);
    // Both ends at 0 give hover() a resting value before the pointer first enters.
    m_hover->setStartValue(0.0);
    m_hover->setEndValue(0.0);
    connect(m_hover, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void MiniActionPill::setAccent(const QColor &accent)
{
    m_accent = accent;
    update();
}

QSize MiniActionPill::sizeHint() const
{
    // A text 50 wide gives 24 + 14 + 5 + 50 + 4 = 97. The height leaves room above and below for
    // the lift.
    const int text = fontMetrics().horizontalAdvance(this->text());
    return QSize(kProfilPartsPillPaddingX * 2 + kProfilPartsPillIcon + kProfilPartsPillGap + text + 4,
                 kHeight + 2 * int(kLift) + 2);
}

double MiniActionPill::hover() const
{
    return m_hover->currentValue().isValid() ? m_hover->currentValue().toDouble() : 0.0;
}

void MiniActionPill::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hover->stop();
    // Starts from the value reached, so a pointer that comes back while the pill is fading at 0.4
    // goes on from 0.4 without a jump. leaveEvent does the same towards 0.
    m_hover->setStartValue(hover());
    m_hover->setEndValue(1.0);
    m_hover->start();
}

void MiniActionPill::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hover->stop();
    m_hover->setStartValue(hover());
    m_hover->setEndValue(0.0);
    m_hover->start();
}

void MiniActionPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double t = hover();
    const double scale = 1.0 + kGrow * t;
    // The resting width is the widget's divided by the full growth, so at t = 1 the pill just
    // fills the widget and is not cut at the sides.
    const QSizeF base(width() / (1.0 + kGrow), kHeight);
    const QSizeF size(base.width() * scale, base.height() * scale);
    const QRectF box((width() - size.width()) / 2, (height() - size.height()) / 2 - kLift * t, size.width(),
                     size.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(m_accent, kTint + (kHoverTint - kTint) * t));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    const double iconSize = kProfilPartsPillIcon * scale;
    const double textWidth = fontMetrics().horizontalAdvance(text()) * scale;
    const double left = box.center().x() - (iconSize + kProfilPartsPillGap + textWidth) / 2;
    paintIcon(painter, m_icon, QRectF(left, box.center().y() - iconSize / 2, iconSize, iconSize), m_accent);
    QFont font = this->font();
    // Pixel sizes are whole: at a scale of 1.05, 12.6 becomes 13, so a text 50 wide comes out near
    // 54 and not 52.5. The 4 added to the text box below takes up that difference.
    font.setPixelSize(qMax(1, qRound(kProfilPartsPillText * scale)));
    painter.setFont(font);
    painter.setPen(m_accent);
    painter.drawText(QRectF(left + iconSize + kProfilPartsPillGap, box.top(), textWidth + 4, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- ProfilInfoCard

ProfilInfoCard::ProfilInfoCard(AppIcon icon, const QColor &accent, QWidget *parent)
    : QWidget(parent), m_accent(accent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding);
    column->setSpacing(kInfoRowGap);
    auto *head = new QHBoxLayout;
    head->setSpacing(kProfilPartsGap);
    auto *view = new IconView(icon, kProfilPartsInfoIcon, TextTone::Primary, this);
    view->setColor(accent);
    head->addWidget(view);
    m_title = makeLabel(QString(), kInfoTitleSize, 700, TextTone::Primary, this);
    head->addWidget(m_title, 1);
    m_pill = new MiniActionPill(AppIcon::Edit, accent, this);
    head->addWidget(m_pill);
    column->addLayout(head);
    column->addWidget(new profile::Divider(this));
    m_rows = new QWidget(this);
    m_rowColumn = new QVBoxLayout(m_rows);
    m_rowColumn->setContentsMargins(0, 0, 0, 0);
    m_rowColumn->setSpacing(kInfoRowGap);
    column->addWidget(m_rows);
    m_empty = makeLabel(QString(), kInfoRowSize, 400, TextTone::Hint, this);
    column->addWidget(m_empty);
}

void ProfilInfoCard::setTitle(const QString &title, const QString &editLabel)
{
    m_title->setText(title);
    m_pill->setText(editLabel);
    // The title is added because the label alone would sound the same on each card to a screen
    // reader.
    m_pill->setAccessibleName(editLabel + QStringLiteral(": ") + title);
    // The hint depends on the text, and a pill with a Fixed policy gets exactly its hint, so the
    // layout has to ask anew.
    m_pill->updateGeometry();
}

void ProfilInfoCard::setRows(const QList<std::pair<AppIcon, QString>> &rows, const QString &emptyText)
{
    // Only direct children: each line deletes its own icon and label, so a deep search would also
    // list widgets already freed by then. The layout is not a widget and stays for the new lines.
    for (QWidget *old : m_rows->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        delete old;
    m_rowLabels.clear();
    for (const auto &[icon, text] : rows) {
        auto *line = new QWidget(m_rows);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kProfilPartsGap);
        auto *view = new IconView(icon, kInfoRowIcon, TextTone::Secondary, line);
        row->addWidget(view, 0, Qt::AlignTop);
        QLabel *label = makeLabel(text, kInfoRowSize, 400, TextTone::Primary, line);
        label->setWordWrap(true);
        // At most two lines.
        label->setMaximumHeight(label->fontMetrics().lineSpacing() * 2 + 2);
        row->addWidget(label, 1);
        m_rowLabels << label;
        m_rowColumn->addWidget(line);
    }
    // Rows and empty text share the place under the divider, and exactly one of them is visible
    // after each call.
    m_rows->setVisible(!rows.isEmpty());
    m_empty->setText(emptyText);
    m_empty->setVisible(rows.isEmpty());
}

void ProfilInfoCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(appColors(this).card);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}
