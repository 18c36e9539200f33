#pragma once

#include "async/task.h"
#include "screens/contents/library_model.h"
#include "services/json.h"
#include "widgets/page.h"

#include <QList>
#include <QPointer>

#include <array>
#include <optional>

class AppSwitch;
class IconButton;
class IconView;
class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class ApiService;
class ModalLayer;

namespace library {
class ContentCard;
class ReorderList;
} // namespace library

// The teacher's library of everything they authored: eight categories, five status tabs, the
// title search, the paid-only switch, multi-select deleting, shared tests and folders.
class ContentsScreen : public Page {
    Q_OBJECT
public:
    explicit ContentsScreen(QWidget *parent = nullptr);
    ~ContentsScreen() override;

    const library::LibraryModel &model() const { return m_model; }
    int statusTab() const { return m_tab; }
    std::optional<QString> currentStatus() const;

    // What the teacher does, also reached by tests.
    void selectCategory(library::Cat cat);
    void selectStatusTab(int index);
    void openSharedMode();
    void setPaidOnly(bool on);
    void enterMultiSelect();
    void exitMultiSelect();
    void toggleSelect(const QString &id);
    // Pull-to-refresh: the eight stores, then the folders, then the notice.
    Task<> refreshAll();
    // The refresh button and F5: the pull-to-refresh of the list in view.
    void refreshShown();
    Task<> confirmDeleteSelected();
    // A drop in the published list: the row at `from` into slot `to`.
    Task<> onReorderPublished(library::Cat cat, QStringList ids, int from, int to);
    Task<> showActionMenu(library::Cat cat, QString emoji, QString id, QString title, QString status,
                          bool isFree = true);
    Task<> showSharedTestActionMenu(QString testId, QString status);
    Task<> openShareTestDialog(QString testId);
    Task<> loadSharedTests();
    Task<> showNatijalar(QColor color, QString emoji, QString id, QString title, int questionCount,
                         QString kind);
    void openFolder(const library::Folder &folder);
    void closeFolder();
    Task<> createFolder(QString status);
    Task<> renameFolder(library::Folder folder);
    Task<> deleteFolder(library::Folder folder);
    Task<> moveContentToFolder(QString contentId, QString status,
                               std::optional<QString> excludeFolderId = {});
    Task<> applyMove(QString contentId, std::optional<QString> folderId);
    Task<> loadFoldersForCat();
    Task<> loadFolderMap();
    Task<> reloadFolders();

    // The rows of a category as the stores hold them, made once per change of the stores.
    QList<library::Row> rowsFor(library::Cat cat) const;
    QList<library::ContentCard *> cards() const;
    QLineEdit *searchField() const { return m_search; }
    QWidget *offlineBanner() const { return m_banner; }
    QLabel *titleLabel() const { return m_title; }
    QAbstractButton *deleteBarButton() const { return m_deleteBar; }
    QAbstractButton *chip(library::Cat cat) const;
    QAbstractButton *tabButton(int index) const;
    QAbstractButton *sharedChip() const { return m_sharedChip; }
    QWidget *body() const { return m_bodyHost; }
    bool isDragEnabled() const;
    // Folder loads or the shown category's load still running.
    bool isSettling() const override;
    // The count text a chip or tab shows; empty without a badge.
    QString chipBadge(library::Cat cat) const;
    QString tabBadge(int index) const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The number of rows without making them: a chip's badge needs no more.
    qsizetype rowCount(library::Cat cat) const;
    QList<library::Row> readRows(library::Cat cat) const;
    void refresh();
    template <library::Cat Changed> void storeChanged() { categoryChanged(Changed); }
    void categoryChanged(library::Cat cat);
    void rebuildHeader();
    void rebuildBody();
    QWidget *buildStatusList(const std::optional<QString> &status, QWidget *parent);
    QWidget *buildEmpty(const std::optional<QString> &status, QWidget *parent);
    QWidget *buildSharedView(QWidget *parent);
    QWidget *buildFolderBar(const QString &status, QWidget *parent);
    QWidget *buildFolderHeader(QWidget *parent);
    library::ContentCard *buildCard(library::Cat cat, const QString &id, QWidget *parent);
    QWidget *wrapSelectable(library::ContentCard *card, const QString &id, QWidget *parent);
    Task<> deleteItem(library::Cat cat, QString id);
    Task<std::optional<QString>> storeDelete(library::Cat cat, QString id);
    Task<> updateStatus(library::Cat cat, QString id, QString status, std::optional<DateTime> scheduledAt);
    Task<> confirmUpdate(library::Cat cat, QString id, QString status, QString title, QString text);
    Task<> scheduleUpdate(library::Cat cat, QString id);
    Task<> openBoostDialog(QString id, QString title);
    Task<> deleteWithDialog(library::Cat cat, QString id, bool isFree);
    void navigateToEdit(library::Cat cat, const QString &id);
    void shareContentToStudents(library::Cat cat, const QString &id, const QString &title);
    void showHomework(library::Cat cat, const QString &emoji, const QString &id, const QString &title);
    Task<std::optional<QString>> promptFolderName(QString title, QString initial);
    Task<std::optional<library::Folder>> pickFolder(QList<library::Folder> folders);
    Task<> folderOptions(library::Folder folder);
    void toast(const QString &text);
    Task<> sendShare(QPointer<ModalLayer> layer, ApiService *client, QString testId, QString code,
                     QPointer<QStackedWidget> pages, QPointer<QLabel> message);
    ApiService *api() const;
    int columnCount() const;
    void push(QWidget *screen);

    library::LibraryModel m_model;
    int m_tab = 0;
    int m_columns = 1;
    // Folder loads can overlap (opening, a tab switch, a reload after a change); only the
    // newest one may write its reply.
    quint64 m_folderLoads = 0;
    quint64 m_folderMapLoads = 0;
    int m_folderLoadsRunning = 0;
    bool m_sharedLoading = false;
    json::Json m_sharedRows = json::Json::array();

    QStackedWidget *m_stack = nullptr;
    QWidget *m_main = nullptr;
    QWidget *m_folderPage = nullptr;
    IconButton *m_leading = nullptr;
    QLabel *m_title = nullptr;
    QWidget *m_normalActions = nullptr;
    IconButton *m_bulkDelete = nullptr;
    IconView *m_paidIcon = nullptr;
    AppSwitch *m_paidSwitch = nullptr;
    QWidget *m_paidBox = nullptr;
    QWidget *m_banner = nullptr;
    QLineEdit *m_search = nullptr;
    IconButton *m_clear = nullptr;
    QList<QAbstractButton *> m_chips;
    QList<QAbstractButton *> m_tabs;
    QAbstractButton *m_sharedChip = nullptr;
    QLabel *m_hint = nullptr;
    QAbstractButton *m_deleteBar = nullptr;
    QWidget *m_bodyHost = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_folderBody = nullptr;
    QVBoxLayout *m_folderBodyLayout = nullptr;
    QLabel *m_folderTitle = nullptr;
    QPointer<QWidget> m_bodyContent;
    QPointer<QWidget> m_folderContent;
    // Tens of thousands of rows per category: made when first asked after a change, not at
    // every badge and list that reads them.
    mutable std::array<std::optional<QList<library::Row>>, 8> m_rows;
};
