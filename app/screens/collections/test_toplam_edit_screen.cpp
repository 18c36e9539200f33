/*
 * Lets the user edit one stored test collection through four pages: a hub, an information form, a
 * topic list and a form for a single topic. The hub gives the information page its whole copy of
 * the collection but gives the topic list just the id, and the two topic pages look their data up
 * in the bound TestToplamState. Edits collect in page-local copies and go back as a complete
 * TestToplam, built with copyWith and passed to updateItem. The two forms write when their save
 * button is pressed, while the topic list writes after each confirmed add, rename or removal.
 * Saves and dialogs are coroutines, so the page may be gone when they resume, and the code tests
 * that before touching members again. When a page closes, the one beneath it reads the store
 * again.
 */
#include "screens/collections/test_toplam_edit_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/collections/collection_parts.h"
#include "screens/collections/masalalar_video_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/shared/screen_presence.h"
#include "screens/wizard/wizard_info.h"
#include "state/test_toplam_state.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/hub_card.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kTestToplamEditMaxWidth = 760;
constexpr int kTestToplamEditPadding = 16;
constexpr int kTestToplamEditSectionGap = 14;
constexpr int kHeaderCover = 42;
constexpr int kTestToplamEditSaveHeight = 54;
constexpr int kTestToplamEditCoverHeight = 160;
constexpr int kTestToplamEditSpinner = 18;
constexpr EmojiChooser::Look kEmojiLook{72, 36, 44};

// The four pages share these options, so a change to width, padding or scrolling here moves them
// all together.
Page::Options testToplamEditPageOptions()
{
    return {.body = Page::Body::Scroll,
            .maxWidth = kTestToplamEditMaxWidth,
            .padding = QMargins(kTestToplamEditPadding, kTestToplamEditPadding, kTestToplamEditPadding,
                                kTestToplamEditPadding),
            .appBar = true,
            .backArrow = true};
}

// Returns a copy, which stays valid across a co_await even if the store replaces its list. An
// empty result covers two cases the caller can't tell apart: no store is bound, or the store has
// no collection with this id.
std::optional<TestToplam> findItem(const Page &page, const QString &id)
{
    if (const TestToplamState *store = page.bound<TestToplamState>())
        for (const TestToplam &item : store->items())
            if (item.id == id)
                return item;
    return std::nullopt;
}

// Gives the position of the first topic with this id, or -1. The position fits just the list
// passed in, so look it up again after a wait instead of keeping it.
qsizetype topicIndex(const QList<ToplamMavzu> &topics, const QString &topicId)
{
    for (qsizetype i = 0; i < topics.size(); ++i)
        if (topics.at(i).id == topicId)
            return i;
    return -1;
}

// The save button of the pages: busy with a spinner while their save runs.
GradientButton *saveButton(QWidget *parent)
{
    auto *save = new GradientButton(parent);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setText(QStringLiteral("O'zgarishlarni saqlash"));
    save->setAccessibleName(save->text());
    save->setIcon(AppIcon::Check);
    save->setFixedHeight(kTestToplamEditSaveHeight);
    return save;
}

// Sets the busy look and the enabled state together, so a button that shows its spinner can't be
// clicked.
void showSaving(GradientButton *button, bool saving)
{
    button->setBusy(saving);
    button->setEnabled(!saving);
}

// Empties a column before it is rebuilt. takeAt() hands the layout item over, so it is deleted
// here. The widget goes through deleteLater() because a rebuild can start inside a click on one of
// these very widgets, and deleting it at once would destroy the sender while its signal is still
// running.
void clearColumn(QVBoxLayout *column)
{
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
}

QLabel *testToplamEditPlain(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    // Names and descriptions are typed by users; plain text shows characters such as < as they are
    // instead of reading them as markup.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setWordWrap(true);
    label->setFont(AppFonts::poppins(size, weight));
    setTextTone(label, tone);
    return label;
}

// Picks the badges by the topic's mode. With subtopics on, three subtopics of which two have a
// video give "3 mavzucha" and "2 video", and the second badge is left out when the count is 0.
// With subtopics off, the topic's own video decides, and the hint colour is used just for the
// badge that says there is none.
QList<collection::Badge> topicBadges(const ToplamMavzu &topic, const QColor &hint)
{
    QList<collection::Badge> badges;
    if (topic.hasMavzucha) {
        badges.append(
            {QString::number(topic.mavzuchalar.size()) + QStringLiteral(" mavzucha"), AppAccent::violet});
        int videos = 0;
        // has_value() adds as 0 or 1, so the sum is the number of subtopics with a video.
        for (const ToplamMavzucha &sub : topic.mavzuchalar)
            videos += sub.video.has_value();
        if (videos > 0)
            badges.append({QString::number(videos) + QStringLiteral(" video"), AppAccent::green});
    } else if (topic.video) {
        badges.append({QStringLiteral("Video mavjud"), AppAccent::green});
    } else {
        badges.append({QStringLiteral("Video yo'q"), hint});
    }
    return badges;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// The hub

TestToplamEditScreen::TestToplamEditScreen(TestToplam item, QWidget *parent)
    : Page(testToplamEditPageOptions(), parent), m_item(std::move(item))
{
    setObjectName(QStringLiteral("TestToplamEditScreen"));
    // No load callback is needed, unlike on the topic pages: the hub starts with the item it was
    // given and needs the store for later lookups in refreshItem().
    bindStore<TestToplamState>();
    column()->setSpacing(kTestToplamEditSectionGap);
    auto *header = new SurfaceCard(columnWidget());
    header->setObjectName(QStringLiteral("hubHeader"));
    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(12);
    m_cover = new collection::ItemCover(m_item.emoji, m_item.coverImage, kHeaderCover, header);
    headerRow->addWidget(m_cover);
    m_name = testToplamEditPlain(QString(), 16, 700, TextTone::Primary, header);
    m_name->setObjectName(QStringLiteral("hubName"));
    headerRow->addWidget(m_name, 1);
    header->column()->addLayout(headerRow);
    column()->addWidget(header);
    column()->addWidget(testToplamEditPlain(QStringLiteral("Qaysi bo'limni tahrir qilasiz?"), 13, 600,
                                            TextTone::Secondary, columnWidget()));
    m_sections = new QWidget(columnWidget());
    m_sectionColumn = new QVBoxLayout(m_sections);
    m_sectionColumn->setContentsMargins(0, 0, 0, 0);
    m_sectionColumn->setSpacing(12);
    column()->addWidget(m_sections);
    column()->addStretch();
    retranslate();
    // Must come last, since it writes into m_cover, m_name and m_sectionColumn, which are created
    // above.
    refresh();
}

void TestToplamEditScreen::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("Test to'plamni tahrirlash"), QStringLiteral("Edit test set")));
}

// The first match wins: a collection with both a cover and a description shows the cover line, and
// the general prompt appears when both are empty.
QString TestToplamEditScreen::infoSubtitle(const TestToplam &item)
{
    if (!item.coverImage.isEmpty())
        return QStringLiteral("Muqova rasm mavjud");
    if (!item.description.isEmpty())
        return item.description;
    return QStringLiteral("Nom va tavsifni tahrirlash");
}

// Redraws the hub from m_item alone, without asking the store. The two section cards are made anew
// because their subtitles, such as "5 ta mavzu", are fixed when the cards are constructed.
void TestToplamEditScreen::refresh()
{
    m_cover->setCover(m_item.emoji, m_item.coverImage);
    m_name->setText(m_item.name);
    clearColumn(m_sectionColumn);
    auto *info =
        new HubCard(AppIcon::Image, QStringLiteral("Rasmi, nomi, tavsifi"), infoSubtitle(m_item), m_sections);
    info->setObjectName(QStringLiteral("infoSection"));
    connect(info, &QAbstractButton::clicked, this, [this] { openInfo(); });
    m_sectionColumn->addWidget(info);
    auto *topics =
        new HubCard(AppIcon::ListBulleted, QStringLiteral("Tarkibidagi mavzular"),
                    QString::number(m_item.topics.size()) + QStringLiteral(" ta mavzu"), m_sections);
    topics->setObjectName(QStringLiteral("topicsSection"));
    connect(topics, &QAbstractButton::clicked, this, [this] { openTopics(); });
    m_sectionColumn->addWidget(topics);
}

Task<> TestToplamEditScreen::openInfo()
{
    auto *page = new TestToplamInfoPage(m_item);
    co_await openSubScreen(page);
}

// Passes the id and not the item, so the topic page starts from what the store holds at that
// moment and not from the hub's copy.
Task<> TestToplamEditScreen::openTopics()
{
    auto *page = new TestToplamMavzularPage(m_item.id);
    co_await openSubScreen(page);
}

// Both sections open through here, so both hand over refreshItem() as the callback that brings
// saved changes back into the hub.
Task<> TestToplamEditScreen::openSubScreen(QWidget *page)
{
    return openHubPage(this, page, [this] { refreshItem(); });
}

void TestToplamEditScreen::refreshItem()
{
    // A collection the store no longer holds stays as it was.
    if (const std::optional<TestToplam> found = findItem(*this, m_item.id)) {
        m_item = *found;
        refresh();
    }
}

// ---------------------------------------------------------------------------------------------
// The topics page

TestToplamMavzularPage::TestToplamMavzularPage(QString id, QWidget *parent)
    : Page(testToplamEditPageOptions(), parent), m_id(std::move(id))
{
    setObjectName(QStringLiteral("TestToplamMavzularPage"));
    auto *spinner = new ProgressRing(kTestToplamEditSpinner, AppAccent::violet, appBar());
    spinner->setObjectName(QStringLiteral("savingSpinner"));
    spinner->setAccessibleName(QStringLiteral("Saqlanmoqda"));
    appBar()->addAction(spinner);
    m_spinner = spinner;

    // The empty state and the list are both in the column for good; refresh() shows one and hides
    // the other depending on whether m_topics is empty.
    auto *empty = new EmptyState(AppIcon::Topic, columnWidget());
    empty->setObjectName(QStringLiteral("emptyTopics"));
    empty->setTitle(QStringLiteral("Hali mavzu qo'shilmagan"));
    empty->setLine(QStringLiteral("Mavzu qo'shish tugmasini bosing"));
    m_empty = empty;
    column()->addWidget(m_empty);
    m_list = new QWidget(columnWidget());
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(kTileGap);
    column()->addWidget(m_list);
    column()->addStretch();

    m_add = new GradientButton(this);
    m_add->setObjectName(QStringLiteral("addTopic"));
    m_add->setText(QStringLiteral("Mavzu qo'shish"));
    m_add->setAccessibleName(m_add->text());
    m_add->setIcon(AppIcon::Add);
    // Called without an index, which makes the sheet add a topic instead of renaming one.
    connect(m_add, &QAbstractButton::clicked, this, [this] { showAddMavzuSheet(); });
    setFooter(m_add, QMargins(kTestToplamEditPadding, 8, kTestToplamEditPadding, kTestToplamEditPadding));

    // Looked up once; a page opened before the store's list arrived takes it when it does.
    bindStore<TestToplamState>(&TestToplamMavzularPage::firstLoad);
    retranslate();
    refresh();
}

// Can run more than once without harm: after m_item is filled, later store changes are ignored
// here. The busy test keeps a store change during a save from replacing m_topics, which may hold
// edits not yet sent.
void TestToplamMavzularPage::firstLoad()
{
    if (!m_item && !isBusy())
        reload();
}

void TestToplamMavzularPage::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Mavzular tarkibi"), QStringLiteral("Topics content")));
}

// Takes the stored topics over the local ones, dropping local edits that were not saved. If the
// store has no such collection, m_item and m_topics keep their values. The redraw happens in both
// cases, because the busy state may have changed even when the data has not.
void TestToplamMavzularPage::reload()
{
    if (std::optional<TestToplam> found = findItem(*this, m_id)) {
        m_item = std::move(found);
        m_topics = m_item->topics;
    }
    refresh();
}

// The colour is thrown away here, so an empty QColor is enough for the hint argument.
QStringList TestToplamMavzularPage::badgeTexts(const ToplamMavzu &topic)
{
    QStringList texts;
    for (const collection::Badge &badge : topicBadges(topic, QColor()))
        texts.append(badge.text);
    return texts;
}

// Derives the whole page from m_topics and isBusy(), so it has to run after a change to either
// one. It doesn't save or load anything.
void TestToplamMavzularPage::refresh()
{
    m_spinner->setVisible(isBusy());
    m_add->setEnabled(!isBusy());
    m_empty->setVisible(m_topics.isEmpty());
    m_list->setVisible(!m_topics.isEmpty());
    clearColumn(m_listColumn);
    for (int i = 0; i < m_topics.size(); ++i) {
        const ToplamMavzu &topic = m_topics.at(i);
        // Opening goes by id, while renaming and deleting go by position. A position is valid when
        // clicked because the tiles are rebuilt whenever the list changes, and both handlers turn
        // it into an id before they wait for the user.
        m_listColumn->addWidget(
            new collection::TopicTile(i, topic.name.isEmpty() ? QStringLiteral("Nomsiz mavzu") : topic.name,
                                      topicBadges(topic, appColors(this).textHint),
                                      {[this, id = topic.id] { openTopic(id); },
                                       [this, i] { showAddMavzuSheet(i); }, [this, i] { deleteMavzu(i); }},
                                      m_list));
    }
}

Task<> TestToplamMavzularPage::showAddMavzuSheet(std::optional<int> existingIndex)
{
    // An index outside the list counts as no index. With three topics, 2 renames the last one,
    // while 3, -1 or an empty value adds a new topic.
    const bool renaming = existingIndex && *existingIndex >= 0 && *existingIndex < m_topics.size();
    // Taken before the sheet opens, since the position may point at another topic by the time the
    // user answers.
    const QString id = renaming ? m_topics.at(*existingIndex).id : QString();
    QPointer<TestToplamMavzularPage> self(this);
    const QPointer<QWidget> anchor(this);
    const collection::NameSheetTexts texts =
        collection::topicNameTexts(renaming, QStringLiteral("Mavzu nomini tahrirlash"));
    const QString current = renaming ? m_topics.at(*existingIndex).name : QString();
    const std::optional<QString> name = co_await collection::askName(anchor, texts, current);
    if (!name || !isStillShown(self))
        co_return;
    // Copied after the wait, not before, so changes made to the list while the sheet was open are
    // kept. If the topic being renamed has vanished by then, no id matches and its name is not
    // brought back.
    QList<ToplamMavzu> topics = m_topics;
    if (renaming) {
        // By id: a save that ended meanwhile may have moved it.
        for (ToplamMavzu &topic : topics)
            if (topic.id == id)
                topic = topic.copyWith(*name);
    } else {
        // A new topic starts with its own fresh id, subtopics switched off, no video and no
        // subtopics.
        topics.append(ToplamMavzu{ToplamMavzu::newId(), *name, false, std::nullopt, {}});
    }
    co_await patchTopics(std::move(topics));
}

Task<> TestToplamMavzularPage::deleteMavzu(int position)
{
    if (position < 0 || position >= m_topics.size())
        co_return;
    // A copy and not a reference: m_topics can be replaced while the confirmation is open, and a
    // reference into it would then dangle.
    const ToplamMavzu topic = m_topics.at(position);
    QPointer<TestToplamMavzularPage> self(this);
    const QString title = QStringLiteral("Mavzuni o'chirish");
    const QString text = QStringLiteral("'") + topic.name + QStringLiteral("' mavzusi o'chirilsinmi?");
    const bool confirmed = co_await collection::confirmRemoval(this, title, text);
    if (!confirmed || !isStillShown(self))
        co_return;
    QList<ToplamMavzu> topics = m_topics;
    // Removing by id takes out the topic the user confirmed even if it has moved, and does nothing
    // if it is already gone.
    topics.removeIf([&topic](const ToplamMavzu &entry) { return entry.id == topic.id; });
    co_await patchTopics(std::move(topics));
}

// Takes topicId by value, because a reference argument could be dead once the coroutine has been
// suspended. The page is created after the navigator test, so no page without an owner is left
// behind when there is no navigator.
Task<> TestToplamMavzularPage::openTopic(QString topicId)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<TestToplamMavzularPage> self(this);
    auto *page = new TopicEditPage(m_id, topicId);
    co_await navigator->pushForResult(page);
    // Skipped during a save: reload() would replace m_topics with the stored list and lose an edit
    // still waiting to be sent. The running patchTopics() ends with its own reload().
    if (isStillShown(self) && !self->isBusy())
        self->reload();
}

// Saves the topic list, with one request in flight at a time. m_topics holds the newest list and
// m_pending says that it changed after the last send. If lists B and C arrive while A is being
// saved, both calls store their list and return; the call that sent A then sends C, and B is never
// sent on its own.
Task<> TestToplamMavzularPage::patchTopics(QList<ToplamMavzu> topics)
{
    m_topics = std::move(topics);
    BusyHold hold = holdBusy();
    if (!hold) {
        // The running save is followed by one with the latest list.
        m_pending = true;
        // Shows the new list at once, although it is not in the store yet.
        refresh();
        co_return;
    }
    TestToplamState *store = bound<TestToplamState>();
    if (!store)
        co_return;
    // Being absent from the store is not enough to stop here: a collection that was loaded earlier
    // is still in m_item and can serve as the base of the update.
    if (!m_item && !findItem(*this, m_id)) {
        // Without the collection there is no row to write the topics into.
        showSnackBar(this, collection::errorMessage(QStringLiteral("Test to'plam topilmadi")),
                     SnackKind::Error);
        reload();
        co_return;
    }
    QPointer<TestToplamMavzularPage> self(this);
    // The store is watched separately from the page, since the loop calls it again after a wait
    // and either of the two may be destroyed in between.
    QPointer<TestToplamState> guard(store);
    refresh();
    std::optional<QString> error;
    do {
        // Cleared before the send and not after it, so an edit that arrives during the wait sets
        // it again and causes another pass.
        m_pending = false;
        // Looked up again on each pass, so the name, price and other fields come from the store's
        // current row and just the topics are replaced. The page's own copy steps in when the
        // store no longer has the row.
        const TestToplam base = findItem(*this, m_id).value_or(m_item.value_or(TestToplam{}));
        // A fixed copy, because m_topics may be reassigned during the wait; the count and the list
        // in one update therefore belong together.
        const QList<ToplamMavzu> sent = m_topics;
        const TestToplam updated = base.copyWith({.topicCount = sent.size(), .topics = sent});
        error = co_await store->updateItem(updated);
        // Once the page is gone, members such as m_pending must not be read, so this test comes
        // before the loop condition. An error ends the loop even when another edit is waiting.
        if (!self || !guard)
            co_return;
    } while (!error && m_pending);
    // Released before reload(), whose refresh() reads isBusy() to hide the spinner and enable the
    // add button.
    hold.release();
    m_pending = false;
    // The loop has already checked that the page exists, so its data can still be brought up to
    // date; messages are left out because the page is not on display.
    if (!isStillShown(self)) {
        reload();
        co_return;
    }
    if (error)
        showSnackBar(this, collection::errorMessage(*error), SnackKind::Error);
    // After a success this takes over what the store now holds. After an error it puts the stored
    // topics back, so the list stops showing an edit that was not saved.
    reload();
}

// ---------------------------------------------------------------------------------------------
// The topic page

TopicEditPage::TopicEditPage(QString id, QString topicId, QWidget *parent)
    : Page(testToplamEditPageOptions(), parent), m_id(std::move(id)), m_topicId(std::move(topicId))
{
    setObjectName(QStringLiteral("TopicEditPage"));
    column()->setSpacing(kTestToplamEditSectionGap);
    QWidget *host = columnWidget();
    column()->addWidget(wizardSectionLabel(QStringLiteral("Mavzu nomi"), host));
    auto *nameField = new AppTextField(AppIcon::Topic, host);
    m_nameEdit = nameField->edit();
    m_nameEdit->setObjectName(QStringLiteral("topicName"));
    m_nameEdit->setAccessibleName(QStringLiteral("Mavzu nomi"));
    nameField->setHint(QStringLiteral("Mavzu nomini kiriting"));
    column()->addWidget(nameField);

    const collection::SubtopicModeCard mode =
        collection::subtopicModeCard([this](bool on) { setHasMavzucha(on); }, host);
    m_modeLine = mode.line;
    m_switch = mode.toggle;
    column()->addWidget(mode.card);

    m_body = new QWidget(host);
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(10);
    column()->addWidget(m_body);
    m_save = saveButton(host);
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    column()->addWidget(m_save);
    column()->addStretch();

    // Bound after the widgets are built, because firstLoad() leads to load(), which writes into
    // the name field, the switch and the body.
    bindStore<TestToplamState>(&TopicEditPage::firstLoad);
    retranslate();
    refresh();
}

void TopicEditPage::firstLoad()
{
    // The page's copy is made once, from the first list that holds the collection.
    if (m_loaded || !stored())
        return;
    // Set before load() and regardless of whether the topic is found, so the form is filled a
    // single time. Later store changes can't overwrite what the user has typed, and the "not
    // found" message isn't repeated.
    m_loaded = true;
    load();
}

void TopicEditPage::retranslate()
{
    appBar()->setTitle(QStringLiteral("Mavzu tahrirlash"));
}

std::optional<TestToplam> TopicEditPage::stored() const
{
    return findItem(*this, m_id);
}

void TopicEditPage::load()
{
    // A topic that no longer exists starts empty, and says so.
    ToplamMavzu topic;
    const std::optional<TestToplam> item = stored();
    // -1 stands for a missing collection as well as a missing topic; both lead to the empty form
    // and the message below.
    const qsizetype at = item ? topicIndex(item->topics, m_topicId) : -1;
    if (at >= 0)
        topic = item->topics.at(at);
    else
        showSnackBar(this, collection::errorMessage(QStringLiteral("Mavzu topilmadi")), SnackKind::Error);
    m_nameEdit->setText(topic.name);
    m_hasMavzucha = topic.hasMavzucha;
    m_video = topic.video;
    m_mavzuchalar.clear();
    for (const ToplamMavzucha &sub : topic.mavzuchalar)
        m_mavzuchalar.append({sub.id, sub.name, sub.video});
    refresh();
}

// A collection the store doesn't hold counts as not free, so openVideoEdit() then passes true as
// its last argument.
bool TopicEditPage::isItemFree() const
{
    const std::optional<TestToplam> item = stored();
    return item && item->isFree;
}

void TopicEditPage::setHasMavzucha(bool on)
{
    // Both forms stay on the page until the save decides.
    m_hasMavzucha = on;
    refresh();
}

// Rebuilds the body for the current mode from m_video or m_mavzuchalar. The name field is left
// alone on purpose: its text lives in the widget until save(), and setting it here would undo
// typing whenever a subtopic or video changes.
void TopicEditPage::refresh()
{
    m_switch->setValue(m_hasMavzucha);
    m_modeLine->setText(m_hasMavzucha ? QStringLiteral("Mavzuchalar bilan ishlash")
                                      : QStringLiteral("To'g'ridan-to'g'ri video ishlanish"));
    showSaving(m_save, isBusy());
    clearColumn(m_bodyColumn);
    if (!m_hasMavzucha) {
        m_bodyColumn->addWidget(wizardSectionLabel(QStringLiteral("Video ishlanish"), m_body));
        // These are the values for a topic without a video; the block below overwrites them when
        // there is one, and the chapter line stays empty for a video without chapters.
        collection::VideoCardContent content{
            AppIcon::PlayCircle, AppAccent::violet, true,      QStringLiteral("Video qo'shish"),
            QString(),           QString(),         QString(), std::nullopt,
            AppIcon::Edit};
        if (m_video) {
            content.icon = AppIcon::CheckCircle;
            content.color = AppAccent::green;
            content.title = QStringLiteral("Video tahrirlash");
            content.link = m_video->youtubeUrl;
            content.description = m_video->description;
            if (!m_video->chapters.isEmpty())
                content.chapters = QString::number(m_video->chapters.size()) + QStringLiteral(" ta bo'lim");
        }
        m_bodyColumn->addWidget(collection::videoCard(
            content,
            [this] {
                // m_video is passed by value as the editor's starting point and is replaced when a
                // result comes back. The store sees the new video when the page is saved.
                openVideoEdit(m_video, [this](const VideoLesson &video) {
                    m_video = video;
                    refresh();
                });
            },
            m_body));
        // The rest of the method builds the subtopic form, which must not appear under the direct
        // video card.
        return;
    }
    auto *head = new QWidget(m_body);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(wizardSectionLabel(QStringLiteral("Mavzuchalar"), head), 1);
    auto *add = new LinkButton(head);
    add->setObjectName(QStringLiteral("addSubtopicTop"));
    add->setText(QStringLiteral("+ Qo'shish"));
    add->setAccessibleName(QStringLiteral("Mavzucha qo'shish"));
    connect(add, &QAbstractButton::clicked, this, [this] { showAddMavzuchaSheet(); });
    headRow->addWidget(add);
    m_bodyColumn->addWidget(head);
    if (m_mavzuchalar.isEmpty()) {
        auto *none = new SurfaceCard(m_body);
        none->setObjectName(QStringLiteral("noSubtopics"));
        auto *noneRow = new QHBoxLayout;
        noneRow->addWidget(new IconView(AppIcon::ArrowDownward, 20, TextTone::Hint, none));
        noneRow->addWidget(
            testToplamEditPlain(QStringLiteral("Mavzucha qo'shilmagan"), 13, 500, TextTone::Secondary, none),
            1);
        none->column()->addLayout(noneRow);
        m_bodyColumn->addWidget(none);
    }
    for (int i = 0; i < m_mavzuchalar.size(); ++i) {
        const LocalMavzucha &sub = m_mavzuchalar.at(i);
        // Without a video the strip offers to add one. A video with four chapters gives "Video
        // tahrirlash  • 4 bo'lim", and one without chapters leaves the count out.
        QString strip = QStringLiteral("Video qo'shish");
        if (sub.video) {
            strip = QStringLiteral("Video tahrirlash");
            if (!sub.video->chapters.isEmpty())
                strip += QStringLiteral("  • ") + QString::number(sub.video->chapters.size()) +
                         QStringLiteral(" bo'lim");
        }
        // The callback outlives this loop pass, so it keeps its own copy of the id; the reference
        // sub would dangle once m_mavzuchalar changes or is reallocated.
        const QString subId = sub.id;
        auto video = [this, subId] {
            for (const LocalMavzucha &entry : m_mavzuchalar)
                if (entry.id == subId)
                    openVideoEdit(entry.video, [this, subId](const VideoLesson &result) {
                        // The subtopic is searched for again when the editor returns, since the
                        // list may have changed. Its current name is kept, so a rename made
                        // meanwhile survives, and a result for a deleted subtopic is dropped.
                        for (LocalMavzucha &target : m_mavzuchalar)
                            if (target.id == subId)
                                target = {target.id, target.name, result};
                        refresh();
                    });
        };
        m_bodyColumn->addWidget(collection::subtopicCard(
            i, sub.name, strip, sub.video.has_value(),
            {[this, i] { showAddMavzuchaSheet(i); }, [this, i] { deleteMavzucha(i); }, video}, m_body));
    }
    auto *addBottom = new OutlineButton(m_body);
    addBottom->setObjectName(QStringLiteral("addSubtopic"));
    addBottom->setText(QStringLiteral("Mavzucha qo'shish"));
    addBottom->setAccessibleName(addBottom->text());
    connect(addBottom, &QAbstractButton::clicked, this, [this] { showAddMavzuchaSheet(); });
    m_bodyColumn->addWidget(addBottom);
}

// Adds or renames a subtopic by the same index rule as the topic sheet, but changes just
// m_mavzuchalar. Nothing reaches the store until save(), so leaving the page without saving drops
// the change.
Task<> TopicEditPage::showAddMavzuchaSheet(std::optional<int> existingIndex)
{
    const bool renaming = existingIndex && *existingIndex >= 0 && *existingIndex < m_mavzuchalar.size();
    const QString id = renaming ? m_mavzuchalar.at(*existingIndex).id : QString();
    QPointer<TopicEditPage> self(this);
    const QPointer<QWidget> anchor(this);
    const collection::NameSheetTexts texts = collection::subtopicNameTexts(renaming);
    const QString current = renaming ? m_mavzuchalar.at(*existingIndex).name : QString();
    const std::optional<QString> name = co_await collection::askName(anchor, texts, current);
    if (!name || !isStillShown(self))
        co_return;
    if (renaming) {
        // Matched by the id remembered before the wait; the subtopic's video is carried over and
        // the name alone is replaced.
        for (LocalMavzucha &sub : m_mavzuchalar)
            if (sub.id == id)
                sub = {sub.id, *name, sub.video};
    } else {
        m_mavzuchalar.append({ToplamMavzucha::newId(), *name, std::nullopt});
    }
    refresh();
}

Task<> TopicEditPage::deleteMavzucha(int position)
{
    if (position < 0 || position >= m_mavzuchalar.size())
        co_return;
    // Copied because the confirmation needs the name now and the removal needs the id after the
    // wait, when a reference could be invalid.
    const LocalMavzucha sub = m_mavzuchalar.at(position);
    QPointer<TopicEditPage> self(this);
    const QString title = QStringLiteral("Mavzuchani o'chirish");
    const QString text = QStringLiteral("'") + sub.name + QStringLiteral("' o'chirilsinmi?");
    const bool confirmed = co_await collection::confirmRemoval(this, title, text);
    if (!confirmed || !isStillShown(self))
        co_return;
    m_mavzuchalar.removeIf([&sub](const LocalMavzucha &entry) { return entry.id == sub.id; });
    refresh();
}

// Opens the video editor and hands its result to the callback. Here "store" is that callback,
// while the bound TestToplamState is called "collections". Both parameters are taken by value
// because they must survive the suspension.
Task<> TopicEditPage::openVideoEdit(std::optional<VideoLesson> current,
                                    std::function<void(const VideoLesson &)> store)
{
    TestToplamState *collections = bound<TestToplamState>();
    if (!collections)
        co_return;
    QPointer<TopicEditPage> self(this);
    const std::optional<VideoLesson> video =
        co_await MasalalarVideoScreen::open(this, std::move(current), collections->api(), !isItemFree());
    // The callbacks capture the page, so they may run just while it is still shown. Without a
    // result nothing is called and the previous video stays.
    if (video && isStillShown(self))
        store(*video);
}

Task<> TopicEditPage::save()
{
    // An empty hold means a save is already running, so a second click ends here instead of
    // sending the form twice.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    const QString name = m_nameEdit->text().trimmed();
    if (name.isEmpty()) {
        showSnackBar(this, QStringLiteral("Mavzu nomini kiriting"), SnackKind::Error);
        co_return;
    }
    TestToplamState *store = bound<TestToplamState>();
    const std::optional<TestToplam> item = stored();
    if (!store || !item)
        co_return;
    // Searched in the list just read from the store, so the replacement below hits the right topic
    // even if the order changed while the form was open.
    const qsizetype at = topicIndex(item->topics, m_topicId);
    if (at < 0) {
        // The topic went away meanwhile: nothing may be announced as saved.
        showSnackBar(this, collection::errorMessage(QStringLiteral("Mavzu topilmadi")), SnackKind::Error);
        co_return;
    }
    // Built from scratch with neither form filled in, then given the one the switch selects. A
    // topic with a direct video and two subtopics that is saved with the switch on keeps the two
    // subtopics and loses the video.
    ToplamMavzu topic{m_topicId, name, m_hasMavzucha, std::nullopt, {}};
    if (m_hasMavzucha) {
        for (const LocalMavzucha &sub : m_mavzuchalar)
            topic.mavzuchalar.append({sub.id, sub.name, sub.video});
    } else {
        topic.video = m_video;
    }
    // Starts from the stored list, so the other topics keep their current content. The edited
    // topic is replaced in place, which leaves the order and the count as they were.
    QList<ToplamMavzu> topics = item->topics;
    topics[at] = topic;
    // Changes the button alone; a full refresh() would rebuild the body for no gain.
    showSaving(m_save, true);
    QPointer<TopicEditPage> self(this);
    const TestToplam updated = item->copyWith({.topicCount = topics.size(), .topics = topics});
    const std::optional<QString> error = co_await store->updateItem(updated);
    if (!isStillShown(self))
        co_return;
    hold.release();
    showSaving(m_save, false);
    if (error) {
        showSnackBar(this, collection::errorMessage(*error), SnackKind::Error);
        // The page stays open with its input after a failure, so the user can try again.
        co_return;
    }
    showCheckedSnackBar(this, QStringLiteral("Mavzu saqlandi"), AppAccent::green);
    // Closing the page lets openTopic() on the topic list resume and reload the stored topics.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}

// ---------------------------------------------------------------------------------------------
// The information page

TestToplamInfoPage::TestToplamInfoPage(TestToplam item, QWidget *parent)
    : Page(testToplamEditPageOptions(), parent), m_item(std::move(item)), m_emoji(m_item.emoji),
      m_coverImage(m_item.coverImage), m_promoOn(m_item.oneTimeReferralEnabled)
{
    // The initialisers above read m_item and not the parameter, which has been moved from by then.
    // For that to work, m_item must be declared in the class ahead of the members copied from it.
    setObjectName(QStringLiteral("TestToplamInfoPage"));
    bindStore<TestToplamState>();
    column()->setSpacing(kTestToplamEditSectionGap);
    QWidget *host = columnWidget();

    column()->addWidget(wizardSectionLabel(QStringLiteral("Muqova rasmi"), host));
    m_coverCard = new collection::CoverPickerCard({QStringLiteral("Galereyadan rasm tanlash"),
                                                   QStringLiteral("Boshqa telefonda ham ko'rinadi"),
                                                   QStringLiteral("Rasmni o'zgartirish"), true},
                                                  kTestToplamEditCoverHeight, host);
    m_coverCard->setObjectName(QStringLiteral("coverCard"));
    // A stored text that does not decode shows as no picture and is kept unless replaced.
    m_coverCard->setPicture(collection::coverImage(m_coverImage));
    connect(m_coverCard, &QAbstractButton::clicked, this, [this] { pickImage(); });
    column()->addWidget(m_coverCard);

    column()->addWidget(wizardSectionLabel(QStringLiteral("Test to'plam emojisi"), host));
    auto *emojiCard = new SurfaceCard(host);
    m_emojiChooser = new EmojiChooser(collection::emojiChoices(), kEmojiLook, emojiCard);
    m_emojiChooser->setObjectName(QStringLiteral("emojiChooser"));
    m_emojiChooser->select(m_emoji);
    // The choice is kept in m_emoji and not written to m_item, which stays as it was handed in
    // until save() builds the update.
    m_emojiChooser->onChanged = [this](const QString &emoji) { m_emoji = emoji; };
    emojiCard->column()->addWidget(m_emojiChooser);
    column()->addWidget(emojiCard);

    column()->addWidget(wizardSectionLabel(QStringLiteral("Nomi"), host));
    auto *nameField = new AppTextField(AppIcon::Title, host);
    m_nameEdit = nameField->edit();
    m_nameEdit->setObjectName(QStringLiteral("collectionName"));
    m_nameEdit->setAccessibleName(QStringLiteral("Nomi"));
    m_nameEdit->setText(m_item.name);
    nameField->setHint(QStringLiteral("Masalan: Algebra to'plami"));
    column()->addWidget(nameField);

    column()->addWidget(wizardSectionLabel(QStringLiteral("Tavsif (ixtiyoriy)"), host));
    m_description = new TextController(m_item.description, this);
    auto *rich = new QuillRichField(m_description, QStringLiteral("Test to'plam haqida..."),
                                    QuillRichField::kDefaultHeight, host);
    rich->setObjectName(QStringLiteral("collectionDescription"));
    column()->addWidget(rich);

    column()->addWidget(wizardSectionLabel(QStringLiteral("Narx"), host));
    auto *priceCard = new SurfaceCard(host);
    m_price = new PriceChoice(QStringLiteral("0"), priceCard);
    m_price->setFree(m_item.isFree);
    // A free collection, or a price of 0, leaves the field unfilled. The cast drops any fraction,
    // so 25000.5 goes to the formatter as 25000.
    if (!m_item.isFree && m_item.price > 0)
        m_price->priceEdit()->setText(formatPrice(QString::number(qint64(m_item.price))));
    priceCard->column()->addWidget(m_price);
    column()->addWidget(priceCard);

    m_promo = new PromoCard(host);
    m_promo->setObjectName(QStringLiteral("promoCard"));
    m_promo->setIsPaid(!m_item.isFree);
    m_promo->setPromoEnabled(m_promoOn);
    // The page owns the promo setting: it records the new value in m_promoOn, which save() reads,
    // and then passes it back to the card.
    m_promo->onChanged = [this](bool on) {
        m_promoOn = on;
        m_promo->setPromoEnabled(on);
    };
    column()->addWidget(m_promo);
    // Assigned after m_promo exists, because the callback uses it. Choosing free also switches the
    // promo off, and going back to paid doesn't restore it: the user has to turn it on again.
    m_price->onChanged = [this] {
        if (m_price->isFree()) {
            m_promoOn = false;
            m_promo->setPromoEnabled(false);
        }
        m_promo->setIsPaid(!m_price->isFree());
    };

    m_save = saveButton(host);
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    column()->addWidget(m_save);
    column()->addStretch();
    retranslate();
}

void TestToplamInfoPage::retranslate()
{
    appBar()->setTitle(QStringLiteral("Rasmi, nomi, tavsifi"));
}

// Reports what the card displays and not whether m_coverImage has text. The two differ for a
// stored cover that does not decode.
bool TestToplamInfoPage::showsCover() const
{
    return m_coverCard->hasPicture();
}

Task<> TestToplamInfoPage::pickImage()
{
    QPointer<TestToplamInfoPage> self(this);
    // A failure while picking arrives as an exception. It is caught here so that it ends in a
    // message and m_coverImage keeps its earlier value.
    try {
        const std::optional<QString> picked = co_await collection::pickCover(this);
        // An empty result means that nothing was picked, and the present cover stays.
        if (!picked || !isStillShown(self))
            co_return;
        m_coverImage = *picked;
        m_coverCard->setPicture(collection::coverImage(m_coverImage));
    } catch (const std::exception &error) {
        // The exception can also surface after the page was closed, so the page is tested before a
        // message is shown on it.
        if (isStillShown(self))
            showSnackBar(this, QStringLiteral("Rasm tanlashda xatolik: ") + QString::fromUtf8(error.what()),
                         SnackKind::Error);
    }
}

Task<> TestToplamInfoPage::save()
{
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    const QString name = m_nameEdit->text().trimmed();
    if (name.isEmpty()) {
        showSnackBar(this, QStringLiteral("Nom kiriting"), SnackKind::Error);
        co_return;
    }
    const bool free = m_price->isFree();
    // For a free collection the text in the price field is ignored and 0 is stored. A paid one
    // must end up above 0, or the save stops below with a message.
    const double price = free ? 0 : parsePrice(m_price->priceEdit()->text());
    if (!free && price <= 0) {
        showSnackBar(this, QStringLiteral("Narxni belgilang"), SnackKind::Error);
        co_return;
    }
    TestToplamState *store = bound<TestToplamState>();
    if (!store)
        co_return;
    showSaving(m_save, true);
    QPointer<TestToplamInfoPage> self(this);
    // Based on the copy handed to the constructor. Fields not named here, the topics among them,
    // keep the values they have in m_item. The promo flag is forced off for a free collection,
    // which also covers one that was opened as free with the flag set and whose price was never
    // touched.
    const TestToplam updated = m_item.copyWith({.name = name,
                                                .emoji = m_emoji,
                                                .description = m_description->text().trimmed(),
                                                .coverImage = m_coverImage,
                                                .price = price,
                                                .isFree = free,
                                                .oneTimePromoEnabled = free ? false : m_promoOn});
    const std::optional<QString> error = co_await store->updateItem(updated);
    // Tested before the hold, the button or a message is touched, since the page may have been
    // closed during the request.
    if (!isStillShown(self))
        co_return;
    hold.release();
    showSaving(m_save, false);
    if (error) {
        showSnackBar(this, collection::errorMessage(*error), SnackKind::Error);
        co_return;
    }
    showCheckedSnackBar(this, tr2(this, QStringLiteral("Saqlandi"), QStringLiteral("Saved")),
                        AppAccent::green);
    // Leaves the page after a success alone; the hub beneath then picks up the new name, cover and
    // description through refreshItem().
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}
