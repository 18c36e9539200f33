#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The contents library's state and rules, without widgets: categories, status tabs, the title
// query, the paid-only switch, multi-select, the shared mode, folders and the action rows.
namespace library {

enum class Cat { kurslar, darslar, masalalar, testlar, jonli, maqolalar, reklama, kitoblar };

struct CatInfo {
    Cat cat;
    const char *name;         // also the category text of folders
    const char *label;        // chip label
    const char *emoji;        // chip emoji
    const char *noun;         // the end of the empty message
    const char *linkKind;     // share links; null: no link
    const char *homeworkKind; // the kind word of the homework shortcut
    bool paidRule;            // the paid-only switch applies
    bool folders;             // the category has folders
};

const std::array<CatInfo, 8> &categories();
const CatInfo &info(Cat cat);

struct StatusTab {
    std::optional<QString> status;
    const char *label;
};
const std::array<StatusTab, 5> &statusTabs();
// The label of a status tab's status ("Qoralama" for "draft").
QString tabLabel(const std::optional<QString> &status);

// One content as the library filters it, whatever its kind.
struct Row {
    QString id;
    QString title;
    QString status;
    bool isFree = true;
};

struct Folder {
    QString id;
    QString name;
    QString category;
    QString status;

    static Folder fromJson(const json::Json &object);
    bool operator==(const Folder &) const = default;
};

// The rows of an action sheet, by what they do.
enum class Action {
    Homework,
    Share,
    Edit,
    ShareTest,
    Publish,
    ArchivePublished,
    Archive,
    Schedule,
    Top,
    MoveToFolder,
    TakeOutOfFolder,
    MoveToOtherFolder,
    Sell,
    Delete,
    // The shared-test sheet.
    SharedEdit,
    SharedPublish,
    SharedArchive,
    SharedRemove,
};

struct ActionRow {
    Action action;
    QString label;
    QColor color;
};

// The rows of a content's sheet, in order, for its kind, status, price and folder.
QList<ActionRow> actionRows(Cat cat, const QString &status, bool isFree, bool inFolder);
// The rows of a shared test's sheet.
QList<ActionRow> sharedActionRows(const QString &status);

// The backend base URL, "/go/content/", the kind and the id; empty for a kind without links.
QString shareLink(const QString &baseUrl, Cat cat, const QString &id);
QString shareText(const QString &title, const QString &link);

QString statusLabel(const QString &status);
QColor statusColor(const QString &status);
// "Bepul", or the price in thousands with "K".
QString priceText(bool isFree, double price);
QString fmtDate(const DateTime &date);
QString fmtDateTime(const DateTime &date);

// Ids of the shown rows after moving the row at `from` to the drop slot `to`.
QStringList reordered(QStringList ids, int from, int to);
// The question count a results sheet starts with for a test or a live test: 5 to 50.
int clampedQuestionCount(qint64 count);

// The empty message of a list: the query, or the status tab's label, and the category's noun.
QString emptyMessage(const QString &query, const QString &noun, const std::optional<QString> &status);

class LibraryModel {
public:
    Cat cat() const { return m_cat; }
    // A category change leaves multi-select, the shared mode and the open folder.
    void selectCat(Cat cat);

    const QString &query() const { return m_query; }
    void setQuery(const QString &text) { m_query = text.trimmed().toLower(); }
    bool passesQuery(const QString &title) const;

    bool paidOnly() const { return m_paidOnly; }
    void setPaidOnly(bool on) { m_paidOnly = on; }

    bool multiSelect() const { return m_multiSelect; }
    void enterMultiSelect() { m_multiSelect = true; }
    void exitMultiSelect();
    const QStringList &selection() const { return m_selection; }
    void toggleSelect(const QString &id);
    void clearSelection() { m_selection.clear(); }
    // The selected ids that are still rows of `rows`, in selection order.
    QStringList selectionIn(const QList<Row> &rows) const;

    bool sharedMode() const { return m_sharedMode; }
    void setSharedMode(bool on) { m_sharedMode = on; }

    // Rows of the current category that a list of `status` (none: every status) shows.
    QList<Row> visible(const QList<Row> &rows, const std::optional<QString> &status) const;
    static int statusCount(const QList<Row> &rows, const std::optional<QString> &status);
    // A list that drags: published, no open folder, and not books.
    bool reorderable(const std::optional<QString> &status) const;

    // Folders.
    bool passFolder(const QString &id, const std::optional<QString> &status) const;
    const std::optional<Folder> &openFolder() const { return m_openFolder; }
    void setOpenFolder(std::optional<Folder> folder) { m_openFolder = std::move(folder); }
    QList<Folder> foldersFor(const QString &status) const;
    // Folder lists for `cat`; dropped when the category changed since they were asked for.
    bool applyFolders(Cat askedFor, QList<Folder> published, QList<Folder> archived);
    void clearFolders();
    const QHash<QString, std::optional<QString>> &folderMap() const { return m_folderMap; }
    // The old map, as big as the library, is let go of on a worker.
    void setFolderMap(QHash<QString, std::optional<QString>> map);
    // The map from the rows of "/contents/my".
    static QHash<QString, std::optional<QString>> folderMapFrom(const json::Json &rows);
    void setFolderOf(const QString &contentId, std::optional<QString> folderId);
    std::optional<QString> folderOf(const QString &contentId) const;
    int folderCount(const QString &folderId) const;
    void renameOpenFolder(const QString &folderId, const QString &name);

    // A reorder and its reload in flight: dragging is off until they end.
    bool reordering() const { return m_reordering; }
    void setReordering(bool on) { m_reordering = on; }

private:
    Cat m_cat = Cat::kurslar;
    QString m_query;
    bool m_paidOnly = false;
    bool m_multiSelect = false;
    QStringList m_selection;
    bool m_sharedMode = false;
    std::optional<Folder> m_openFolder;
    QHash<QString, std::optional<QString>> m_folderMap;
    QList<Folder> m_published;
    QList<Folder> m_archived;
    bool m_reordering = false;
};

// One result of the results sheet.
struct TestNatija {
    QString fullName;
    DateTime completedAt;
    int correctCount = 0;
    int questionCount = 0;
    int seconds = 0;

    static TestNatija fromJson(const json::Json &object, int questionCount);
};

struct ResultsReply {
    QList<TestNatija> rows;
    int questionCount = 0;
};
// The reply of the results request; `fallback` is the count used when it gives none.
ResultsReply readResults(const json::Json &reply, int fallback);
// Mode 0: score, then shorter time, then earlier; mode 1: latest first.
QList<TestNatija> sortedResults(QList<TestNatija> rows, int mode);
struct ResultFigures {
    int participants = 0;
    QString average; // "n/q"
    QString best;    // "n/q"
};
ResultFigures resultFigures(const QList<TestNatija> &rows, int questionCount);
int percentOf(int correct, int questionCount);
QColor scoreColor(int correct, int questionCount);
// "2m 5s".
QString durationText(int seconds);

} // namespace library
