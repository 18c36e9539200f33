/*
 * Builds the security sheet: a Telegram tile, a PIN tile, the list of registered devices and the
 * list of sessions by platform. Each list section loads its rows from ApiService when it is
 * constructed, keeps them as JSON, and redraws its cards from them in rebuild() after every change
 * of state. Requests are coroutines that outlive a click, so after each co_await they check
 * through a QPointer that their widget still exists before touching it. The PIN tile closes the
 * sheet first, and a free coroutine then runs the PIN screen on the anchor's navigator.
 */
#include "screens/profil/security_sheet.h"

#include "l10n/app_localizations.h"
#include "screens/auth/pin_screen.h"
#include "screens/profil/telegram_link.h"
#include "services/api_service.h"
#include "state/profil_state.h"
#include "theme/app_theme.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kSecuritySheetCardRadius = 14;
constexpr QMargins kSecuritySheetCardPadding{12, 10, 12, 10};
constexpr double kSecuritySheetCardTint = 0.06;
// Pen width of the outline, which is drawn only around the current device's card.
constexpr double kSecuritySheetCardBorder = 1.5;
constexpr int kSecuritySheetCardIcon = 22;
constexpr double kSecuritySheetCardTitle = 13;
// Text size of the second line in both lists: a session's status and a device's time.
constexpr double kCardLine = 11;
constexpr double kSecuritySheetHeadingSize = 14;
constexpr double kSecuritySheetCaptionSize = 11;
constexpr double kSecuritySheetChipText = 11;
constexpr int kSecuritySheetChipPaddingX = 10;
constexpr int kSecuritySheetCloseIcon = 18;

// A card of the lists: faint fill, outlined in purple when it is this device's.
class ListCard : public QWidget {
public:
    ListCard(bool current, QWidget *parent) : QWidget(parent), m_current(current) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_current ? QPen(AppAccent::purple, kSecuritySheetCardBorder) : Qt::NoPen);
        painter.setBrush(
            AppAccent::withOpacity(m_current ? AppAccent::purple : AppAccent::slate, kSecuritySheetCardTint));
        // The pen is centred on the path, so the 1.5 wide outline reaches 0.75 beyond it. The
        // inset of 1 on each side keeps it from being clipped at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kSecuritySheetCardRadius,
                                kSecuritySheetCardRadius);
    }

private:
    // Fixed for the life of the card; when the current row changes, the sections build new cards
    // instead of updating old ones.
    bool m_current;
};

// The passive counterpart of ChipAction: coloured text with the same size and side padding, but no
// fill and no click. The colour goes in through the label's own palette, replacing the one that
// TextTone::Primary chose.
QLabel *securitySheetChipLabel(const QString &text, const QColor &color, QWidget *parent)
{
    QLabel *chip = makeLabel(text, kSecuritySheetChipText, 600, TextTone::Primary, parent);
    chip->setObjectName(QStringLiteral("chip"));
    chip->setAlignment(Qt::AlignCenter);
    QPalette palette = chip->palette();
    palette.setColor(QPalette::WindowText, color);
    chip->setPalette(palette);
    chip->setContentsMargins(kSecuritySheetChipPaddingX, 2, kSecuritySheetChipPaddingX, 2);
    chip->setAutoFillBackground(false);
    return chip;
}

// A JSON string is taken as its bare content; other kinds of value go through json::textForm, so a
// number or a boolean still yields text instead of making get<std::string>() throw.
QString securitySheetTextOf(const json::Json &value)
{
    return value.is_string() ? json::qstr(value.get<std::string>()) : json::textForm(value);
}

// A missing or null platform becomes "mobile", which sessionLabel() and the icon choice both treat
// as a phone. The result is also the key for the card's object name and for the revoke request.
QString platformOf(const json::Json &row)
{
    const json::Json *platform = json::find(row, "platform");
    if (!platform || platform->is_null())
        return QStringLiteral("mobile");
    return securitySheetTextOf(*platform);
}

void addHeading(QVBoxLayout *column, const QString &heading, const QString &caption, QWidget *parent)
{
    column->addSpacing(6);
    column->addWidget(makeLabel(heading, kSecuritySheetHeadingSize, 700, TextTone::Primary, parent));
    QLabel *note = makeLabel(caption, kSecuritySheetCaptionSize, 400, TextTone::Hint, parent);
    note->setWordWrap(true);
    column->addWidget(note);
}

// Pushes the keypad over the tab and reports what it did there; the sheet is already gone.
Task<> runPinScreen(QPointer<QWidget> anchor, Preferences *preferences, bool hadPin)
{
    // The anchor is tested before the navigator lookup, since the tab may have gone together with
    // the sheet.
    Navigator *navigator = anchor ? Navigator::of(anchor) : nullptr;
    if (!navigator || !preferences)
        co_return;
    // hadPin was read when the sheet was built and only picks the mode: change for an existing
    // code, setup for none. The preferences are used again after this wait, so they must outlive
    // the PIN screen.
    const QVariant result = co_await navigator->pushForResult(
        new PinScreen(*preferences, hadPin ? PinScreenMode::change : PinScreenMode::setup));
    // The anchor is tested again because it may have been destroyed while the keypad was open. A
    // result other than true ends without a message.
    if (!anchor || result.toBool() != true)
        co_return;
    // The result does not say whether a code was set or removed, so the stored state is read
    // again: a code present means it was set, none means it was removed.
    const bool hasPin = PinScreen::getPin(*preferences).has_value();
    showSnackBar(anchor,
                 hasPin ? QStringLiteral("Kirish kodi o'rnatildi") : QStringLiteral("Kirish kodi o'chirildi"),
                 SnackKind::Success, 2000);
}

} // namespace

namespace profile {

// Turns an ISO 8601 instant into local time for display. With a UTC+5 system zone,
// "2024-05-01T09:30:00Z" becomes "01.05.2024 | 14:30". Null and text that does not parse give an
// empty string, so callers need no error branch.
QString sessionTime(const json::Json &value)
{
    if (value.is_null())
        return QString();
    const QDateTime instant = QDateTime::fromString(securitySheetTextOf(value).trimmed(), Qt::ISODateWithMs);
    if (!instant.isValid())
        return QString();
    return instant.toLocalTime().toString(QStringLiteral("dd.MM.yyyy | HH:mm"));
}

// Only "desktop" and "web" are told apart; any other value, including the "mobile" default of
// platformOf(), reads as the phone app.
QString sessionLabel(const QString &platform)
{
    if (platform == QLatin1String("desktop"))
        return QStringLiteral("Kompyuter (Desktop)");
    if (platform == QLatin1String("web"))
        return QStringLiteral("Veb-brauzer");
    return QStringLiteral("Telefon (APK)");
}

QString deviceLabel(const QString &platform)
{
    // Built once, on the first call. The lookup is exact and case-sensitive, so "android" is found
    // while "Android" falls back to the unknown device label.
    static const QHash<QString, QString> labels{
        {QStringLiteral("android"), QStringLiteral("Android qurilma")},
        {QStringLiteral("ios"), QStringLiteral("iOS qurilma")},
        {QStringLiteral("windows"), QStringLiteral("Windows kompyuter")},
        {QStringLiteral("macos"), QStringLiteral("macOS kompyuter")},
        {QStringLiteral("linux"), QStringLiteral("Linux kompyuter")},
    };
    return labels.value(platform, QStringLiteral("Noma'lum qurilma"));
}

} // namespace profile

// ---- ChipAction

ChipAction::ChipAction(const QString &text, const QColor &color, QWidget *parent)
    : QAbstractButton(parent), m_color(color)
{
    setText(text);
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    setFont(AppFonts::poppins(kSecuritySheetChipText, 600));
}

QSize ChipAction::sizeHint() const
{
    // Text width plus padding on both sides: a text 50 wide gives 50 + 2 * 10 = 70. It measures
    // with the font set in the constructor, which paintEvent() also draws with, so the text fits.
    return QSize(fontMetrics().horizontalAdvance(text()) + 2 * kSecuritySheetChipPaddingX, kHeight);
}

void ChipAction::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The fill doubles in strength while the button is held, which is the only pressed feedback
    // drawn here.
    painter.setBrush(AppAccent::withOpacity(m_color, isDown() ? 0.24 : 0.12));
    // A radius of half the height rounds the ends into a pill at whatever height the layout gives.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.setPen(m_color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

// ---- SessionsSection

SessionsSection::SessionsSection(QWidget *anchor, ApiService *api, QWidget *parent)
    : QWidget(parent), m_anchor(anchor), m_api(api)
{
    setObjectName(QStringLiteral("securitySessions"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_ring = new ProgressRing(kRingSize, AppAccent::violet, this);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);

    m_errorRow = new QWidget(this);
    auto *errorLine = new QHBoxLayout(m_errorRow);
    errorLine->setContentsMargins(0, 0, 0, 0);
    errorLine->addWidget(makeLabel(QStringLiteral("Yuklab bo'lmadi"), kSecuritySheetCardTitle, 500,
                                   TextTone::Red, m_errorRow));
    errorLine->addStretch();
    auto *retry = new LinkButton(m_errorRow);
    retry->setText(QStringLiteral("Qayta urinish"));
    retry->setAccessibleName(retry->text());
    retry->setObjectName(QStringLiteral("sessionsRetry"));
    m_retry = retry;
    errorLine->addWidget(retry);
    // Hidden until a load fails; rebuild() decides from then on.
    m_errorRow->hide();
    column->addWidget(m_errorRow);
    // load() clears the error and rebuilds at once, which hides this row, so the button is out of
    // reach while the retry runs.
    connect(retry, &QAbstractButton::clicked, this, [this] { load(); });

    // The cards sit in a widget of their own so that rebuild() can hide the whole list in one
    // call.
    m_list = new QWidget(this);
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(8);
    column->addWidget(m_list);
    // Must stay last: load() begins with rebuild(), which uses the ring, the error row and the
    // list created above.
    load();
}

// Fetches the rows and replaces the whole list. The ring is shown at once; the outcome is either
// the new cards or the error row. A null m_api ends in the error row as well.
Task<> SessionsSection::load()
{
    QPointer<SessionsSection> self(this);
    // Numbers this load so that a slower, older one can recognise that it was overtaken. If two
    // revokes succeed close together and start loads 2 and 3, load 2 finds the counter at 3 and
    // leaves the state alone, whichever answer arrives first.
    const quint64 serial = ++m_loadSerial;
    m_loading = true;
    m_error = false;
    rebuild();
    json::Json rows;
    bool ok = false;
    if (m_api) {
        try {
            rows = co_await m_api->getSessions();
            // The reply counts only if it is an array made up of objects, because rebuild() looks
            // up keys in each row. One bad row rejects the whole reply; an empty array is
            // accepted.
            ok = rows.is_array();
            for (const json::Json &row : rows)
                ok = ok && row.is_object();
        } catch (...) {
        }
    }
    // Only the last load speaks.
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    m_error = !ok;
    // A failed load drops the earlier rows too, so stale sessions are not kept behind the error
    // row.
    m_sessions = ok ? rows : json::Json::array();
    rebuild();
}

// Asks first, then hands over to revoke(). The platform is taken by value because the card that
// started this may be rebuilt and deleted while the dialog is open.
Task<> SessionsSection::confirmRevoke(QString platform)
{
    QPointer<SessionsSection> self(this);
    const bool confirmed = co_await showConfirmDialog(
        this, QStringLiteral("Seansni chiqarish"),
        profile::sessionLabel(platform) +
            QStringLiteral(
                " qurilmasidagi hisobni chiqarib yuborasizmi? U qurilma darhol Login oynasiga qaytadi."),
        QStringLiteral("Bekor qilish"), QStringLiteral("Chiqarish"), true);
    // The section can be destroyed while the dialog waits, so self is tested before a member is
    // called.
    if (self && confirmed)
        co_await revoke(platform);
}

// Ends the session of one platform. While the request runs, the platform stays in m_revoking,
// which makes rebuild() show a ring in place of the chip. Success reloads the list from the
// backend; failure restores the chip and shows a message.
Task<> SessionsSection::revoke(QString platform)
{
    // A second call for the same platform is dropped while the first is pending; different
    // platforms can be revoked side by side.
    if (m_revoking.contains(platform) || !m_api)
        co_return;
    QPointer<SessionsSection> self(this);
    QPointer<QWidget> anchor(m_anchor);
    m_revoking.insert(platform);
    rebuild();
    bool ok = false;
    try {
        co_await m_api->revokeSession(platform);
        ok = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    // Taken out before load() or rebuild() below, otherwise a row that is still active would be
    // drawn with the ring instead of the chip.
    m_revoking.remove(platform);
    if (ok) {
        // The row is not edited locally: the backend's fresh answer decides what the card shows.
        // This load runs on its own and is not awaited.
        load();
        co_return;
    }
    rebuild();
    if (anchor)
        showSnackBar(anchor, QStringLiteral("Chiqarib bo'lmadi. Qaytadan urinib ko'ring"), SnackKind::Error,
                     4000);
}

// Redraws everything from m_loading, m_error, m_sessions and m_revoking. The ring, the error row
// and the list exclude one another, so callers set the flags first and then call this.
void SessionsSection::rebuild()
{
    m_ring->setVisible(m_loading);
    m_errorRow->setVisible(!m_loading && m_error);
    // takeAt() hands over the layout item but not the widget inside it, so the two are released
    // separately.
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    m_list->setVisible(!m_loading && !m_error);
    if (m_loading || m_error)
        return;
    for (const json::Json &row : m_sessions) {
        const QString platform = platformOf(row);
        const bool active = json::flag(row, "active");
        const bool current = json::flag(row, "isCurrent");
        auto *card = new ListCard(current, m_list);
        // revokeButton() finds a card by this name, so the prefix must match in both places.
        card->setObjectName(QStringLiteral("session:") + platform);
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(kSecuritySheetCardPadding);
        line->setSpacing(10);
        const AppIcon icon = platform == QLatin1String("desktop") ? AppIcon::Monitor
                             : platform == QLatin1String("web")   ? AppIcon::Globe
                                                                  : AppIcon::Phone;
        auto *iconView = new IconView(icon, kSecuritySheetCardIcon, TextTone::Hint, card);
        if (active)
            iconView->setColor(AppAccent::green);
        line->addWidget(iconView);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        QLabel *label =
            makeLabel(profile::sessionLabel(platform), kSecuritySheetCardTitle, 600, TextTone::Primary, card);
        label->setObjectName(QStringLiteral("sessionLabel"));
        head->addWidget(label);
        if (current)
            head->addWidget(securitySheetChipLabel(QStringLiteral("bu qurilma"), AppAccent::purple, card));
        head->addStretch();
        texts->addLayout(head);
        QString status = QStringLiteral("Faol emas");
        if (active) {
            const json::Json *since = json::find(row, "since");
            // An active session shows its start time when the row carries one, and plain "Faol"
            // when "since" is missing or null.
            status = since && !since->is_null() ? profile::sessionTime(*since) : QStringLiteral("Faol");
        }
        QLabel *statusLine =
            makeLabel(status, kCardLine, 400, active ? TextTone::Secondary : TextTone::Hint, card);
        statusLine->setObjectName(QStringLiteral("sessionStatus"));
        texts->addWidget(statusLine);
        line->addLayout(texts, 1);
        // What stands at the right end: a ring or the "Chiqarish" chip for another active session,
        // a dash for an inactive one, and nothing for this device's own active session, which
        // therefore cannot be ended from here.
        QWidget *end = nullptr;
        if (active && !current) {
            if (m_revoking.contains(platform)) {
                end = new ProgressRing(16, AppAccent::red, card);
                end->setObjectName(QStringLiteral("sessionEnding"));
            } else {
                auto *chip = new ChipAction(QStringLiteral("Chiqarish"), AppAccent::red, card);
                chip->setObjectName(QStringLiteral("sessionRevoke"));
                chip->setAccessibleName(QStringLiteral("Chiqarish: ") + profile::sessionLabel(platform));
                // The platform is captured by value, since the row and this loop's variables are
                // gone by the time of the click.
                connect(chip, &QAbstractButton::clicked, this, [this, platform] { confirmRevoke(platform); });
                end = chip;
            }
        } else if (!active) {
            end = makeLabel(QStringLiteral("—"), kSecuritySheetCardTitle, 500, TextTone::Hint, card);
            end->setObjectName(QStringLiteral("sessionNone"));
        }
        if (end)
            line->addWidget(end);
        m_listColumn->addWidget(card);
    }
    updateGeometry();
}

QStringList SessionsSection::labels() const
{
    QStringList texts;
    for (QLabel *label : m_list->findChildren<QLabel *>(QStringLiteral("sessionLabel")))
        texts << label->text();
    return texts;
}

QStringList SessionsSection::statuses() const
{
    QStringList texts;
    for (QLabel *label : m_list->findChildren<QLabel *>(QStringLiteral("sessionStatus")))
        texts << label->text();
    return texts;
}

// Gives one entry per card in display order: "…" while a revoke runs, "Chiqarish" for the chip,
// "—" for an inactive session and an empty string where the end is bare, so indexes match the
// cards.
QStringList SessionsSection::endParts() const
{
    QStringList parts;
    for (int i = 0; i < m_listColumn->count(); ++i) {
        QWidget *card = m_listColumn->itemAt(i)->widget();
        if (card->findChild<QWidget *>(QStringLiteral("sessionEnding")))
            parts << QStringLiteral("…");
        else if (card->findChild<QWidget *>(QStringLiteral("sessionRevoke")))
            parts << QStringLiteral("Chiqarish");
        else if (card->findChild<QWidget *>(QStringLiteral("sessionNone")))
            parts << QStringLiteral("—");
        else
            parts << QString();
    }
    return parts;
}

// Null when no card has this platform, and also when its card has no chip: the current, an
// inactive or a just being revoked session.
QAbstractButton *SessionsSection::revokeButton(const QString &platform) const
{
    for (int i = 0; i < m_listColumn->count(); ++i) {
        QWidget *card = m_listColumn->itemAt(i)->widget();
        if (card->objectName() == QStringLiteral("session:") + platform)
            return card->findChild<QAbstractButton *>(QStringLiteral("sessionRevoke"));
    }
    return nullptr;
}

// ---- DevicesSection

DevicesSection::DevicesSection(ApiService *api, QWidget *parent) : QWidget(parent), m_api(api)
{
    setObjectName(QStringLiteral("securityDevices"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_ring = new ProgressRing(SessionsSection::kRingSize, AppAccent::violet, this);
    column->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_empty = makeLabel(QStringLiteral("Hali qurilma ro'yxatdan o'tmagan"), kSecuritySheetCardTitle, 400,
                        TextTone::Hint, this);
    m_empty->setObjectName(QStringLiteral("devicesEmpty"));
    m_empty->hide();
    column->addWidget(m_empty);
    m_list = new QWidget(this);
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(8);
    column->addWidget(m_list);
    // Comes last because load() calls rebuild(), which needs the ring, the empty label and the
    // list.
    load();
}

Task<> DevicesSection::load()
{
    QPointer<DevicesSection> self(this);
    m_loading = true;
    rebuild();
    json::Json rows;
    bool ok = false;
    if (m_api) {
        try {
            rows = co_await m_api->getMyDevices();
            ok = rows.is_array();
            for (const json::Json &row : rows)
                ok = ok && row.is_object();
        } catch (...) {
        }
    }
    if (!self)
        co_return;
    m_loading = false;
    // Unlike the sessions list, a failed load keeps the rows held so far and has no error row.
    if (ok)
        m_devices = rows;
    rebuild();
}

// Removes a device optimistically: its card disappears as soon as the id enters m_removing, while
// m_devices keeps the row until the backend agrees. A repeated call for an id already under way
// does nothing.
Task<> DevicesSection::revoke(QString id)
{
    if (m_removing.contains(id) || !m_api)
        co_return;
    QPointer<DevicesSection> self(this);
    m_removing.insert(id);
    rebuild();
    bool ok = false;
    try {
        co_await m_api->revokeDevice(id);
        ok = true;
    } catch (...) {
    }
    if (!self)
        co_return;
    m_removing.remove(id);
    if (ok) {
        // Filters the list as it is now, not a copy from before the wait, so a removal that
        // finished in the meantime is not undone. The ids are compared in the same text form that
        // the cards use.
        json::Json kept = json::Json::array();
        for (const json::Json &row : m_devices)
            if (json::textFormOf(row, "id") != id)
                kept.push_back(row);
        m_devices = kept;
    }
    // A refused removal shows that device again at its place; the others' removals go on.
    rebuild();
}

// Redraws the cards from m_devices, leaving out those being removed. The ring depends on m_loading
// alone, so rows already held stay visible during a load.
void DevicesSection::rebuild()
{
    m_ring->setVisible(m_loading);
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    int shown = 0;
    bool first = true;
    for (const json::Json &row : m_devices) {
        const QString id = json::textFormOf(row, "id");
        // The current device is known by position only: the first row of the reply gets the
        // outline and the "Joriy" badge and has no remove button. The code thus relies on the
        // order in which getMyDevices() returns the rows.
        const bool current = first;
        // Cleared before the skip below, so a hidden first row would not pass the badge on to the
        // second.
        first = false;
        if (m_removing.contains(id))
            continue;
        const QString platform = json::textFormOf(row, "platform", QStringLiteral("unknown"));
        auto *card = new ListCard(current, m_list);
        card->setObjectName(QStringLiteral("device:") + id);
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(kSecuritySheetCardPadding);
        line->setSpacing(10);
        const bool phone = platform == QLatin1String("android") || platform == QLatin1String("ios");
        line->addWidget(new IconView(phone ? AppIcon::Phone : AppIcon::Monitor, kSecuritySheetCardIcon,
                                     TextTone::Secondary, card));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *label =
            makeLabel(profile::deviceLabel(platform), kSecuritySheetCardTitle, 600, TextTone::Primary, card);
        label->setObjectName(QStringLiteral("deviceLabel"));
        texts->addWidget(label);
        const json::Json *updated = json::find(row, "updatedAt");
        // A missing "updatedAt" still gets a label, with empty text, because times() expects one
        // in every card.
        QLabel *time = makeLabel(updated ? profile::sessionTime(*updated) : QString(), kCardLine, 400,
                                 TextTone::Hint, card);
        time->setObjectName(QStringLiteral("deviceTime"));
        texts->addWidget(time);
        line->addLayout(texts, 1);
        if (current) {
            line->addWidget(securitySheetChipLabel(QStringLiteral("Joriy"), AppAccent::green, card));
        } else {
            auto *remove = new IconButton(AppIcon::Close, kSecuritySheetCloseIcon, card);
            remove->setObjectName(QStringLiteral("deviceRemove"));
            remove->setAccessibleName(QStringLiteral("O'chirish: ") + profile::deviceLabel(platform));
            // The id is copied into the handler, so it stays valid after the loop and after
            // m_devices is replaced.
            connect(remove, &QAbstractButton::clicked, this, [this, id] { revoke(id); });
            line->addWidget(remove);
        }
        m_listColumn->addWidget(card);
        ++shown;
    }
    // Counts the cards drawn, not the rows held, and waits for the load to end so the text does
    // not appear beside the ring.
    m_empty->setVisible(!m_loading && shown == 0);
    m_list->setVisible(shown > 0);
    updateGeometry();
}

// Goes through the layout, not the children of m_list: replaced cards remain children until their
// deferred deletion, but have already left the layout.
QStringList DevicesSection::labels() const
{
    QStringList texts;
    for (int i = 0; i < m_listColumn->count(); ++i)
        texts
            << m_listColumn->itemAt(i)->widget()->findChild<QLabel *>(QStringLiteral("deviceLabel"))->text();
    return texts;
}

QStringList DevicesSection::times() const
{
    QStringList texts;
    for (int i = 0; i < m_listColumn->count(); ++i)
        texts << m_listColumn->itemAt(i)->widget()->findChild<QLabel *>(QStringLiteral("deviceTime"))->text();
    return texts;
}

QStringList DevicesSection::ids() const
{
    QStringList ids;
    // Cuts off the "device:" prefix, which is 7 characters long: "device:42" gives "42". Changing
    // the prefix in rebuild() means changing this number and removeButton().
    for (int i = 0; i < m_listColumn->count(); ++i)
        ids << m_listColumn->itemAt(i)->widget()->objectName().mid(7);
    return ids;
}

// Null for an unknown id, for a device whose removal is under way and for the first, current
// device, whose card has no button.
QAbstractButton *DevicesSection::removeButton(const QString &id) const
{
    for (int i = 0; i < m_listColumn->count(); ++i) {
        QWidget *card = m_listColumn->itemAt(i)->widget();
        if (card->objectName() == QStringLiteral("device:") + id)
            return card->findChild<QAbstractButton *>(QStringLiteral("deviceRemove"));
    }
    return nullptr;
}

// ---- SecuritySheet

SecuritySheet::SecuritySheet(QWidget *anchor, ApiService *api, ProfilState *state, TelegramLinker *linker)
    : ProfilSheet(anchor, tr2(anchor, QStringLiteral("Xavfsizlik"), QStringLiteral("Security"))),
      m_anchor(anchor), m_api(api)
{
    setObjectName(QStringLiteral("profilSecuritySheet"));
    auto *content = new QWidget;
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(ProfilSheet::kGap);

    m_telegram = new TelegramTile(state, linker, content);
    m_column->addWidget(m_telegram);

    // Read once, here. It chooses the tile's text and badge and later the PIN screen's mode;
    // without an api the sheet acts as if no code were set.
    m_hasPin = api && PinScreen::getPin(api->preferences()).has_value();
    QWidget *pinBadge = m_hasPin ? profile::greenBadge(QStringLiteral("Faol")) : nullptr;
    m_pinTile = new SecListTile(AppIcon::Lock, AppAccent::violet, QStringLiteral("Parolni o'zgartirish"),
                                m_hasPin ? QStringLiteral("Faol — ilovaga kirish kodi o'rnatilgan")
                                         : QStringLiteral("Ilovaga kirish kodini o'rnating"),
                                pinBadge, content);
    m_pinTile->setObjectName(QStringLiteral("securityPinTile"));
    m_column->addWidget(m_pinTile);
    connect(m_pinTile, &QAbstractButton::clicked, this, &SecuritySheet::openPinScreen);

    addHeading(m_column, tr2(anchor, QStringLiteral("Qurilmalar tarixi"), QStringLiteral("Device history")),
               QStringLiteral("Bildirishnoma oluvchi qurilmalar ro'yxati"), content);
    m_devices = new DevicesSection(api, content);
    m_column->addWidget(m_devices);
    addHeading(
        m_column, QStringLiteral("Faol seanslar"),
        QStringLiteral("Telefon, kompyuter va veb-brauzerdan bir vaqtda kirish mumkin — har birida faqat "
                       "bitta qurilma"),
        content);
    m_sessions = new SessionsSection(anchor, api, content);
    m_column->addWidget(m_sessions);

    // Many devices make the sheet taller than the window; it scrolls then.
    body()->addWidget(new profile::FitScrollArea(content, card()));
}

// Leaves the sheet for the PIN screen. What the coroutine needs is copied into locals before
// close(), so nothing after that call reads a member of the sheet.
void SecuritySheet::openPinScreen()
{
    Preferences *preferences = m_api ? &m_api->preferences() : nullptr;
    const bool hadPin = m_hasPin;
    QPointer<QWidget> anchor(m_anchor);
    close();
    // A free function, not a method, so the wait for the PIN screen does not depend on the sheet's
    // lifetime.
    runPinScreen(anchor, preferences, hadPin);
}
