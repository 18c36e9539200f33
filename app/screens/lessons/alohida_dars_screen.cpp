/*
 * Turns the form for a new standalone lesson into a Lesson record and keeps that record in
 * LessonState. The constructor assembles the blocks, buildLesson reads them back, and goNext and
 * saveForExit send the result to the store. Once goNext has succeeded, m_lessonId ties both of
 * them to the same lesson, and m_taken keeps its last known record for when the store can't find
 * the id. The structure screen opened by goNext gets a function bound to that id, so it can set a
 * status without reading this form.
 */
#include "screens/lessons/alohida_dars_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/lessons/alohida_dars_tarkibi_screen.h"
#include "screens/lessons/lesson_exit_dialog.h"
#include "screens/shared/screen_presence.h"
#include "screens/wizard/wizard_info.h"
#include "state/lesson_state.h"
#include "state/subject_state.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kAlohidaDarsLockIcon = 22;
constexpr double kModeTitleSize = 14;
constexpr double kModeLineSize = 11;
constexpr int kGlowRoom = 10;
constexpr int kGrowMs = 250;

// Shows its child with a pulsing glow while active, else the child alone. The glow pulses behind
// the child rather than around it: the child's own switch draws through an effect of its own,
// which an effect over the whole card would not show.
class MaybePulse : public QWidget {
public:
    // Adding the child to the layout makes this widget its parent. The glow stays outside the
    // layout, so place() has to position it by hand, and it starts hidden because the mode starts
    // off.
    MaybePulse(QWidget *child, const QColor &color, QWidget *parent) : QWidget(parent), m_child(child)
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(kGlowRoom, kGlowRoom, kGlowRoom, kGlowRoom);
        m_glow = new PulseGlow(new QWidget, color, this);
        m_glow->hide();
        layout->addWidget(child);
    }
    void setActive(bool active)
    {
        m_glow->setVisible(active);
        // Siblings overlap here, so the glow is put at the bottom of the stack; above the child it
        // would cover the switch.
        m_glow->lower();
        place();
    }

protected:
    // Qt applies the layout before delivering this event, so the child already has its new
    // geometry when the glow copies it, for instance while the percentage part grows.
    void resizeEvent(QResizeEvent *) override { place(); }

private:
    void place() { m_glow->setGeometry(m_child->geometry()); }

    QWidget *m_child;
    PulseGlow *m_glow = nullptr;
};

} // namespace

const QStringList &AlohidaDarsScreen::emojiChoices()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // LessonInfoPage offers the same list.
    static const QStringList list{
        QStringLiteral("📗"),    QStringLiteral("📘"),       QStringLiteral("📙"), QStringLiteral("📒"),
        QStringLiteral("📓"),    QStringLiteral("⚗️"),  QStringLiteral("🔬"), QStringLiteral("🧪"),
        QStringLiteral("🧬"), QStringLiteral("📐"),       QStringLiteral("📝"), QStringLiteral("🎯"),
        QStringLiteral("💡"),    QStringLiteral("🖥️"), QStringLiteral("🎬"), QStringLiteral("🎓"),
        QStringLiteral("📖"),    QStringLiteral("✏️"),
    };
    return list;
}

AlohidaDarsScreen::AlohidaDarsScreen(QWidget *parent) : WizardInfoPage(kMaxWidth, parent)
{
    setObjectName(QStringLiteral("AlohidaDarsScreen"));
    bindStore<LessonState>();
    bindStore<SubjectState>();
    addPictureBlock(QStringLiteral("Dars rasmi"), emojiChoices());
    addNameBlock(
        QStringLiteral("Dars nomi"), QStringLiteral("Dars nomi"), QStringLiteral("Masalan: Atom tuzilishi"),
        tr2(this, QStringLiteral("Dars haqida qisqacha..."), QStringLiteral("Briefly about the lesson...")));
    addPriceBlocks(QStringLiteral("49 000"));
    // The special mode card must exist before retranslate runs, which writes into the title, line,
    // switch and slider created by buildSpecialMode.
    addSection(QString(), buildSpecialMode());
    finishForm();
    retranslate();
}

QWidget *AlohidaDarsScreen::buildSpecialMode()
{
    auto *card = new SurfaceCard;
    card->setObjectName(QStringLiteral("specialModeCard"));
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    auto *lock = new IconView(AppIcon::Lock, kAlohidaDarsLockIcon, TextTone::Accent, card);
    // setSpecialMode finds the icon by this name, so a change to one of the two strings must be
    // made in both.
    lock->setObjectName(QStringLiteral("specialLock"));
    head->addWidget(lock, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_specialTitle = new TextLabel(card);
    m_specialTitle->setTextFormat(Qt::PlainText);
    m_specialTitle->setFont(AppFonts::poppins(kModeTitleSize, 700));
    texts->addWidget(m_specialTitle);
    m_specialLine = new TextLabel(card);
    m_specialLine->setWordWrap(true);
    m_specialLine->setFont(AppFonts::poppins(kModeLineSize));
    setTextTone(m_specialLine, TextTone::Secondary);
    texts->addWidget(m_specialLine);
    head->addLayout(texts, 1);
    m_specialSwitch = new PremiumSwitch(card);
    m_specialSwitch->setObjectName(QStringLiteral("specialSwitch"));
    m_specialSwitch->onChanged = [this](bool on) { setSpecialMode(on); };
    head->addWidget(m_specialSwitch, 0, Qt::AlignVCenter);
    card->column()->addLayout(head);

    m_specialMore = new QWidget(card);
    auto *more = new QVBoxLayout(m_specialMore);
    more->setContentsMargins(0, 6, 0, 0);
    more->setSpacing(10);
    auto *line = new QFrame(m_specialMore);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    more->addWidget(line);
    // The texts stay empty until retranslate sets them. The slider holds a value even while
    // hidden, so an untouched form yields 80 percent with the mode off.
    m_videoSlider = new PercentSlider(QString(), QString(), kPercentMin, kPercentMax, kPercentDefault,
                                      AppAccent::violet, m_specialMore);
    m_videoSlider->setObjectName(QStringLiteral("videoPercent"));
    m_videoSlider->setLeadingIcon(AppIcon::PlayCircle);
    more->addWidget(m_videoSlider);
    card->column()->addWidget(m_specialMore);
    m_specialMore->hide();

    auto *pulse = new MaybePulse(card, AppAccent::violet, nullptr);
    // Kept as a plain QWidget because MaybePulse is local to this source. setSpecialMode casts it
    // back, so nothing but a MaybePulse may be stored here.
    m_specialPulse = pulse;
    return pulse;
}

// Clicks and calls from code both come through here, which keeps the flag, switch, lock,
// percentage part and glow in step. Setting the switch again after a click changes nothing but is
// needed for calls from code.
void AlohidaDarsScreen::setSpecialMode(bool on)
{
    m_special = on;
    m_specialSwitch->setValue(on);
    growSpecialMore(on);
    if (auto *lock = findChild<IconView *>(QStringLiteral("specialLock")))
        lock->setIcon(on ? AppIcon::LockOpen : AppIcon::Lock);
    static_cast<MaybePulse *>(m_specialPulse)->setActive(on);
}

void AlohidaDarsScreen::growSpecialMore(bool open)
{
    growOpen(m_specialMore, open, kGrowMs, Curves::easeOut(), m_growing);
}

void AlohidaDarsScreen::retranslate()
{
    appBar()->setTitle(QStringLiteral("Alohida dars qo'shish"));
    m_specialTitle->setText(
        tr2(this, QStringLiteral("Maxsus kurs rejimi"), QStringLiteral("Special course mode")));
    const QString line = tr2(this, QStringLiteral("Video shu foizdan oshsa — test ochiladi"),
                             QStringLiteral("Test opens once the video passes this percentage"));
    m_specialLine->setText(line);
    m_specialSwitch->setAccessibleName(m_specialTitle->text());
    m_videoSlider->setTexts(tr2(this, QStringLiteral("Video foizi"), QStringLiteral("Video percentage")),
                            line);
}

bool AlohidaDarsScreen::isDirty() const
{
    // A description alone is input too: leaving must not lose it silently.
    return formDiffers(true);
}

// Reads the form without checking it: an empty name or a missing price passes through. goNext
// checks both before calling, while saveForExit accepts them and fills in a name.
Lesson AlohidaDarsScreen::buildLesson() const
{
    Lesson lesson;
    // No id is chosen here: goNext asks the store for the one it gave, and saveForExit sets its
    // own.
    lesson.id = QString();
    lesson.name = nameEdit()->text().trimmed();
    lesson.description = description()->text().trimmed();
    lesson.emoji = emoji()->selected();
    lesson.isFree = price()->isFree();
    // A price still typed in the field is ignored once the lesson is free.
    lesson.price = lesson.isFree ? 0 : parsePrice(price()->priceEdit()->text());
    lesson.status = QStringLiteral("draft");
    lesson.createdAt = DateTime::now();
    // Kept also when free was chosen after the switch was turned on.
    lesson.oneTimeReferralEnabled = promoOn();
    if (const SubjectState *subjects = bound<SubjectState>())
        lesson.subject = subjects->selected();
    lesson.isSpecialModeEnabled = m_special;
    // The slider works in doubles, so 79.6 is stored as 80.
    lesson.videoRequiredPercent = qRound64(m_videoSlider->value());
    return lesson;
}

// Replaces just the fields this form edits. Id, status and topics come from the given lesson, so
// topics written by the structure step survive a return to this form and another Next.
Lesson AlohidaDarsScreen::withForm(const Lesson &lesson) const
{
    const Lesson form = buildLesson();
    return lesson.copyWith({.name = form.name,
                            .description = form.description,
                            .emoji = form.emoji,
                            .price = form.price,
                            .isFree = form.isFree,
                            .oneTimePromoEnabled = form.oneTimeReferralEnabled,
                            .isSpecialModeEnabled = form.isSpecialModeEnabled,
                            .videoRequiredPercent = form.videoRequiredPercent});
}

namespace {

// The given status and date over `lesson`; without a date the date is dropped unless the lesson is
// being scheduled, which keeps the one it has.
Lesson withStatus(const Lesson &lesson, const QString &status, std::optional<DateTime> scheduledAt)
{
    // With no date, "draft" gives true and drops a stored date, while "scheduled" gives false and
    // keeps it. With a date the result is false and the new date is set.
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    return lesson.copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
}

} // namespace

// The function holds the store rather than this screen, so it doesn't depend on the form being
// alive. The captures belong to the function object, not to the coroutine, so the caller must keep
// it while the task may still read them.
LessonStatusSave AlohidaDarsScreen::statusSaveFor(QString id, Lesson taken)
{
    QPointer<LessonState> store(bound<LessonState>());
    return [store, id, taken](QString status,
                              std::optional<DateTime> scheduledAt) -> Task<std::optional<QString>> {
        if (!store)
            co_return QStringLiteral("Dars topilmadi");
        // The lesson is looked up when the status is saved, not when the function is made;
        // otherwise topics written in between would be overwritten by the older record.
        const Lesson update = withStatus(store->getLesson(id).value_or(taken), status, scheduledAt);
        co_return co_await store->updateLesson(update);
    };
}

Task<> AlohidaDarsScreen::goNext()
{
    // A second press, or an exit save, while a request runs would create a second draft.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    if (nameEdit()->text().trimmed().isEmpty()) {
        showError(QStringLiteral("Dars nomini kiriting"));
        co_return;
    }
    // Both checks return before setGoing(true), so a rejected form has no running state to undo.
    if (!price()->isFree() && parsePrice(price()->priceEdit()->text()) <= 0) {
        showError(QStringLiteral("Narxni belgilang"));
        co_return;
    }
    LessonState *store = bound<LessonState>();
    if (!store)
        co_return;
    // The screen and the store can each be destroyed during the wait, so both are checked before
    // either is touched again.
    QPointer<AlohidaDarsScreen> self(this);
    QPointer<LessonState> guard(store);
    const Lesson record = buildLesson();
    setGoing(true);
    std::optional<QString> error;
    QString id;
    if (m_lessonId) {
        // Coming back and pressing Next again changes the lesson created first, not a new one.
        id = *m_lessonId;
        // The store's copy comes first because it may hold newer topics, then the record from the
        // last Next, and last the form itself under the known id.
        const Lesson base = store->getLesson(id).value_or(m_taken.value_or(record.copyWith({.id = id})));
        const Lesson update = withForm(base);
        error = co_await store->updateLesson(update);
    } else {
        error = co_await store->addLesson(record);
        if (!error && guard)
            id = guard->lastAddedId().value_or(QString());
    }
    // A screen that is alive but no longer shown still gets its running state reset; a destroyed
    // one is left alone.
    if (!isStillShown(self) || !guard) {
        if (self)
            self->setGoing(false);
        co_return;
    }
    setGoing(false);
    if (error) {
        showError(QStringLiteral("Xato: ") + *error);
        co_return;
    }
    // Set after the error check, so a failed first attempt is followed by another add rather than
    // an update of a lesson that doesn't exist.
    m_lessonId = id;
    // The lesson under the id the store answered with: a load may have reordered the list.
    const Lesson created = store->getLesson(id).value_or(record.copyWith({.id = id}));
    m_taken = created;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new AlohidaDarsTarkibiScreen(created.name, created.emoji, id,
                                                     statusSaveFor(id, created), price()->isFree()));
}

Task<std::optional<QString>> AlohidaDarsScreen::saveForExit(QString status)
{
    LessonState *store = bound<LessonState>();
    if (!store)
        co_return QStringLiteral("Dars topilmadi");
    if (m_lessonId) {
        // A lesson the store still holds gets a new status and loses its schedule date; its other
        // fields stay as stored.
        if (const std::optional<Lesson> stored = store->getLesson(*m_lessonId)) {
            const Lesson update = withStatus(*stored, status, std::nullopt);
            co_return co_await store->updateLesson(update);
        }
    }
    // Nothing stored yet: the form as it stands, unnamed or not.
    Lesson record = buildLesson();
    // A lesson that was created but is gone from the store is added again under its old id; a form
    // not yet sent gets a new one.
    record.id = m_lessonId.value_or(Lesson::newId());
    if (record.name.isEmpty())
        record.name = QStringLiteral("Nomsiz dars");
    record = withStatus(record, status, std::nullopt);
    co_return co_await store->addLesson(record);
}

void AlohidaDarsScreen::askBeforeLeaving()
{
    handleLessonBackPress(QPointer<QWidget>(this), exitSave(QStringLiteral("Dars topilmadi")));
}
