#pragma once

#include "async/task.h"
#include "models/lesson.h"
#include "screens/wizard/wizard_structure_page.h"

class GradientButton;

// The topics of a stored lesson, edited as the wizard's structure step lays them out: names,
// subtopics, the video and the test of each. The stored tests are put under the page's own keys
// when it opens, replacing whatever an earlier page or draft left there; the save rebuilds the
// whole topic list, subtopic tests included, over the store's copy of the lesson.
class LessonTopicsPage : public WizardStructurePage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr int kSaveHeight = 54;

    explicit LessonTopicsPage(Lesson lesson, QWidget *parent = nullptr);

    const Lesson &openedLesson() const { return m_lesson; }
    GradientButton *saveButton() const { return m_save; }
    bool isSaving() const { return isBusy(); }
    QList<LessonTopic> buildTopics() const;

    // The save; the page has no other way forward.
    Task<> goNext() override;
    bool hasContent() const override { return true; }

protected:
    void retranslate() override;

private:
    void initFromLesson();
    void setSaving(bool saving);

    Lesson m_lesson;
    GradientButton *m_save = nullptr;
};
