#pragma once

#include "async/task.h"
#include "models/course.h"
#include "widgets/page.h"

#include <QStringList>

#include <optional>

class EmojiChooser;
class PercentSlider;
class PriceChoice;
class PromoCard;
class QLabel;
class QLineEdit;
class TextController;

// The first step of a new course: its picture, name, description, duration, price and promo, and
// the pass percentages of the sequence mode. Next creates the course as a draft the first time
// and updates it after, then opens the structure step.
class CreateCourseScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr int kMonthsDefault = 3;

    explicit CreateCourseScreen(QWidget *parent = nullptr);
    ~CreateCourseScreen() override;

    static const QStringList &emojiChoices();

    Task<> goNext();
    Course buildCourse() const;
    bool isDirty() const;
    // The exit dialog's save: none once stored, else the text to show.
    Task<std::optional<QString>> saveForExit(QString saveType);

    QLineEdit *nameEdit() const { return m_name; }
    TextController *description() const { return m_description; }
    EmojiChooser *emoji() const { return m_emoji; }
    PriceChoice *price() const { return m_price; }
    PromoCard *promo() const { return m_promo; }
    PercentSlider *videoSlider() const { return m_videoSlider; }
    PercentSlider *testSlider() const { return m_testSlider; }
    int months() const { return m_months; }
    void setMonths(int months);
    const std::optional<QString> &rememberedId() const { return m_courseId; }
    bool isGoing() const { return m_going; }

protected:
    bool mayLeave() override;
    void retranslate() override;

private:
    QWidget *buildDuration();
    QWidget *buildSettings();
    // The form's fields over `course`, for a course already stored.
    Course withForm(const Course &course) const;
    void snack(const QString &text);

    QLineEdit *m_name = nullptr;
    TextController *m_description = nullptr;
    EmojiChooser *m_emoji = nullptr;
    PriceChoice *m_price = nullptr;
    PromoCard *m_promo = nullptr;
    PercentSlider *m_videoSlider = nullptr;
    PercentSlider *m_testSlider = nullptr;
    QLabel *m_chosenMonths = nullptr;
    QList<QWidget *> m_monthChips;
    QWidget *m_next = nullptr;
    QWidget *m_nextBottom = nullptr;
    int m_months = kMonthsDefault;
    bool m_promoOn = false;
    bool m_going = false;
    std::optional<QString> m_courseId;
};
