#pragma once

#include "async/task.h"
#include "models/course.h"
#include "screens/wizard/wizard_info_page.h"

#include <QStringList>

#include <optional>

class PercentSlider;
class QLabel;

// The first step of a new course: its picture, name, description, duration, price and promo, and
// the pass percentages of the sequence mode. Next creates the course as a draft the first time
// and updates it after, then opens the structure step.
class CreateCourseScreen : public WizardInfoPage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr int kMonthsDefault = 3;

    explicit CreateCourseScreen(QWidget *parent = nullptr);
    ~CreateCourseScreen() override;

    static const QStringList &emojiChoices();

    Task<> goNext() override;
    Course buildCourse() const;
    bool isDirty() const override;
    Task<std::optional<QString>> saveForExit(QString saveType) override;

    PercentSlider *videoSlider() const { return m_videoSlider; }
    PercentSlider *testSlider() const { return m_testSlider; }
    int months() const { return m_months; }
    void setMonths(int months);
    const std::optional<QString> &rememberedId() const { return m_courseId; }

protected:
    void askBeforeLeaving() override;
    void retranslate() override;

private:
    QWidget *buildDuration();
    QWidget *buildSettings();
    // The form's fields over `course`, for a course already stored.
    Course withForm(const Course &course) const;

    PercentSlider *m_videoSlider = nullptr;
    PercentSlider *m_testSlider = nullptr;
    QLabel *m_chosenMonths = nullptr;
    QList<QWidget *> m_monthChips;
    int m_months = kMonthsDefault;
    std::optional<QString> m_courseId;
};
