/*
 * Turns the topic entries being edited on a wizard page into a course's section and stores it.
 * Reading starts at builtTopics, which filters the live entries; the counts, the content check and
 * buildUpdatedCourse all go through it, so the check before a save and the save itself follow the
 * same rules. goNext runs the sequence of check, save choice, save, congratulation and return to
 * the first page. Both coroutines outlive user actions, so after each await they test a guarded
 * pointer before touching the page again.
 */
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

KursTarkibiScreen::KursTarkibiScreen(Course course, QWidget *parent)
    : WizardStructurePage(
          [&course] {
              // The options are read from the parameter while the base class is being built, which
              // happens before m_course is initialised; the later move therefore cannot empty the
              // course too early.
              WizardStructureOptions options;
              options.steps = {QStringLiteral("Ma'lumotlar"), QStringLiteral("Kurs tarkibi"),
                               QStringLiteral("Video & Test")};
              options.keyScope = course.id;
              options.hint = QStringLiteral("Kamida 1 ta video va 1 ta test qo'shing");
              options.warningTitle = QStringLiteral("Muhim ogohlantirish!");
              options.switchNeedsName = false;
              options.testContext = TestContext::kurs;
              options.paid = !course.isFree;
              options.maxWidth = kMaxWidth;
              return options;
          }(),
          parent),
      m_course(std::move(course))
{
    setObjectName(QStringLiteral("KursTarkibiScreen"));
    bindStore<CourseState>();
    appBar()->setTitle(tr2(this, QStringLiteral("Kurs tarkibi"), QStringLiteral("Course content")));
    // The price is rounded to a whole number for display only, so 49999.6 shows as 50000 while
    // m_course keeps the exact value.
    const QString price = m_course.isFree
                              ? QStringLiteral("Bepul")
                              : QStringLiteral("%1 so'm").arg(qint64(std::llround(m_course.price)));
    setBadge(contentBadge(m_course.imageEmoji, m_course.name,
                          QStringLiteral("%1 · %2").arg(m_course.duration, price), columnWidget()));
    refresh();
}

// Rebuilds the list from the entries on every call, so results follow the current text. A topic
// whose name is blank after trimming is dropped together with everything under it. A topic with
// subtopics switched on stays in the list even if none of them is named, and its own video and
// test are then left out.
QList<Topic> KursTarkibiScreen::builtTopics() const
{
    QList<Topic> written;
    for (const auto &entry : topics()) {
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
            // A topic without subtopics still stores its content in one subtopic, whose id is
            // derived from the topic's: "t1" gives "t1_sub" on each build, so repeated saves keep
            // the same id.
            own.id = entry->id + QStringLiteral("_sub");
            own.name = name;
            own.video = entry->video;
            own.test = HandOverKeys::testOf(topicKey(*entry), name, kPassingScore);
            topic.subtopics.append(own);
        }
        written.append(topic);
    }
    return written;
}

Course KursTarkibiScreen::buildUpdatedCourse() const
{
    // The store's current copy is preferred over the one the page was opened with, so a save does
    // not write back stale values for other fields. m_course serves when there is no store or the
    // id is not found.
    Course base = m_course;
    if (const CourseState *store = bound<CourseState>())
        base = store->getCourse(m_course.id).value_or(m_course);
    const QList<Topic> topics = builtTopics();
    // With no named topic the course is returned as it is, keeping its existing sections instead
    // of replacing them with an empty one.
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
    // has_value adds 0 or 1, so three subtopics of which two have a video count as 2.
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
    if (isBusy())
        co_return;
    if (!hasContent()) {
        showSnackBar(this, QStringLiteral("Kamida 1 ta video va 1 ta test qo'shing"), SnackKind::Error);
        co_return;
    }
    QPointer<KursTarkibiScreen> self(this);
    const std::optional<SaveChoice> choice =
        co_await SaveTypeSheet::ask(QPointer<QWidget>(this), savedVideoCount(), savedTestCount());
    // No choice means the sheet gave nothing to save, and a page no longer shown must not go on to
    // store anything.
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
    if (!store)
        co_return false;
    // The hold lives in the coroutine across the store call until it returns; meanwhile a second
    // save gets no hold and ends with false.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return false;
    // The course as it stands at the moment of the choice.
    const Course built = buildUpdatedCourse();
    CourseChanges changes;
    changes.status = courseStatusFromName(choice.status);
    // The day is set only when the choice carries one; otherwise changes leaves scheduledAt unset.
    if (choice.day)
        changes.scheduledAt = DateTime::local(choice.day->year(), choice.day->month(), choice.day->day());
    QPointer<KursTarkibiScreen> self(this);
    const std::optional<QString> error = co_await store->updateCourse(built.copyWith(changes));
    // False also covers a page that left the screen during the await, so it does not prove that
    // the store rejected the course.
    if (!isStillShown(self))
        co_return false;
    if (error) {
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error);
        co_return false;
    }
    co_return true;
}
