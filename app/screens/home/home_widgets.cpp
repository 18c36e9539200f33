/*
 * Draws and drives the small controls of the home tab: the round picture, section titles, header
 * buttons, action tiles and two badges, plus the window that lists active olympiads. Free helpers
 * in namespace home decide how names, photos, test times and server rows are read, and the widgets
 * build on them. One badge checks the tests it was handed against HomeClock, the other fetches its
 * rows through ApiService on a timer, and both set their own visibility from the result. Pressing
 * them leads to a screen on the Navigator or to the olympiads window. Coroutines that touch their
 * widget after a wait hold a QPointer and test it first.
 */
#include "screens/home/home_widgets.h"
#include "widgets/text_label.h"

#include "screens/courses/active_live_tests_screen.h"
#include "screens/courses/arifmetika_olympiad_monitor_screen.h"
#include "screens/home/home_clock.h"
#include "services/api_service.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// In radians: ringAngle() scales its sine by this and paintEvent converts to degrees, so the bell
// swings less than about 20 degrees to either side.
constexpr double kRingSwing = 0.35;
constexpr double kHoverFill = 0.14;
constexpr double kHoverBorder = 0.40;
constexpr double kBellHoverBorder = 0.50;
constexpr double kBellHoverFill = 0.08;
constexpr double kHomeWidgetsIconTint = 0.12;
constexpr double kLinkHoverFill = 0.10;
constexpr int kHomeWidgetsCardRadius = 16;
constexpr int kPillDot = 6;
constexpr int kHomeWidgetsPillPaddingX = 10;
constexpr int kHomeWidgetsPillGap = 6;
constexpr int kSheetRowGap = 8;
constexpr int kOlympiadIcon = 22;
constexpr int kDeleteRing = 18;
constexpr double kShadowIdle = 0.07;
constexpr double kShadowHover = 0.18;

// Disposes of the page in both cases: it goes to the navigator found from context, or is deleted
// when there is none. Callers can pass a fresh object and must not use it afterwards.
void push(QWidget *context, QWidget *page)
{
    if (Navigator *navigator = Navigator::of(context))
        navigator->push(page);
    else
        delete page;
}

bool startsWithNoCase(const QString &text, const char *prefix)
{
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// The largest centred square, so a photo fills a round avatar without being stretched. A 300 x 200
// image gives side 200 at x 50, y 0.
QRectF squareCrop(const QImage &image)
{
    const double side = std::min(image.width(), image.height());
    return QRectF((image.width() - side) / 2, (image.height() - side) / 2, side, side);
}

} // namespace

namespace home {

// The day is not padded but the other fields are: 5 March 2024, 9:07 becomes "5.03.2024 | 09:07".
QString dashboardDate(const DateTime &value)
{
    return QStringLiteral("%1.%2.%3 | %4:%5")
        .arg(value.day())
        .arg(value.month(), 2, 10, QLatin1Char('0'))
        .arg(value.year(), 4, 10, QLatin1Char('0'))
        .arg(value.hour(), 2, 10, QLatin1Char('0'))
        .arg(value.minute(), 2, 10, QLatin1Char('0'));
}

QString firstGrapheme(const QString &text)
{
    if (text.isEmpty())
        return QString();
    // Cutting by code unit would split a surrogate pair or part a letter from its combining marks;
    // the finder keeps the whole visible character.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? text.left(end) : text;
}

// An empty name adds nothing, so the result may be one character, or empty when both are missing.
QString initials(const QString &firstName, const QString &lastName)
{
    return home::firstGrapheme(firstName) + home::firstGrapheme(lastName);
}

QString avatarLetter(const QString &firstName)
{
    const QString letter = home::firstGrapheme(firstName).toUpper();
    // Unlike initials(), this never returns an empty string, so there is a letter to draw even
    // without a name.
    return letter.isEmpty() ? QStringLiteral("U") : letter;
}

QStringList ownPhotoFolders()
{
    QStringList folders;
    for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::CacheLocation}) {
        const QString folder = QStandardPaths::writableLocation(location);
        // A location the platform cannot determine comes back empty and is left out, so the list
        // may be shorter than two.
        if (!folder.isEmpty())
            folders << folder;
    }
    return folders;
}

// Sorts a photo string by its prefix first and goes to the disk only for an absolute local path.
// Such a file is accepted only when it really lies inside one of ownPhotoFolders(); whatever fits
// no case becomes None, for which AvatarView loads nothing.
PhotoSource photoSource(const QString &photo)
{
    if (photo.isEmpty())
        return PhotoSource::None;
    if (startsWithNoCase(photo, "data:image"))
        return PhotoSource::DataUri;
    if (startsWithNoCase(photo, "http://") || startsWithNoCase(photo, "https://"))
        return PhotoSource::Web;
    // A network share would be reached by merely reading the path.
    if (photo.startsWith(QLatin1String("//")) || photo.startsWith(QLatin1String("\\\\")) ||
        photo.startsWith(QLatin1String("/\\")) || photo.startsWith(QLatin1String("\\/")))
        return PhotoSource::None;
    const QFileInfo file(photo);
    // A relative path would depend on the working directory of the process, so it is refused.
    if (!file.isAbsolute())
        return PhotoSource::None;
    // Resolves links and ".." and is empty for a file that does not exist. A link inside an own
    // folder is therefore judged by where it points, not by where it sits.
    const QString real = file.canonicalFilePath();
    if (real.isEmpty())
        return PhotoSource::None;
    for (const QString &folder : ownPhotoFolders()) {
        const QString root = QFileInfo(folder).canonicalFilePath();
        // Both sides are canonical, so they can be compared as text. The added slash keeps a root
        // "/data/app" from matching "/data/app2/x.png".
        if (!root.isEmpty() && real.startsWith(root + QLatin1Char('/')))
            return PhotoSource::OwnFile;
    }
    return PhotoSource::None;
}

QImage decodeDataUri(const QString &photo)
{
    // Base64 contains no comma, so the last one ends the header. Without any comma the index is -1
    // and mid(0) takes the whole string.
    const qsizetype comma = photo.lastIndexOf(QLatin1Char(','));
    // Strict decoding refuses stray characters instead of skipping them, hence the trim of
    // surrounding white space. Bad input ends as a null image.
    const auto decoded = QByteArray::fromBase64Encoding(photo.mid(comma + 1).trimmed().toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return QImage();
    return QImage::fromData(*decoded);
}

// The start belongs to the interval and the end does not: a published test from 10:00 to 11:00 is
// live at exactly 10:00 and no longer at exactly 11:00.
bool isLiveNow(const JonliTest &test, const DateTime &now)
{
    return test.status == QLatin1String("published") && !now.isBefore(test.startAt) &&
           now.isBefore(test.endAt);
}

// Keeps the rows whose isOlympiad is true and whose status is "active". Types are checked before
// each get, so a row with a missing or oddly typed field is skipped. A reply that is not an array
// gives an empty list, which the LIVING badge treats as a successful answer with nothing to show.
QList<json::Json> activeOlympiads(const json::Json &reply)
{
    QList<json::Json> rows;
    if (!reply.is_array())
        return rows;
    for (const json::Json &row : reply) {
        if (!row.is_object())
            continue;
        const auto olympiad = row.find("isOlympiad");
        const auto status = row.find("status");
        if (olympiad != row.end() && olympiad->is_boolean() && olympiad->get<bool>() && status != row.end() &&
            status->is_string() && status->get<std::string>() == "active")
            rows << row;
    }
    return rows;
}

} // namespace home

// ---- AvatarView

AvatarView::AvatarView(int size, QWidget *parent) : QWidget(parent), m_size(size)
{
    accessible::markPressable(this);
    setFixedSize(size, size);
    setCursor(Qt::PointingHandCursor);
}

// The text shows only while no photo string is set; see the end of paintEvent.
void AvatarView::setFallbackText(const QString &text)
{
    m_fallback = text;
    update();
}

void AvatarView::setPhoto(const QString &photo)
{
    // Setting the same string again neither decodes nor downloads a second time.
    if (photo == m_photo)
        return;
    m_photo = photo;
    // The old picture goes at once, so the bare gradient circle shows until a web photo arrives,
    // and stays if the download fails.
    m_image = QImage();
    switch (home::photoSource(photo)) {
    case home::PhotoSource::DataUri:
        m_image = home::decodeDataUri(photo);
        break;
    case home::PhotoSource::OwnFile:
        m_image = QImage(photo);
        break;
    case home::PhotoSource::Web: {
        // Created with the first web photo and kept for later ones; as a child it is destroyed
        // with the avatar.
        if (!m_network)
            m_network = new QNetworkAccessManager(this);
        QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(photo)));
        // With this as context the handler is dropped when the avatar is destroyed. The captured
        // photo is compared with m_photo so that a late reply is ignored: if A is set and then B,
        // A's answer must not replace B.
        connect(reply, &QNetworkReply::finished, this, [this, reply, photo] {
            // The reply is still emitting its signal here, so it can't be deleted directly; this
            // runs for failed and outdated replies as well.
            reply->deleteLater();
            if (reply->error() == QNetworkReply::NoError && photo == m_photo) {
                m_image = QImage::fromData(reply->readAll());
                update();
            }
        });
        break;
    }
    case home::PhotoSource::None:
        break;
    }
    update();
}

void AvatarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The border is made by insetting the picture circle over a full white disc, not by stroking a
    // line, so a larger m_border shrinks the photo.
    const QRectF box = QRectF(rect()).adjusted(m_border, m_border, -m_border, -m_border);
    if (m_border > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::white);
        painter.drawEllipse(rect());
    }
    QPainterPath circle;
    circle.addEllipse(box);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::brandGradient(box));
    painter.drawPath(circle);
    if (!m_image.isNull()) {
        painter.setClipPath(circle);
        painter.drawImage(box, m_image, squareCrop(m_image));
        return;
    }
    // A photo that could not be read leaves the circle empty.
    if (!m_photo.isEmpty() || m_fallback.isEmpty())
        return;
    painter.setPen(AppAccent::white);
    // The letter scales with the circle: a box 50 high gives size 18.
    painter.setFont(AppFonts::poppins(box.height() * 0.36, QFont::Bold));
    painter.drawText(box, Qt::AlignCenter, m_fallback);
}

void AvatarView::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the widget cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

// ---- SectionHeader

namespace {

// The link at the right of a section title. One hover value running between 0 and 1 drives its
// background, font weight and chevron position, and each change repaints.
class SectionLink : public QAbstractButton {
public:
    explicit SectionLink(QWidget *parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Barchasini ko'rish"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        m_hover =
            new AnimatedValue(0, SectionHeader::kHoverMs, Curves::easeOut(), this, [this] { update(); });
    }
    double hover() const { return m_hover->value(); }
    QSize sizeHint() const override
    {
        // Measured in bold although the text is drawn in normal weight until the hover passes half
        // way, so the heavier text still fits and the layout does not move. The sum adds 12 around
        // the text, 14 for the chevron and the room it slides in.
        const QFontMetrics metrics(AppFonts::poppins(SectionHeader::kLinkSize, QFont::Bold));
        return QSize(metrics.horizontalAdvance(text()) + 12 + 14 + SectionHeader::kChevronShift, 26);
    }

protected:
    void enterEvent(QEnterEvent *) override { m_hover->animateTo(1); }
    void leaveEvent(QEvent *) override { m_hover->animateTo(0); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double t = m_hover->value();
        const double scale = isDown() ? 0.94 : 1.0;
        // Moves the origin to the centre and back, so the pressed link shrinks to 94 percent
        // around its middle instead of toward the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.scale(scale, scale);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kLinkHoverFill * t));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        painter.setPen(AppAccent::violet);
        painter.setFont(AppFonts::poppins(SectionHeader::kLinkSize, t > 0.5 ? QFont::Bold : QFont::Normal));
        const QRectF textBox(6, 0, width() - 6 - 14 - SectionHeader::kChevronShift, height());
        painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text());
        // Slides from kChevronShift short of its final place at rest to flush with the right edge
        // at full hover.
        const double chevronX =
            width() - 14 - SectionHeader::kChevronShift + SectionHeader::kChevronShift * t;
        paintIcon(painter, AppIcon::ChevronRight, QRectF(chevronX, (height() - 14) / 2.0, 14, 14),
                  AppAccent::violet);
    }

private:
    AnimatedValue *m_hover = nullptr;
};

} // namespace

SectionHeader::SectionHeader(const QString &title, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_title = new TextLabel(title, this);
    QFont font = AppFonts::poppins(kTitleSize, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_title->setFont(font);
    setTextTone(m_title, TextTone::Primary);
    m_link = new SectionLink(this);
    // The stretch gives the title all spare width, which keeps the link at the right edge.
    row->addWidget(m_title, 1);
    row->addWidget(m_link);
}

void SectionHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

// ---- ShareProfileButton

ShareProfileButton::ShareProfileButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Tovrel profilim"));
    setToolTip(accessibleName());
    m_hover = new AnimatedValue(0, 160, Curves::easeOut(), this, [this] { update(); });
}

// The path brings its own leading slash, so baseUrl should come without a trailing one or the
// slash is doubled.
QString ShareProfileButton::shareText(const QString &baseUrl, const QString &teacherId)
{
    return QStringLiteral("Mening Tovrel profilimga o'ting: ") + baseUrl + QStringLiteral("/go/teacher/") +
           teacherId;
}

void ShareProfileButton::setLink(const QString &baseUrl, const QString &teacherId)
{
    m_text = shareText(baseUrl, teacherId);
    // Also published as a dynamic property, so the text can be read by name through
    // QObject::property() without knowing this class.
    setProperty("shareText", m_text);
}

void ShareProfileButton::enterEvent(QEnterEvent *)
{
    m_hover->animateTo(1);
}

void ShareProfileButton::leaveEvent(QEvent *)
{
    m_hover->animateTo(0);
}

void ShareProfileButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const double t = m_hover->value();
    const QColor fill = t > 0 ? AppAccent::withOpacity(AppAccent::violet, kHoverFill * t) : colors.card;
    QColor border = colors.divider;
    if (t > 0)
        border = AppAccent::withOpacity(AppAccent::violet, kHoverBorder * t);
    // The hover tint is at most 14 percent opaque, so the solid card disc has to be painted first;
    // with the tint alone, whatever lies behind the button would show through.
    painter.setBrush(t > 0 ? colors.card : fill);
    painter.setPen(Qt::NoPen);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.drawEllipse(box);
    if (t > 0) {
        painter.setBrush(fill);
        painter.drawEllipse(box);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, 1));
    painter.drawEllipse(box);
    painter.setPen(colors.textPrimary);
    painter.setFont(AppFonts::poppins(16));
    painter.drawText(rect(), Qt::AlignCenter, QString::fromUtf8("📤"));
}

// ---- NotifBellButton

NotifBellButton::NotifBellButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Bildirishnomalar"));
    setToolTip(accessibleName());
    m_ring = new AnimationClock(kRingMs, this, [this] { update(); });
    m_hover = new AnimatedValue(0, kHoverMs, Curves::easeOut(), this, [this] { update(); });
}

void NotifBellButton::setUnread(bool unread)
{
    m_unread = unread;
    update();
}

// Two full swings (4 pi) over the clock's run from 0 to 1, fading evenly to rest. At t = 0.125 the
// sine is 1, so the angle is 0.875 * 0.35 = 0.306 radians, about 17.5 degrees. Outside the run the
// bell hangs straight.
double NotifBellButton::ringAngle() const
{
    const double t = m_ring->value();
    if (t <= 0 || t >= 1)
        return 0;
    return std::sin(4 * kPi * t) * (1 - t) * kRingSwing;
}

void NotifBellButton::enterEvent(QEnterEvent *)
{
    m_hover->animateTo(1);
    // Each entry starts the ring from the beginning. leaveEvent reverses only the hover, so a
    // swing under way runs to its end.
    m_ring->restart();
}

void NotifBellButton::leaveEvent(QEvent *)
{
    m_hover->animateTo(0);
}

void NotifBellButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const double t = m_hover->value();
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.surface);
    painter.drawEllipse(box);
    if (t > 0) {
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kBellHoverFill * t));
        painter.drawEllipse(box);
    }
    const QColor border =
        t > 0 ? AppAccent::withOpacity(AppAccent::violet, kBellHoverBorder * t) : colors.divider;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(border, 1));
    painter.drawEllipse(box);
    painter.save();
    // The pivot is the middle of the icon's top edge, so the bell swings as if hung there.
    const QPointF top(width() / 2.0, (height() - kIcon) / 2.0);
    painter.translate(top);
    painter.rotate(ringAngle() * 180 / kPi);
    painter.translate(-top);
    const QColor iconColor = t > 0.5 ? AppAccent::violet : colors.textPrimary;
    paintIcon(painter, AppIcon::Bell, QRectF((width() - kIcon) / 2.0, (height() - kIcon) / 2.0, kIcon, kIcon),
              iconColor);
    // Undoes the rotation before the unread dot is drawn, so the dot stays still while the bell
    // swings.
    painter.restore();
    if (m_unread) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::red);
        painter.drawEllipse(QRectF(width() - 11 - kDot / 2.0, 9, kDot, kDot));
    }
}

// ---- QuickActionCard

QuickActionCard::QuickActionCard(AppIcon icon, const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_color(color)
{
    accessible::markPressable(this);
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    // Reachable with Tab for keyPressEvent, while a mouse click doesn't take the focus.
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(label);
    setToolTip(label);
    m_hover = new AnimatedValue(0, kHoverMs, Curves::easeOut(), this, [this] { update(); });
    m_press = new AnimatedValue(0, 90, Curves::easeInOut(), this, [this] { update(); });
}

void QuickActionCard::enterEvent(QEnterEvent *)
{
    m_hover->animateTo(1);
}

void QuickActionCard::leaveEvent(QEvent *)
{
    m_hover->animateTo(0);
    m_press->animateTo(0);
}

void QuickActionCard::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_press->animateTo(1);
}

void QuickActionCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Undone before the tap is decided, so a press dragged off the tile and dropped there cancels
    // the tap without leaving the tile shrunk.
    m_press->animateTo(0);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

// Gives the keyboard the same onTap as the mouse. Other keys, or a tile without a handler, go to
// QWidget, which leaves the event unaccepted so that the parent can have it.
void QuickActionCard::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) &&
        onTap) {
        onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuickActionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const double hover = m_hover->value();
    const double scale = 1.0 - 0.05 * m_press->value();
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    // Scaling is around the centre, down to 0.95 at full press, and the hover lift is added to the
    // step back, so the tile, its shadow and its content move together.
    painter.translate(-width() / 2.0, -height() / 2.0 - kRise * hover);
    const QRectF tile = QRectF(rect()).adjusted(3, 3, -3, -4);
    // A soft brand shadow that deepens under the pointer.
    const double shadow = kShadowIdle + (kShadowHover - kShadowIdle) * hover;
    // Three stacked layers imitate a blur, the widest and faintest first. At rest their opacities
    // are 0.07 / 4, 0.07 / 3 and 0.07 / 2; hovering also spreads them further down.
    for (int i = 3; i >= 1; --i) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, shadow / (i + 1)));
        painter.drawRoundedRect(tile.translated(0, 1 + i * (1 + hover)).adjusted(-i, -i / 2.0, i, i / 2.0),
                                kHomeWidgetsCardRadius + i, kHomeWidgetsCardRadius + i);
    }
    painter.setBrush(colors.card);
    painter.drawRoundedRect(tile, kHomeWidgetsCardRadius, kHomeWidgetsCardRadius);
    const QRectF circle(tile.center().x() - kCircle / 2.0, tile.top() + 7, kCircle, kCircle);
    painter.setBrush(AppAccent::withOpacity(m_color, kHomeWidgetsIconTint));
    painter.drawEllipse(circle);
    paintIcon(painter, m_icon,
              QRectF(circle.center().x() - kIcon / 2.0, circle.center().y() - kIcon / 2.0, kIcon, kIcon),
              m_color, true);
    painter.setPen(colors.textPrimary);
    painter.setFont(AppFonts::poppins(kLabelSize, QFont::DemiBold));
    const QRectF textBox(tile.left() + 4, circle.bottom() + 4, tile.width() - 8,
                         tile.bottom() - circle.bottom() - 6);
    const QFontMetricsF metrics(painter.font());
    // Two lines at most, the second cut with an ellipsis.
    QStringList lines;
    QString rest = m_label;
    // Breaks the label by hand. take shrinks until the piece fits but never below 1, so each round
    // consumes something and the loop ends even in a very narrow tile.
    while (!rest.isEmpty() && lines.size() < 2) {
        int take = static_cast<int>(rest.size());
        while (take > 1 && metrics.horizontalAdvance(rest.left(take)) > textBox.width())
            --take;
        if (take < rest.size()) {
            // Looks one character past the fitting part, so a space right after it counts as a
            // break. If just "Live" of "Live tests" fits, the space is found at 4 and the next
            // line starts with "tests". A single word that is too long has no space and is cut
            // where it stops fitting.
            const qsizetype space = rest.left(take + 1).lastIndexOf(QLatin1Char(' '));
            if (space > 0)
                take = static_cast<int>(space);
        }
        // The last line gets all the remaining text rather than the fitted piece, so the ellipsis
        // shows that something was cut; text that fits is left unchanged.
        if (lines.size() == 1)
            lines << metrics.elidedText(rest, Qt::ElideRight, textBox.width());
        else
            lines << rest.left(take);
        rest = rest.mid(take).trimmed();
    }
    painter.drawText(textBox, Qt::AlignHCenter | Qt::AlignTop, lines.join(QLatin1Char('\n')));
}

// ---- Badges

BadgePill::BadgePill(const QString &word, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(word);
    setAccessibleName(word);
    setCursor(Qt::PointingHandCursor);
    // Hidden until a subclass has data that calls for it, so a badge does not flash up before its
    // first check.
    setVisible(false);
}

// Must use the same font, letter spacing and paddings as paintEvent, or the word is clipped. The
// fixed part is 2 * 10 + 6 + 6 = 32, to which the word's width is added.
QSize BadgePill::sizeHint() const
{
    QFont font = AppFonts::poppins(kTextSize, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    const QFontMetrics metrics(font);
    return QSize(2 * kHomeWidgetsPillPaddingX + kPillDot + kHomeWidgetsPillGap +
                     metrics.horizontalAdvance(text()),
                 kHeight);
}

void BadgePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 2, -1, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(m_color, 0.25));
    painter.drawRoundedRect(box.translated(0, 1.5), box.height() / 2, box.height() / 2);
    painter.setBrush(m_color);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setBrush(AppAccent::white);
    painter.drawEllipse(
        QRectF(box.left() + kHomeWidgetsPillPaddingX, box.center().y() - kPillDot / 2.0, kPillDot, kPillDot));
    QFont font = AppFonts::poppins(kTextSize, QFont::Black);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    painter.setFont(font);
    painter.setPen(AppAccent::white);
    // The word begins 10 + 6 + 6 = 22 from the pill's left edge, just after the dot and its gap.
    painter.drawText(box.adjusted(kHomeWidgetsPillPaddingX + kPillDot + kHomeWidgetsPillGap, 0, 0, 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

LiveHeaderButton::LiveHeaderButton(QWidget *parent)
    : BadgePill(QStringLiteral("LIVE"), AppAccent::red, parent)
{
    setObjectName(QStringLiteral("liveBadge"));
    // A test starts or ends merely by time passing, without new data, so the check has to be
    // repeated.
    HomeClock::current().every(this, kTickMs, [this] { check(); });
    connect(this, &QAbstractButton::clicked, this, [this] { push(this, new ActiveLiveTestsScreen); });
}

void LiveHeaderButton::setTests(QList<JonliTest> tests)
{
    m_tests = std::move(tests);
    // Checked right away, so new tests do not wait for the next tick.
    check();
}

void LiveHeaderButton::check()
{
    // Read once, so that all tests are compared with the same moment.
    const DateTime now = HomeClock::current().now();
    m_live = std::any_of(m_tests.begin(), m_tests.end(),
                         [&now](const JonliTest &t) { return home::isLiveNow(t, now); });
    setVisible(m_live);
}

// Takes a function instead of an ApiService pointer and calls it anew for each load and each
// opening, so a service that is replaced or absent is noticed. The first load starts at once,
// later ones with the clock.
ArifmetikaLivingButton::ArifmetikaLivingButton(std::function<ApiService *()> api, QWidget *parent)
    : BadgePill(QStringLiteral("LIVING"), AppAccent::violet, parent), m_api(std::move(api))
{
    setObjectName(QStringLiteral("livingBadge"));
    HomeClock::current().every(this, kTickMs, [this] { load(); });
    connect(this, &QAbstractButton::clicked, this, [this] { (void)open(); });
    load();
}

void ArifmetikaLivingButton::load()
{
    // A tick that comes while an answer is still awaited is dropped, so requests from this badge
    // do not overlap.
    if (m_loading)
        return;
    (void)run();
}

Task<> ArifmetikaLivingButton::run()
{
    QPointer<ArifmetikaLivingButton> self(this);
    ApiService *api = m_api ? m_api() : nullptr;
    // Leaves before m_loading is set, so a later tick can try again once there is a service.
    if (!api)
        co_return;
    m_loading = true;
    // Tells failure from an empty answer: without a value the old list and visibility stay, while
    // an empty list hides the badge.
    std::optional<QList<json::Json>> rows;
    try {
        rows = home::activeOlympiads(co_await api->getArifmetikaAssignments());
    } catch (...) {
        // Silent: the previous list stays.
    }
    if (!self)
        co_return;
    // Reached after success and failure alike; if it stayed true, load() would refuse every later
    // call.
    m_loading = false;
    if (rows) {
        m_items = *rows;
        setVisible(!m_items.isEmpty());
    }
}

Task<> ArifmetikaLivingButton::open()
{
    QPointer<ArifmetikaLivingButton> self(this);
    if (m_items.isEmpty())
        co_return;
    // The list is passed by value, so a timed load that replaces m_items meanwhile does not change
    // what the window works on.
    co_await openArifmetikaOlympiadsWindow(this, m_api ? m_api() : nullptr, m_items);
    // Rows may have been deleted in the window, so the badge asks again instead of waiting for the
    // next tick.
    if (self)
        self->load();
}

// ---- Active olympiads

namespace {

// One line of the sheet. It only builds and exposes its controls; ActiveOlympiadsSheet connects
// the buttons and decides what they do.
class OlympiadRow : public QWidget {
public:
    OlympiadRow(const json::Json &row, QWidget *parent) : QWidget(parent)
    {
        id = json::textFormOf(row, "id");
        const QString title = json::optionalText(row, "title");
        // Decides whether confirmAndDelete() asks first: a row without finishedAt counts as still
        // running.
        finished = json::isPresent(row, "finishedAt");
        setObjectName(QStringLiteral("olympiadRow"));
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 6, 4, 6);
        auto *icon = new IconView(AppIcon::Trophy, kOlympiadIcon, TextTone::Accent, this);
        icon->setColor(AppAccent::violet);
        icon->setFilled(true);
        open = new QPushButton(title.isEmpty() ? QStringLiteral("Olimpiada") : title, this);
        open->setObjectName(QStringLiteral("olympiadOpen"));
        open->setFlat(true);
        open->setCursor(Qt::PointingHandCursor);
        open->setStyleSheet(QStringLiteral("text-align: left; border: none; padding: 6px;"));
        open->setFont(AppFonts::poppins(15, QFont::DemiBold));
        remove = new QPushButton(QString::fromUtf8("🪣"), this);
        remove->setObjectName(QStringLiteral("olympiadDelete"));
        remove->setAccessibleName(QStringLiteral("O'chirish"));
        remove->setFlat(true);
        remove->setCursor(Qt::PointingHandCursor);
        ring = new ProgressRing(kDeleteRing, AppAccent::violet, this);
        ring->setObjectName(QStringLiteral("olympiadDeleting"));
        ring->hide();
        layout->addWidget(icon);
        layout->addWidget(open, 1);
        layout->addWidget(remove);
        layout->addWidget(ring);
    }
    // The ring takes the place of the delete button, so a second deletion of the row can't be
    // started from it while one is running.
    void setBusy(bool busy)
    {
        remove->setVisible(!busy);
        ring->setVisible(busy);
    }

    QString id;
    bool finished = false;
    QPushButton *open = nullptr;
    QPushButton *remove = nullptr;
    ProgressRing *ring = nullptr;
};

// Lists the olympiads in a bottom sheet where one can be opened or deleted. It does not own the
// ApiService, and with a null one a deletion ends before any request is made.
class ActiveOlympiadsSheet : public ModalLayer {
public:
    ActiveOlympiadsSheet(QWidget *anchor, ApiService *api, const QList<json::Json> &rows)
        : ModalLayer(anchor, Placement::Bottom), m_api(api)
    {
        setObjectName(QStringLiteral("ActiveOlympiadsSheet"));
        QVBoxLayout *layout = cardLayout();
        layout->setContentsMargins(16, 16, 16, 20);
        layout->setSpacing(kSheetRowGap);
        auto *title = new TextLabel(QStringLiteral("Faol Olimpiadalar"), card());
        AppTextStyles::apply(title, TextStyleName::Heading3);
        layout->addWidget(title);
        for (const json::Json &row : rows) {
            auto *item = new OlympiadRow(row, card());
            layout->addWidget(item);
            connect(item->open, &QPushButton::clicked, this, [this, id = item->id] {
                // Fetched before close(), because the new page has to be pushed from the widget
                // under the sheet and not from the sheet that is going away.
                QWidget *anchor = parentWidget();
                close();
                push(anchor, new ArifmetikaOlympiadMonitorScreen(id));
            });
            connect(item->remove, &QPushButton::clicked, this,
                    [this, item] { (void)confirmAndDelete(item); });
            m_rows << item;
        }
    }

private:
    // Asks if needed, deletes on the server, and removes the row only after the server has agreed.
    // The sheet or the row may vanish during either wait, so both are held by QPointer and tested
    // again afterwards.
    Task<> confirmAndDelete(QPointer<OlympiadRow> item)
    {
        QPointer<ActiveOlympiadsSheet> self(this);
        // Copied before the first wait, so the request and the later search do not depend on the
        // row still existing.
        const QString id = item->id;
        if (!item->finished) {
            const bool yes = co_await showConfirmDialog(
                this, QStringLiteral("Diqqat"),
                QStringLiteral("Olimpiada hali yakunlanmagan, baribir o'chirilsinmi?"),
                QStringLiteral("Yo'q"), QStringLiteral("Ha"), true);
            if (!yes)
                co_return;
        }
        // The question may have been open for long, so everything the request needs is checked
        // again before the row is marked busy.
        if (!self || self->isClosed() || !item || !m_api)
            co_return;
        item->setBusy(true);
        bool ok = true;
        try {
            co_await m_api->deleteArifmetikaAssignment(id);
        } catch (...) {
            ok = false;
        }
        if (!self || self->isClosed())
            co_return;
        if (!ok) {
            // Brings the delete button back so the user can try again.
            if (item)
                item->setBusy(false);
            showSnackBar(parentWidget(), QStringLiteral("O'chirib bo'lmadi. Qaytadan urinib ko'ring"),
                         SnackKind::Error);
            co_return;
        }
        // Goes backwards because removeAt() shifts the later entries down. Rows are matched by id,
        // and an entry whose widget is already gone is passed over.
        for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
            if (m_rows[i] && m_rows[i]->id == id) {
                // deleteLater() acts only when control returns to the event loop, so hiding makes
                // the row disappear at once.
                m_rows[i]->hide();
                m_rows[i]->deleteLater();
                m_rows.removeAt(i);
            }
        }
        // An empty sheet has nothing left to offer.
        if (m_rows.isEmpty())
            close();
    }

    ApiService *m_api;
    QList<QPointer<OlympiadRow>> m_rows;
};

} // namespace

// Does nothing without rows or context. The arguments are held by the coroutine itself, so the
// caller's list may change while the sheet is open.
Task<> openArifmetikaOlympiadsWindow(QWidget *context, ApiService *api, QList<json::Json> rows)
{
    if (rows.isEmpty() || !context)
        co_return;
    // With a single olympiad there is nothing to choose, so its monitor opens directly, and
    // deleting is offered only in the sheet for two or more.
    if (rows.size() == 1) {
        push(context, new ArifmetikaOlympiadMonitorScreen(json::textFormOf(rows.first(), "id")));
        co_return;
    }
    auto *sheet = new ActiveOlympiadsSheet(context, api, rows);
    co_await sheet->exec();
}
