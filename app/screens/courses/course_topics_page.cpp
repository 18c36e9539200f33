/*
 * Turns the sections of the opened course into editable entries, shows one card per topic, and
 * builds sections from the entries again for a save. The entries hold the state and the cards only
 * refer to them: a tap calls a page method, which changes an entry and then calls refresh() to
 * bring the cards in line. Tests travel to and from the composer under string keys, while a video
 * comes back as a result. Both editors are awaited, so entries are looked up again by id
 * afterwards. The cards must be destroyed before the entries.
 */
#include "screens/courses/course_topics_page.h"
#include "widgets/text_label.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_tuzish_screen.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "screens/wizard/hand_over_keys.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_structure.h"
#include "services/api_service.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>

namespace {

constexpr int kCourseTopicsPageCardRadius = 18;
constexpr int kCourseTopicsPageCardGap = 12;
constexpr int kCourseTopicsPageStageHeight = 46;
constexpr int kLinkWidth = 520;
constexpr int kCourseTopicsPageIconSize = 18;

// A stage's test key from the first stage's.
QString stageKey(const QString &firstKey, int index)
{
    // The first stage uses the key as it is, the others add their 1-based number: "cedit_s1_t1" at
    // index 1 becomes "cedit_s1_t1_stage2".
    return index == 0 ? firstKey : firstKey + QStringLiteral("_stage%1").arg(index + 1);
}

// Joins section and item id, so section "s1" and topic "t1" give "cedit_s1_t1". Subtopics use
// their own id in the second place, not the topic's.
QString firstKey(const QString &sectionId, const QString &id)
{
    return QStringLiteral("cedit_") + sectionId + QLatin1Char('_') + id;
}

// A stored test goes under its key; a stage without one starts empty, whatever an earlier
// opening of another content left there.
void seedStages(CourseTopicMedia &media, const Subtopic *stored)
{
    // Stands in for all three tests when there is no stored subtopic, so the loop below needs no
    // null check. The array holds pointers into `stored` or to this local, which is why it is used
    // only inside this function.
    const std::optional<CourseTest> none;
    const std::array<const std::optional<CourseTest> *, 3> tests{
        stored ? &stored->test : &none, stored ? &stored->test2 : &none, stored ? &stored->test3 : &none};
    for (int i = 0; i < 3; ++i) {
        CourseStageTest &stage = media.stages[i];
        stage.saved = *tests[i];
        if (stage.saved) {
            // The stage's key must already be set here, so setKeys() has to run before
            // seedStages().
            HandOverKeys::seed(stage.key, *stage.saved);
            stage.count = int(stage.saved->questions.size());
        } else {
            HandOverKeys::clear(stage.key);
            stage.count = 0;
        }
    }
}

// Without a stored video the entry's link and description fields are left as they are, which is
// empty for a newly made entry.
void fillVideo(CourseTopicMedia &media, const std::optional<VideoLesson> &video)
{
    if (video)
        media.holdVideo(*video);
}

// The video button and the three stage buttons of a flat topic or a subtopic.
struct MediaButtons {
    // Stays null for a subtopic row, which has no link line; show() then skips that part.
    QLabel *link = nullptr;
    ActionPill *video = nullptr;
    std::array<ActionPill *, 3> stages{};

    // The buttons of a subtopic row.
    static MediaButtons of(QWidget *row)
    {
        // Finds the buttons again by the object names mediaButtons() gave them. Renaming one there
        // without changing it here leaves a null pointer that show() would follow.
        MediaButtons found;
        found.video = row->findChild<ActionPill *>(QStringLiteral("videoButton"));
        for (int i = 0; i < 3; ++i)
            found.stages[i] = row->findChild<ActionPill *>(QStringLiteral("stageButton%1").arg(i + 1));
        return found;
    }

    void show(const CourseTopicMedia &media) const
    {
        if (link) {
            // The line shows the link of the held video, not text that is merely in the link
            // field, and it is hidden while no video is held.
            const QString url = media.savedVideo ? media.savedVideo->youtubeUrl : QString();
            link->setVisible(media.savedVideo.has_value());
            link->setText(QFontMetrics(link->font()).elidedText(url, Qt::ElideRight, kLinkWidth));
        }
        if (media.hasVideo())
            video->present(AppIcon::CheckCircle, QStringLiteral("Video mavjud"), AppAccent::green);
        else
            video->present(AppIcon::PlayCircle, QStringLiteral("Video dars"), AppAccent::violet);
        for (int i = 0; i < 3; ++i) {
            const int count = media.stages[i].count;
            const QString label = QStringLiteral("%1-bosqich").arg(i + 1);
            // The question count alone decides the look: 5 questions give a green button with the
            // caption "5 ta", while 0 gives an amber one with an empty caption, which also wipes
            // an earlier count.
            if (count > 0) {
                stages[i]->present(AppIcon::CheckCircle, label, AppAccent::green);
                stages[i]->setCaption(QStringLiteral("%1 ta").arg(count));
            } else {
                stages[i]->present(AppIcon::Checklist, label, AppAccent::amber);
                stages[i]->setCaption(QString());
            }
        }
    }
};

// Builds the buttons into `into` and reports taps through the two callbacks. It sets no state on
// them; that is left to show(), so a caller has to call show() before the buttons mean anything.
MediaButtons mediaButtons(QVBoxLayout *into, QWidget *parent, bool withLink, std::function<void()> video,
                          std::function<void(int)> test)
{
    MediaButtons made;
    if (withLink) {
        made.link = new TextLabel(parent);
        made.link->setObjectName(QStringLiteral("videoLink"));
        made.link->setTextFormat(Qt::PlainText);
        made.link->setFont(AppFonts::poppins(11, 500));
        setTextTone(made.link, TextTone::Secondary);
        into->addWidget(made.link);
    }
    made.video = new ActionPill(false, parent);
    made.video->setObjectName(QStringLiteral("videoButton"));
    made.video->onTap = std::move(video);
    into->addWidget(made.video);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    for (int i = 0; i < 3; ++i) {
        auto *stage = new ActionPill(false, parent);
        stage->setObjectName(QStringLiteral("stageButton%1").arg(i + 1));
        stage->setFixedHeight(kCourseTopicsPageStageHeight);
        // Each of the three buttons keeps its own copy of the callback, so it can't be moved as
        // `video` is. The stage is passed counting from 1, the range openTest() accepts.
        stage->onTap = [test, i] { test(i + 1); };
        row->addWidget(stage, 1);
        made.stages[i] = stage;
    }
    into->addLayout(row);
    return made;
}

// Text and colour are set once; afterwards TopicEditCard::refresh() only shows or hides the chip.
StatusChip *mark(const QString &text, const QColor &color, const QString &name, QWidget *parent)
{
    auto *chip = new StatusChip(parent);
    chip->setObjectName(name);
    chip->setStatus(text, color);
    return chip;
}

// One topic: its number, name, marks, the expand and delete buttons, and when expanded the
// subtopic switch with either its own video and tests or its subtopic rows.
class TopicEditCard : public QWidget {
public:
    // Keeps a reference to the entry, which stays valid while the list grows because m_topics owns
    // each entry through its own pointer. The constructor only builds widgets and wires taps;
    // number, marks and visibility are set by refresh().
    TopicEditCard(CourseTopicsPage *page, CourseTopicEntry &entry, QWidget *parent)
        : QWidget(parent), m_page(page), m_entry(entry)
    {
        setObjectName(QStringLiteral("topicCard_") + entry.topicId);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(10);
        auto *head = new QHBoxLayout;
        head->setSpacing(8);
        m_badge = numberBadge(this);
        head->addWidget(m_badge);
        auto *name =
            nameField(tr2(this, QStringLiteral("Mavzu nomi..."), QStringLiteral("Topic name...")), this);
        name->setObjectName(QStringLiteral("topicName"));
        // Ties the field to the entry's text, where buildUpdated() reads the name at save time.
        bindText(name, entry.nameCtrl.get());
        head->addWidget(name, 1);
        m_videoMark = mark(QStringLiteral("Video"), AppAccent::green, QStringLiteral("videoMark"), this);
        head->addWidget(m_videoMark);
        m_testMark = mark(QStringLiteral("Test"), AppAccent::amber, QStringLiteral("testMark"), this);
        head->addWidget(m_testMark);
        m_expand = new IconButton(AppIcon::ExpandMore, kCourseTopicsPageIconSize + 4, this);
        m_expand->setObjectName(QStringLiteral("expandTopic"));
        m_expand->setAccessibleName(tr2(this, QStringLiteral("Ochish"), QStringLiteral("Expand")));
        // The state is read at the moment of the tap, so the same button opens and closes the
        // card.
        connect(m_expand, &QAbstractButton::clicked, this,
                [this] { m_page->setExpanded(m_entry, !m_entry.isExpanded); });
        head->addWidget(m_expand);
        auto *remove =
            new MiniIconAction(AppIcon::Delete, AppAccent::red, kCourseTopicsPageIconSize, false, this);
        remove->setObjectName(QStringLiteral("removeTopic"));
        remove->setAccessibleName(
            tr2(this, QStringLiteral("Mavzuni o'chirish"), QStringLiteral("Delete topic")));
        // The callbacks below carry a copy of the id rather than the entry. The editors are
        // awaited, and the topic may be removed before they return, so the page looks it up again
        // by id.
        const QString id = entry.topicId;
        remove->onTap = [page, id] { page->removeTopic(id); };
        head->addWidget(remove);
        column->addLayout(head);

        m_body = new QWidget(this);
        auto *body = new QVBoxLayout(m_body);
        body->setContentsMargins(0, 0, 0, 0);
        body->setSpacing(10);
        auto *switchRow = new QHBoxLayout;
        auto *ask = new TextLabel(QStringLiteral("Mavzuchalar qo'shiladimi?"), m_body);
        ask->setTextFormat(Qt::PlainText);
        ask->setFont(AppFonts::poppins(13, 500));
        switchRow->addWidget(ask, 1);
        m_switch = new PremiumSwitch(m_body);
        m_switch->setObjectName(QStringLiteral("subtopicSwitch"));
        m_switch->setAccessibleName(ask->text());
        m_switch->onChanged = [this](bool on) { m_page->setHasSubtopics(m_entry, on); };
        switchRow->addWidget(m_switch);
        body->addLayout(switchRow);

        m_flat = new QWidget(m_body);
        auto *flat = new QVBoxLayout(m_flat);
        flat->setContentsMargins(0, 0, 0, 0);
        flat->setSpacing(8);
        m_own = mediaButtons(
            flat, m_flat, true, [page, id] { page->openVideo(id, std::nullopt); },
            [page, id](int stage) { page->openTest(id, std::nullopt, stage); });
        body->addWidget(m_flat);

        m_subArea = new SubtopicRows(m_body);
        m_subArea->addButton()->onTap = [this] { m_page->addSubtopicEntry(m_entry); };
        body->addWidget(m_subArea);
        column->addWidget(m_body);
        // The marks follow the name field's neighbours only; the link does not change as typed.
    }

    // Brings the whole card in line with its entry and can be repeated freely. `index` counts from
    // 0 and the badge from 1, so the first topic shows 1.
    void refresh(int index)
    {
        m_badge->setText(QString::number(index + 1));
        m_videoMark->setVisible(m_entry.hasVideo());
        m_testMark->setVisible(m_entry.hasTest());
        m_expand->setIcon(m_entry.isExpanded ? AppIcon::ExpandLess : AppIcon::ExpandMore);
        // Collapsing only hides the body; the widgets and the entry's data stay.
        m_body->setVisible(m_entry.isExpanded);
        m_switch->setValue(m_entry.hasSubtopics);
        m_flat->setVisible(!m_entry.hasSubtopics);
        m_subArea->setVisible(m_entry.hasSubtopics);
        m_own.show(m_entry);

        // The ids of the current subtopics, in order, tell the row area which rows to hold.
        // makeRow() is called back with one of these ids, so its lookup finds an entry in the same
        // list.
        QStringList ids;
        for (const auto &sub : m_entry.subtopicEntries)
            ids.append(sub->id);
        m_subArea->sync(ids, [this](const QString &id) { return makeRow(*m_entry.subtopic(id)); });
        for (int i = 0; i < int(m_entry.subtopicEntries.size()); ++i) {
            const CourseSubtopicEntry &sub = *m_entry.subtopicEntries[i];
            // Asked for only after the sync above, since a subtopic just added has no row before
            // it. The badge number follows the position, so later rows are renumbered when one is
            // removed.
            QWidget *row = m_subArea->row(sub.id);
            row->findChild<QLabel *>(QStringLiteral("subtopicBadge"))->setText(QString::number(i + 1));
            MediaButtons::of(row).show(sub);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).card);
        // The rectangle is drawn 1 pixel in on each side so the border isn't cut at the widget's
        // edge: a 300 by 100 card gets a 298 by 98 outline.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCourseTopicsPageCardRadius,
                                kCourseTopicsPageCardRadius);
    }

private:
    // Builds the row for one subtopic. The button set returned by mediaButtons() is not kept,
    // because refresh() collects it again from the row with MediaButtons::of().
    QWidget *makeRow(CourseSubtopicEntry &sub)
    {
        const SubtopicRows::RowParts parts = m_subArea->newRow(sub.id, sub.nameCtrl.get());
        QWidget *row = parts.row;
        QVBoxLayout *column = parts.column;
        QHBoxLayout *head = parts.head;
        auto *remove = new MiniIconAction(AppIcon::Close, AppAccent::red, 16, false, row);
        remove->setObjectName(QStringLiteral("removeSubtopic"));
        remove->setAccessibleName(
            tr2(this, QStringLiteral("Mavzuchani o'chirish"), QStringLiteral("Delete subtopic")));
        const QString id = sub.id;
        remove->onTap = [this, id] { m_page->removeSubtopicEntry(m_entry, id); };
        head->addWidget(remove);
        // Copied into locals so that the two media callbacks hold the page and the ids by value
        // and don't depend on the card or on `sub`.
        CourseTopicsPage *page = m_page;
        const QString topicId = m_entry.topicId;
        mediaButtons(
            column, row, false, [page, topicId, id] { page->openVideo(topicId, id); },
            [page, topicId, id](int stage) { page->openTest(topicId, id, stage); });
        return row;
    }

    CourseTopicsPage *m_page;
    CourseTopicEntry &m_entry;
    QLabel *m_badge = nullptr;
    StatusChip *m_videoMark = nullptr;
    StatusChip *m_testMark = nullptr;
    IconButton *m_expand = nullptr;
    QWidget *m_body = nullptr;
    PremiumSwitch *m_switch = nullptr;
    QWidget *m_flat = nullptr;
    MediaButtons m_own;
    SubtopicRows *m_subArea = nullptr;
};

} // namespace

// A link in the text field counts even when no video is held yet; one made only of spaces does
// not.
bool CourseTopicMedia::hasVideo() const
{
    return savedVideo.has_value() || !youtubeCtrl->text().trimmed().isEmpty();
}

// Looks at the question counts, so a stored test without questions doesn't count as a test.
bool CourseTopicMedia::hasTest() const
{
    for (const CourseStageTest &stage : stages)
        if (stage.count > 0)
            return true;
    return false;
}

// Gives the three stages their keys from the first one. Changing the keys later would cut the
// stages off from tests already placed under the old ones.
void CourseTopicMedia::setKeys(const QString &key)
{
    for (int i = 0; i < 3; ++i)
        stages[i].key = stageKey(key, i);
}

// Keeps the video and its two text fields in step. buildVideoForSub() lays the text over the
// video, so replacing only one of them could bring the old link back.
void CourseTopicMedia::holdVideo(const VideoLesson &video)
{
    savedVideo = video;
    youtubeCtrl->setText(video.youtubeUrl);
    descCtrl->setText(video.description);
}

// Null when the topic has no subtopic with this id, for instance after it was removed.
CourseSubtopicEntry *CourseTopicEntry::subtopic(const QString &id) const
{
    for (const auto &sub : subtopicEntries)
        if (sub->id == id)
            return sub.get();
    return nullptr;
}

// The empty state and the card layout are created before load() and refresh(), as refresh() uses
// both. load() only fills the entries, and the first refresh() makes their cards.
CourseTopicsPage::CourseTopicsPage(Course course, QWidget *parent) : CourseEditPage(std::move(course), parent)
{
    setObjectName(QStringLiteral("CourseTopicsPage"));
    // openVideo() takes the service from this binding and does nothing when it gets none.
    bindStore<ApiService>();
    appBar()->setTitle(QStringLiteral("Mavzular ro'yxati"));
    auto *add = new IconButton(AppIcon::Add, 22, appBar());
    add->setObjectName(QStringLiteral("addTopicAction"));
    add->setToolTip(QStringLiteral("Mavzu qo'shish"));
    add->setAccessibleName(QStringLiteral("Mavzu qo'shish"));
    add->setTone(TextTone::Accent);
    connect(add, &QAbstractButton::clicked, this, [this] { addTopic(); });
    appBar()->addAction(add);

    column()->setSpacing(kCourseTopicsPageCardGap);
    auto *empty = new QWidget(columnWidget());
    empty->setObjectName(QStringLiteral("noTopics"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->setContentsMargins(0, 40, 0, 0);
    auto *state = new EmptyState(AppIcon::ListBulleted, empty);
    state->setTitle(QStringLiteral("Mavzu yo'q"));
    emptyColumn->addWidget(state);
    auto *addLink = new LinkButton(empty);
    addLink->setObjectName(QStringLiteral("addTopicLink"));
    addLink->setText(QStringLiteral("Mavzu qo'shish"));
    addLink->setAccessibleName(addLink->text());
    connect(addLink, &QAbstractButton::clicked, this, [this] { addTopic(); });
    emptyColumn->addWidget(addLink, 0, Qt::AlignHCenter);
    column()->addWidget(empty);
    m_empty = empty;
    m_cardList = new QVBoxLayout;
    m_cardList->setSpacing(kCourseTopicsPageCardGap);
    column()->addLayout(m_cardList);
    // The stretch comes after the card list, so a short list stays at the top.
    column()->addStretch();
    load();
    refresh();
}

// Members are destroyed before the QWidget base deletes its children. Left to that order, the
// cards would still exist after m_topics had freed the entries they refer to.
CourseTopicsPage::~CourseTopicsPage()
{
    // The cards point into the entries: they go first.
    qDeleteAll(m_cards);
    m_cards.clear();
}

void CourseTopicsPage::load()
{
    for (const CourseSection &section : course().sections) {
        // Sections that were empty from the start are remembered, so buildUpdated() can keep them
        // and still drop those whose topics were all removed here.
        if (section.topics.isEmpty())
            m_emptySections.append(section.id);
        for (const Topic &stored : section.topics) {
            auto entry = std::make_unique<CourseTopicEntry>();
            entry->sectionId = section.id;
            entry->sectionName = section.name;
            entry->topicId = stored.id;
            entry->nameCtrl->setText(stored.name);
            entry->setKeys(firstKey(section.id, stored.id));
            // One subtopic under the topic's own id + "_sub" is the topic itself; any other is a
            // subtopic the teacher made and keeps its id and name.
            const bool flat = stored.subtopics.isEmpty() ||
                              (stored.subtopics.size() == 1 &&
                               stored.subtopics.first().id == stored.id + QStringLiteral("_sub"));
            // Topic "t1" with no subtopics, or with only "t1_sub", is shown with its own video and
            // tests. With a single subtopic "s9" it opens with the switch on and a row for it.
            // buildUpdated() writes the same "_sub" id, so a flat topic is flat again when next
            // loaded.
            if (flat) {
                const Subtopic *own = stored.subtopics.isEmpty() ? nullptr : &stored.subtopics.first();
                seedStages(*entry, own);
                if (own)
                    fillVideo(*entry, own->video);
            } else {
                // The topic's own stages start empty here, and clearing their keys keeps leftovers
                // from showing up if the switch is turned off later.
                seedStages(*entry, nullptr);
                entry->hasSubtopics = true;
                for (const Subtopic &storedSub : stored.subtopics) {
                    auto sub = std::make_unique<CourseSubtopicEntry>();
                    sub->id = storedSub.id;
                    sub->nameCtrl->setText(storedSub.name);
                    sub->setKeys(firstKey(section.id, storedSub.id));
                    seedStages(*sub, &storedSub);
                    fillVideo(*sub, storedSub.video);
                    entry->subtopicEntries.push_back(std::move(sub));
                }
            }
            m_topics.push_back(std::move(entry));
        }
    }
}

// Returns a pointer the page still owns, or null for an unknown id. It must not be held across a
// wait, since the topic may be removed meanwhile.
CourseTopicEntry *CourseTopicsPage::topic(const QString &topicId) const
{
    for (const auto &entry : m_topics)
        if (entry->topicId == topicId)
            return entry.get();
    return nullptr;
}

QWidget *CourseTopicsPage::card(const QString &topicId) const
{
    return m_cards.value(topicId);
}

QString CourseTopicsPage::uniqueId(const QString &prefix)
{
    // The counter keeps two ids apart even when both are made within the same microsecond. The
    // time is written in base 36: 100 microseconds with counter 1 and prefix "ntopic" would give
    // "ntopic_2s_1".
    ++m_idCounter;
    const qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    return prefix + QLatin1Char('_') + QString::number(micros, 36) + QLatin1Char('_') +
           QString::number(m_idCounter);
}

// The new topic goes to the end of the list, opened for typing. It has no name yet, and
// buildUpdated() leaves it out until it gets one.
CourseTopicEntry &CourseTopicsPage::addTopic()
{
    auto entry = std::make_unique<CourseTopicEntry>();
    const QList<CourseSection> &sections = course().sections;
    // A new topic joins the first section under that section's own name.
    entry->sectionId = sections.isEmpty() ? QStringLiteral("main_section") : sections.first().id;
    entry->sectionName = sections.isEmpty() ? course().name : sections.first().name;
    entry->topicId = uniqueId(QStringLiteral("ntopic"));
    entry->setKeys(firstKey(entry->sectionId, entry->topicId));
    seedStages(*entry, nullptr);
    entry->isExpanded = true;
    // Taken before the move, after which `entry` is empty; the object itself stays where it is, so
    // the reference remains good for the caller.
    CourseTopicEntry &added = *entry;
    m_topics.push_back(std::move(entry));
    refresh();
    return added;
}

void CourseTopicsPage::removeTopic(const QString &topicId)
{
    for (auto it = m_topics.begin(); it != m_topics.end(); ++it) {
        if ((*it)->topicId != topicId)
            continue;
        // The tap that removes a topic comes from inside its card.
        if (QWidget *gone = m_cards.take(topicId)) {
            // Deleting the card at once would destroy the button whose tap is still running, along
            // with the callback that holds `topicId`. It is hidden now and deleted once control is
            // back in the event loop.
            gone->hide();
            gone->deleteLater();
        }
        m_topics.erase(it);
        break;
    }
    // Renumbers the cards that follow and shows the empty state when the last topic is gone.
    refresh();
}

CourseSubtopicEntry &CourseTopicsPage::addSubtopicEntry(CourseTopicEntry &owner)
{
    auto sub = std::make_unique<CourseSubtopicEntry>();
    sub->id = uniqueId(QStringLiteral("nsub"));
    // The key is built from the section and the subtopic's own id, in the same way as in load().
    sub->setKeys(firstKey(owner.sectionId, sub->id));
    seedStages(*sub, nullptr);
    CourseSubtopicEntry &added = *sub;
    owner.subtopicEntries.push_back(std::move(sub));
    refresh();
    return added;
}

void CourseTopicsPage::removeSubtopicEntry(CourseTopicEntry &owner, const QString &subtopicId)
{
    auto &subs = owner.subtopicEntries;
    for (auto it = subs.begin(); it != subs.end(); ++it) {
        if ((*it)->id != subtopicId)
            continue;
        // The row goes with the refresh, before the entry it points into.
        std::unique_ptr<CourseSubtopicEntry> gone = std::move(*it);
        subs.erase(it);
        // Runs while `gone` still owns the entry, so the row is taken away before its name text is
        // freed at the end of this block.
        refresh();
        return;
    }
}

// Turning the switch off keeps the subtopics in memory, so turning it on again brings them back,
// but a save made meanwhile writes the topic's own video and tests instead. Turning it on with no
// subtopics adds a first blank one, and addSubtopicEntry() does the refresh.
void CourseTopicsPage::setHasSubtopics(CourseTopicEntry &entry, bool on)
{
    entry.hasSubtopics = on;
    if (on && entry.subtopicEntries.empty()) {
        addSubtopicEntry(entry);
        return;
    }
    refresh();
}

void CourseTopicsPage::setExpanded(CourseTopicEntry &entry, bool on)
{
    entry.isExpanded = on;
    refresh();
}

void CourseTopicsPage::refresh()
{
    for (int i = 0; i < int(m_topics.size()); ++i) {
        CourseTopicEntry &entry = *m_topics[i];
        // The cast relies on this method being the only place that puts cards into m_cards, always
        // as TopicEditCard.
        auto *card = static_cast<TopicEditCard *>(m_cards.value(entry.topicId));
        if (!card) {
            card = new TopicEditCard(this, entry, columnWidget());
            m_cards.insert(entry.topicId, card);
        }
        // Puts each card at its topic's position. A card just removed may still sit in the layout:
        // from [gone, B, C] the loop moves B to 0 and then C to 1, leaving the hidden one last.
        if (m_cardList->indexOf(card) != i) {
            m_cardList->removeWidget(card);
            m_cardList->insertWidget(i, card);
        }
        card->refresh(i);
    }
    m_empty->setVisible(m_topics.empty());
}

// Without a subtopic id this is the topic's own media, otherwise that of the subtopic. Null means
// the topic or the subtopic no longer exists.
CourseTopicMedia *CourseTopicsPage::media(const QString &topicId,
                                          const std::optional<QString> &subtopicId) const
{
    CourseTopicEntry *entry = topic(topicId);
    if (!entry)
        return nullptr;
    if (!subtopicId)
        return entry;
    return entry->subtopic(*subtopicId);
}

// The ids are taken by value because the coroutine goes on after its caller has returned, when
// references to the caller's strings could be dead.
Task<> CourseTopicsPage::openVideo(QString topicId, std::optional<QString> subtopicId)
{
    CourseTopicMedia *held = media(topicId, subtopicId);
    ApiService *api = bound<ApiService>();
    if (!held || !api)
        co_return;
    QPointer<CourseTopicsPage> self(this);
    if (!held->savedVideo) {
        // The editor opens after the warning however it was closed.
        co_await showUnlistedWarning(
            QPointer<QWidget>(this), tr2(this, QStringLiteral("Muhim!"), QStringLiteral("Important!")),
            QStringLiteral("Faqat Unlisted YouTube video havolasini joylashtiring."));
        if (!isStillShown(self))
            co_return;
        // The topic may have been removed during the warning, so the pointer from before the wait
        // is not used again.
        held = media(topicId, subtopicId);
        if (!held)
            co_return;
    }
    const std::optional<VideoLesson> video =
        co_await VideoDarsQoshishScreen::open(this, held->savedVideo, *api, !course().isFree);
    // No video means there is nothing to take over. `self` is checked before any member is
    // touched, as the page may have been destroyed while the editor was open.
    if (!video || !self)
        co_return;
    // The topic or subtopic may have gone while the editor was open.
    if (CourseTopicMedia *target = media(topicId, subtopicId)) {
        target->holdVideo(*video);
        refresh();
    }
}

Task<> CourseTopicsPage::openTest(QString topicId, std::optional<QString> subtopicId, int stage)
{
    CourseTopicMedia *held = media(topicId, subtopicId);
    Navigator *navigator = Navigator::of(this);
    // The stage is checked before it is used as an index into the three stages.
    if (!held || !navigator || stage < 1 || stage > 3)
        co_return;
    CourseStageTest &opened = held->stages[stage - 1];
    // Set before the composer opens, so from here on resolveCourseTest() looks under the key first
    // and no longer returns the stored test straight away.
    opened.reopened = true;
    // Copied because `opened` refers into an entry that may be gone after the wait.
    const QString key = opened.key;
    QPointer<CourseTopicsPage> self(this);
    co_await navigator->pushForResult(new TestTuzishScreen(key, {}, false, TestContext::kurs, false, false));
    if (!self)
        co_return;
    if (CourseTopicMedia *target = media(topicId, subtopicId)) {
        // Counts the questions now held under the key, whatever way the composer was closed; no
        // questions give 0 and turn the button amber again.
        target->stages[stage - 1].count = int(ContentDataStore::testQuestions().value(key).size());
        refresh();
    }
}

std::optional<CourseTest> CourseTopicsPage::resolveCourseTest(const CourseStageTest &stage,
                                                              const QString &title)
{
    // A stored test the composer never opened is written back as it was stored.
    if (stage.saved && !stage.reopened)
        return stage.saved;
    // Reached for a stage with no stored test or one that was opened. If nothing can be composed
    // from the key, the stored test is kept, or the stage stays without one.
    std::optional<CourseTest> composed = HandOverKeys::testOf(stage.key, title, kPassingScore);
    if (!composed)
        return stage.saved;
    // The composed test takes over the stored id, so an edit replaces the test rather than giving
    // it a new identity.
    if (stage.saved)
        composed->id = stage.saved->id;
    return composed;
}

// Lays the trimmed link and description over a copy of the held video, which keeps its other
// fields. With an empty link the held video is returned unchanged, and without a held video the
// result is empty.
std::optional<VideoLesson> CourseTopicsPage::buildVideoForSub(const CourseSubtopicEntry &entry)
{
    const QString link = entry.youtubeCtrl->text().trimmed();
    if (link.isEmpty() || !entry.savedVideo)
        return entry.savedVideo;
    VideoLesson video = *entry.savedVideo;
    video.youtubeUrl = link;
    video.description = entry.descCtrl->text().trimmed();
    return video;
}

// Groups the entries by section, in the order of the opened course, and rebuilds each section from
// its group. Names are trimmed, and topics or subtopics with a blank name are left out. Nothing in
// the page changes, so it can be called again.
Course CourseTopicsPage::buildUpdated(const Course &base) const
{
    QStringList order;
    QHash<QString, QList<const CourseTopicEntry *>> groups;
    QHash<QString, QString> names;
    for (const auto &section : course().sections) {
        order.append(section.id);
        names.insert(section.id, section.name);
    }
    for (const auto &entry : m_topics) {
        // Applies when the opened course had no sections: the topics added here then belong to
        // "main_section", which joins the order once.
        if (!order.contains(entry->sectionId))
            order.append(entry->sectionId);
        groups[entry->sectionId].append(entry.get());
        names.insert(entry->sectionId, entry->sectionName);
    }
    QList<CourseSection> sections;
    for (const QString &id : order) {
        const bool keptEmpty = m_emptySections.contains(id);
        // If section A lost all its topics on this page and section B was empty when opened, A is
        // dropped and B is written back empty.
        if (!groups.contains(id) && !keptEmpty)
            continue;
        CourseSection section;
        section.id = id;
        section.name = names.value(id, base.name);
        for (const CourseTopicEntry *entry : groups.value(id)) {
            const QString name = entry->nameCtrl->text().trimmed();
            if (name.isEmpty())
                continue;
            Topic built;
            built.id = entry->topicId;
            built.name = name;
            // With the switch on but no subtopic left, the topic is written as a flat one by the
            // other branch.
            if (entry->hasSubtopics && !entry->subtopicEntries.empty()) {
                for (const auto &sub : entry->subtopicEntries) {
                    const QString subName = sub->nameCtrl->text().trimmed();
                    if (subName.isEmpty())
                        continue;
                    Subtopic part;
                    part.id = sub->id;
                    part.name = subName;
                    part.video = buildVideoForSub(*sub);
                    part.test = resolveCourseTest(sub->stages[0], subName);
                    part.test2 = resolveCourseTest(sub->stages[1], subName);
                    part.test3 = resolveCourseTest(sub->stages[2], subName);
                    built.subtopics.append(part);
                }
                // All its subtopics had blank names, so the topic is left out as a whole, even
                // though it has a name itself.
                if (built.subtopics.isEmpty())
                    continue;
            } else {
                Subtopic own;
                // The id load() recognises as the topic itself, so the next opening shows no
                // subtopic row for it.
                own.id = entry->topicId + QStringLiteral("_sub");
                own.name = name;
                own.video = entry->savedVideo;
                own.test = resolveCourseTest(entry->stages[0], name);
                own.test2 = resolveCourseTest(entry->stages[1], name);
                own.test3 = resolveCourseTest(entry->stages[2], name);
                built.subtopics.append(own);
            }
            section.topics.append(built);
        }
        sections.append(section);
    }
    // Only the sections are replaced; the other fields come from `base`, so what another page
    // saved meanwhile is kept.
    return base.copyWith({.sections = sections});
}
