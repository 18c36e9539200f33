#pragma once

#include "async/task.h"
#include "models/lesson.h"
#include "widgets/page.h"

class HubCard;
class QLabel;

// Where a stored standalone lesson is changed aspect by aspect: its picture, name and
// description; its price and promo code; its topics; its special mode. Each card opens a page that
// saves by itself through the lesson store; the hub writes nothing and follows the store, so it
// shows what was saved as soon as the store has it.
class LessonEditScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;

    explicit LessonEditScreen(Lesson lesson, QWidget *parent = nullptr);

    const Lesson &lesson() const { return m_lesson; }
    // The cards' second lines.
    static QString priceLine(const Lesson &lesson);
    static QString topicsLine(const Lesson &lesson);
    static QString specialModeLine(const Lesson &lesson);

    void openInfo();
    void openPrice();
    void openTopics();
    void openSpecialMode();

protected:
    void retranslate() override;

private:
    Task<> openSubScreen(QWidget *page);
    // Takes the store's copy of the lesson, when it still has one.
    void refreshLesson();
    void refresh();

    Lesson m_lesson;
    QLabel *m_emoji = nullptr;
    QLabel *m_name = nullptr;
    HubCard *m_priceCard = nullptr;
    HubCard *m_topicsCard = nullptr;
    HubCard *m_modeCard = nullptr;
};
