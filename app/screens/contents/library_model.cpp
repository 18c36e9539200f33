/*
 * Decides what the contents library shows and offers, as plain values with no widgets. Two
 * constant tables describe the categories and the status tabs, and the free functions read them to
 * build action sheets, links, labels and empty messages. LibraryModel keeps the current category,
 * query, selection and folders, and its filters combine that state with the rows a caller hands
 * in, since it stores no rows itself. Select a category before applying its folder lists, because
 * lists asked for under another category are refused. A results reply goes through readResults
 * first, then its rows can be sorted and summed up.
 */
#include "screens/contents/library_model.h"

#include "async/awaiters.h"
#include "services/errors.h"

#include <algorithm>
#include <cmath>

namespace library {

namespace {

// The library's own accents: status badges, sheet rows and result marks.
const QColor kLibraryModelGreen{0x10, 0xB9, 0x81};
const QColor kSlate{0x94, 0xA3, 0xB8};
const QColor kViolet{0x8B, 0x5C, 0xF6};
const QColor kLibraryModelAmber{0xF5, 0x9E, 0x0B};
const QColor kBrand{0x6C, 0x63, 0xFF};
const QColor kSky{0x0E, 0xA5, 0xE9};
const QColor kLibraryModelGold{0xEA, 0xB3, 0x08};
const QColor kSteel{0x64, 0x74, 0x8B};
const QColor kLibraryModelRed{0xEF, 0x44, 0x44};

// The rows stand in the order of the Cat enum, because info() uses the enum value as an index. A
// category added or moved in one place must be added or moved in the other, or lookups return a
// neighbour's rules.
const std::array<CatInfo, 8> kLibraryModelCategories{{
    {Cat::kurslar, "kurslar", "Kurslar", "📚", "kurs yo'q", "course", "kurs", true, true},
    {Cat::darslar, "darslar", "Alohida darslar", "📗", "alohida dars yo'q", "lesson", "dars", true, true},
    {Cat::masalalar, "masalalar", "Testlar ishlanishi", "📐", "Testlar ishlanishi yo'q", "practice", "masala",
     true, true},
    {Cat::testlar, "testlar", "Testlar", "📋", "test yo'q", "test", "test", true, true},
    {Cat::jonli, "jonli", "Jonli testlar", "🎯", "jonli test yo'q", "live_test", "jonli", true, false},
    {Cat::maqolalar, "maqolalar", "Maqola yoki postlar", "📝", "maqola yoki post yo'q", "article", "maqola",
     false, true},
    {Cat::reklama, "reklama", "Reklamalar", "📣", "reklama yo'q", nullptr, "reklama", false, true},
    {Cat::kitoblar, "kitoblar", "Kitoblar", "📖", "kitob yo'q", "book", "kitob", false, false},
}};

// The tab without a status stands for every status. The draft tab must stay at index 1, where
// tabLabel looks for its fallback.
const std::array<StatusTab, 5> kLibraryModelTabs{{
    {std::nullopt, "Barchasi"},
    {QStringLiteral("draft"), "Qoralama"},
    {QStringLiteral("published"), "Nashr etilgan"},
    {QStringLiteral("archived"), "Arxivlangan"},
    {QStringLiteral("scheduled"), "Rejalashtirilgan"},
}};

// Pads with a leading zero, so 7 becomes "07". Longer numbers are kept whole.
QString two(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Nearest whole number, halves upwards.
long long roundHalfUp(double value)
{
    return static_cast<long long>(std::floor(value + 0.5));
}

} // namespace

const std::array<CatInfo, 8> &categories()
{
    return kLibraryModelCategories;
}

const CatInfo &info(Cat cat)
{
    return kLibraryModelCategories[static_cast<std::size_t>(cat)];
}

const std::array<StatusTab, 5> &statusTabs()
{
    return kLibraryModelTabs;
}

// Compares optionals, so no status matches the first tab. A status that has no tab gets the draft
// label.
QString tabLabel(const std::optional<QString> &status)
{
    for (const StatusTab &tab : kLibraryModelTabs) {
        if (tab.status == status)
            return u(tab.label);
    }
    return u(kLibraryModelTabs[1].label);
}

// A key that is missing or null gives an empty string, so a partial object still makes a folder.
// Values that are not strings go through json::textForm.
Folder Folder::fromJson(const json::Json &object)
{
    auto text = [&object](const char *key) {
        const json::Json *value = json::find(object, key);
        return value && !value->is_null() ? json::textForm(*value) : QString();
    };
    return {text("id"), text("name"), text("category"), text("status")};
}

// Appends in display order, so moving a block moves its row in the sheet. For example, a free
// published test outside a folder gets Homework, Share, ShareTest, ArchivePublished, Top,
// MoveToFolder and Delete. A status other than the four known ones counts as unpublished, but gets
// no archive row.
QList<ActionRow> actionRows(Cat cat, const QString &status, bool isFree, bool inFolder)
{
    const bool published = status == QLatin1String("published");
    const bool archived = status == QLatin1String("archived");
    QList<ActionRow> rows;
    rows.append({Action::Homework, QStringLiteral("Vazifa qilib berish"), kLibraryModelGreen});
    if ((published || archived) && cat != Cat::reklama)
        rows.append({Action::Share, QStringLiteral("Ulashish"), kSky});
    // Books have no editor: a row that opens nothing is left out.
    if (!published && cat != Cat::kitoblar)
        rows.append({Action::Edit, QStringLiteral("Tahrir qilish"), kBrand});
    if (cat == Cat::testlar)
        rows.append({Action::ShareTest, QStringLiteral("Boshqa ustozga ulashish"), kViolet});
    if (!published)
        rows.append({Action::Publish, QStringLiteral("Nashr etish"), kLibraryModelGreen});
    if (published)
        rows.append({Action::ArchivePublished, QStringLiteral("Nashr etishni tugatib, arxivlash"), kSlate});
    if (status == QLatin1String("draft") || status == QLatin1String("scheduled"))
        rows.append({Action::Archive, QStringLiteral("Arxivlash"), kSlate});
    if (!published)
        rows.append({Action::Schedule, QStringLiteral("Nashr etishni rejalashtirish"), kViolet});
    if (published)
        rows.append({Action::Top, QStringLiteral("TOP'ga chiqarish"), kLibraryModelGold});
    // The same two statuses that passFolder filters by: content in other statuses is listed
    // without regard to folders, so moving it is not offered.
    if (info(cat).folders && (published || archived)) {
        if (inFolder) {
            rows.append({Action::TakeOutOfFolder, QStringLiteral("Papkadan chiqarish"), kSteel});
            rows.append({Action::MoveToOtherFolder, QStringLiteral("Boshqa papkaga o'tkazish"), kBrand});
        } else {
            rows.append({Action::MoveToFolder, QStringLiteral("Papkaga ko'chirish"), kBrand});
        }
    }
    if (!isFree)
        rows.append({Action::Sell, QStringLiteral("Sotish"), kLibraryModelGreen});
    rows.append({Action::Delete, QStringLiteral("O'chirish"), kLibraryModelRed});
    return rows;
}

// Edit and remove are offered at every status. The middle row switches between publishing and
// archiving, and any status but "published" gets the publish row.
QList<ActionRow> sharedActionRows(const QString &status)
{
    QList<ActionRow> rows;
    rows.append({Action::SharedEdit, QStringLiteral("Tahrir qilish"), kBrand});
    if (status != QLatin1String("published"))
        rows.append({Action::SharedPublish, QStringLiteral("Nashr etish"), kLibraryModelGreen});
    else
        rows.append({Action::SharedArchive, QStringLiteral("Arxivlash"), kSlate});
    rows.append({Action::SharedRemove, QStringLiteral("O'chirish (faqat ro'yxatimdan)"), kLibraryModelRed});
    return rows;
}

// A category with a null linkKind, such as reklama, gives an empty string, which callers can test
// for. A lesson with id 42 gives the base URL followed by "/go/content/lesson/42". The base is
// joined as it is, so it should not end in a slash.
QString shareLink(const QString &baseUrl, Cat cat, const QString &id)
{
    const char *kind = info(cat).linkKind;
    if (!kind)
        return {};
    return baseUrl + QStringLiteral("/go/content/") + QLatin1String(kind) + QLatin1Char('/') + id;
}

QString shareText(const QString &title, const QString &link)
{
    return QLatin1Char('"') + title + QLatin1Char('"') + u(" — Tovrel ilovasida ko'ring: ") + link;
}

// An unknown status reads as a draft, in step with the fallbacks of tabLabel and statusColor.
QString statusLabel(const QString &status)
{
    if (status == QLatin1String("published"))
        return QStringLiteral("Nashr etilgan");
    if (status == QLatin1String("archived"))
        return QStringLiteral("Arxivlangan");
    if (status == QLatin1String("scheduled"))
        return QStringLiteral("Rejalashtirilgan");
    return QStringLiteral("Qoralama");
}

QColor statusColor(const QString &status)
{
    if (status == QLatin1String("published"))
        return kLibraryModelGreen;
    if (status == QLatin1String("archived"))
        return kSlate;
    if (status == QLatin1String("scheduled"))
        return kViolet;
    return kLibraryModelAmber;
}

// Rounds to whole thousands with halves going up: 12500 gives "13K" and 400 gives "0K". The price
// is ignored when the content is free.
QString priceText(bool isFree, double price)
{
    if (isFree)
        return QStringLiteral("Bepul");
    return QString::number(roundHalfUp(price / 1000.0)) + QLatin1Char('K');
}

QString fmtDate(const DateTime &date)
{
    return two(date.day()) + QLatin1Char('.') + two(date.month()) + QLatin1Char('.') +
           QString::number(date.year());
}

QString fmtDateTime(const DateTime &date)
{
    return fmtDate(date) + QLatin1Char(' ') + two(date.hour()) + QLatin1Char(':') + two(date.minute());
}

// The slot `to` counts positions before the row is taken out. With a, b, c, d, moving from 1 to 3
// takes out b, leaves a, c, d, and inserts at 2, giving a, c, b, d. An invalid `from` returns the
// list unchanged.
QStringList reordered(QStringList ids, int from, int to)
{
    if (from < 0 || from >= ids.size())
        return ids;
    const QString moved = ids.takeAt(from);
    // Taking the row out shifts every later slot down by one, so a downward move needs one less.
    // Dropping a row into its own slot or the one right after it therefore changes nothing.
    const int at = from < to ? to - 1 : to;
    ids.insert(std::clamp(at, 0, static_cast<int>(ids.size())), moved);
    return ids;
}

int clampedQuestionCount(qint64 count)
{
    // Clamps while still 64 bits wide, so a huge count becomes 50 and cannot wrap in the cast.
    return static_cast<int>(std::clamp<qint64>(count, 5, 50));
}

// The query wins over the status, so a failed search names what was searched even on a status tab.
// With neither, the message is general and leaves the noun out.
QString emptyMessage(const QString &query, const QString &noun, const std::optional<QString> &status)
{
    if (!query.isEmpty())
        return QLatin1Char('"') + query + QLatin1Char('"') + QStringLiteral(" bo'yicha ") + noun;
    if (!status)
        return QStringLiteral("Hozircha kontent mavjud emas");
    return tabLabel(status) + QStringLiteral(" holatda ") + noun;
}

// The query and the paid-only switch carry over to the new category. The folder lists also stay
// until applyFolders or clearFolders replaces them.
void LibraryModel::selectCat(Cat cat)
{
    m_cat = cat;
    exitMultiSelect();
    m_sharedMode = false;
    m_openFolder.reset();
}

// m_query is already trimmed and in lower case from setQuery, so only the title needs lowering
// here.
bool LibraryModel::passesQuery(const QString &title) const
{
    return m_query.isEmpty() || title.toLower().contains(m_query);
}

// Drops the selection as well, so entering the mode again starts with nothing selected.
void LibraryModel::exitMultiSelect()
{
    m_multiSelect = false;
    m_selection.clear();
}

void LibraryModel::toggleSelect(const QString &id)
{
    // removeOne reports whether the id was there, so one call both tests and deselects. An id is
    // never held twice, and new ones go to the end, which keeps the selection order.
    if (!m_selection.removeOne(id))
        m_selection.append(id);
}

// Filters a copy and leaves m_selection as it was, so ids whose rows are gone stay selected until
// cleared. Each selected id scans the rows until it is found.
QStringList LibraryModel::selectionIn(const QList<Row> &rows) const
{
    QStringList kept;
    for (const QString &id : m_selection) {
        if (std::any_of(rows.begin(), rows.end(), [&id](const Row &row) { return row.id == id; }))
            kept.append(id);
    }
    return kept;
}

// A row must pass the query, status, price and folder rules together, and the kept rows stay in
// their given order. The rows must belong to the current category, because the paid and folder
// rules are read from m_cat.
QList<Row> LibraryModel::visible(const QList<Row> &rows, const std::optional<QString> &status) const
{
    const CatInfo &cat = info(m_cat);
    QList<Row> shown;
    for (const Row &row : rows) {
        if (!passesQuery(row.title))
            continue;
        if (status && row.status != *status)
            continue;
        // The switch stays on across categories, so a category without the paid rule has to ignore
        // it here.
        if (cat.paidRule && m_paidOnly && row.isFree)
            continue;
        if (!passFolder(row.id, status))
            continue;
        shown.append(row);
    }
    return shown;
}

// Counts the rows as given, without the query, paid-only or folder filters, so the number can
// exceed what visible() returns.
int LibraryModel::statusCount(const QList<Row> &rows, const std::optional<QString> &status)
{
    if (!status)
        return static_cast<int>(rows.size());
    return static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [&status](const Row &row) { return row.status == *status; }));
}

// An empty optional never equals a string, so the tab of all statuses does not drag. A reorder in
// flight is not considered here; reordering() tells that apart.
bool LibraryModel::reorderable(const std::optional<QString> &status) const
{
    return status == QLatin1String("published") && !m_openFolder && m_cat != Cat::kitoblar;
}

// Tests the status of the list, not of the row. On the tab of all statuses, foldered content
// therefore stays visible, while the published and archived lists show it only inside its folder.
bool LibraryModel::passFolder(const QString &id, const std::optional<QString> &status) const
{
    if (!info(m_cat).folders)
        return true;
    if (status != QLatin1String("published") && status != QLatin1String("archived"))
        return true;
    const std::optional<QString> folder = folderOf(id);
    // With a folder open, only its own content passes. Otherwise only content without a folder
    // does, so an item is not listed both beside and inside its folder.
    if (m_openFolder)
        return folder == m_openFolder->id;
    return !folder;
}

QList<Folder> LibraryModel::foldersFor(const QString &status) const
{
    if (status == QLatin1String("published"))
        return m_published;
    if (status == QLatin1String("archived"))
        return m_archived;
    return {};
}

// Returns false and changes nothing when the reply is for another category, so a slow load cannot
// put its folders under the category now shown.
bool LibraryModel::applyFolders(Cat askedFor, QList<Folder> published, QList<Folder> archived)
{
    if (askedFor != m_cat)
        return false;
    m_published = std::move(published);
    m_archived = std::move(archived);
    return true;
}

void LibraryModel::clearFolders()
{
    m_published.clear();
    m_archived.clear();
}

// Content without a folder is kept with an empty value. Rows that are not objects or have no id
// are skipped, a later row with the same id replaces the earlier one, and a reply that is not an
// array gives an empty map.
QHash<QString, std::optional<QString>> LibraryModel::folderMapFrom(const json::Json &rows)
{
    QHash<QString, std::optional<QString>> map;
    if (!rows.is_array())
        return map;
    for (const json::Json &row : rows) {
        if (!row.is_object())
            continue;
        const json::Json *id = json::find(row, "id");
        if (!id || id->is_null())
            continue;
        const json::Json *folder = json::find(row, "folderId");
        map.insert(json::textForm(*id),
                   folder && !folder->is_null() ? std::optional(json::textForm(*folder)) : std::nullopt);
    }
    return map;
}

void LibraryModel::setFolderMap(QHash<QString, std::optional<QString>> map)
{
    // The new map is in place before the old one is handed off, so lookups right after this call
    // already see the new folders.
    QHash<QString, std::optional<QString>> old = std::exchange(m_folderMap, std::move(map));
    if (!old.isEmpty())
        async::dropOnWorker(std::move(old));
}

// Changes one entry without a reload. An empty folderId takes the content out of its folder but
// keeps its key in the map.
void LibraryModel::setFolderOf(const QString &contentId, std::optional<QString> folderId)
{
    m_folderMap.insert(contentId, std::move(folderId));
}

std::optional<QString> LibraryModel::folderOf(const QString &contentId) const
{
    // An unknown id gives an empty optional, the same answer as content known to have no folder.
    return m_folderMap.value(contentId);
}

// Walks the whole map at each call and counts every content in the folder, whatever the filters
// hide.
int LibraryModel::folderCount(const QString &folderId) const
{
    return static_cast<int>(
        std::count_if(m_folderMap.begin(), m_folderMap.end(),
                      [&folderId](const std::optional<QString> &f) { return f == folderId; }));
}

// Renames only the open copy. The folder's entry in the published or archived list keeps its old
// name until those lists are applied again.
void LibraryModel::renameOpenFolder(const QString &folderId, const QString &name)
{
    if (m_openFolder && m_openFolder->id == folderId)
        m_openFolder->name = name;
}

// Each field has a fallback, so a damaged result still gives a row: a placeholder name, zero
// figures, and the current time, which places a result without a readable date among the latest.
TestNatija TestNatija::fromJson(const json::Json &object, int questionCount)
{
    TestNatija row;
    row.fullName = QStringLiteral("Noma'lum");
    if (const json::Json *name = json::find(object, "fullName"); name && name->is_string())
        row.fullName = json::qstr(name->get<std::string>());
    row.completedAt = DateTime::now();
    if (const json::Json *at = json::find(object, "completedAt"); at && at->is_string()) {
        if (std::optional<DateTime> parsed = DateTime::parse(json::qstr(at->get<std::string>())))
            row.completedAt = *parsed;
    }
    auto whole = [&object](const char *key) {
        const json::Json *value = json::find(object, key);
        if (!value || !value->is_number())
            return 0;
        const double number = value->get<double>();
        // Drops the fraction and clamps before the cast, because converting a double outside the
        // range of int is undefined. 12.9 becomes 12.
        return std::isfinite(number) ? static_cast<int>(std::clamp(std::trunc(number), -1e9, 1e9)) : 0;
    };
    row.correctCount = whole("correctCount");
    row.seconds = whole("totalTimeSeconds");
    row.questionCount = questionCount;
    return row;
}

// Throws TypeError when the reply is not an object. Inside an object, a missing count keeps the
// fallback, a missing list gives no rows, and entries that are not objects are skipped.
ResultsReply readResults(const json::Json &reply, int fallback)
{
    ResultsReply read;
    read.questionCount = fallback;
    if (!reply.is_object())
        throw TypeError(QStringLiteral("results reply is not an object"));
    // The count must be settled before the rows are read, because each row stores a copy of it.
    if (const json::Json *count = json::find(reply, "questionCount"); count && count->is_number())
        read.questionCount = static_cast<int>(std::clamp(std::trunc(count->get<double>()), 0.0, 1e6));
    if (const json::Json *results = json::find(reply, "results"); results && results->is_array()) {
        for (const json::Json &item : *results) {
            if (item.is_object())
                read.rows.append(TestNatija::fromJson(item, read.questionCount));
        }
    }
    return read;
}

// Any mode other than 1 sorts by score. The sort is stable, so results that tie on every key keep
// the order they came in.
QList<TestNatija> sortedResults(QList<TestNatija> rows, int mode)
{
    if (mode == 1) {
        std::stable_sort(rows.begin(), rows.end(), [](const TestNatija &a, const TestNatija &b) {
            return a.completedAt > b.completedAt;
        });
        return rows;
    }
    std::stable_sort(rows.begin(), rows.end(), [](const TestNatija &a, const TestNatija &b) {
        if (a.correctCount != b.correctCount)
            return a.correctCount > b.correctCount;
        if (a.seconds != b.seconds)
            return a.seconds < b.seconds;
        return a.completedAt < b.completedAt;
    });
    return rows;
}

// The average is the mean of each row's own ratio, scaled to questionCount. Scores of 8 and 6 out
// of 10 give 0.8 and 0.6, a mean of 0.7, and "7/10".
ResultFigures resultFigures(const QList<TestNatija> &rows, int questionCount)
{
    double ratioSum = 0;
    int best = 0;
    for (const TestNatija &row : rows) {
        // A row without questions would divide by zero, so it adds nothing to the sum, yet it
        // still counts as a participant and lowers the mean.
        if (row.questionCount > 0)
            ratioSum += static_cast<double>(row.correctCount) / row.questionCount;
        best = std::max(best, row.correctCount);
    }
    const double mean = rows.isEmpty() ? 0 : ratioSum / rows.size();
    const QString of = QLatin1Char('/') + QString::number(questionCount);
    return {static_cast<int>(rows.size()), QString::number(roundHalfUp(mean * questionCount)) + of,
            QString::number(best) + of};
}

// Rounds to the nearest percent: 2 of 3 gives 67. Zero questions give 0 instead of a division by
// zero.
int percentOf(int correct, int questionCount)
{
    if (questionCount <= 0)
        return 0;
    return static_cast<int>(roundHalfUp(100.0 * correct / questionCount));
}

// Both limits are inclusive and the higher one is tested first. Out of 20 questions, 17 is green,
// 12 to 16 amber, and 11 or fewer red.
QColor scoreColor(int correct, int questionCount)
{
    if (questionCount <= 0)
        return kLibraryModelRed;
    const double ratio = static_cast<double>(correct) / questionCount;
    if (ratio >= 0.85)
        return kLibraryModelGreen;
    if (ratio >= 0.6)
        return kLibraryModelAmber;
    return kLibraryModelRed;
}

// Minutes are not split into hours and seconds are not padded, so 3700 gives "61m 40s".
QString durationText(int seconds)
{
    return QString::number(seconds / 60) + QStringLiteral("m ") + QString::number(seconds % 60) +
           QLatin1Char('s');
}

} // namespace library
