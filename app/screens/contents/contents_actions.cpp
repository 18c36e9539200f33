// The content action sheet and what its rows do.
#include "l10n/app_localizations.h"
#include "screens/collections/test_toplam_edit_screen.h"
#include "screens/contents/action_sheet.h"
#include "screens/contents/content_cards.h"
#include "screens/contents/contents_screen.h"
#include "screens/contents/maqola_qoshish_screen.h"
#include "screens/contents/results_sheet.h"
#include "screens/courses/course_edit_screen.h"
#include "screens/courses/jonli_test_edit_screen.h"
#include "screens/daromad/sales_screen.h"
#include "screens/jurnal/vazifa_berish_screen.h"
#include "screens/lessons/lesson_edit_screen.h"
#include "screens/reklama/reklama_edit_screen.h"
#include "screens/shared/ad_payment.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_edit_hub_screen.h"
#include "services/api_service.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/pdf_book_state.h"
#include "state/reklama_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_pickers.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/text_label.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace library;

namespace {

constexpr int kItemHeight = 52;
constexpr int kContentsActionsItemRadius = 14;
constexpr int kItemIconBox = 34;
constexpr double kItemTint = 0.08;
constexpr double kItemHoverTint = 0.16;

// Own and shared forms of an action get the same icon. The switch has no default, so a compiler
// that warns about unhandled enum values points at a newly added action. The return after it
// covers a value without a case.
AppIcon iconFor(Action action)
{
    switch (action) {
    case Action::Homework:
        return AppIcon::Assignment;
    case Action::Share:
        return AppIcon::Share;
    case Action::Edit:
    case Action::SharedEdit:
        return AppIcon::Edit;
    case Action::ShareTest:
        return AppIcon::PersonAdd;
    case Action::Publish:
    case Action::SharedPublish:
        return AppIcon::Publish;
    case Action::ArchivePublished:
    case Action::Archive:
    case Action::SharedArchive:
        return AppIcon::Archive;
    case Action::Schedule:
        return AppIcon::Schedule;
    case Action::Top:
        return AppIcon::Whatshot;
    case Action::MoveToFolder:
        return AppIcon::Folder;
    case Action::TakeOutOfFolder:
        return AppIcon::FolderOpen;
    case Action::MoveToOtherFolder:
        return AppIcon::SwapHoriz;
    case Action::Sell:
        return AppIcon::Sell;
    case Action::Delete:
    case Action::SharedRemove:
        return AppIcon::Delete;
    }
    return AppIcon::Info;
}

// One row of an action sheet: tinted in its colour, the icon in a small square, the label and a
// forward arrow; the tint deepens and the row moves right a little under the pointer.
class ContentActionItem : public QAbstractButton {
public:
    // paintEvent draws the label from m_row itself. The button text and the accessible name carry
    // the same label for code that asks the widget instead of looking at the picture.
    ContentActionItem(const ActionRow &row, QWidget *parent) : QAbstractButton(parent), m_row(row)
    {
        setObjectName(QStringLiteral("actionItem"));
        setText(row.label);
        setAccessibleName(row.label);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the row when the pointer enters or leaves. paintEvent reads
        // underMouse(), so without this the tint and the shift could lag behind the pointer.
        setAttribute(Qt::WA_Hover);
        setFont(AppFonts::poppins(14, 600));
        setFixedHeight(kItemHeight);
    }
    Action action() const { return m_row.action; }
    QSize sizeHint() const override { return QSize(320, kItemHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = underMouse();
        const double shift = hovered ? 4 : 0;
        QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // While pressed, the box shrinks by 1.5% of its size on each side. At the hinted width of
        // 320 the box is 319 wide, so its left and right edges move in by about 4.8 pixels. The
        // icon, label and arrow are placed from this box and move with it.
        if (isDown())
            box = box.adjusted(box.width() * 0.015, box.height() * 0.015, -box.width() * 0.015,
                               -box.height() * 0.015);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_row.color, hovered ? kItemHoverTint : kItemTint));
        painter.drawRoundedRect(box, kContentsActionsItemRadius, kContentsActionsItemRadius);
        const QRectF iconBox(box.left() + 10 + shift, box.center().y() - kItemIconBox / 2.0, kItemIconBox,
                             kItemIconBox);
        painter.setBrush(AppAccent::withOpacity(m_row.color, 0.16));
        painter.drawRoundedRect(iconBox, 10, 10);
        paintIcon(painter, iconFor(m_row.action), iconBox.adjusted(7, 7, -7, -7), m_row.color, true);
        painter.setPen(m_row.color);
        painter.setFont(font());
        // The label starts 56 pixels from the box's left edge (10 + 34 + 12) and is 100 narrower
        // than the box, so it ends 44 before the right edge. Hovering shifts it by 4, which leaves
        // 40, still clear of the arrow that then starts 26 before the edge.
        painter.drawText(QRectF(iconBox.right() + 12, box.top(), box.width() - 100, box.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, m_row.label);
        paintIcon(painter, AppIcon::ForwardChevron,
                  QRectF(box.right() - 28 + (hovered ? 2 : 0), box.center().y() - 8, 16, 16), m_row.color,
                  true);
    }

private:
    ActionRow m_row;
};

// A dialog around one picker; completes with whether "OK" was pressed.
Task<bool> runPicker(QWidget *anchor, const QString &title, QWidget *picker, const QString &name)
{
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(name);
    auto *heading = new TextLabel(title, layer->card());
    AppTextStyles::apply(heading, TextStyleName::Heading3);
    layer->cardLayout()->addWidget(heading);
    // The caller makes the picker without a parent. The dialog card becomes its parent here, so
    // the caller must not delete it.
    picker->setParent(layer->card());
    layer->cardLayout()->addWidget(picker);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(tr2(anchor, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                                    false, layer->card());
    auto *ok = new DialogAction(QStringLiteral("OK"), false, layer->card());
    ok->setObjectName(QStringLiteral("pickerOk"));
    actions->addWidget(cancel);
    actions->addWidget(ok);
    layer->cardLayout()->addLayout(actions);
    // Lives in the coroutine frame, which stays suspended in exec() while the dialog is open, so
    // the button handler may hold a reference to it. Cancelling, or closing the dialog in another
    // way, leaves it false.
    bool accepted = false;
    QObject::connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    // The flag is set before close(), because closing lets exec() finish and the coroutine then
    // reads the flag.
    QObject::connect(ok, &QAbstractButton::clicked, layer, [layer, &accepted] {
        accepted = true;
        layer->close();
    });
    co_await layer->exec();
    co_return accepted;
}

// Searches from the front and returns the first match, or null when the id is absent. The result
// points into the list that was passed in, so it is valid just as long as that list lives and is
// not changed.
template <typename Record> const Record *firstWithId(const QList<Record> &list, const QString &id)
{
    const auto found = std::find_if(list.begin(), list.end(), [&id](const Record &r) { return r.id == id; });
    return found == list.end() ? nullptr : &*found;
}

} // namespace

// A sheet of action rows; a tap closes it and then reports the row.
Task<std::optional<Action>> runActionSheet(QWidget *anchor, QString title, QList<ActionRow> rows)
{
    auto *sheet = new BottomSheet(anchor, title);
    sheet->setObjectName(QStringLiteral("actionSheet"));
    // The title is a content's own text, so it is shown as plain text. With QLabel's automatic
    // format a title such as "<b>x</b>" would be drawn as markup. The text is set again once the
    // format is in place.
    sheet->title()->setTextFormat(Qt::PlainText);
    sheet->title()->setText(title);
    // Stays empty when the sheet is closed without a tap, which callers take as a cancel.
    std::optional<Action> chosen;
    for (const ActionRow &row : rows) {
        auto *item = new ContentActionItem(row, sheet->card());
        // The action is copied into the handler because row ends with its loop round. chosen is
        // held by reference, which works because this coroutine's frame waits in exec() as long as
        // the sheet can be tapped.
        QObject::connect(item, &QAbstractButton::clicked, sheet, [sheet, &chosen, action = row.action] {
            chosen = action;
            sheet->close();
        });
        sheet->addRow(item);
    }
    co_await sheet->exec();
    co_return chosen;
}

// Shows the actions that fit the content's category, status, price and folder, then runs the
// chosen one through the screen's other methods. The parameters are taken by value because they
// are used after the sheet has closed, when a caller's temporaries would be gone.
Task<> ContentsScreen::showActionMenu(Cat cat, QString emoji, QString id, QString title, QString status,
                                      bool isFree)
{
    // The screen can be destroyed while a sheet, dialog or request is pending. The QPointer then
    // turns null, so isStillShown(self) has to be asked after a co_await before members are
    // touched again.
    QPointer<ContentsScreen> self(this);
    if (!isStillShown(self))
        co_return;
    // The folder is looked up before the sheet opens. It decides which move rows are offered, and
    // the same value is later left out of the picker for a move to another folder, so both rest on
    // the same state.
    const bool inFolder = m_model.folderOf(id).has_value();
    const std::optional<QString> folder = m_model.folderOf(id);
    const std::optional<Action> chosen =
        co_await runActionSheet(this, title, actionRows(cat, status, isFree, inFolder));
    if (!chosen || !isStillShown(self))
        co_return;
    switch (*chosen) {
    case Action::Homework:
        showHomework(cat, emoji, id, title);
        break;
    case Action::Share:
        shareContentToStudents(cat, id, title);
        break;
    case Action::Edit:
        navigateToEdit(cat, id);
        break;
    case Action::ShareTest:
        co_await openShareTestDialog(id);
        break;
    case Action::Publish:
        co_await confirmUpdate(cat, id, QStringLiteral("published"), QStringLiteral("Nashr etish"),
                               QStringLiteral("Ushbu kontentni nashr qilmoqchimisiz?"));
        break;
    // This action and Archive send the same status. They differ in the question: this one also
    // tells the teacher that publication ends.
    case Action::ArchivePublished:
        co_await confirmUpdate(cat, id, QStringLiteral("archived"), QStringLiteral("Arxivlash"),
                               QStringLiteral("Ushbu kontentni nashr etishni tugatib arxivlamoqchimisiz?"));
        break;
    case Action::Archive:
        co_await confirmUpdate(cat, id, QStringLiteral("archived"), QStringLiteral("Arxivlash"),
                               QStringLiteral("Ushbu kontentni arxivlamoqchimisiz?"));
        break;
    case Action::Schedule:
        co_await scheduleUpdate(cat, id);
        break;
    case Action::Top:
        co_await openBoostDialog(id, title);
        break;
    case Action::MoveToFolder:
        co_await moveContentToFolder(id, status);
        break;
    case Action::TakeOutOfFolder:
        // An empty folder id means "in no folder". applyMove passes it on to the server and to the
        // model, and chooses its message by it.
        co_await applyMove(id, std::nullopt);
        break;
    case Action::MoveToOtherFolder:
        // The current folder is handed over as the one to exclude, so the content is not offered
        // the place it is already in.
        co_await moveContentToFolder(id, status, folder);
        break;
    case Action::Sell:
        // The sales page needs a client to work with, so without one the tap has no effect.
        if (ApiService *client = api())
            push(new SalesScreen(id, title, emoji, *client, true, true));
        break;
    case Action::Delete:
        co_await deleteWithDialog(cat, id, isFree);
        break;
    // The shared-test actions are handled by showSharedTestActionMenu and do nothing here.
    default:
        break;
    }
}

void ContentsScreen::showHomework(Cat cat, const QString &emoji, const QString &id, const QString &title)
{
    // The kind of homework comes from the category's info() entry, so this method needs no switch
    // of its own.
    showVazifaShortcut(this, emoji, id, title, QString::fromLatin1(info(cat).homeworkKind));
}

void ContentsScreen::shareContentToStudents(Cat cat, const QString &id, const QString &title)
{
    ApiService *client = api();
    const QString link = client ? shareLink(client->baseUrl(), cat, id) : QString();
    // The link is empty when there is no client or when shareLink gives none for this content. The
    // clipboard then keeps what it had and no message claims that something was copied.
    if (link.isEmpty())
        return;
    // No system share sheet on the desktop: the text goes to the clipboard.
    QGuiApplication::clipboard()->setText(shareText(title, link));
    toast(tr2(this, QStringLiteral("Havola nusxalandi"), QStringLiteral("Link copied")));
}

// Finds the record in the store of its category and opens the matching edit page with it. When the
// store is not bound, or no longer holds the id, page stays null and nothing is pushed, so a row
// that has gone stale does not open an empty form.
void ContentsScreen::navigateToEdit(Cat cat, const QString &id)
{
    QWidget *page = nullptr;
    switch (cat) {
    case Cat::kurslar:
        if (auto *s = bound<CourseState>())
            if (std::optional<Course> course = s->getCourse(id))
                page = new CourseEditScreen(*course);
        break;
    case Cat::darslar:
        if (auto *s = bound<LessonState>())
            if (const Lesson *r = firstWithId(s->lessons(), id))
                page = new LessonEditScreen(*r);
        break;
    case Cat::masalalar:
        if (auto *s = bound<TestToplamState>())
            if (const TestToplam *r = firstWithId(s->items(), id))
                page = new TestToplamEditScreen(*r);
        break;
    case Cat::testlar:
        // This page is given the id alone, so no store lookup is needed and it opens even when the
        // record is not in a local list.
        page = new TestEditHubScreen(id);
        break;
    case Cat::jonli:
        if (auto *s = bound<JonliTestState>())
            if (const JonliTest *r = firstWithId(s->items(), id))
                page = new JonliTestEditScreen(*r);
        break;
    case Cat::maqolalar:
        if (auto *s = bound<ArticleState>())
            if (const Article *r = firstWithId(s->items(), id))
                page = new MaqolaQoshishScreen(*r);
        break;
    case Cat::reklama:
        if (auto *s = bound<ReklamaState>())
            if (const Reklama *r = firstWithId(s->items(), id))
                page = new ReklamaEditScreen(*r);
        break;
    // This category has no edit page here, so page stays null and the method ends without opening
    // one.
    case Cat::kitoblar:
        break;
    }
    if (page)
        push(page);
}

// Routes a status change to the store of the content's category. confirmUpdate passes no time and
// scheduleUpdate passes one. When the store is not bound the call completes without doing
// anything. A new category needs a case here as well as in storeDelete and navigateToEdit.
Task<> ContentsScreen::updateStatus(Cat cat, QString id, QString status, std::optional<DateTime> scheduledAt)
{
    switch (cat) {
    case Cat::kurslar:
        // The course store takes a typed status, so the name is converted first. The other stores
        // take the name as it is.
        if (auto *s = bound<CourseState>())
            co_await s->updateCourseStatus(id, courseStatusFromName(status), scheduledAt);
        break;
    case Cat::darslar:
        if (auto *s = bound<LessonState>())
            co_await s->updateLessonStatus(id, status, scheduledAt);
        break;
    case Cat::masalalar:
        if (auto *s = bound<TestToplamState>())
            co_await s->updateItemStatus(id, status, scheduledAt);
        break;
    case Cat::testlar:
        if (auto *s = bound<TestState>())
            co_await s->updateTestStatus(id, status, scheduledAt);
        break;
    case Cat::jonli:
        if (auto *s = bound<JonliTestState>())
            co_await s->updateJonliTestStatus(id, status, scheduledAt);
        break;
    case Cat::maqolalar:
        if (auto *s = bound<ArticleState>())
            co_await s->updateArticleStatus(id, status, scheduledAt);
        break;
    case Cat::reklama:
        if (auto *s = bound<ReklamaState>())
            co_await s->updateItemStatus(id, status, scheduledAt);
        break;
    case Cat::kitoblar:
        if (auto *s = bound<PdfBookState>())
            co_await s->updateBookStatus(id, status, scheduledAt);
        break;
    }
}

// Asks first, then changes the status and brings the folders up to date. Both the update and the
// question suspend, so the screen is checked after each of them.
Task<> ContentsScreen::confirmUpdate(Cat cat, QString id, QString status, QString title, QString text)
{
    QPointer<ContentsScreen> self(this);
    const bool yes = co_await showConfirmDialog(
        this, title, text, tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
        tr2(this, QStringLiteral("Ha"), QStringLiteral("Yes")), false);
    if (!yes || !isStillShown(self))
        co_return;
    // No time goes along, because publishing and archiving take effect at once.
    co_await updateStatus(cat, id, status, std::nullopt);
    if (!isStillShown(self))
        co_return;
    // Folder lists are kept separately for published and archived contents, so after a change of
    // status the folder map and the lists are fetched again.
    co_await reloadFolders();
}

// Asks for a day and then for a time in two dialogs. Cancelling either one ends the method before
// updateStatus, so the content keeps its old status.
Task<> ContentsScreen::scheduleUpdate(Cat cat, QString id)
{
    QPointer<ContentsScreen> self(this);
    const QDate today = QDate::currentDate();
    // The dates passed are the one 24 hours from now, today, and the one 365 days from now. At
    // 15:00 on 10 March the first of them is 11 March.
    const std::optional<QDate> day = co_await showDatePicker(
        this, QStringLiteral("Sanani tanlang"), QDateTime::currentDateTime().addSecs(24 * 3600).date(), today,
        QDateTime::currentDateTime().addDays(365).date());
    if (!day || !isStillShown(self))
        co_return;
    const QDate chosen = *day;
    // Starts at 09:00. It has no parent yet, because runPicker puts it into the dialog's card.
    auto *clock = new QTimeEdit(QTime(9, 0));
    clock->setObjectName(QStringLiteral("scheduleTime"));
    clock->setAccessibleName(QStringLiteral("Vaqt"));
    clock->setDisplayFormat(QStringLiteral("HH:mm"));
    const bool time =
        co_await runPicker(this, QStringLiteral("Vaqtni tanlang"), clock, QStringLiteral("timePicker"));
    if (!time || !isStillShown(self))
        co_return;
    const QTime at = clock->time();
    // Day, hour and minute are joined as local time, since the teacher picked them by the local
    // clock. 12 May with 09:00 becomes 12 May, 09:00 local time.
    const DateTime when =
        DateTime::local(chosen.year(), chosen.month(), chosen.day(), at.hour(), at.minute());
    // This is the last step and no member is used after it, so the screen is not checked again.
    co_await updateStatus(cat, id, QStringLiteral("scheduled"), when);
}

// Loads the price table, offers one button per duration, and passes the chosen duration to the
// payment. The prices are loaded before the dialog is built because the buttons are made from
// them.
Task<> ContentsScreen::openBoostDialog(QString id, QString title)
{
    QPointer<ContentsScreen> self(this);
    ApiService *client = api();
    if (!client)
        co_return;
    const AdPriceTable prices = co_await loadAdPrices(*client, QStringLiteral("boost"));
    if (!isStillShown(self))
        co_return;
    QList<std::pair<int, int>> rows = prices.rows;
    // Pairs compare by their first value and then by their second, so the shortest duration comes
    // first. Rows {7, 500} and {1, 100} are shown as 1 day, then 7 days. The list is a copy
    // because prices is const.
    std::sort(rows.begin(), rows.end());
    // A table without rows would give a dialog with nothing to choose but cancel, so a message is
    // shown instead.
    if (rows.isEmpty()) {
        toast(QStringLiteral("TOP narxlari hali sozlanmagan"));
        co_return;
    }
    ModalLayer *layer = newDialogLayer(this);
    layer->setObjectName(QStringLiteral("boostDialog"));
    auto *heading = new TextLabel(QStringLiteral("TOP'ga chiqarish"), layer->card());
    AppTextStyles::apply(heading, TextStyleName::Heading2);
    layer->cardLayout()->addWidget(heading);
    QLabel *question = dataLabel(QLatin1Char('"') + title + QLatin1Char('"') +
                                     QStringLiteral(" qancha muddat TOP'da ko'rinsin?"),
                                 14, 400, layer->card());
    question->setWordWrap(true);
    setTextTone(question, TextTone::Secondary);
    layer->cardLayout()->addWidget(question);
    std::optional<int> days;
    for (const auto &[rowDays, price] : rows) {
        auto *button = new OutlineButton(layer->card());
        button->setObjectName(QStringLiteral("boostDays"));
        button->setText(QString::number(rowDays) + QStringLiteral(" kun — ") + fmtAdPrice(price));
        button->setAccessibleName(button->text());
        // rowDays is a binding that ends with its loop round, so the number is copied into the
        // handler. days refers to the coroutine frame, which is still waiting in exec() when a
        // button is pressed.
        connect(button, &QAbstractButton::clicked, layer, [layer, &days, value = rowDays] {
            days = value;
            layer->close();
        });
        layer->cardLayout()->addWidget(button);
    }
    auto *cancel = new DialogAction(QStringLiteral("Bekor qilish"), false, layer->card());
    connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
    layer->cardLayout()->addWidget(cancel, 0, Qt::AlignRight);
    co_await layer->exec();
    if (!days || !isStillShown(self))
        co_return;
    // The id and the number of days are handed over, not the price printed on the button.
    co_await startAdPayment(this, *client, QStringLiteral("boost"), id, *days);
}

// Finds out how many pupils bought the content, because that decides which question is asked: a
// strong warning with the number of buyers, or the plain confirmation. deleteItem runs after a yes
// in either of them.
Task<> ContentsScreen::deleteWithDialog(Cat cat, QString id, bool isFree)
{
    QPointer<ContentsScreen> self(this);
    int buyers = 0;
    // Live tests and free contents skip the request and go straight to the plain confirmation with
    // buyers at 0.
    if (cat != Cat::jonli && !isFree) {
        if (ApiService *client = api()) {
            try {
                const json::Json list = co_await client->getContentBuyers(id);
                // The number of buyers is the length of the returned array, so three entries give
                // 3. A reply of another shape counts as 0, and so does a failed request, which
                // means the plain confirmation is then used.
                buyers = list.is_array() ? static_cast<int>(list.size()) : 0;
            } catch (...) {
                buyers = 0;
            }
        }
        // Stands inside this branch because the buyers request is what may have suspended the
        // method. On the other path nothing has been awaited yet.
        if (!isStillShown(self))
            co_return;
    }
    // Shared by both dialogs below. In the first it stays false unless the confirm button sets it;
    // in the second it takes the dialog's answer.
    bool yes = false;
    if (buyers > 0) {
        ModalLayer *layer = newDialogLayer(this);
        layer->setObjectName(QStringLiteral("paidDeleteDialog"));
        QLabel *heading = dataLabel(tr2(this, QStringLiteral("Muhim!"), QStringLiteral("Important!")), 20,
                                    700, layer->card());
        heading->setObjectName(QStringLiteral("dialogTitle"));
        setTextTone(heading, TextTone::Red);
        layer->cardLayout()->addWidget(heading);
        QLabel *body = dataLabel(
            QStringLiteral("Bu kontent ") + QString::number(buyers) +
                QStringLiteral(
                    " ta o'quvchiga sotilgan. Siz kontentni o'chirsangiz, sotib olgan o'quvchilarda "
                    "o'chmaydi (ular hali ham ko'ra oladi). Biroq kontent videosini YouTube'dan "
                    "o'chirsangiz, u sotib olgan o'quvchidan ham o'chib ketadi. Bu ustoz va o'quvchi "
                    "o'rtasida nizolarga olib keladi. Bundan tashqari platforma shartlariga zid! — "
                    "profilingiz bloklanishi mumkin!"),
            14, 400, layer->card());
        body->setObjectName(QStringLiteral("dialogText"));
        body->setWordWrap(true);
        setTextTone(body, TextTone::Secondary);
        layer->cardLayout()->addWidget(body);
        auto *actions = new QHBoxLayout;
        actions->addStretch();
        auto *cancel = new DialogAction(tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                                        false, layer->card());
        auto *confirm = new DialogAction(tr2(this, QStringLiteral("O'chirish"), QStringLiteral("Delete")),
                                         true, layer->card());
        actions->addWidget(cancel);
        actions->addWidget(confirm);
        layer->cardLayout()->addLayout(actions);
        connect(cancel, &QAbstractButton::clicked, layer, [layer] { layer->close(); });
        connect(confirm, &QAbstractButton::clicked, layer, [layer, &yes] {
            yes = true;
            layer->close();
        });
        co_await layer->exec();
    } else {
        yes = co_await showConfirmDialog(
            this, QStringLiteral("O'chirishni tasdiqlang"),
            QStringLiteral("Ushbu kontent o'chirilsa qayta tiklab bo'lmaydi. Davom etasizmi?"),
            tr2(this, QStringLiteral("Yo'q"), QStringLiteral("No")),
            tr2(this, QStringLiteral("Ha"), QStringLiteral("Yes")), true);
    }
    if (!yes || !isStillShown(self))
        co_return;
    co_await deleteItem(cat, id);
}

// Sends the deletion to the store of the category and passes on the store's error text. An empty
// result means that no error was reported, which is also what comes back when the store is not
// bound.
Task<std::optional<QString>> ContentsScreen::storeDelete(Cat cat, QString id)
{
    std::optional<QString> error;
    switch (cat) {
    case Cat::kurslar:
        if (auto *s = bound<CourseState>())
            error = co_await s->deleteCourse(id);
        break;
    case Cat::darslar:
        if (auto *s = bound<LessonState>())
            error = co_await s->deleteLesson(id);
        break;
    case Cat::masalalar:
        if (auto *s = bound<TestToplamState>())
            error = co_await s->deleteItem(id);
        break;
    case Cat::testlar:
        if (auto *s = bound<TestState>())
            error = co_await s->deleteTest(id);
        break;
    case Cat::jonli:
        if (auto *s = bound<JonliTestState>())
            error = co_await s->deleteJonliTest(id);
        break;
    case Cat::maqolalar:
        if (auto *s = bound<ArticleState>())
            error = co_await s->deleteArticle(id);
        break;
    case Cat::reklama:
        if (auto *s = bound<ReklamaState>())
            error = co_await s->deleteItem(id);
        break;
    case Cat::kitoblar:
        if (auto *s = bound<PdfBookState>())
            error = co_await s->deleteBook(id);
        break;
    }
    co_return error;
}

Task<> ContentsScreen::deleteItem(Cat cat, QString id)
{
    // The store call suspends, so the screen may be gone when the answer arrives. The error is
    // then dropped, since there is no place left to show it.
    QPointer<ContentsScreen> self(this);
    const std::optional<QString> error = co_await storeDelete(cat, id);
    // A refused deletion keeps its row (the store puts it back) and says why.
    if (error && isStillShown(self))
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error);
}

// Opens the results sheet and completes when it is closed. The sheet loads through the client it
// is given, so without a client it is not opened.
Task<> ContentsScreen::showNatijalar(QColor color, QString emoji, QString id, QString title,
                                     int questionCount, QString kind)
{
    ApiService *client = api();
    if (!client)
        co_return;
    auto *sheet = new TestNatijalariSheet(this, title, emoji, kind, questionCount, color, id, *client);
    co_await sheet->exec();
}
