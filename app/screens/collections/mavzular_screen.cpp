/*
 * Collects the topics of a new problem collection in memory and creates the whole collection when
 * a save type is chosen. The topic list is a shared object: the detail screen works on the same
 * entries, and refresh() redraws the tiles from it after each edit here and on return from there.
 * Saving runs from the save type sheet through onSelect(), or from the exit dialog through
 * leave(), and both end in doSave(). The page's busy state keeps the two from overlapping, and
 * code that resumes after a wait checks that the screen still exists before using it.
 */
#include "screens/collections/mavzular_screen.h"

#include "l10n/app_localizations.h"
#include "screens/collections/masalalar_exit_dialog.h"
#include "screens/collections/mavzu_detail_screen.h"
#include "screens/shared/screen_presence.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "state/subject_state.h"
#include "state/test_toplam_state.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

constexpr int kMavzularPadding = 16;
constexpr int kMavzularPillHeight = 36;
constexpr int kBarButtonHeight = 50;

} // namespace

MavzularScreen::MavzularScreen(MavzularArgs args, QWidget *parent)
    : Page({.body = Page::Body::Scroll,
            .maxWidth = kMaxWidth,
            .padding = QMargins(kMavzularPadding, kMavzularPadding, kMavzularPadding, kMavzularPadding),
            .appBar = true,
            .backArrow = true},
           parent),
      m_args(std::move(args)), m_mavzular(std::make_shared<collection::MavzuList>())
{
    setObjectName(QStringLiteral("MavzularScreen"));
    bindStore<TestToplamState>();
    bindStore<SubjectState>();

    auto *top = wizardShimmerButton(QStringLiteral("Saqlash turi"), true, kMavzularPillHeight, appBar());
    top->setObjectName(QStringLiteral("saveTypeTop"));
    top->onTap = [this] { showSaveTuri(); };
    appBar()->addAction(top);
    m_saveTop = top;

    m_empty = new EmptyState(AppIcon::Topic, columnWidget());
    m_empty->setObjectName(QStringLiteral("emptyTopics"));
    // The member is declared as a plain QWidget, so the typed pointer is needed only here, to set
    // the texts.
    auto *empty = static_cast<EmptyState *>(m_empty);
    empty->setTitle(QStringLiteral("Hali mavzu qo'shilmagan"));
    empty->setLine(QStringLiteral("Test to'plamga mavzular qo'shing"));
    column()->addWidget(m_empty);
    auto *emptyAdd = new GradientButton(columnWidget());
    // refresh() finds this button by its object name to show or hide it, so the name must be
    // changed in both places together.
    emptyAdd->setObjectName(QStringLiteral("emptyAddTopic"));
    emptyAdd->setText(QStringLiteral("Mavzu qo'shish"));
    emptyAdd->setAccessibleName(emptyAdd->text());
    emptyAdd->setIcon(AppIcon::Add);
    emptyAdd->setFixedWidth(220);
    connect(emptyAdd, &QAbstractButton::clicked, this, [this] { showAddMavzuSheet(); });
    column()->addWidget(emptyAdd, 0, Qt::AlignHCenter);

    m_list = new QWidget(columnWidget());
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(kTileGap);
    column()->addWidget(m_list);
    column()->addStretch();

    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    barRow->setSpacing(10);
    auto *add = new GradientButton(bar);
    add->setObjectName(QStringLiteral("addTopic"));
    add->setText(QStringLiteral("Mavzu qo'shish"));
    add->setAccessibleName(add->text());
    add->setIcon(AppIcon::Add);
    add->setFixedHeight(kBarButtonHeight);
    connect(add, &QAbstractButton::clicked, this, [this] { showAddMavzuSheet(); });
    barRow->addWidget(add, 1);
    auto *save = new GradientButton(bar);
    save->setObjectName(QStringLiteral("saveTypeBottom"));
    save->setText(QStringLiteral("Saqlash turi"));
    save->setAccessibleName(save->text());
    save->setIcon(AppIcon::Save);
    save->setFill(AppAccent::green);
    save->setFixedHeight(kBarButtonHeight);
    connect(save, &QAbstractButton::clicked, this, [this] { showSaveTuri(); });
    barRow->addWidget(save, 1);
    // Both save buttons are kept as members because refresh() hides them until the collection has
    // a video.
    m_saveBottom = save;
    setFooter(bar, QMargins(kMavzularPadding, 8, kMavzularPadding, kMavzularPadding));

    retranslate();
    refresh();
}

MavzularScreen::~MavzularScreen() = default;

void MavzularScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Mavzular"), QStringLiteral("Topics")));
}

// Redraws everything that depends on the topic list. It uses the list, the empty state and both
// save buttons without null checks, so the constructor calls it last.
void MavzularScreen::refresh()
{
    const bool empty = m_mavzular->isEmpty();
    m_empty->setVisible(empty);
    if (auto *emptyAdd = findChild<QWidget *>(QStringLiteral("emptyAddTopic")))
        emptyAdd->setVisible(empty);
    m_list->setVisible(!empty);
    while (QLayoutItem *item = m_listColumn->takeAt(0)) {
        // deleteLater() puts off the deletion until control is back in the event loop, so a tile
        // is not destroyed while it is still handling an event.
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_mavzular->size(); ++i) {
        const collection::MavzuData &topic = *m_mavzular->at(i);
        QList<collection::Badge> badges;
        // A topic with subtopics on, three of them and two counted videos gets "3 mavzucha" and "2
        // video". With no videos the second badge is left out, while the first is shown even for 0
        // subtopics.
        if (topic.hasMavzucha)
            badges.append(
                {QString::number(topic.mavzuchalar.size()) + QStringLiteral(" mavzucha"), AppAccent::violet});
        if (const int videos = topic.countedVideos(); videos > 0)
            badges.append({QString::number(videos) + QStringLiteral(" video"), AppAccent::green});
        // The rename callback holds the topic itself, so it stays valid while the name sheet is
        // open. The other two hold the index, which is correct until the next rebuild replaces the
        // tiles.
        std::shared_ptr<collection::MavzuData> entry = m_mavzular->at(i);
        m_listColumn->addWidget(new collection::TopicTile(i, topic.name, badges,
                                                          {[this, i] { openMavzu(i); },
                                                           [this, entry] { showAddMavzuSheet(entry); },
                                                           [this, i] { deleteMavzu(i); }},
                                                          m_list));
    }
    const bool video = hasVideo();
    m_saveTop->setVisible(video);
    m_saveBottom->setVisible(video);
}

// Renames `existing` or, when it is null, appends a new topic. The shared pointer parameter keeps
// the topic alive while the sheet is open, and a dismissed sheet changes nothing.
Task<> MavzularScreen::showAddMavzuSheet(std::shared_ptr<collection::MavzuData> existing)
{
    QPointer<MavzularScreen> self(this);
    const QPointer<QWidget> anchor(this);
    const collection::NameSheetTexts texts =
        collection::topicNameTexts(existing != nullptr, QStringLiteral("Mavzuni tahrirlash"));
    const QString current = existing ? existing->name : QString();
    const std::optional<QString> name = co_await collection::askName(anchor, texts, current);
    if (!name || !isStillShown(self))
        co_return;
    if (existing)
        existing->name = *name;
    else
        m_mavzular->append(collection::MavzuData::create(*name));
    refresh();
}

Task<> MavzularScreen::deleteMavzu(int position)
{
    if (position < 0 || position >= m_mavzular->size())
        co_return;
    QPointer<MavzularScreen> self(this);
    // The topic is remembered instead of its position, which may have shifted by the time the
    // question is answered.
    std::shared_ptr<collection::MavzuData> topic = m_mavzular->at(position);
    const QString title = QStringLiteral("Mavzuni o'chirish");
    const QString text = QStringLiteral("'") + topic->name + QStringLiteral("' mavzusi o'chirilsinmi?");
    const bool confirmed = co_await collection::confirmRemoval(this, title, text);
    if (!confirmed || !isStillShown(self))
        co_return;
    // Shared pointers compare by address, so this removes exactly the confirmed topic, even if
    // another has the same name, and does nothing if it is already gone.
    m_mavzular->removeOne(topic);
    refresh();
}

Task<> MavzularScreen::openMavzu(int position)
{
    if (position < 0 || position >= m_mavzular->size())
        co_return;
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<MavzularScreen> self(this);
    // The detail screen receives the same list object and the collection's id: it edits the topics
    // directly and looks up the stored record by that id.
    auto *detail = new MavzuDetailScreen(m_mavzular->at(position), m_args.id, m_mavzular, m_args.isFree);
    co_await navigator->pushForResult(detail);
    // The badges and the save buttons may be out of date after editing, for instance when the
    // first video was added.
    if (self)
        refresh();
}

Task<> MavzularScreen::showSaveTuri()
{
    // The sheet does not open while a save is running.
    if (isBusy())
        co_return;
    QPointer<MavzularScreen> self(this);
    QList<SaveTypeCount> counts;
    counts.append(SaveTypeCount{AppIcon::Topic, int(m_mavzular->size()), QString::fromUtf8("ta mavzu"),
                                QString::fromUtf8("topicCount")});
    const QPointer<QWidget> anchor(this);
    const std::optional<SaveChoice> choice = co_await SaveTypeSheet::ask(anchor, counts);
    if (!choice || !isStillShown(self))
        co_return;
    co_await onSelect(choice->status, choice->day);
}

TestToplam MavzularScreen::buildRecord(const QString &status, std::optional<DateTime> scheduledAt) const
{
    TestToplam record;
    record.id = m_args.id;
    record.name = m_args.name;
    record.emoji = m_args.emoji;
    record.description = m_args.description;
    record.coverImage = m_args.coverImage;
    record.status = status;
    record.topics = collection::buildTopics(*m_mavzular);
    // Taken from the built topics, so the count and the list in the record cannot differ.
    record.topicCount = record.topics.size();
    record.createdAt = DateTime::now();
    record.scheduledAt = scheduledAt;
    if (const SubjectState *subjects = bound<SubjectState>())
        record.subject = subjects->selected();
    // The free flag wins over the price: with isFree set, a price of 5000 is stored as 0.
    record.price = m_args.isFree ? 0 : m_args.price;
    record.isFree = m_args.isFree;
    record.oneTimeReferralEnabled = m_args.oneTimeReferralEnabled;
    return record;
}

// Shared by the save type sheet and the exit dialog. An empty optional means the collection was
// stored; a value means it was not.
Task<std::optional<QString>> MavzularScreen::doSave(QString status, std::optional<DateTime> scheduledAt)
{
    TestToplamState *store = bound<TestToplamState>();
    if (!store)
        co_return QStringLiteral("Test to'plam saqlanmadi");
    collection::handOverTopics(m_args.id, *m_mavzular);
    const TestToplam record = buildRecord(status, scheduledAt);
    co_return co_await store->addItem(record);
}

Task<> MavzularScreen::onSelect(QString status, std::optional<QDate> day)
{
    // An empty hold means other work already has the page busy, so a second tap cannot create the
    // collection twice.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    QPointer<MavzularScreen> self(this);
    std::optional<DateTime> scheduledAt;
    // Both the status and a day are needed: "scheduled" with 14 March 2025 gives
    // DateTime::local(2025, 3, 14). A day that comes with another status is ignored.
    if (status == QLatin1String("scheduled") && day)
        scheduledAt = DateTime::local(day->year(), day->month(), day->day());
    const std::optional<QString> error = co_await doSave(status, scheduledAt);
    if (!isStillShown(self))
        co_return;
    if (error) {
        // The step stays with everything on it, and may be saved again.
        hold.release();
        showSnackBar(this, collection::errorMessage(*error), SnackKind::Error);
        co_return;
    }
    const QPointer<QWidget> anchor(this);
    const QString message = QStringLiteral("Saqlangan test to'plamingizni Home sahifasidagi\nJami kontentlar "
                                           "bo'limida ko'rishingiz mumkin!");
    // The jump back to the first page waits until the dialog is closed, so the message can be
    // read.
    co_await CongratsDialog::show(anchor, message, CongratsOrbit::Lesson);
    if (!self)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popToFirst();
}

// Without topics the page closes at once. Otherwise closing is refused for now and leave() asks
// what to do with the collection.
bool MavzularScreen::mayLeave()
{
    if (!hasData())
        return true;
    leave();
    return false;
}

Task<> MavzularScreen::leave()
{
    // Pressing back again while the exit dialog is open calls mayLeave() once more; the flag stops
    // a second dialog from opening.
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<MavzularScreen> self(this);
    const QPointer<QWidget> anchor(this);
    // The callback captures the guarded pointer and not `this`, so it can tell that the screen has
    // gone and report a failure.
    ExitSave save = [self](QString place) -> Task<std::optional<QString>> {
        if (!self)
            co_return QStringLiteral("Test to'plam saqlanmadi");
        BusyHold hold = self->holdBusy();
        // With another save in progress this one does not start. It still returns a present value,
        // because an empty optional would read as stored.
        if (!hold)
            co_return QString();
        // "archive" is stored as "archived"; every other place becomes a draft.
        const QString status =
            place == QLatin1String("archive") ? QStringLiteral("archived") : QStringLiteral("draft");
        co_return co_await self->doSave(status, std::nullopt);
    };
    co_await handleMasalalarBackPress(anchor, save);
    if (self)
        self->m_leaving = false;
}
