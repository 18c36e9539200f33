// Content folders and the tests other teachers shared.
#include "async/awaiters.h"
#include "l10n/app_localizations.h"
#include "screens/contents/action_sheet.h"
#include "screens/contents/content_cards.h"
#include "screens/contents/contents_screen.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_edit_hub_screen.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "state/test_state.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/pressable.h"
#include "widgets/snack_bar.h"
#include "widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace library;

namespace {

constexpr int kTileWidth = 150;
constexpr int kContentsFoldersTileHeight = 76;

// One folder of the bar: icon, name and the number of contents in it.
class FolderTile : public QWidget {
public:
    // count is a finished text such as "3 ta", so the tile does no counting or formatting. A
    // changed number needs a new tile.
    FolderTile(const QString &name, const QString &count, QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kTileWidth, kContentsFoldersTileHeight);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(12, 10, 12, 10);
        column->setSpacing(2);
        auto *icon = new IconView(AppIcon::Folder, 22, TextTone::Accent, this);
        icon->setColor(AppAccent::violet);
        column->addWidget(icon);
        QLabel *label = dataLabel(name, 13, 600, this);
        label->setObjectName(QStringLiteral("folderName"));
        // Ignored makes the layout disregard the width the name asks for. A long name therefore
        // gets the 126 pixels between the margins (150 - 12 - 12) and does not push against the
        // fixed tile size.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextTone(label, TextTone::Primary);
        column->addWidget(label);
        QLabel *number = dataLabel(count, 11, 400, this);
        number->setObjectName(QStringLiteral("folderCount"));
        setTextTone(number, TextTone::Secondary);
        column->addWidget(number);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.25), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.08));
        // The half pixel inset centres the 1 pixel pen on the outermost pixels. The border stays
        // sharp and is not cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// Called inside the try block of loadFoldersForCat, before the model is touched. An exception
// raised while reading a malformed reply therefore ends that load and leaves the model's folders
// as they were.
QList<Folder> foldersFrom(const json::Json &reply)
{
    const json::Json &list = json::requireList(reply, "folders");
    QList<Folder> folders;
    for (const json::Json &item : list)
        folders.append(Folder::fromJson(item));
    return folders;
}

} // namespace

// Builds the bar from what the model holds at the time of the call. The header with its create
// link is there even without folders, so the first one can be made; the strip of tiles is added
// when the given status has folders.
QWidget *ContentsScreen::buildFolderBar(const QString &status, QWidget *parent)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("folderBar"));
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 4);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    auto *icon = new IconView(AppIcon::Folder, 18, TextTone::Secondary, bar);
    header->addWidget(icon);
    auto *label = new TextLabel(QStringLiteral("Papkalar"), bar);
    AppTextStyles::apply(label, TextStyleName::Heading3);
    header->addWidget(label);
    header->addStretch(1);
    auto *create = new LinkButton(bar);
    create->setObjectName(QStringLiteral("createFolder"));
    create->setText(QStringLiteral("Papka yaratish"));
    create->setAccessibleName(create->text());
    // The status is copied into the handler, so the new folder goes into the list this bar was
    // built for.
    connect(create, &QAbstractButton::clicked, this, [this, status] { createFolder(status); });
    header->addWidget(create);
    column->addLayout(header);
    const QList<Folder> folders = m_model.foldersFor(status);
    if (!folders.isEmpty()) {
        auto *strip = new SideStrip(bar);
        // Four pixels more than a tile, 76 + 4 = 80, so the tiles fit in the strip with a little
        // room.
        strip->setFixedHeight(kContentsFoldersTileHeight + 4);
        auto *row = new QWidget(strip);
        setThemeRole(row, ThemeRole::Transparent);
        auto *tiles = new QHBoxLayout(row);
        tiles->setContentsMargins(0, 0, 0, 0);
        tiles->setSpacing(10);
        QPointer<ContentsScreen> self(this);
        for (const Folder &folder : folders) {
            auto *tile = new FolderTile(
                folder.name, QString::number(m_model.folderCount(folder.id)) + QStringLiteral(" ta"), row);
            auto *press = new PressableScale(tile, row);
            press->setObjectName(QStringLiteral("folderTile"));
            press->setAccessibleName(folder.name);
            press->setProperty("folderId", folder.id);
            // onTap and onLongPress are plain callbacks and not Qt connections, so Qt does not cut
            // them off when the screen is destroyed. Hence the check of self. The folder is copied
            // because the list it comes from is local to this method.
            press->onTap = [self, folder] {
                if (self)
                    self->openFolder(folder);
            };
            press->onLongPress = [self, folder] {
                if (self)
                    self->folderOptions(folder);
            };
            tiles->addWidget(press);
        }
        // Takes up the spare width, so a few tiles stay together at the left instead of spreading
        // out.
        tiles->addStretch(1);
        strip->setWidget(row);
        column->addWidget(strip);
    }
    return bar;
}

// Puts the folder into the model before refresh(), since the redrawn view has to find it there.
void ContentsScreen::openFolder(const Folder &folder)
{
    m_model.setOpenFolder(folder);
    refresh();
}

void ContentsScreen::closeFolder()
{
    // An empty value means that no folder is open.
    m_model.setOpenFolder(std::nullopt);
    refresh();
}

// Fetches the published and the archived folders of the current category and gives both to the
// model in one step, so the model does not hold a new list beside an old one. Failures stay
// silent, and callers need no error handling for this call.
Task<> ContentsScreen::loadFoldersForCat()
{
    QPointer<ContentsScreen> self(this);
    // Remembered before the first request, because the teacher can switch category while the
    // replies are on their way. Both requests and the hand-over to the model use this value.
    const Cat asked = m_model.cat();
    // A category without folders sends no request. Clearing the model removes the folders of the
    // category shown before.
    if (!info(asked).folders) {
        m_model.clearFolders();
        co_return;
    }
    ApiService *client = api();
    if (!client)
        co_return;
    const QString name = QString::fromLatin1(info(asked).name);
    // Each load takes the next number, and a load that is no longer the latest drops its replies.
    // If load 4 is still waiting when load 5 starts, load 4 later finds 4 != 5 and stops, so a
    // slow old reply cannot overwrite a newer one.
    const quint64 load = ++m_folderLoads;
    ++m_folderLoadsRunning;
    // Lowers the running count however the coroutine ends: by a return, by an exception or by
    // being destroyed. The screen may be gone by then, so the count is reached through self.
    // loadFolderMap raises and lowers the same counter.
    const auto ended = qScopeGuard([self] {
        if (self)
            --self->m_folderLoadsRunning;
    });
    try {
        const json::Json published = co_await client->getContentFolders(name, QStringLiteral("published"));
        // Stops before the second request when the screen has been destroyed. Whether it is still
        // shown, and whether this load is the latest, is checked after both replies.
        if (!self)
            co_return;
        const json::Json archived = co_await client->getContentFolders(name, QStringLiteral("archived"));
        if (!isStillShown(self) || load != m_folderLoads)
            co_return;
        // A reply for a category the teacher has left is dropped.
        if (m_model.applyFolders(asked, foldersFrom(published), foldersFrom(archived)))
            refresh();
    } catch (...) {
        // Folder loads fail silently; the lists stay as they were.
    }
}

// Builds the map from content id to folder out of the full list of the teacher's contents. The map
// tells where a content lies, while loadFoldersForCat supplies the folders themselves.
Task<> ContentsScreen::loadFolderMap()
{
    QPointer<ContentsScreen> self(this);
    ApiService *client = api();
    if (!client)
        co_return;
    // Counted apart from m_folderLoads, so a map load and a folder load can run side by side
    // without making each other stale. Within map loads the latest number wins.
    const quint64 load = ++m_folderMapLoads;
    ++m_folderLoadsRunning;
    const auto ended = qScopeGuard([self] {
        if (self)
            --self->m_folderLoadsRunning;
    });
    try {
        // The shared list, never a copy of it; the map is made, and the list let go of, on a worker.
        std::shared_ptr<const json::Json> rows = co_await client->getMyContentsShared();
        auto job = [rows = std::move(rows)] { return LibraryModel::folderMapFrom(*rows); };
        // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
        Task<QHash<QString, std::optional<QString>>> making = async::onWorker(this, std::move(job));
        QHash<QString, std::optional<QString>> map = co_await std::move(making);
        if (!isStillShown(self) || load != m_folderMapLoads) {
            // A map that came too late is passed to dropOnWorker, because freeing a large map here
            // would hold up the interface thread.
            async::dropOnWorker(std::move(map));
            co_return;
        }
        m_model.setFolderMap(std::move(map));
        refresh();
    } catch (...) {
        // The old map stays.
    }
}

// Loads the map first and the folder lists of the category second. loadFolderMap catches its own
// errors, so a failed map does not keep the lists from being loaded.
Task<> ContentsScreen::reloadFolders()
{
    QPointer<ContentsScreen> self(this);
    co_await loadFolderMap();
    if (!isStillShown(self))
        co_return;
    co_await loadFoldersForCat();
}

// Asks for a folder name, with initial as the starting text. Returns nothing when the dialog is
// cancelled or closed, and otherwise the text exactly as typed. It may be blank or have spaces
// around it: for "  A " the callers send "A", and for a blank text they stop.
Task<std::optional<QString>> ContentsScreen::promptFolderName(QString title, QString initial)
{
    ModalLayer *layer = newDialogLayer(this);
    layer->setObjectName(QStringLiteral("folderNameDialog"));
    QLabel *heading = dataLabel(title, 20, 700, layer->card());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    setTextTone(heading, TextTone::Primary);
    layer->cardLayout()->addWidget(heading);
    auto *field = new AppTextField(AppIcon::Folder, layer->card());
    field->setHint(tr2(this, QStringLiteral("Papka nomi"), QStringLiteral("Folder name")));
    field->edit()->setObjectName(QStringLiteral("folderNameField"));
    field->edit()->setAccessibleName(tr2(this, QStringLiteral("Papka nomi"), QStringLiteral("Folder name")));
    field->edit()->setText(initial);
    layer->cardLayout()->addWidget(field);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                                    false, layer->card());
    auto *save =
        new DialogAction(tr2(this, QStringLiteral("Saqlash"), QStringLiteral("Save")), false, layer->card());
    actions->addWidget(cancel);
    actions->addWidget(save);
    layer->cardLayout()->addLayout(actions);
    std::optional<QString> result;
    QLineEdit *edit = field->edit();
    connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    // The text is copied out before close(), while the field certainly still exists. result refers
    // to the coroutine frame, which waits in exec() until the dialog is closed.
    connect(save, &QAbstractButton::clicked, layer, [layer, edit, &result] {
        result = edit->text();
        layer->close();
    });
    // The Enter key clicks the save button, so both ways of confirming run the same handler.
    connect(edit, &QLineEdit::returnPressed, save, &QAbstractButton::click);
    // The dialog is not open yet at this point, because exec() comes below. The focus is therefore
    // requested after a frame.
    Navigator::afterFrame(edit, [edit] { edit->setFocus(); });
    co_await layer->exec();
    co_return result;
}

Task<> ContentsScreen::createFolder(QString status)
{
    QPointer<ContentsScreen> self(this);
    // Taken before the prompt opens, so the folder is created in the category where the teacher
    // asked for it.
    const Cat cat = m_model.cat();
    const std::optional<QString> name = co_await promptFolderName(QStringLiteral("Yangi papka"), QString());
    if (!name || name->trimmed().isEmpty() || !isStillShown(self))
        co_return;
    ApiService *client = api();
    if (!client)
        co_return;
    try {
        co_await client->createContentFolder(name->trimmed(), QString::fromLatin1(info(cat).name), status);
        if (!isStillShown(self))
            co_return;
        // The new folder is not added to the model by hand. It arrives with this reload, complete
        // with the id the server gave it. The reload handles its own errors, so the message below
        // speaks of a failed creation.
        co_await loadFoldersForCat();
    } catch (...) {
        if (self)
            toast(QStringLiteral("Papka yaratib bo'lmadi"));
    }
}

// Offers renaming and deleting for one folder. The folder is taken by value because it is used
// after the sheet has closed, when the tile that opened the sheet may have been replaced.
Task<> ContentsScreen::folderOptions(Folder folder)
{
    QPointer<ContentsScreen> self(this);
    auto *sheet = new BottomSheet(this, folder.name);
    sheet->setObjectName(QStringLiteral("folderOptions"));
    sheet->title()->setTextFormat(Qt::PlainText);
    sheet->title()->setText(folder.name);
    // Holds the index of the tapped row: 0 renames and 1 deletes, in the order of labels. It stays
    // -1 when the sheet is closed without a choice.
    int chosen = -1;
    const QString labels[] = {QStringLiteral("Nomini o'zgartirish"), QStringLiteral("Papkani o'chirish")};
    for (int i = 0; i < 2; ++i) {
        auto *row = new SheetOptionRow(
            i == 0 ? QStringLiteral("✏️") : QStringLiteral("🗑️"), labels[i], [] { return false; },
            sheet->card());
        row->setAccessibleName(labels[i]);
        connect(row, &QAbstractButton::clicked, sheet, [sheet, &chosen, i] {
            chosen = i;
            sheet->close();
        });
        sheet->addRow(row);
    }
    co_await sheet->exec();
    if (chosen < 0 || !isStillShown(self))
        co_return;
    if (chosen == 0)
        co_await renameFolder(folder);
    else
        co_await deleteFolder(folder);
}

// Changes the name on the server first and in the model afterwards, so a refused change leaves the
// old name on the screen.
Task<> ContentsScreen::renameFolder(Folder folder)
{
    QPointer<ContentsScreen> self(this);
    const std::optional<QString> name = co_await promptFolderName(QStringLiteral("Papka nomi"), folder.name);
    if (!name || name->trimmed().isEmpty() || !isStillShown(self))
        co_return;
    ApiService *client = api();
    if (!client)
        co_return;
    const QString trimmed = name->trimmed();
    try {
        co_await client->renameContentFolder(folder.id, trimmed);
        if (!isStillShown(self))
            co_return;
        // The id goes along because the renamed folder need not be the one that is open. The tiles
        // get the new name from the reload that follows.
        m_model.renameOpenFolder(folder.id, trimmed);
        refresh();
        co_await loadFoldersForCat();
    } catch (...) {
        if (self)
            toast(QStringLiteral("O'zgartirib bo'lmadi"));
    }
}

// Removes the folder but not its contents, which return to the ordinary list, as the question
// tells the teacher.
Task<> ContentsScreen::deleteFolder(Folder folder)
{
    QPointer<ContentsScreen> self(this);
    const bool yes = co_await showConfirmDialog(
        this, QStringLiteral("Papkani o'chirish"),
        QLatin1Char('"') + folder.name + QLatin1Char('"') +
            QStringLiteral(" papkasi o'chiriladi. Ichidagi kontentlar o'chmaydi — oddiy ro'yxatga qaytadi."),
        tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
        tr2(this, QStringLiteral("O'chirish"), QStringLiteral("Delete")), true);
    if (!yes || !isStillShown(self))
        co_return;
    ApiService *client = api();
    if (!client)
        co_return;
    try {
        co_await client->deleteContentFolder(folder.id);
        if (!isStillShown(self))
            co_return;
        // An open folder has to be closed once it is deleted, or the screen would go on showing a
        // folder that no longer exists. The comparison goes by id, so another open folder stays
        // open.
        if (m_model.openFolder() && m_model.openFolder()->id == folder.id) {
            m_model.setOpenFolder(std::nullopt);
            refresh();
        }
        // Reloads the map as well as the lists, because the contents of the deleted folder now
        // belong to no folder. After creating or renaming, the lists alone are enough.
        co_await reloadFolders();
    } catch (...) {
        if (self)
            toast(QStringLiteral("O'chirib bo'lmadi"));
    }
}

// Lets the teacher tap one of the given folders and returns a copy of it, or nothing when the
// sheet is closed without a choice.
Task<std::optional<Folder>> ContentsScreen::pickFolder(QList<Folder> folders)
{
    auto *sheet = new BottomSheet(this, QStringLiteral("Papkani tanlang"));
    sheet->setObjectName(QStringLiteral("folderPicker"));
    std::optional<Folder> chosen;
    for (const Folder &folder : folders) {
        auto *row = new SheetOptionRow(
            QStringLiteral("📁"), folder.name, [] { return false; }, sheet->card());
        row->setObjectName(QStringLiteral("pickFolder"));
        row->setAccessibleName(folder.name);
        // The handler keeps its own copy of the folder and hands it over before closing the sheet,
        // since the waiting coroutine reads chosen once exec() completes.
        connect(row, &QAbstractButton::clicked, sheet, [sheet, &chosen, folder] {
            chosen = folder;
            sheet->close();
        });
        sheet->addRow(row);
    }
    co_await sheet->exec();
    co_return chosen;
}

// Moves a content into a folder the teacher picks or, when there is none to pick, into one created
// on the spot. Only folders of the content's own status are offered.
Task<> ContentsScreen::moveContentToFolder(QString contentId, QString status,
                                           std::optional<QString> excludeFolderId)
{
    QPointer<ContentsScreen> self(this);
    const Cat cat = m_model.cat();
    QList<Folder> candidates = m_model.foldersFor(status);
    // Without an excluded id nothing is removed. With folders A and B and a content in A,
    // excluding A leaves B to pick. If A is the sole folder the list becomes empty, and the method
    // goes on to ask for a new name.
    candidates.removeIf(
        [&excludeFolderId](const Folder &f) { return excludeFolderId && f.id == *excludeFolderId; });
    if (!candidates.isEmpty()) {
        const std::optional<Folder> chosen = co_await pickFolder(candidates);
        if (!chosen || !isStillShown(self))
            co_return;
        co_await applyMove(contentId, chosen->id);
        co_return;
    }
    const std::optional<QString> name = co_await promptFolderName(QStringLiteral("Yangi papka"), QString());
    if (!name || name->trimmed().isEmpty() || !isStillShown(self))
        co_return;
    ApiService *client = api();
    if (!client)
        co_return;
    // Declared outside the try block because the move below needs it. The move stays out of that
    // block since applyMove reports its own failure, with a message different from the one for a
    // failed creation.
    QString folderId;
    try {
        const json::Json created = co_await client->createContentFolder(
            name->trimmed(), QString::fromLatin1(info(cat).name), status);
        folderId = json::textFormOf(created, "id");
        if (!isStillShown(self))
            co_return;
        // Brings the new folder into the model before the content is moved into it, so the model
        // knows the folder that setFolderOf will refer to.
        co_await loadFoldersForCat();
    } catch (...) {
        if (self)
            toast(QStringLiteral("Papka yaratib bo'lmadi"));
        // Without a folder there is nothing to move into, so the method ends here and the content
        // stays where it was.
        co_return;
    }
    // An empty id is not the same as no id: applyMove would pass it on as a folder. The move is
    // therefore skipped when the reply carried no id.
    if (!isStillShown(self) || folderId.isEmpty())
        co_return;
    co_await applyMove(contentId, folderId);
}

// Moves a content into the given folder, or out of its folder when the id is empty. The server is
// asked first, so a refused move leaves the model unchanged.
Task<> ContentsScreen::applyMove(QString contentId, std::optional<QString> folderId)
{
    QPointer<ContentsScreen> self(this);
    ApiService *client = api();
    if (!client)
        co_return;
    try {
        co_await client->moveContentToFolder(contentId, folderId);
        if (!isStillShown(self))
            co_return;
        // The model is changed directly instead of loading the whole map again, so the content
        // changes place at once. The folder lists are then fetched to bring them in line with the
        // server.
        m_model.setFolderOf(contentId, folderId);
        refresh();
        co_await loadFoldersForCat();
        if (!isStillShown(self))
            co_return;
        // Comes after another wait, hence the check of the screen just above. The reload catches
        // its own errors, so a failure there does not turn a finished move into an error message.
        toast(folderId ? QStringLiteral("Papkaga ko'chirildi") : QStringLiteral("Papkadan chiqarildi"));
    } catch (...) {
        if (self)
            toast(QStringLiteral("Ko'chirib bo'lmadi"));
    }
}

// Tests shared by other teachers.

Task<> ContentsScreen::loadSharedTests()
{
    QPointer<ContentsScreen> self(this);
    ApiService *client = api();
    if (!client)
        co_return;
    // Set before refresh(), so that buildSharedView draws the progress ring in place of the cards
    // while the request runs.
    m_sharedLoading = true;
    refresh();
    try {
        json::Json rows = co_await client->getSharedTests();
        if (!isStillShown(self))
            co_return;
        // A reply that is not an array is replaced by an empty one, so buildSharedView can walk
        // through m_sharedRows without checking its type.
        if (!rows.is_array())
            rows = json::Json::array();
        if (auto *tests = bound<TestState>())
            tests->setSharedTests(rows);
        // Written after the reply has been received and checked, so a failed request does not
        // disturb the rows already shown.
        m_sharedRows = rows;
    } catch (...) {
        if (!self)
            co_return;
        // The rows of the last good load stay.
    }
    // Reached after a failed load too. The ring then gives way to the earlier rows instead of
    // turning forever.
    m_sharedLoading = false;
    if (isStillShown(self))
        refresh();
}

// Draws one of three states: a progress ring while loading, a card for each row that can be shown,
// or a hint when there is none. It reads m_sharedRows and the model's search text, so it has to be
// built again when either changes.
QWidget *ContentsScreen::buildSharedView(QWidget *parent)
{
    QScrollArea *scroll = listArea(parent);
    scroll->setObjectName(QStringLiteral("sharedView"));
    auto *inner = new QWidget(scroll);
    setThemeRole(inner, ThemeRole::Transparent);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    scroll->setWidget(inner);
    if (m_sharedLoading) {
        column->addStretch(1);
        column->addWidget(new ProgressRing(28, AppAccent::violet, inner), 0, Qt::AlignHCenter);
        column->addStretch(1);
        return scroll;
    }
    QPointer<ContentsScreen> self(this);
    int shown = 0;
    for (const json::Json &row : m_sharedRows) {
        // An entry that is not an object has no fields to read and is left out without spoiling
        // the rest of the list.
        if (!row.is_object())
            continue;
        const QString title = json::textFormOf(row, "title");
        if (!m_model.passesQuery(title))
            continue;
        const QString id = json::textFormOf(row, "id");
        // A missing status and a null status are treated alike. A row with just a title and an id
        // is shown as "draft" and with the text for an unknown teacher.
        const json::Json *status = json::find(row, "status");
        const QString statusText =
            status && !status->is_null() ? json::textForm(*status) : QStringLiteral("draft");
        const json::Json *owner = json::find(row, "ownerName");
        const QString ownerName =
            owner && !owner->is_null() ? json::textForm(*owner) : QStringLiteral("Noma'lum ustoz");
        // The current time stands in when sharedAt is missing, is not a string or cannot be
        // parsed, so the card still gets a valid time.
        DateTime sharedAt = DateTime::now();
        if (const json::Json *at = json::find(row, "sharedAt"); at && at->is_string()) {
            if (std::optional<DateTime> parsed = DateTime::parse(json::qstr(at->get<std::string>())))
                sharedAt = *parsed;
        }
        CardActions actions;
        // The handlers outlive this call, so they carry copies of the id and status and reach the
        // screen through self.
        actions.tap = [self, id] {
            if (self)
                self->push(new TestEditHubScreen(id));
        };
        actions.longPress = [self, id, statusText] {
            if (self)
                self->showSharedTestActionMenu(id, statusText);
        };
        auto *card = new ContentCard(sharedTestCard(title, statusText, ownerName, sharedAt), actions, inner);
        card->setObjectName(QStringLiteral("sharedTestCard"));
        card->setProperty("contentId", id);
        column->addWidget(card);
        ++shown;
    }
    if (shown == 0) {
        QLabel *empty =
            dataLabel(QStringLiteral("Sizga hali hech kim test ulashmagan.\nBoshqa ustoz \"Testlar\" "
                                     "ro'yxatidagi biror test ustiga bosib turib, \"Ulashish\" orqali "
                                     "sizga yuborishi mumkin."),
                      14, 400, inner);
        empty->setObjectName(QStringLiteral("sharedEmpty"));
        empty->setWordWrap(true);
        empty->setAlignment(Qt::AlignCenter);
        setTextTone(empty, TextTone::Secondary);
        column->addStretch(1);
        column->addWidget(empty);
    }
    // With cards above, this stretch keeps them at the top. For the hint it pairs with the stretch
    // placed before the label and centres it vertically.
    column->addStretch(1);
    return scroll;
}

// Shows one dialog with two pages: the first takes the other teacher's ID and the second shows the
// result. sendShare turns to the second page on success. After a failure the first page stays, so
// the ID can be corrected and sent again.
Task<> ContentsScreen::openShareTestDialog(QString testId)
{
    QPointer<ContentsScreen> self(this);
    ApiService *client = api();
    if (!client)
        co_return;
    ModalLayer *layer = newDialogLayer(this);
    layer->setObjectName(QStringLiteral("shareTestDialog"));
    auto *heading = new TextLabel(QStringLiteral("Ulashish"), layer->card());
    AppTextStyles::apply(heading, TextStyleName::Heading2);
    layer->cardLayout()->addWidget(heading);
    auto *pages = new QStackedWidget(layer->card());
    auto *input = new QWidget(pages);
    auto *inputColumn = new QVBoxLayout(input);
    inputColumn->setContentsMargins(0, 0, 0, 0);
    auto *prompt =
        new TextLabel(QStringLiteral("Ulashmoqchi bo'lgan ustozning ID raqamini kiriting:"), input);
    prompt->setWordWrap(true);
    AppTextStyles::apply(prompt, TextStyleName::Body1);
    inputColumn->addWidget(prompt);
    auto *field = new AppTextField(AppIcon::Person, input);
    field->setHint(QStringLiteral("Masalan: 1234567"));
    QLineEdit *edit = field->edit();
    edit->setObjectName(QStringLiteral("shareCodeField"));
    edit->setAccessibleName(QStringLiteral("Ustoz ID raqami"));
    // A hint for on-screen keyboards. It does not stop letters typed on a hardware keyboard, so
    // the code is handled as text.
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    inputColumn->addWidget(field);
    auto *inputActions = new QHBoxLayout;
    inputActions->addStretch();
    auto *cancel =
        new DialogAction(tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")), false, input);
    auto *share = new DialogAction(QStringLiteral("Ulashish"), false, input);
    share->setObjectName(QStringLiteral("shareConfirm"));
    inputActions->addWidget(cancel);
    inputActions->addWidget(share);
    inputColumn->addLayout(inputActions);
    pages->addWidget(input);
    auto *result = new QWidget(pages);
    auto *resultColumn = new QVBoxLayout(result);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    QLabel *message = dataLabel(QString(), 14, 400, result);
    message->setObjectName(QStringLiteral("shareResult"));
    message->setWordWrap(true);
    setTextTone(message, TextTone::Primary);
    resultColumn->addWidget(message);
    auto *understood = new DialogAction(QStringLiteral("Tushindim"), false, result);
    resultColumn->addWidget(understood, 0, Qt::AlignRight);
    // Added second, so its index is 1, the number sendShare switches to. The input page has index
    // 0 and is shown first.
    pages->addWidget(result);
    layer->cardLayout()->addWidget(pages);
    connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    connect(understood, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    // sendShare is started from the button and not awaited here, so the dialog can be closed while
    // the request is still running. The guarded pointer lets it notice that.
    QPointer<ModalLayer> guard(layer);
    connect(share, &QAbstractButton::clicked, layer, [self, guard, edit, pages, message, client, testId] {
        const QString code = edit->text().trimmed();
        // A blank code is ignored and the dialog stays open. Spaces around a code are already
        // trimmed, so " 1234567 " is sent as "1234567".
        if (code.isEmpty() || !self)
            return;
        self->sendShare(guard, client, testId, code, pages, message);
    });
    Navigator::afterFrame(edit, [edit] { edit->setFocus(); });
    co_await layer->exec();
}

// Sends the share request and reports on it. Success is written into the dialog, while errors
// appear in a snack bar on the screen. Either place may be gone by then, so the dialog's parts and
// the screen are checked separately.
Task<> ContentsScreen::sendShare(QPointer<ModalLayer> layer, ApiService *client, QString testId, QString code,
                                 QPointer<QStackedWidget> pages, QPointer<QLabel> message)
{
    // A second press while the request runs would share the test twice.
    BusyHold hold = holdBusy();
    // The hold is empty when the screen is already busy, and this press is then dropped. Otherwise
    // it lasts until the coroutine ends, whichever way it ends.
    if (!hold)
        co_return;
    QPointer<ContentsScreen> self(this);
    try {
        const json::Json reply = co_await client->shareTest(testId, code);
        // If the dialog was closed during the request there is no label left to write to. The
        // share itself has already been accepted by then.
        if (!layer || !pages || !message)
            co_return;
        message->setText(QStringLiteral("(") + code + QStringLiteral(") ID egasi (") +
                         json::textFormOf(reply, "teacherName") + QStringLiteral(") ustozga ulashildi"));
        pages->setCurrentIndex(1);
    } catch (const AppError &error) {
        if (!isStillShown(self))
            co_return;
        QString text = error.text();
        // This prefix is cut out so that the teacher reads just the reason: "ApiException(400):
        // Not found" becomes "Not found". Texts with another status code do not match and stay
        // whole. indexOf gives -1 when the prefix is absent, hence the test for 0 or more.
        const QString refused = QStringLiteral("ApiException(400): ");
        if (const qsizetype at = text.indexOf(refused); at >= 0)
            text.remove(at, refused.size());
        showSnackBar(this, text, SnackKind::Error);
    } catch (...) {
        if (isStillShown(self))
            showSnackBar(this, QStringLiteral("Xato"), SnackKind::Error);
    }
}

// Runs the actions for a test that another teacher shared. After a change the shared list is
// loaded again, because the cards are drawn from the rows in m_sharedRows and not from the test
// store.
Task<> ContentsScreen::showSharedTestActionMenu(QString testId, QString status)
{
    QPointer<ContentsScreen> self(this);
    std::optional<Action> chosen;
    chosen = co_await runActionSheet(this, QString(), sharedActionRows(status));
    if (!chosen || !isStillShown(self))
        co_return;
    switch (*chosen) {
    case Action::SharedEdit:
        push(new TestEditHubScreen(testId));
        break;
    case Action::SharedPublish:
    case Action::SharedArchive: {
        // The two actions share one path: this flag picks the heading, the question and the status
        // that is sent.
        const bool publish = *chosen == Action::SharedPublish;
        const bool yes = co_await showConfirmDialog(
            this, publish ? QStringLiteral("Nashr etish") : QStringLiteral("Arxivlash"),
            publish ? QStringLiteral("Ushbu testni nashr qilmoqchimisiz?")
                    : QStringLiteral("Ushbu testni arxivlamoqchimisiz?"),
            tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
            tr2(this, QStringLiteral("Ha"), QStringLiteral("Yes")), false);
        if (!yes || !isStillShown(self))
            co_return;
        if (auto *tests = bound<TestState>())
            co_await tests->updateTestStatus(testId, publish ? QStringLiteral("published")
                                                             : QStringLiteral("archived"));
        // Brings in the new status, on which both the card and the rows offered by the next long
        // press depend.
        if (isStillShown(self))
            co_await loadSharedTests();
        break;
    }
    // Takes the test off this teacher's own list. The question says that the owner's test stays as
    // it is, which is why unshareTest is called here and not the deletion used for own contents.
    case Action::SharedRemove: {
        const bool yes = co_await showConfirmDialog(
            this, QStringLiteral("O'chirish"),
            QStringLiteral(
                "Bu test faqat SIZNING \"Ulashilgan\" ro'yxatingizdan chiqariladi — asl egasida va uning "
                "ro'yxatida hech narsa o'zgarmaydi."),
            tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")), QStringLiteral("O'chirish"),
            true);
        if (!yes || !isStillShown(self))
            co_return;
        ApiService *client = api();
        if (!client)
            co_return;
        try {
            co_await client->unshareTest(testId);
        } catch (...) {
            // When the request fails the method ends without a reload, so the test stays in the
            // list.
            co_return;
        }
        if (isStillShown(self))
            co_await loadSharedTests();
        break;
    }
    // The remaining actions belong to the teacher's own contents and are handled by
    // showActionMenu.
    default:
        break;
    }
}
