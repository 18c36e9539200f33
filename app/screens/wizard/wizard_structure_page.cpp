/*
 * Runs the structure step of a wizard, where topics and subtopics are added, named, removed and
 * given videos and tests. Entries in m_topics hold the state, and m_cards maps each entry's id to
 * the card that shows it. A card reports taps through callbacks that carry ids; the page changes
 * the entry, then refresh() brings the cards in line with the entries. Tests live outside the
 * entries, in a store looked up by a key made from the ids. Stored content comes in through
 * addStoredTopic and addStoredSubtopic, which do not redraw, so a refresh() has to follow them.
 */
#include "screens/wizard/wizard_structure_page.h"
#include "widgets/text_label.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_tuzish_screen.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "services/api_service.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kWizardStructurePagePadding = 20;
constexpr int kWizardStructurePageGap = 14;
constexpr int kWizardStructurePageSaveHeight = 54;
constexpr int kTopSaveHeight = 40;
constexpr int kBadgeTile = 44;
constexpr int kWizardStructurePageBoxRadius = 14;
// Opacity of the violet fill in both the badge and the hint box; the outline uses a stronger 0.25.
constexpr double kHintTint = 0.08;
// Longest topic or course name shown in the badge, in pixels, before it is cut with an ellipsis.
constexpr int kBadgeNameWidth = 420;

class WizardStructurePageTintBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.25), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kHintTint));
        // A 1 px pen is centred on the path, so the half-pixel inset keeps the outline inside the
        // widget: for a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to
        // 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kWizardStructurePageBoxRadius,
                                kWizardStructurePageBoxRadius);
    }
};

class WizardStructurePageEmojiTile : public TextLabel {
public:
    WizardStructurePageEmojiTile(const QString &emoji, int size, double emojiSize, QWidget *parent)
        : TextLabel(emoji, parent)
    {
        setTextFormat(Qt::PlainText); // the emoji comes from the backend
        setFixedSize(size, size);
        setAlignment(Qt::AlignCenter);
        setFont(AppFonts::poppins(emojiSize));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The gradient is painted first and the base class then draws the emoji over it.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        // Qt allows one active painter per widget, so this one must end before
        // TextLabel::paintEvent opens its own.
        painter.end();
        TextLabel::paintEvent(event);
    }
};

} // namespace

QLabel *contentEmojiTile(const QString &emoji, int size, double emojiSize, QWidget *parent)
{
    return new WizardStructurePageEmojiTile(emoji, size, emojiSize, parent);
}

// Builds the tinted box that names the content being structured: emoji tile, name, optional
// caption and the step label. The caller receives the widget already parented to `parent` and
// still has to place it.
QWidget *contentBadge(const QString &emoji, const QString &nameText, const QString &captionText,
                      QWidget *parent)
{
    auto *badge = new WizardStructurePageTintBox(parent);
    badge->setObjectName(QStringLiteral("contentBadge"));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new WizardStructurePageEmojiTile(emoji, kBadgeTile, 22, badge));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new TextLabel(badge);
    name->setObjectName(QStringLiteral("contentBadgeName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppFonts::poppins(15, 700));
    // The text is cut once, here, and does not adapt to later resizing. The font must be set
    // before this line, because the metrics are taken from the label's current font.
    name->setText(QFontMetrics(name->font()).elidedText(nameText, Qt::ElideRight, kBadgeNameWidth));
    texts->addWidget(name);
    // With an empty caption no label is made, so the name stands alone without a blank line and
    // its spacing.
    if (!captionText.isEmpty()) {
        auto *caption = new TextLabel(captionText, badge);
        caption->setObjectName(QStringLiteral("contentCaption"));
        AppTextStyles::apply(caption, TextStyleName::Caption);
        setTextTone(caption, TextTone::Secondary);
        texts->addWidget(caption);
    }
    row->addLayout(texts, 1);
    auto *step = new TextLabel(QStringLiteral("2-qadam"), badge);
    step->setFont(AppFonts::poppins(11, 700));
    setTextTone(step, TextTone::Accent);
    row->addWidget(step);
    return badge;
}

WizardStructurePage::WizardStructurePage(const WizardStructureOptions &options, QWidget *parent)
    : Page(
          [&options] {
              // These options are built in a lambda called on the spot because the base class is
              // constructed before the members; it may read `options` but none of the m_ fields.
              Page::Options page;
              page.body = Page::Body::Scroll;
              page.appBar = true;
              page.backArrow = true;
              // One padding is added for each side: a maxWidth of 600 gives a page of 640.
              page.maxWidth = options.maxWidth + 2 * kWizardStructurePagePadding;
              return page;
          }(),
          parent),
      m_keys(options.keyScope), m_switchNeedsName(options.switchNeedsName), m_editing(options.editing),
      m_testContext(options.testContext), m_paid(options.paid), m_warningTitle(options.warningTitle),
      m_warningTitleEn(options.warningTitleEn)
{
    // openVideo later fetches this service with bound<ApiService>() and gives up if it gets null.
    bindStore<ApiService>();
    column()->setSpacing(kWizardStructurePageGap);
    m_cardList = new QVBoxLayout;
    m_cardList->setSpacing(kWizardStructurePageGap);
    auto *add = new AddButton(QStringLiteral("+ Mavzu qo'shish"), false, columnWidget());
    add->setObjectName(QStringLiteral("addTopic"));
    add->onTap = [this] { addTopic(); };
    // An edit page ends here with just the cards and the add button. The save buttons and the hint
    // are not created, so code that touches m_saveTop, m_saveBottom or m_hint must check m_editing
    // first.
    if (m_editing) {
        column()->addLayout(m_cardList);
        column()->addWidget(add);
        column()->addStretch();
        return;
    }
    auto *top = wizardShimmerButton(QStringLiteral("Saqlash turi"), true, kTopSaveHeight, appBar());
    top->setObjectName(QStringLiteral("saveTypeTop"));
    top->onTap = [this] { goNext(); };
    appBar()->addAction(top);
    m_saveTop = top;

    column()->addWidget(new StepIndicator(options.steps, 1, columnWidget()));
    column()->addLayout(m_cardList);
    column()->addWidget(add);

    auto *bottom = wizardShimmerButton(QStringLiteral("Saqlash turi"), true, kWizardStructurePageSaveHeight,
                                       columnWidget());
    bottom->setObjectName(QStringLiteral("saveType"));
    bottom->onTap = [this] { goNext(); };
    column()->addWidget(bottom);
    m_saveBottom = bottom;

    auto *hint = new WizardStructurePageTintBox(columnWidget());
    hint->setObjectName(QStringLiteral("contentHint"));
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(14, 12, 14, 12);
    hintRow->addWidget(new IconView(AppIcon::Info, 20, TextTone::Accent, hint));
    auto *hintText = new TextLabel(options.hint, hint);
    hintText->setTextFormat(Qt::PlainText);
    hintText->setObjectName(QStringLiteral("contentHintText"));
    hintText->setWordWrap(true);
    hintRow->addWidget(hintText, 1);
    column()->addWidget(hint);
    m_hint = hint;
    column()->addStretch();
}

// Deleting the cards here, in the destructor body, puts them ahead of the members, so m_topics is
// still alive while they go. Left to the QWidget base, they would outlive the entries they refer
// to.
WizardStructurePage::~WizardStructurePage()
{
    // The cards point into the entries: they go first.
    for (TopicCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
}

void WizardStructurePage::setBadge(QWidget *badge)
{
    // Inserts after the column's first item, so call it once the constructor has filled the
    // column.
    column()->insertWidget(1, badge);
}

// Finds an entry by id, or returns null. The pointer holds until that topic is removed: entries
// are heap-allocated, so growth of the vector moves the owning pointers and not the entries.
WizardTopicEntry *WizardStructurePage::topic(const QString &topicId) const
{
    for (const auto &entry : m_topics)
        if (entry->id == topicId)
            return entry.get();
    return nullptr;
}

// The same key serves for opening the test, looking up its questions and clearing leftovers, so
// all of these must go through here.
QString WizardStructurePage::topicKey(const WizardTopicEntry &entry) const
{
    return m_keys.topicTest(entry.id);
}

QString WizardStructurePage::subtopicKey(const WizardTopicEntry &entry, const WizardSubtopicEntry &sub) const
{
    return m_keys.subtopicTest(entry.id, sub.id);
}

// Appends a topic and returns it for the caller to fill in. A usable stored id is kept; an empty
// or repeated one is replaced by a generated id.
WizardTopicEntry &WizardStructurePage::addStoredTopic(const QString &storedId)
{
    ++m_topicCounter;
    auto entry = std::make_unique<WizardTopicEntry>();
    entry->id = storedId;
    // Two entries with one id would share their card and their tests.
    if (entry->id.isEmpty() || topic(entry->id))
        entry->id = QStringLiteral("topic_%1").arg(m_topicCounter);
    // A stored id can look like a generated one. If "topic_3" was loaded first, the next two blank
    // ids get "topic_2" and then, with the counter at 3 and that id taken, "topic_4".
    while (topic(entry->id))
        entry->id = QStringLiteral("topic_%1").arg(++m_topicCounter);
    // The page is the parent of the controller and the entry just points to it, so erasing an
    // entry does not free it; removeTopic does that itself.
    entry->name = new TextController(QString(), this);
    // A step may count only named entries.
    connect(entry->name, &TextController::changed, this, &WizardStructurePage::refresh);
    WizardTopicEntry &added = *entry;
    m_topics.push_back(std::move(entry));
    return added;
}

WizardTopicEntry &WizardStructurePage::addTopic()
{
    WizardTopicEntry &added = addStoredTopic(QString());
    // Whatever an earlier opening left under this key is not this topic's.
    HandOverKeys::clear(topicKey(added));
    refresh();
    return added;
}

// Same id rules as for a topic, but uniqueness is checked within the owner alone. That is enough
// because subtopicKey combines both ids. The topic must already exist, which the assert checks in
// debug builds.
WizardSubtopicEntry &WizardStructurePage::addStoredSubtopic(const QString &topicId, const QString &storedId)
{
    WizardTopicEntry *owner = topic(topicId);
    Q_ASSERT(owner);
    // The counter is shared by all topics on the page, so generated subtopic numbers need not
    // start at 1 in each topic.
    ++m_subtopicCounter;
    auto sub = std::make_unique<WizardSubtopicEntry>();
    sub->id = storedId;
    if (sub->id.isEmpty() || owner->subtopic(sub->id))
        sub->id = QStringLiteral("sub_%1").arg(m_subtopicCounter);
    while (owner->subtopic(sub->id))
        sub->id = QStringLiteral("sub_%1").arg(++m_subtopicCounter);
    sub->name = new TextController(QString(), this);
    connect(sub->name, &TextController::changed, this, &WizardStructurePage::refresh);
    WizardSubtopicEntry &added = *sub;
    owner->subtopics.push_back(std::move(sub));
    return added;
}

WizardSubtopicEntry &WizardStructurePage::addSubtopic(const QString &topicId)
{
    WizardSubtopicEntry &added = addStoredSubtopic(topicId, QString());
    // Clears what an earlier opening may have left under this key; it has to run after the entry
    // exists, since the key needs the generated id.
    HandOverKeys::clear(subtopicKey(*topic(topicId), added));
    refresh();
    return added;
}

void WizardStructurePage::removeTopic(const QString &topicId)
{
    for (auto it = m_topics.begin(); it != m_topics.end(); ++it) {
        if ((*it)->id != topicId)
            continue;
        // The card holds a reference to the entry, so it is deleted before the entry is erased
        // below.
        if (TopicCard *card = m_cards.take(topicId))
            delete card;
        (*it)->name->disconnect(this);
        (*it)->name->deleteLater();
        // Subtopic controllers also belong to the page, so each is released here. Disconnecting
        // first keeps a late change from triggering a refresh.
        for (const auto &sub : (*it)->subtopics) {
            sub->name->disconnect(this);
            sub->name->deleteLater();
        }
        m_topics.erase(it);
        break;
    }
    refresh();
}

void WizardStructurePage::removeSubtopic(const QString &topicId, const QString &subtopicId)
{
    WizardTopicEntry *owner = topic(topicId);
    if (!owner)
        return;
    auto &subs = owner->subtopics;
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        if ((*it)->id != subtopicId)
            continue;
        // The row goes with the refresh below, before the entry it points into.
        std::unique_ptr<WizardSubtopicEntry> gone = std::move(*it);
        // Erasing first means the refresh no longer lists this id and drops its row, while `gone`
        // keeps the entry alive until that is done. The controller is released last for the same
        // reason.
        subs.erase(it);
        gone->name->disconnect(this);
        refresh();
        gone->name->deleteLater();
        return;
    }
}

void WizardStructurePage::setHasSubtopics(const QString &topicId, bool on)
{
    if (WizardTopicEntry *entry = topic(topicId)) {
        // Switching off leaves the subtopics in the entry, so switching on again brings them back.
        entry->hasSubtopics = on;
        // An edit page opens the first subtopic row at once, as the course topics page does.
        if (m_editing && on && entry->subtopics.empty()) {
            // addSubtopic refreshes by itself, hence the return.
            addSubtopic(topicId);
            return;
        }
        refresh();
    }
}

// The callbacks capture the id, not the entry, and look the entry up when they run, so they hold
// no pointer that a removal could leave dangling.
TopicCardActions WizardStructurePage::actionsFor(const QString &id)
{
    TopicCardActions actions;
    actions.rename = [this, id] { rename(id, std::nullopt); };
    actions.remove = [this, id] { removeTopic(id); };
    actions.setHasSubtopics = [this, id](bool on) { setHasSubtopics(id, on); };
    actions.addSubtopic = [this, id] { addSubtopic(id); };
    actions.video = [this, id] { openVideo(id, std::nullopt); };
    actions.test = [this, id] {
        if (WizardTopicEntry *entry = topic(id))
            openTest(topicKey(*entry));
    };
    actions.renameSubtopic = [this, id](const QString &sub) { rename(id, sub); };
    actions.removeSubtopic = [this, id](const QString &sub) { removeSubtopic(id, sub); };
    actions.videoSubtopic = [this, id](const QString &sub) { openVideo(id, sub); };
    actions.testSubtopic = [this, id](const QString &subId) {
        WizardTopicEntry *entry = topic(id);
        if (!entry)
            return;
        if (WizardSubtopicEntry *sub = entry->subtopic(subId))
            openTest(subtopicKey(*entry, *sub));
    };
    return actions;
}

// Syncs the cards with m_topics. Existing cards are reused by id, so a name field being typed in
// is not rebuilt when its own change triggers this method.
void WizardStructurePage::refresh()
{
    for (int i = 0; i < int(m_topics.size()); ++i) {
        WizardTopicEntry &entry = *m_topics[i];
        TopicCard *card = m_cards.value(entry.id);
        if (!card) {
            // The last flag makes video, test and subtopics wait for a name during creation but
            // not on an edit page.
            card =
                new TopicCard(entry, actionsFor(entry.id), {m_switchNeedsName, !m_editing}, columnWidget());
            m_cards.insert(entry.id, card);
        }
        // A new card has index -1 and is inserted; a card already in place is left alone. After
        // the second of three topics is removed, the third card has moved up to index 1 and needs
        // no move.
        if (m_cardList->indexOf(card) != i) {
            m_cardList->removeWidget(card);
            m_cardList->insertWidget(i, card);
        }
        card->refresh(i);
        if (m_editing)
            markTests(entry, *card);
    }
    if (m_editing)
        return;
    // Either the save buttons or the hint is visible, never both.
    const bool ready = hasContent();
    m_saveTop->setVisible(ready);
    m_saveBottom->setVisible(ready);
    m_hint->setVisible(!ready);
}

// Sets the check on the test pills from the stored questions; a key with no entry yields an empty
// list and so no check. Rows must exist already, so this runs after the card's refresh.
void WizardStructurePage::markTests(const WizardTopicEntry &entry, TopicCard &card) const
{
    const auto composed = [](const QString &key) {
        return !ContentDataStore::testQuestions().value(key).isEmpty();
    };
    card.ownButtons()->setHasTest(composed(topicKey(entry)));
    for (const auto &sub : entry.subtopics)
        if (QWidget *row = card.subtopicRow(sub->id))
            if (auto *buttons = row->findChild<VideoTestButtons *>(QStringLiteral("subtopicButtons")))
                buttons->setHasTest(composed(subtopicKey(entry, *sub)));
}

void WizardStructurePage::rename(QString topicId, std::optional<QString> subtopicId)
{
    WizardTopicEntry *entry = topic(topicId);
    if (!entry)
        return;
    TextController *name = entry->name;
    QString title = tr2(this, QStringLiteral("Mavzuni tahrirlash"), QStringLiteral("Edit topic"));
    QString hint = tr2(this, QStringLiteral("Mavzu nomi..."), QStringLiteral("Topic name..."));
    if (subtopicId) {
        WizardSubtopicEntry *sub = entry->subtopic(*subtopicId);
        if (!sub)
            return;
        name = sub->name;
        title = tr2(this, QStringLiteral("Mavzuchani tahrirlash"), QStringLiteral("Edit subtopic"));
        hint = tr2(this, QStringLiteral("Mavzucha nomi..."), QStringLiteral("Subtopic name..."));
    }
    // The topic or the whole page can go while the dialog is open; these pointers turn null when
    // that happens.
    QPointer<TextController> guard(name);
    QPointer<WizardStructurePage> self(this);
    // Everything is passed as arguments because a coroutine copies its parameters into its frame.
    // Captures would stay in this temporary closure, which is gone by the time the dialog answers.
    [](QPointer<WizardStructurePage> self, QPointer<TextController> guard, QString title,
       QString hint) -> Task<> {
        const std::optional<QString> renamed = co_await showRenameDialog(
            QPointer<QWidget>(self.data()), title, hint, guard ? guard->text() : QString());
        // No value means there is nothing to apply, and the name stays as it was.
        if (!renamed || !self || !guard)
            co_return;
        guard->setText(*renamed);
        self->refresh();
    }(self, guard, title, hint);
}

// The ids are taken by value so that they survive the suspensions below; references could dangle
// once the calling callback returns.
Task<> WizardStructurePage::openVideo(QString topicId, std::optional<QString> subtopicId)
{
    WizardTopicEntry *entry = topic(topicId);
    if (!entry)
        co_return;
    std::optional<VideoLesson> existing = entry->video;
    if (subtopicId) {
        WizardSubtopicEntry *sub = entry->subtopic(*subtopicId);
        if (!sub)
            co_return;
        existing = sub->video;
    }
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    QPointer<WizardStructurePage> self(this);
    // The warning comes up only for a first video; editing an existing one goes straight to the
    // editor.
    if (!existing) {
        const bool understood = co_await showUnlistedWarning(
            QPointer<QWidget>(this),
            m_warningTitleEn.isEmpty() ? m_warningTitle : tr2(this, m_warningTitle, m_warningTitleEn));
        if (!understood || !isStillShown(self))
            co_return;
    }
    const std::optional<VideoLesson> video =
        co_await VideoDarsQoshishScreen::open(this, existing, *api, m_paid);
    if (!video || !isStillShown(self))
        co_return;
    // The entry may have gone while the editor was open.
    entry = topic(topicId);
    if (!entry)
        co_return;
    if (subtopicId) {
        // The subtopic can have been removed even though its topic is still there, so it is looked
        // up again too.
        WizardSubtopicEntry *sub = entry->subtopic(*subtopicId);
        if (!sub)
            co_return;
        sub->video = video;
    } else {
        entry->video = video;
    }
    refresh();
    showCheckedSnackBar(
        this, tr2(this, QStringLiteral("Video dars saqlandi"), QStringLiteral("Video lesson saved")),
        AppAccent::green);
}

Task<> WizardStructurePage::openTest(QString key)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<WizardStructurePage> self(this);
    // The screen's result is not used. On an edit page the refresh afterwards rereads the stored
    // questions, which updates the checks on the test pills.
    co_await navigator->pushForResult(new TestTuzishScreen(key, {}, false, m_testContext, false, false));
    if (self)
        self->refresh();
}
