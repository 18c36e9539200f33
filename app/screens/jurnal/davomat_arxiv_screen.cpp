/*
 * Lists the closed attendance periods of one group as cards and exports a chosen one as PDF or
 * Excel. load fetches the list into m_rows, and rebuild turns m_loading and m_rows into a progress
 * ring, an empty notice or a grid of cards. A card's button starts downloadArchive, which lets one
 * export run at a time and leaves the work to runDownload: ask for the format, fetch the details,
 * reshape the JSON and share the file. These steps are coroutines, so they check after a wait that
 * the screen still exists.
 */
#include "screens/jurnal/davomat_arxiv_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "services/api_service.h"
#include "state/guruh_state.h"
#include "theme/app_colors.h"
#include "utils/davomat_export.h"
#include "utils/export_format.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

using json::Json;

namespace {

constexpr int kCardHeight = 76;
constexpr int kDavomatArxivCardRadius = 16;
constexpr int kCalendarTile = 44;
constexpr int kCalendarIcon = 22;
constexpr int kDownloadIcon = 22;
constexpr int kDavomatArxivEmptyIcon = 56;
constexpr int kDavomatArxivRing = 32;
constexpr double kDavomatArxivTileTint = 0.12;

// A date text of the backend: ISO 8601 with or without time; the calendar day where the teacher is.
std::optional<QDate> readDate(const Json &object, const char *key)
{
    const Json *value = json::find(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = json::qstr(value->get<std::string>());
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid())
        moment = QDateTime::fromString(text, Qt::ISODate);
    // A text without a zone already counts as local and keeps its day. One with a zone is
    // converted first, as the day can change: 20:00 UTC on the 31st is 01:00 on the 1st at UTC+5.
    if (moment.isValid())
        return moment.timeSpec() == Qt::LocalTime ? moment.date() : moment.toLocalTime().date();
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

QString davomatArxivShownDate(const QDate &date)
{
    // Pads day and month to two digits, so day 5 of month 3 starts with 05.03.
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year());
}

class ArchiveCard : public QWidget {
public:
    ArchiveCard(const QString &period, QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(kCardHeight);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 8, 0);
        row->setSpacing(12);
        auto *tile = new QWidget(this);
        tile->setFixedSize(kCalendarTile, kCalendarTile);
        row->addWidget(tile);
        auto *icon = new IconView(AppIcon::DavomatCalendar, kCalendarIcon, TextTone::Accent, tile);
        icon->setGeometry((kCalendarTile - kCalendarIcon) / 2, (kCalendarTile - kCalendarIcon) / 2,
                          kCalendarIcon, kCalendarIcon);
        // The tile paints nothing itself. It is kept so that paintEvent can draw the tint at the
        // place the layout gave it, below the icon.
        m_tile = tile;
        auto *label = new TextLabel(period, this);
        label->setObjectName(QStringLiteral("archivePeriod"));
        label->setTextFormat(Qt::PlainText);
        AppTextStyles::apply(label, TextStyleName::Body1);
        row->addWidget(label, 1);
        download = new IconButton(AppIcon::DavomatDownload, kDownloadIcon, this);
        download->setObjectName(QStringLiteral("archiveDownload"));
        download->setTone(TextTone::Accent);
        download->setToolTip(QStringLiteral("Yuklab olish"));
        download->setAccessibleName(QStringLiteral("Yuklab olish ") + period);
        row->addWidget(download);
    }
    IconButton *download = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).card);
        // The half pixel inset centres the 1 pixel border on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDavomatArxivCardRadius,
                                kDavomatArxivCardRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kDavomatArxivTileTint));
        painter.drawRoundedRect(QRectF(m_tile->geometry()), 12, 12);
    }

private:
    QWidget *m_tile = nullptr;
};

} // namespace

DavomatArxivScreen::DavomatArxivScreen(Guruh guruh, QWidget *parent)
    : Page({.body = Body::Scroll, .appBar = true, .backArrow = true}, parent), m_guruh(std::move(guruh))
{
    setObjectName(QStringLiteral("DavomatArxivScreen"));
    bindStore<GuruhState>(&DavomatArxivScreen::refresh);
    retranslate();
    rebuild();
}

QString DavomatArxivScreen::periodText(const Json &row)
{
    const std::optional<QDate> start = readDate(row, "periodStart");
    const std::optional<QDate> end = readDate(row, "periodEnd");
    // One missing end is enough to show a lone dash, so half a period never appears.
    if (!start || !end)
        return QStringLiteral("—");
    return davomatArxivShownDate(*start) + QStringLiteral(" — ") + davomatArxivShownDate(*end);
}

void DavomatArxivScreen::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("O'tgan oy davomatlari"), QStringLiteral("Last month's attendance")));
}

void DavomatArxivScreen::refresh()
{
    load();
}

Task<> DavomatArxivScreen::load()
{
    QPointer<DavomatArxivScreen> self(this);
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    // Gives this load its own number. When refresh starts another one before the reply arrives,
    // the older reply no longer matches and is dropped, and the newest load alone ends the loading
    // state.
    const quint64 serial = ++m_loadSerial;
    m_loading = true;
    rebuild();
    ApiService &api = store->api;
    std::optional<Json> reply;
    try {
        reply = co_await api.getAttendanceArchives(m_guruh.id);
    } catch (...) {
    }
    // self comes first, because m_loadSerial belongs to the screen and cannot be read once that is
    // gone.
    if (!self || serial != m_loadSerial)
        co_return;
    m_loading = false;
    if (reply) {
        m_rows.clear();
        for (const Json &row : *reply)
            m_rows.append(row.is_object() ? row : Json::object());
    }
    rebuild();
}

void DavomatArxivScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    const int columns =
        isDesktopWidth(this)
            ? responsiveColumnCount(3, std::min(double(columnWidget()->width()), 1100.0), kCardWidth)
            : 1;
    // The layout handles a plain change of width; new cards are needed when the number of columns
    // changes.
    if (columns != m_columns)
        rebuild();
}

void DavomatArxivScreen::rebuild()
{
    // Deletes the old body at once with its cards and their connections. Do not call this from a
    // card's click handler, as the button would be destroyed while it is still sending its signal.
    delete m_body;
    m_body = new QWidget(columnWidget());
    column()->addWidget(m_body);
    auto *outer = new QVBoxLayout(m_body);
    outer->setContentsMargins(0, 0, 0, 0);
    if (m_loading) {
        outer->addSpacing(80);
        outer->addWidget(new ProgressRing(kDavomatArxivRing, AppAccent::violet, m_body), 0, Qt::AlignHCenter);
        return;
    }
    if (m_rows.isEmpty()) {
        outer->addSpacing(80);
        auto *icon = new IconView(AppIcon::DavomatHistory, kDavomatArxivEmptyIcon, TextTone::Hint, m_body);
        outer->addWidget(icon, 0, Qt::AlignHCenter);
        auto *text = new TextLabel(
            QStringLiteral(
                "Hali o'tgan oy davomati yo'q.\nJoriy oy tugagach, avtomatik shu yerga qo'shiladi."),
            m_body);
        text->setObjectName(QStringLiteral("archiveEmpty"));
        text->setAlignment(Qt::AlignCenter);
        AppTextStyles::apply(text, TextStyleName::Body1);
        setTextTone(text, TextTone::Secondary);
        outer->addWidget(text);
        return;
    }
    // resizeEvent compares against this value, so both places must use the same formula, or a
    // resize would rebuild although nothing changed.
    m_columns = isDesktopWidth(this)
                    ? responsiveColumnCount(3, std::min(double(columnWidget()->width()), 1100.0), kCardWidth)
                    : 1;
    auto *grid = new QGridLayout;
    grid->setSpacing(kGap);
    outer->addLayout(grid);
    for (int i = 0; i < m_rows.size(); ++i) {
        const Json &row = m_rows[i];
        const QString period = periodText(row);
        auto *card = new ArchiveCard(period, m_body);
        card->setObjectName(QStringLiteral("archiveCard"));
        // Fills the grid row by row: with 3 columns, card 4 goes to row 1, column 1, counted from
        // 0.
        grid->addWidget(card, i / m_columns, i % m_columns);
        const QString id = json::textFormOf(row, "id");
        connect(card->download, &QAbstractButton::clicked, this,
                [this, id, period] { downloadArchive(id, period); });
    }
    for (int c = 0; c < m_columns; ++c)
        grid->setColumnStretch(c, 1);
}

// The texts are taken by value because a reload during the export deletes the card whose click
// handler held them.
Task<> DavomatArxivScreen::downloadArchive(QString archiveId, QString period)
{
    if (m_exporting)
        co_return;
    QPointer<DavomatArxivScreen> self(this);
    m_exporting = true;
    // runDownload has several early returns; waiting for it here lets m_exporting be released in
    // one place for them all.
    co_await runDownload(archiveId, period);
    if (self)
        m_exporting = false;
}

Task<> DavomatArxivScreen::runDownload(QString archiveId, QString period)
{
    QPointer<DavomatArxivScreen> self(this);
    const std::optional<ExportFileFormat> format = co_await pickExportFormat(this);
    if (!self || !format)
        co_return;
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    // The store can go away during the request independently of the screen, so it is watched
    // separately and read again afterwards.
    QPointer<GuruhState> storeAlive(store);
    ApiService &api = store->api;
    std::optional<Json> detail;
    try {
        detail = co_await api.getAttendanceArchiveDetail(archiveId);
    } catch (...) {
    }
    if (!self || !storeAlive)
        co_return;
    store = storeAlive.data();
    if (!detail || !detail->is_object()) {
        showSnackBar(this, QStringLiteral("Arxivni yuklashda xatolik yuz berdi"), AppAccent::red,
                     kLongSnackMs);
        co_return;
    }
    DavomatExport input;
    const Json *data = json::find(*detail, "data");
    // A named object, so that content can refer to it when the reply has no usable data; the
    // searches below then find nothing and need no special case.
    const Json empty = Json::object();
    const Json &content = data && data->is_object() ? *data : empty;
    if (const Json *students = json::find(content, "students"); students && students->is_array()) {
        for (const Json &student : *students) {
            try {
                const Subscriber pupil = Subscriber::fromJson(student);
                input.pupils.append({pupil.id, pupil.firstName, pupil.lastName});
            } catch (...) {
                // A pupil that cannot be read is left out; the rest of the month still downloads.
            }
        }
    }
    if (const Json *attendance = json::find(content, "attendance"); attendance && attendance->is_object()) {
        for (auto pupil = attendance->begin(); pupil != attendance->end(); ++pupil) {
            if (!pupil.value().is_object())
                continue;
            // Creates the pupil's entry even when no day follows, then fills it with one mark text
            // per day key.
            QHash<QString, QString> &marks = input.attendance[json::qstr(pupil.key())];
            for (auto day = pupil.value().begin(); day != pupil.value().end(); ++day)
                marks.insert(json::qstr(day.key()), json::textForm(day.value()));
        }
    }
    if (const Json *days = json::find(content, "attendanceDates"); days && days->is_array())
        for (const Json &day : *days)
            input.days.append(json::textForm(day));
    // The days are sorted as text, which matches calendar order when they are written year first.
    std::sort(input.days.begin(), input.days.end());
    if (input.days.isEmpty())
        co_return;
    // The period is read from the reply itself, not from the data object inside it; a missing end
    // falls back to today.
    input.firstDay = readDate(*detail, "periodStart").value_or(QDate::currentDate());
    input.lastDay = readDate(*detail, "periodEnd").value_or(QDate::currentDate());
    // The group's name now, not the one it had when the month closed.
    const std::optional<Guruh> current = store ? store->find(m_guruh.id) : std::nullopt;
    // When the store no longer knows the group, the name this screen was opened with is used.
    input.groupName = current ? current->name : m_guruh.name;
    input.period = period;
    bool failed = false;
    try {
        if (*format == ExportFileFormat::pdf)
            co_await shareDavomatPdf(this, input);
        else
            co_await shareDavomatExcel(this, input);
    } catch (...) {
        // The failure is just noted here and reported below, after checking that the screen
        // survived the wait.
        failed = true;
    }
    if (self && failed)
        showSnackBar(this,
                     tr2(this, QStringLiteral("Faylni yaratishda xatolik yuz berdi"),
                         QStringLiteral("Could not create the file")),
                     AppAccent::red, kLongSnackMs);
}
