#include "screens/courses/kurs_tarkibi_screen.h"

#include "l10n/app_localizations.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/test_tuzish_screen.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "screens/wizard/wizard_dialogs.h"
#include "screens/wizard/wizard_info.h"
#include "services/api_service.h"
#include "state/course_state.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kPadding = 20;
constexpr int kGap = 14;
constexpr int kSaveHeight = 54;
constexpr int kBadgeTile = 44;
constexpr int kBoxRadius = 14;
constexpr double kHintTint = 0.08;

// A rounded box in a faint tint of the brand colour.
class TintBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.25), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kHintTint));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBoxRadius, kBoxRadius);
    }
};

class EmojiTile : public QLabel {
public:
    EmojiTile(const QString &emoji, QWidget *parent) : QLabel(emoji, parent)
    {
        setFixedSize(kBadgeTile, kBadgeTile);
        setAlignment(Qt::AlignCenter);
        setFont(AppFonts::poppins(22));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        painter.end();
        QLabel::paintEvent(event);
    }
};

// The course as it was passed in: emoji, name, duration and price, and "2-qadam".
QWidget *courseBadge(const Course &course, QWidget *parent)
{
    auto *badge = new TintBox(parent);
    badge->setObjectName(QStringLiteral("courseBadge"));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new EmojiTile(course.imageEmoji, badge));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(badge);
    name->setTextFormat(Qt::PlainText);
    name->setFont(AppFonts::poppins(15, 700));
    name->setText(QFontMetrics(name->font()).elidedText(course.name, Qt::ElideRight, 420));
    texts->addWidget(name);
    const QString price = course.isFree ? QStringLiteral("Bepul")
                                        : QStringLiteral("%1 so'm").arg(qint64(std::llround(course.price)));
    auto *caption = new QLabel(QStringLiteral("%1 · %2").arg(course.duration, price), badge);
    caption->setObjectName(QStringLiteral("courseCaption"));
    AppTextStyles::apply(caption, TextStyleName::Caption);
    setTextTone(caption, TextTone::Secondary);
    texts->addWidget(caption);
    row->addLayout(texts, 1);
    auto *step = new QLabel(QStringLiteral("2-qadam"), badge);
    step->setFont(AppFonts::poppins(11, 700));
    setTextTone(step, TextTone::Accent);
    row->addWidget(step);
    return badge;
}

} // namespace

KursTarkibiScreen::KursTarkibiScreen(Course course, QWidget *parent)
    : Page(
          [] {
              Page::Options options;
              options.body = Page::Body::Scroll;
              options.appBar = true;
              options.backArrow = true;
              options.maxWidth = kMaxWidth + 2 * kPadding;
              return options;
          }(),
          parent),
      m_course(std::move(course)), m_keys(m_course.id)
{
    setObjectName(QStringLiteral("KursTarkibiScreen"));
    bindStore<CourseState>();
    bindStore<ApiService>();
    appBar()->setTitle(tr2(this, QStringLiteral("Kurs tarkibi"), QStringLiteral("Course content")));
    auto *top = wizardShimmerButton(QStringLiteral("Saqlash turi"), true, 40, appBar());
    top->setObjectName(QStringLiteral("saveTypeTop"));
    top->onTap = [this] { goNext(); };
    appBar()->addAction(top);
    m_saveTop = top;

    column()->setSpacing(kGap);
    column()->addWidget(new StepIndicator(
        {QStringLiteral("Ma'lumotlar"), QStringLiteral("Kurs tarkibi"), QStringLiteral("Video & Test")}, 1,
        columnWidget()));
    column()->addWidget(courseBadge(m_course, columnWidget()));
    m_cardList = new QVBoxLayout;
    m_cardList->setSpacing(kGap);
    column()->addLayout(m_cardList);
    auto *add = new AddButton(QStringLiteral("+ Mavzu qo'shish"), false, columnWidget());
    add->setObjectName(QStringLiteral("addTopic"));
    add->onTap = [this] { addTopic(); };
    column()->addWidget(add);

    auto *bottom = wizardShimmerButton(QStringLiteral("Saqlash turi"), true, kSaveHeight, columnWidget());
    bottom->setObjectName(QStringLiteral("saveType"));
    bottom->onTap = [this] { goNext(); };
    column()->addWidget(bottom);
    m_saveBottom = bottom;

    auto *hint = new TintBox(columnWidget());
    hint->setObjectName(QStringLiteral("contentHint"));
    auto *hintRow = new QHBoxLayout(hint);
    hintRow->setContentsMargins(14, 12, 14, 12);
    hintRow->addWidget(new IconView(AppIcon::Info, 20, TextTone::Accent, hint));
    auto *hintText = new QLabel(QStringLiteral("Kamida 1 ta video va 1 ta test qo'shing"), hint);
    hintText->setObjectName(QStringLiteral("contentHintText"));
    hintText->setWordWrap(true);
    hintRow->addWidget(hintText, 1);
    column()->addWidget(hint);
    m_hint = hint;
    column()->addStretch();
    refresh();
}

KursTarkibiScreen::~KursTarkibiScreen()
{
    // The cards point into the entries: they go first.
    for (TopicCard *card : std::as_const(m_cards))
        delete card;
    m_cards.clear();
}

WizardTopicEntry *KursTarkibiScreen::topic(const QString &topicId) const
{
    for (const auto &entry : m_topics)
        if (entry->id == topicId)
            return entry.get();
    return nullptr;
}

QString KursTarkibiScreen::topicKey(const WizardTopicEntry &entry) const
{
    return m_keys.topicTest(entry.id);
}

QString KursTarkibiScreen::subtopicKey(const WizardTopicEntry &entry, const WizardSubtopicEntry &sub) const
{
    return m_keys.subtopicTest(entry.id, sub.id);
}

WizardTopicEntry &KursTarkibiScreen::addTopic()
{
    auto entry = std::make_unique<WizardTopicEntry>();
    entry->id = QStringLiteral("topic_%1").arg(++m_topicCounter);
    entry->name = new TextController(QString(), this);
    // The save follows the names: only named entries are written.
    connect(entry->name, &TextController::changed, this, &KursTarkibiScreen::refresh);
    // Whatever an earlier opening left under this key is not this topic's.
    HandOverKeys::clear(topicKey(*entry));
    WizardTopicEntry &added = *entry;
    m_topics.push_back(std::move(entry));
    refresh();
    return added;
}

WizardSubtopicEntry &KursTarkibiScreen::addSubtopic(const QString &topicId)
{
    WizardTopicEntry *owner = topic(topicId);
    Q_ASSERT(owner);
    auto sub = std::make_unique<WizardSubtopicEntry>();
    sub->id = QStringLiteral("sub_%1").arg(++m_subtopicCounter);
    sub->name = new TextController(QString(), this);
    connect(sub->name, &TextController::changed, this, &KursTarkibiScreen::refresh);
    HandOverKeys::clear(subtopicKey(*owner, *sub));
    WizardSubtopicEntry &added = *sub;
    owner->subtopics.push_back(std::move(sub));
    refresh();
    return added;
}

void KursTarkibiScreen::removeTopic(const QString &topicId)
{
    for (auto it = m_topics.begin(); it != m_topics.end(); ++it) {
        if ((*it)->id != topicId)
            continue;
        if (TopicCard *card = m_cards.take(topicId))
            delete card;
        (*it)->name->disconnect(this);
        (*it)->name->deleteLater();
        for (const auto &sub : (*it)->subtopics) {
            sub->name->disconnect(this);
            sub->name->deleteLater();
        }
        m_topics.erase(it);
        break;
    }
    refresh();
}

void KursTarkibiScreen::removeSubtopic(const QString &topicId, const QString &subtopicId)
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
        subs.erase(it);
        gone->name->disconnect(this);
        refresh();
        gone->name->deleteLater();
        return;
    }
}

void KursTarkibiScreen::setHasSubtopics(const QString &topicId, bool on)
{
    if (WizardTopicEntry *entry = topic(topicId)) {
        entry->hasSubtopics = on;
        refresh();
    }
}

TopicCardActions KursTarkibiScreen::actionsFor(const QString &id)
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

void KursTarkibiScreen::refresh()
{
    for (int i = 0; i < int(m_topics.size()); ++i) {
        WizardTopicEntry &entry = *m_topics[i];
        TopicCard *card = m_cards.value(entry.id);
        if (!card) {
            card = new TopicCard(entry, actionsFor(entry.id), false, columnWidget());
            m_cards.insert(entry.id, card);
        }
        if (m_cardList->indexOf(card) != i) {
            m_cardList->removeWidget(card);
            m_cardList->insertWidget(i, card);
        }
        card->refresh(i);
    }
    const bool ready = hasContent();
    m_saveTop->setVisible(ready);
    m_saveBottom->setVisible(ready);
    m_hint->setVisible(!ready);
}

void KursTarkibiScreen::rename(QString topicId, std::optional<QString> subtopicId)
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
    QPointer<TextController> guard(name);
    QPointer<KursTarkibiScreen> self(this);
    [](QPointer<KursTarkibiScreen> self, QPointer<TextController> guard, QString title,
       QString hint) -> Task<> {
        const std::optional<QString> renamed = co_await showRenameDialog(
            QPointer<QWidget>(self.data()), title, hint, guard ? guard->text() : QString());
        if (!renamed || !self || !guard)
            co_return;
        guard->setText(*renamed);
        self->refresh();
    }(self, guard, title, hint);
}

Task<> KursTarkibiScreen::openVideo(QString topicId, std::optional<QString> subtopicId)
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
    QPointer<KursTarkibiScreen> self(this);
    if (!existing) {
        const bool understood =
            co_await showUnlistedWarning(QPointer<QWidget>(this), QStringLiteral("Muhim ogohlantirish!"));
        if (!understood || !isStillShown(self))
            co_return;
    }
    const std::optional<VideoLesson> video =
        co_await VideoDarsQoshishScreen::open(this, existing, *api, !m_course.isFree);
    if (!video || !isStillShown(self))
        co_return;
    // The entry may have gone while the editor was open.
    entry = topic(topicId);
    if (!entry)
        co_return;
    if (subtopicId) {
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

Task<> KursTarkibiScreen::openTest(QString key)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    QPointer<KursTarkibiScreen> self(this);
    co_await navigator->pushForResult(new TestTuzishScreen(key, {}, false, TestContext::kurs, false, false));
    if (self)
        self->refresh();
}

QList<Topic> KursTarkibiScreen::builtTopics() const
{
    QList<Topic> topics;
    for (const auto &entry : m_topics) {
        const QString name = entry->name->text().trimmed();
        if (name.isEmpty())
            continue;
        Topic topic;
        topic.id = entry->id;
        topic.name = name;
        if (entry->hasSubtopics) {
            for (const auto &sub : entry->subtopics) {
                const QString subName = sub->name->text().trimmed();
                if (subName.isEmpty())
                    continue;
                Subtopic built;
                built.id = sub->id;
                built.name = subName;
                built.video = sub->video;
                built.test = HandOverKeys::testOf(subtopicKey(*entry, *sub), subName, kPassingScore);
                topic.subtopics.append(built);
            }
        } else {
            Subtopic own;
            own.id = entry->id + QStringLiteral("_sub");
            own.name = name;
            own.video = entry->video;
            own.test = HandOverKeys::testOf(topicKey(*entry), name, kPassingScore);
            topic.subtopics.append(own);
        }
        topics.append(topic);
    }
    return topics;
}

Course KursTarkibiScreen::buildUpdatedCourse() const
{
    Course base = m_course;
    if (const CourseState *store = bound<CourseState>())
        base = store->getCourse(m_course.id).value_or(m_course);
    const QList<Topic> topics = builtTopics();
    if (topics.isEmpty())
        return base;
    CourseSection section;
    section.id = QStringLiteral("main_section");
    section.name = base.name;
    section.topics = topics;
    CourseChanges changes;
    changes.sections = QList<CourseSection>{section};
    return base.copyWith(changes);
}

int KursTarkibiScreen::savedVideoCount() const
{
    int count = 0;
    for (const Topic &topic : builtTopics())
        for (const Subtopic &sub : topic.subtopics)
            count += sub.video.has_value();
    return count;
}

int KursTarkibiScreen::savedTestCount() const
{
    int count = 0;
    for (const Topic &topic : builtTopics())
        for (const Subtopic &sub : topic.subtopics)
            count += sub.test.has_value();
    return count;
}

bool KursTarkibiScreen::hasContent() const
{
    return savedVideoCount() >= 1 && savedTestCount() >= 1;
}

Task<> KursTarkibiScreen::goNext()
{
    if (m_saving)
        co_return;
    if (!hasContent()) {
        showSnackBar(this, QStringLiteral("Kamida 1 ta video va 1 ta test qo'shing"), SnackKind::Error);
        co_return;
    }
    QPointer<KursTarkibiScreen> self(this);
    const std::optional<SaveChoice> choice =
        co_await SaveTypeSheet::ask(QPointer<QWidget>(this), savedVideoCount(), savedTestCount());
    if (!choice || !isStillShown(self))
        co_return;
    const bool saved = co_await save(*choice);
    if (!saved || !isStillShown(self))
        co_return;
    co_await CongratsDialog::show(QPointer<QWidget>(this),
                                  QStringLiteral("Saqlangan kursingizni Home sahifasidagi\nJami kontentlar "
                                                 "bo'limida ko'rishingiz mumkin!"),
                                  CongratsOrbit::Course);
    if (!self)
        co_return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->popToFirst();
}

Task<bool> KursTarkibiScreen::save(SaveChoice choice)
{
    CourseState *store = bound<CourseState>();
    if (!store || m_saving)
        co_return false;
    // The course as it stands at the moment of the choice.
    const Course built = buildUpdatedCourse();
    CourseChanges changes;
    changes.status = courseStatusFromName(choice.status);
    if (choice.day)
        changes.scheduledAt = DateTime::local(choice.day->year(), choice.day->month(), choice.day->day());
    QPointer<KursTarkibiScreen> self(this);
    m_saving = true;
    const std::optional<QString> error = co_await store->updateCourse(built.copyWith(changes));
    if (!isStillShown(self)) {
        if (self)
            self->m_saving = false;
        co_return false;
    }
    m_saving = false;
    if (error) {
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error);
        co_return false;
    }
    co_return true;
}
