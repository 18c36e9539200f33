/*
 * Shows one topic of a collection and edits it in place, either with a direct video or with a list
 * of subtopics that each take one. The topic object is shared with the topics step, so a rename, a
 * new subtopic or a deletion is visible there without being passed back. Each edit changes that
 * object first and then calls refresh(), which rebuilds the body from it. A video saved in the
 * editor also goes on to autoSave(), which rebuilds the whole topic list and updates the store's
 * record. The coroutines check that the screen is still there after a wait before they touch its
 * members.
 */
#include "screens/collections/mavzu_detail_screen.h"
#include "widgets/text_label.h"

#include "screens/collections/masalalar_video_screen.h"
#include "screens/shared/screen_presence.h"
#include "state/test_toplam_state.h"
#include "theme/app_theme.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kMavzuDetailPadding = 16;
constexpr int kMavzuDetailGap = 14;

QLabel *mavzuDetailPlain(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    auto *label = new TextLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(AppFonts::poppins(size, weight));
    setTextTone(label, tone);
    return label;
}

// Given 3, returns "3 ta video qo'shilgan".
QString countLine(int count)
{
    return QString::number(count) + QStringLiteral(" ta video qo'shilgan");
}

} // namespace

MavzuDetailScreen::MavzuDetailScreen(std::shared_ptr<collection::MavzuData> mavzu, QString toplamId,
                                     std::shared_ptr<collection::MavzuList> mavzular, bool isFree,
                                     QWidget *parent)
    : Page({.body = Page::Body::Scroll,
            .maxWidth = kMaxWidth,
            .padding =
                QMargins(kMavzuDetailPadding, kMavzuDetailPadding, kMavzuDetailPadding, kMavzuDetailPadding),
            .appBar = true,
            .backArrow = true},
           parent),
      m_mavzu(std::move(mavzu)), m_toplamId(std::move(toplamId)), m_mavzular(std::move(mavzular)),
      m_isFree(isFree)
{
    setObjectName(QStringLiteral("MavzuDetailScreen"));
    bindStore<TestToplamState>();
    column()->setSpacing(kMavzuDetailGap);

    // The card's line and toggle are kept because refresh() writes to both without a null check,
    // so they must exist before it first runs.
    const collection::SubtopicModeCard mode =
        collection::subtopicModeCard([this](bool on) { setHasMavzucha(on); }, columnWidget());
    m_modeLine = mode.line;
    m_switch = mode.toggle;
    column()->addWidget(mode.card);

    m_body = new QWidget(columnWidget());
    m_bodyColumn = new QVBoxLayout(m_body);
    m_bodyColumn->setContentsMargins(0, 0, 0, 0);
    m_bodyColumn->setSpacing(10);
    column()->addWidget(m_body);
    column()->addStretch();
    // The base constructor cannot reach this class's override of a virtual method, so the title is
    // set here, once the members are in place.
    retranslate();
    refresh();
}

MavzuDetailScreen::~MavzuDetailScreen() = default;

void MavzuDetailScreen::retranslate()
{
    appBar()->setTitle(m_mavzu->name);
}

void MavzuDetailScreen::setHasMavzucha(bool on)
{
    // Only the flag changes: the direct video and the subtopics both stay.
    m_mavzu->hasMavzucha = on;
    refresh();
}

// Brings the switch, the mode line and the body in line with the topic. The cards below capture
// list positions, so a change to the subtopic list must be followed by this call.
void MavzuDetailScreen::refresh()
{
    m_switch->setValue(m_mavzu->hasMavzucha);
    m_modeLine->setText(m_mavzu->hasMavzucha ? QStringLiteral("Mavzuchalar bilan ishlash")
                                             : QStringLiteral("To'g'ridan-to'g'ri video ishlanish"));
    // takeAt() hands over the layout item but not its widget, so the two are freed separately. The
    // widget goes through deleteLater() because a click on one of these cards can be what led
    // here, as with deleting a subtopic.
    while (QLayoutItem *item = m_bodyColumn->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    if (!m_mavzu->hasMavzucha) {
        m_bodyColumn->addWidget(
            mavzuDetailPlain(QStringLiteral("Video ishlanish"), 15, 700, TextTone::Primary, m_body));
        const int count = m_mavzu->videoCount;
        collection::VideoCardContent content{
            AppIcon::PlayCircle,
            AppAccent::green,
            count >= 1,
            QStringLiteral("Video ishlanish qo'shish"),
            QString(),
            count < 1 ? QStringLiteral("Bu mavzuga video ishlanish qo'shing") : countLine(count),
            QString(),
            std::nullopt,
            AppIcon::Add};
        if (count >= 1)
            content.countPill = count;
        m_bodyColumn->addWidget(collection::videoCard(
            content, [this] { openVideo(std::nullopt); }, m_body));
        // The subtopics are only left undrawn in this mode. They stay in the topic and come back
        // when the switch is turned on.
        return;
    }
    auto *head = new QWidget(m_body);
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->addWidget(mavzuDetailPlain(QStringLiteral("Mavzuchalar"), 15, 700, TextTone::Primary, head), 1);
    auto *add = new LinkButton(head);
    add->setObjectName(QStringLiteral("addSubtopicTop"));
    add->setText(QStringLiteral("Qo'shish"));
    add->setAccessibleName(QStringLiteral("Mavzucha qo'shish"));
    connect(add, &QAbstractButton::clicked, this, [this] { showAddMavzuchaSheet(); });
    headRow->addWidget(add);
    m_bodyColumn->addWidget(head);
    if (m_mavzu->mavzuchalar.isEmpty()) {
        auto *none = new SurfaceCard(m_body);
        none->setObjectName(QStringLiteral("noSubtopics"));
        auto *noneRow = new QHBoxLayout;
        noneRow->addWidget(new IconView(AppIcon::ArrowDownward, 20, TextTone::Hint, none));
        noneRow->addWidget(
            mavzuDetailPlain(QStringLiteral("Mavzucha qo'shilmagan"), 13, 500, TextTone::Secondary, none), 1);
        none->column()->addLayout(noneRow);
        m_bodyColumn->addWidget(none);
    }
    // With three subtopics, deleting position 1 moves the last one from 2 to 1. The rebuild gives
    // its card the new index, so its callbacks keep pointing at the right entry.
    for (int i = 0; i < m_mavzu->mavzuchalar.size(); ++i) {
        const collection::MavzuchaData &sub = m_mavzu->mavzuchalar.at(i);
        const QString strip =
            sub.videoCount < 1 ? QStringLiteral("Video ishlanish qo'shish") : countLine(sub.videoCount);
        m_bodyColumn->addWidget(
            collection::subtopicCard(i, sub.name, strip, sub.videoCount >= 1,
                                     {[this, i] { showAddMavzuchaSheet(i); },
                                      [this, i] { deleteMavzucha(i); }, [this, i] { openVideo(i); }},
                                     m_body));
    }
    auto *addBottom = new OutlineButton(m_body);
    addBottom->setObjectName(QStringLiteral("addSubtopic"));
    addBottom->setText(QStringLiteral("Mavzucha qo'shish"));
    addBottom->setAccessibleName(addBottom->text());
    connect(addBottom, &QAbstractButton::clicked, this, [this] { showAddMavzuchaSheet(); });
    m_bodyColumn->addWidget(addBottom);
}

// Asks for a name, then renames the subtopic at `existing` or appends a new one. An index outside
// the list counts as none: with two subtopics, 5 leads to an append.
Task<> MavzuDetailScreen::showAddMavzuchaSheet(std::optional<int> existing)
{
    QPointer<MavzuDetailScreen> self(this);
    const bool renaming = existing && *existing >= 0 && *existing < m_mavzu->mavzuchalar.size();
    const QString current = renaming ? m_mavzu->mavzuchalar.at(*existing).name : QString();
    // The id is copied before the wait, since a position or a reference into the list may not hold
    // once the sheet closes.
    const QString existingId = renaming ? m_mavzu->mavzuchalar.at(*existing).id : QString();
    const QPointer<QWidget> anchor(this);
    const collection::NameSheetTexts texts = collection::subtopicNameTexts(renaming);
    const std::optional<QString> name = co_await collection::askName(anchor, texts, current);
    if (!name || !isStillShown(self))
        co_return;
    if (renaming) {
        // Found by id: the list may have changed while the sheet was open.
        for (collection::MavzuchaData &sub : m_mavzu->mavzuchalar)
            if (sub.id == existingId)
                sub.name = *name;
    } else {
        // A new subtopic starts with its own id, a count of 0 and no video, so its card offers to
        // add one.
        m_mavzu->mavzuchalar.append({ToplamMavzucha::newId(), *name, 0, std::nullopt});
    }
    refresh();
}

void MavzuDetailScreen::deleteMavzucha(int position)
{
    if (position < 0 || position >= m_mavzu->mavzuchalar.size())
        return;
    m_mavzu->mavzuchalar.removeAt(position);
    refresh();
}

// Opens the editor with the current video, if there is one, and stores what comes back in the
// topic or in the chosen subtopic.
Task<> MavzuDetailScreen::openVideo(std::optional<int> subtopic)
{
    TestToplamState *store = bound<TestToplamState>();
    if (!store)
        co_return;
    QString subtopicId;
    std::optional<VideoLesson> current = m_mavzu->video;
    if (subtopic) {
        if (*subtopic < 0 || *subtopic >= m_mavzu->mavzuchalar.size())
            co_return;
        subtopicId = m_mavzu->mavzuchalar.at(*subtopic).id;
        current = m_mavzu->mavzuchalar.at(*subtopic).video;
    }
    QPointer<MavzuDetailScreen> self(this);
    // The coroutine holds its own share of the topic, so the result can be written even if the
    // screen was closed during the wait, when m_mavzu could no longer be read.
    std::shared_ptr<collection::MavzuData> topic = m_mavzu;
    const std::optional<VideoLesson> video =
        co_await MasalalarVideoScreen::open(this, current, store->api(), !m_isFree);
    if (!video)
        co_return;
    // The topic object outlives this screen: the list owns it.
    if (subtopic) {
        // Matching by id means a subtopic deleted in the meantime is simply not found and no other
        // one receives its video.
        for (collection::MavzuchaData &sub : topic->mavzuchalar)
            if (sub.id == subtopicId) {
                sub.video = video;
                // The count is set, not raised: a subtopic holds one video, so editing an existing
                // one leaves it at 1.
                sub.videoCount = 1;
            }
    } else {
        topic->video = video;
        topic->videoCount = 1;
    }
    // From here on members and widgets are used, so the screen itself must still exist.
    if (!isStillShown(self))
        co_return;
    refresh();
    autoSave();
}

Task<> MavzuDetailScreen::autoSave()
{
    TestToplamState *store = bound<TestToplamState>();
    if (!store)
        co_return;
    std::optional<TestToplam> found;
    for (const TestToplam &item : store->items())
        if (item.id == m_toplamId) {
            found = item;
            break;
        }
    // Until the topics step created the collection the store has none with this id.
    if (!found)
        co_return;
    // The full shared list is converted, not just this topic, because the record's topics are
    // replaced as a whole. The count comes from the same result, so the two agree.
    const QList<ToplamMavzu> topics = collection::buildTopics(*m_mavzular);
    const TestToplam updated = found->copyWith({.topicCount = topics.size(), .topics = topics});
    co_await store->updateItem(updated);
}
