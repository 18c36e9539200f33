/*
 * Runs the linking of a Telegram account and builds the widgets that start it. The linker asks the
 * profile state for a deep link, checks and launches it, then polls the state until it reports the
 * account as linked. The tile listens to the same state, swaps its look when the linked flag
 * turns, and sends its presses back into the linker. The link cards stand apart from this and open
 * an address of their own or a looked-up one. Waits can outlast the objects that began them, so
 * link(), unlink() and open() hold a QPointer to themselves and test it before touching members
 * again.
 */
#include "screens/profil/telegram_link.h"

#include "async/awaiters.h"
#include "l10n/app_localizations.h"
#include "services/app_config.h"
#include "services/app_links.h"
#include "services/json.h"
#include "state/profil_state.h"
#include "theme/app_theme.h"
#include "utils/platform_channel.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr AppIcon kLinkOffIcon{0xe16f};
constexpr int kMenuIcon = 20;
constexpr double kTelegramLinkChipText = 11;
constexpr int kTelegramLinkChipPaddingX = 10;
constexpr QMargins kTelegramLinkCardPadding{16, 14, 16, 14};
constexpr int kTelegramLinkCardIcon = 26;
constexpr double kTelegramLinkCardTitle = 14;
constexpr double kCardSubtitle = 12;
constexpr double kCardHandle = 12;
constexpr double kTelegramLinkCardTint = 0.10;

QLabel *telegramLinkChip(const QString &text, const QColor &color, QWidget *parent)
{
    // The chip's colour replaces the tone given to makeLabel: a QLabel draws its text with the
    // palette's WindowText role.
    QLabel *label = makeLabel(text, kTelegramLinkChipText, 600, TextTone::Primary, parent);
    label->setObjectName(QStringLiteral("telegramChip"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setContentsMargins(kTelegramLinkChipPaddingX, 2, kTelegramLinkChipPaddingX, 2);
    return label;
}

// The linker passes its QPointer here, which reads as null once the tab is destroyed; the message
// is then dropped.
void goodSnack(QWidget *tab, const QString &text)
{
    if (tab)
        showSnackBar(tab, text, SnackKind::Success, 2000);
}

void badSnack(QWidget *tab, const QString &text)
{
    if (tab)
        showSnackBar(tab, text, SnackKind::Error, 2000);
}

} // namespace

namespace profile {

bool isOpenableLink(const QString &url)
{
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !parsed.host().isEmpty();
    return scheme == QLatin1String("tg");
}

QString configuredHandle(const char *variable, const QString &key, const QString &fallback)
{
    // A blank environment value counts as absent and lets the settings file speak. A value that is
    // present but malformed does not: it goes straight to the fallback, without a look at the
    // settings.
    QString handle = qEnvironmentVariable(variable).trimmed();
    if (handle.isEmpty())
        handle = QSettings(BackendConfig::settingsFilePath(), QSettings::IniFormat)
                     .value(key)
                     .toString()
                     .trimmed();
    // One "@" at most is removed, so "@my_bot" becomes "my_bot", while "@@my_bot" still fails the
    // pattern below and yields the fallback. So does "ab", which is shorter than three characters.
    if (handle.startsWith(QLatin1Char('@')))
        handle.remove(0, 1);
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_]{3,32}$"));
    return valid.match(handle).hasMatch() ? handle : fallback;
}

} // namespace profile

// ---- TelegramLinker

TelegramLinker::TelegramLinker(QWidget *tab, ProfilState *state) : QObject(tab), m_tab(tab), m_state(state)
{
}

// One run has three stages: fetch the deep link, launch it, poll for the result. m_running is
// raised before the first wait, so a second press during any stage returns at once, and the
// failure exits that show a message lower it again so that the user can retry.
Task<> TelegramLinker::link()
{
    if (m_running || !m_state)
        co_return;
    QPointer<TelegramLinker> self(this);
    m_running = true;
    m_polls = 0;
    const auto reply = co_await m_state->requestTelegramLink();
    if (!self)
        co_return;
    const QString failed = QStringLiteral("Xatolik yuz berdi. Qaytadan urinib ko'ring");
    if (!reply.ok() || !reply.value || !reply.value->is_object()) {
        m_running = false;
        badSnack(m_tab, failed);
        co_return;
    }
    const json::Json &body = *reply.value;
    const json::Json *deepLink = json::find(body, "deepLink");
    const bool botOn = json::flag(body, "botEnabled", false);
    // An absent or null deepLink becomes an empty string and is reported below as a bot that is
    // not working. A value of another type, such as a number, is a malformed reply and gets the
    // general error instead.
    const QString link =
        deepLink && deepLink->is_string() ? json::qstr(deepLink->get<std::string>()) : QString();
    if (deepLink && !deepLink->is_null() && !deepLink->is_string()) {
        m_running = false;
        badSnack(m_tab, failed);
        co_return;
    }
    if (!botOn || link.isEmpty()) {
        m_running = false;
        badSnack(m_tab, QStringLiteral("Telegram bot hozircha ishlamayapti"));
        co_return;
    }
    // Only https and Telegram's scheme are opened; anything else is a failure.
    bool launched = profile::isOpenableLink(link);
    if (launched) {
        // A handler cannot contain co_await and the error needs the same treatment as a refused
        // link, so the outcome is carried out in the flag. The self check below then serves both
        // results before any member is used.
        try {
            // Trimmed here as well, because isOpenableLink() judged the trimmed text.
            co_await platform::launchUrl(link.trimmed());
        } catch (...) {
            launched = false;
        }
    }
    if (!self)
        co_return;
    if (!launched) {
        m_running = false;
        badSnack(m_tab, failed);
        co_return;
    }
    goodSnack(m_tab, QStringLiteral("Botda \"Start\" tugmasini bosing, so'ng ilovaga qayting"));
    // With the defaults this is 20 rounds of 3 seconds, so about a minute plus the time of the
    // requests. The wait comes first in a round, which gives the user time to press Start in the
    // bot before the first query.
    while (m_polls < kPolls) {
        co_await async::delay(pollInterval);
        if (!self || !m_state)
            co_return;
        ++m_polls;
        // The outcome of the refresh is not examined; what counts is the flag the state holds
        // afterwards, so a round without news just leads to the next one.
        co_await m_state->refreshTelegramStatus();
        if (!self || !m_state)
            co_return;
        if (m_state->telegramLinked()) {
            m_running = false;
            goodSnack(m_tab, QStringLiteral("Telegram muvaffaqiyatli ulandi!"));
            co_return;
        }
    }
    // Running out of rounds ends the flow without a message, and the next press may start a new
    // one.
    m_running = false;
}

// Runs independently of m_running. An engaged optional means failure; its text is not shown, the
// user gets a general message.
Task<> TelegramLinker::unlink()
{
    if (!m_state)
        co_return;
    QPointer<TelegramLinker> self(this);
    const std::optional<QString> error = co_await m_state->unlinkTelegram();
    if (!self)
        co_return;
    if (error)
        badSnack(m_tab, QStringLiteral("Xatolik yuz berdi"));
    else
        goodSnack(m_tab, QStringLiteral("Telegram uzildi. Yangi akkaunt uchun \"Qayta ulash\"ni bosing"));
}

// ---- TelegramTile

TelegramTile::TelegramTile(ProfilState *state, TelegramLinker *linker, QWidget *parent)
    : QWidget(parent), m_state(state), m_linker(linker)
{
    setObjectName(QStringLiteral("securityTelegram"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The layout has to be in place by now, since rebuild() adds the tile to layout(). This call
    // makes the first tile, and later ones follow from the state's signal.
    rebuild();
    if (state)
        connect(state, &ProfilState::changed, this, &TelegramTile::rebuild);
}

void TelegramTile::rebuild()
{
    const bool linked = m_state && m_state->telegramLinked();
    // The state notifies about other things too, so the tile is kept while its linked flag is
    // unchanged. On the first run m_tile is null and the tile is built whatever the flag says.
    if (m_tile && linked == m_linked)
        return;
    m_linked = linked;
    if (m_tile) {
        layout()->removeWidget(m_tile);
        m_tile->hide();
        // Deferred deletion keeps the old tile alive until control is back in the event loop, so a
        // click handler of it that is still on the stack can finish. Hiding it takes it off the
        // screen at once.
        m_tile->deleteLater();
    }
    // The button belonged to the replaced tile, so the pointer is cleared first and set again only
    // in the linked branch.
    m_menu = nullptr;
    auto *trailing = new QWidget;
    auto *row = new QHBoxLayout(trailing);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (linked) {
        row->addWidget(telegramLinkChip(QStringLiteral("Ulangan"), AppAccent::green, trailing));
        m_menu = new IconButton(AppIcon::MoreVert, kMenuIcon, trailing);
        m_menu->setObjectName(QStringLiteral("telegramMenu"));
        m_menu->setAccessibleName(QStringLiteral("Telegram bot: amallar"));
        row->addWidget(m_menu);
        connect(m_menu, &QAbstractButton::clicked, this, [this] { openMenu(); });
    } else {
        row->addWidget(telegramLinkChip(QStringLiteral("Ulanmagan"), AppAccent::amber, trailing));
    }
    m_tile = new SecListTile(AppIcon::Telegram, AppAccent::telegram, QStringLiteral("Telegram bot ulash"),
                             QStringLiteral("Bildirishnomalar shu botga keladi"), trailing, this);
    m_tile->setObjectName(QStringLiteral("telegramTile"));
    // The menu button takes its own presses; the rest of the row passes them to the tile.
    trailing->setAttribute(Qt::WA_TransparentForMouseEvents, !linked);
    if (!linked) {
        // The whole row starts linking while unlinked. When linked, no press handler is attached
        // to the row here and the menu button is the way to the actions.
        QPointer<TelegramLinker> linker = m_linker;
        connect(m_tile, &QAbstractButton::clicked, this, [linker] {
            if (linker)
                linker->link();
        });
    }
    layout()->addWidget(m_tile);
}

// Gives null without opening anything while the tile shows the unlinked look, where neither action
// applies.
ProfilSheet *TelegramTile::openMenu()
{
    if (!m_linked)
        return nullptr;
    auto *sheet = new ProfilSheet(this, QStringLiteral("Telegram bot"));
    sheet->setObjectName(QStringLiteral("telegramMenuSheet"));
    auto *again = new SecListTile(AppIcon::Link, AppAccent::telegram,
                                  tr2(this, QStringLiteral("Qayta ulash"), QStringLiteral("Reconnect")),
                                  QString(), new QWidget, sheet->card());
    again->setObjectName(QStringLiteral("telegramReconnect"));
    auto *off = new SecListTile(kLinkOffIcon, AppAccent::red, QStringLiteral("Uzish"), QString(), new QWidget,
                                sheet->card());
    off->setObjectName(QStringLiteral("telegramUnlink"));
    sheet->body()->addWidget(again);
    sheet->body()->addWidget(off);
    QPointer<TelegramLinker> linker = m_linker;
    connect(again, &QAbstractButton::clicked, sheet, [sheet, linker] {
        // The sheet closes before the flow starts. The linker hangs on the tab and shows its
        // messages there, so it does not need this sheet to stay open.
        sheet->close();
        if (linker)
            linker->link();
    });
    connect(off, &QAbstractButton::clicked, sheet, [sheet, linker] {
        sheet->close();
        if (linker)
            linker->unlink();
    });
    sheet->exec();
    return sheet;
}

// ---- TelegramLinkCard

TelegramLinkCard::TelegramLinkCard(AppIcon icon, const QColor &accent, const QString &title,
                                   const QString &subtitle, const QString &handle, const QString &link,
                                   bool lookUp, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent), m_link(link), m_lookUp(lookUp)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kTelegramLinkCardPadding);
    row->setSpacing(14);
    auto *iconView = new IconView(icon, kTelegramLinkCardIcon, TextTone::Primary, this);
    iconView->setColor(accent);
    row->addWidget(iconView);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, kTelegramLinkCardTitle, 700, TextTone::Primary, this));
    QLabel *sub = makeLabel(subtitle, kCardSubtitle, 400, TextTone::Secondary, this);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    auto *handleRow = new QHBoxLayout;
    handleRow->setSpacing(4);
    auto *small = new IconView(AppIcon::Telegram, 14, TextTone::Primary, this);
    small->setColor(AppAccent::telegram);
    handleRow->addWidget(small);
    QLabel *handleLabel = makeLabel(handle, kCardHandle, 600, TextTone::Primary, this);
    handleLabel->setObjectName(QStringLiteral("linkHandle"));
    handleRow->addWidget(handleLabel);
    handleRow->addStretch();
    texts->addLayout(handleRow);
    row->addLayout(texts, 1);
    auto *arrow = new IconView(AppIcon::ChevronRight, 20, TextTone::Hint, this);
    row->addWidget(arrow);
    // Must come after the children are created. The layouts add no widget level, so the direct
    // children are all of them, and with the attribute set a press on a label or icon lands on the
    // card itself.
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(this, &QAbstractButton::clicked, this, [this] { open(); });
}

// The look-up needs both the flag and a base URL set beforehand; lacking either, the card's own
// link is returned without a request. An empty published address also gives that link.
Task<QString> TelegramLinkCard::resolveUrl() const
{
    if (!m_lookUp || m_baseUrl.isEmpty())
        co_return m_link;
    const QString published = co_await applinks::teacherDesktop(m_baseUrl);
    // A published address of another scheme falls back to the card's own link.
    co_return !published.isEmpty() && profile::isOpenableLink(published) ? published : m_link;
}

Task<> TelegramLinkCard::open()
{
    QPointer<TelegramLinkCard> self(this);
    const QString url = co_await resolveUrl();
    // resolveUrl() checks a published address but returns the card's own link unchecked, so the
    // test here covers both.
    if (!self || !profile::isOpenableLink(url))
        co_return;
    try {
        co_await platform::launchUrl(url);
    } catch (...) {
        // A link the system cannot open: nothing happens.
    }
}

void TelegramLinkCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppAccent::withOpacity(m_accent, 0.3), 1));
    painter.setBrush(
        AppAccent::withOpacity(m_accent, isDown() ? kTelegramLinkCardTint * 2 : kTelegramLinkCardTint));
    // The half-pixel inset puts the centre line of the one-pixel border in the middle of the edge
    // pixels, which keeps it sharp and inside the widget. The fill goes from 0.10 to 0.20 opacity
    // while pressed.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
