#pragma once

#include "async/task.h"
#include "models/course.h"
#include "screens/wizard/wizard_structure_page.h"

struct SaveChoice;

// The second step of a new course: topics, each with its own video and test or with subtopics
// that carry one each. Its save writes them into the course as one section and stores the course
// with the chosen status; a congratulation leads back to the main screen.
class KursTarkibiScreen : public WizardStructurePage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr double kPassingScore = 85;

    explicit KursTarkibiScreen(Course course, QWidget *parent = nullptr);

    const Course &course() const { return m_course; }

    // The topics the save writes: named topics and, under a switched-on topic, named subtopics.
    QList<Topic> builtTopics() const;
    Course buildUpdatedCourse() const;
    // Only what the save writes counts.
    int savedVideoCount() const;
    int savedTestCount() const;
    bool hasContent() const override;

    Task<> goNext() override;
    // Stores the built course with the chosen type; true once it is saved.
    Task<bool> save(SaveChoice choice);

private:
    Course m_course;
};
