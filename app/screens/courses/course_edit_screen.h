#pragma once

#include "async/task.h"
#include "models/course.h"
#include "widgets/page.h"

#include <QString>

class CourseEditPage;
class HubCard;
class QLabel;
class StatusChip;

// Where a saved course is changed one aspect at a time: a summary of the course and four cards,
// each opening one page that saves the whole course. The hub itself saves nothing; it follows the
// store, so it shows every save at once, also one that finished after its page was closed.
class CourseEditScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr int kSummaryTile = 56;
    static constexpr double kSummaryEmoji = 28;

    explicit CourseEditScreen(Course course, QWidget *parent = nullptr);

    const Course &course() const { return m_course; }
    // The summary's price: "Bepul", or the whole price and " so'm".
    static QString priceLine(const Course &course);

    void openInfo();
    void openPrice();
    void openMode();
    void openTopics();
    // Pushes `page` and takes the course from the store again once the page is gone.
    Task<> openSubScreen(CourseEditPage *page);

protected:
    void retranslate() override;

private:
    // Takes the store's copy of the course, when it has one, and shows it.
    void refreshCourse();
    void showCourse();

    Course m_course;
    QLabel *m_emoji = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_price = nullptr;
    StatusChip *m_status = nullptr;
};
