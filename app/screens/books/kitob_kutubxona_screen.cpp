/*
 * Lists saved book templates from the API and lets the user open or delete one. load() fills
 * m_templates or m_error, and rebuild() draws the whole body again from m_loading, m_error and
 * m_templates, so a change to them has to be followed by a rebuild(). open() fetches one template
 * and closes the screen with its payload as the result; remove() asks, deletes through the API and
 * then drops the row here. After a wait the coroutines check that the screen is still shown before
 * they touch it.
 */
#include "screens/books/kitob_kutubxona_screen.h"

#include "models/date_time.h"
#include "screens/courses/misollar_shared.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_theme.h"
#include "widgets/app_icons.h"
#include "widgets/arith_controls.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kKitobKutubxonaRowRadius = 14;
constexpr int kKitobKutubxonaSpinner = 32;
constexpr double kKitobKutubxonaNameSize = 14;
constexpr double kKitobKutubxonaDateSize = 11.5;
constexpr double kStateSize = 14;
const QColor kDarkRed(0xB9, 0x1C, 0x1C);

void kitobKutubxonaSnack(QWidget *anchor, const QString &text)
{
    showSnackBar(anchor, text, SnackKind::Info, kLongSnackMs);
}

QString kitobKutubxonaTextOf(const json::Json &row, const char *key)
{
    // A missing key and a value that is not a string both give an empty text, so a row with a
    // numeric id is treated as having none.
    const json::Json *value = json::find(row, key);
    return value && value->is_string() ? json::qstr(value->get<std::string>()) : QString();
}

class RowCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(colors.card);
        // A 1-pixel pen is centred on its path, so the path is moved in by half a pixel: on a card
        // 100 wide it runs from 0.5 to 99.5, and the border fills whole pixels instead of being
        // cut at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kKitobKutubxonaRowRadius,
                                kKitobKutubxonaRowRadius);
    }
};

} // namespace

KitobKutubxonaScreen::KitobKutubxonaScreen(QWidget *parent)
    : PremiumScaffold(QStringLiteral("Kutubxona"), parent)
{
    setObjectName(QStringLiteral("KitobKutubxonaScreen"));
    bindStore<ApiService>();
    // Draws the body before the service is there. load() runs from whenBound(), whose callback
    // goes through a QPointer in case the screen is gone by then.
    rebuild();
    QPointer<KitobKutubxonaScreen> self(this);
    whenBound<ApiService>([self](ApiService &) {
        if (self)
            self->load();
    });
}

QString KitobKutubxonaScreen::dateLine(const json::Json &createdAt)
{
    const QString text =
        createdAt.is_string() ? json::qstr(createdAt.get<std::string>()) : json::textForm(createdAt);
    const std::optional<DateTime> at = DateTime::parse(text);
    if (!at)
        return QString();
    // Shown in the user's own time zone: an instant of 5 March 2026, 09:07 UTC reads 05.03.2026,
    // 14:07 at UTC+5. Text that does not parse has already given an empty line.
    return at->toLocal().toQDateTime().toString(QStringLiteral("dd.MM.yyyy, HH:mm"));
}

QStringList KitobKutubxonaScreen::templateIds() const
{
    QStringList ids;
    for (const json::Json &row : m_templates)
        ids << kitobKutubxonaTextOf(row, "id");
    return ids;
}

// The pointer leads into m_templates and is valid only until load() or remove() replaces that
// list. If an id occurs twice, the first row is returned.
const json::Json *KitobKutubxonaScreen::templateById(const QString &id) const
{
    for (const json::Json &row : m_templates)
        if (kitobKutubxonaTextOf(row, "id") == id)
            return &row;
    return nullptr;
}

Task<> KitobKutubxonaScreen::load()
{
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    QPointer<KitobKutubxonaScreen> self(this);
    m_loading = true;
    m_error.reset();
    rebuild();
    try {
        json::Json list = co_await api->getArifmetikaBookTemplates();
        if (!isStillShown(self))
            co_return;
        // An answer that is not an array counts as an empty library, so rebuild() can rely on a
        // list and shows the empty note.
        m_templates = list.is_array() ? std::move(list) : json::Json::array();
    } catch (const AppError &error) {
        if (!isStillShown(self))
            co_return;
        m_error = QStringLiteral("Kutubxona yuklanmadi: ") + error.text();
    }
    m_loading = false;
    rebuild();
}

Task<> KitobKutubxonaScreen::open(QString id)
{
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    QPointer<KitobKutubxonaScreen> self(this);
    try {
        const json::Json stored = co_await api->getArifmetikaBookTemplate(id);
        if (!isStillShown(self))
            co_return;
        const json::Json *payload = json::find(stored, "payload");
        if (!payload || !payload->is_object())
            throw FormatError(QStringLiteral("the template has no payload"));
        // The payload travels as JSON text in the result of popScreen(), so whoever receives it
        // has to parse it.
        if (Navigator *navigator = Navigator::of(this))
            navigator->popScreen(this, QString::fromStdString(payload->dump()));
    } catch (const AppError &error) {
        if (isStillShown(self))
            kitobKutubxonaSnack(this, QStringLiteral("Ochilmadi: ") + error.text());
    }
}

Task<> KitobKutubxonaScreen::remove(QString id)
{
    const json::Json *row = templateById(id);
    if (!row)
        co_return;
    QPointer<KitobKutubxonaScreen> self(this);
    // row is used only to build the question, before the wait begins. m_templates may be replaced
    // while the dialog is open, so what follows works from id alone.
    const bool yes = co_await showConfirmDialog(
        this, QStringLiteral("Kitobni o'chirish"),
        QStringLiteral("\"") + kitobKutubxonaTextOf(*row, "name") +
            QStringLiteral("\" kutubxonadan butunlay o'chiriladi. Davom etilsinmi?"),
        QStringLiteral("Bekor qilish"), QStringLiteral("O'chirish"), true);
    if (!yes || !isStillShown(self))
        co_return;
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    try {
        // The API goes first: if the call fails with an AppError, the list on the screen stays as
        // it was.
        co_await api->deleteArifmetikaBookTemplate(id);
    } catch (const AppError &error) {
        if (isStillShown(self))
            kitobKutubxonaSnack(this, QStringLiteral("O'chirilmadi: ") + error.text());
        co_return;
    }
    if (!isStillShown(self))
        co_return;
    // Drops the row locally instead of loading again, keeping the order: ids a, b, c without b
    // leave a, c. Removing the last one leaves an empty array, which rebuild() shows as the empty
    // note.
    json::Json kept = json::Json::array();
    for (const json::Json &each : m_templates)
        if (kitobKutubxonaTextOf(each, "id") != id)
            kept.push_back(each);
    m_templates = std::move(kept);
    rebuild();
}

void KitobKutubxonaScreen::rebuild()
{
    clearBody();
    QVBoxLayout *column = body();
    column->setSpacing(misollar::kRowGap);
    // The states are tried in order and each ends the method, so a load in progress hides the
    // rows, and an error hides rows left from an earlier load.
    if (m_loading) {
        auto *ring = new ProgressRing(kKitobKutubxonaSpinner, AppAccent::violet);
        ring->setObjectName(QStringLiteral("librarySpinner"));
        column->addWidget(ring, 0, Qt::AlignHCenter);
        return;
    }
    if (m_error) {
        QLabel *error = makeLabel(*m_error, kStateSize, 500, TextTone::Primary);
        error->setObjectName(QStringLiteral("libraryError"));
        error->setWordWrap(true);
        QPalette palette = error->palette();
        palette.setColor(QPalette::WindowText, kDarkRed);
        error->setPalette(palette);
        error->setProperty("fixedColor", kDarkRed);
        column->addWidget(error);
        return;
    }
    if (m_templates.empty()) {
        QLabel *empty = makeLabel(QStringLiteral("Hali hech qanday kitob saqlanmagan"), kStateSize, 500,
                                  TextTone::Secondary);
        empty->setObjectName(QStringLiteral("libraryEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        return;
    }
    QPointer<KitobKutubxonaScreen> self(this);
    for (const json::Json &row : m_templates) {
        // The handlers below copy id, because row refers into m_templates and a later load() or
        // remove() replaces that list.
        const QString id = kitobKutubxonaTextOf(row, "id");
        const QString name = kitobKutubxonaTextOf(row, "name");
        auto *card = new RowCard;
        auto *line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 8, 12);
        line->setSpacing(12);
        auto *icon = new IconView(AppIcon::Book, 26, TextTone::Primary);
        icon->setColor(AppAccent::violet);
        line->addWidget(icon, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel *title = makeLabel(name, kKitobKutubxonaNameSize, 600, TextTone::Primary);
        title->setObjectName(QStringLiteral("templateName"));
        title->setWordWrap(true);
        const json::Json *created = json::find(row, "createdAt");
        QLabel *date = makeLabel(created ? dateLine(*created) : QString(), kKitobKutubxonaDateSize, 400,
                                 TextTone::Secondary);
        date->setObjectName(QStringLiteral("templateDate"));
        texts->addWidget(title);
        texts->addWidget(date);
        line->addLayout(texts, 1);
        auto *tap = new HoverScale(card);
        tap->setObjectName(QStringLiteral("template_") + id);
        tap->setAccessibleName(name.isEmpty() ? QStringLiteral("Kitob") : name);
        tap->onTap = [self, id] {
            if (self)
                self->open(id);
        };
        auto *remove = new HoverIconButton(AppIcon::Delete, [self, id] {
            if (self)
                self->remove(id);
        });
        remove->setObjectName(QStringLiteral("deleteTemplate"));
        remove->setAccessibleName(QStringLiteral("O'chirish"));
        remove->setToolTip(QStringLiteral("O'chirish"));
        line->addWidget(remove, 0, Qt::AlignVCenter);
        column->addWidget(tap);
    }
}
