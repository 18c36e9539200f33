#pragma once

#include "async/task.h"
#include "models/lesson.h"
#include "screens/wizard/wizard_info_page.h"

#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class PercentSlider;
class PremiumSwitch;
class QLabel;

// Saves the lesson with a status and, for scheduling, a date: none once saved, else the error.
using LessonStatusSave =
    std::function<Task<std::optional<QString>>(QString status, std::optional<DateTime> scheduledAt)>;

// The first step of a new standalone lesson: its picture, name, description, price and promo, and
// the special mode with its video percentage. Next creates the lesson as a draft the first time
// and updates that lesson after, then opens the structure step bound to it.
class AlohidaDarsScreen : public WizardInfoPage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr double kPercentMin = 10;
    static constexpr double kPercentMax = 100;
    static constexpr double kPercentDefault = 80;

    explicit AlohidaDarsScreen(QWidget *parent = nullptr);

    static const QStringList &emojiChoices();

    Task<> goNext() override;
    // The record Next sends, built from the form.
    Lesson buildLesson() const;
    bool isDirty() const override;
    // The exit question's save with "draft" or "archived".
    Task<std::optional<QString>> saveForExit(QString status) override;
    // The status save handed to the structure step, bound to the lesson with `id`; `taken` is the
    // record Next took from the store, used while the store no longer holds it.
    LessonStatusSave statusSaveFor(QString id, Lesson taken);

    PremiumSwitch *specialSwitch() const { return m_specialSwitch; }
    PercentSlider *videoSlider() const { return m_videoSlider; }
    bool specialMode() const { return m_special; }
    void setSpecialMode(bool on);
    const std::optional<QString> &createdId() const { return m_lessonId; }

protected:
    void askBeforeLeaving() override;
    void retranslate() override;

private:
    QWidget *buildSpecialMode();
    // The percentage part of the card grows open or shut.
    void growSpecialMore(bool open);
    // The form's fields over a stored lesson, for a later Next.
    Lesson withForm(const Lesson &lesson) const;

    PremiumSwitch *m_specialSwitch = nullptr;
    PercentSlider *m_videoSlider = nullptr;
    QWidget *m_specialMore = nullptr;
    QPointer<QVariantAnimation> m_growing;
    QWidget *m_specialPulse = nullptr;
    QLabel *m_specialTitle = nullptr;
    QLabel *m_specialLine = nullptr;
    bool m_special = false;
    std::optional<QString> m_lessonId;
    std::optional<Lesson> m_taken;
};
