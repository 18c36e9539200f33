#pragma once

#include "async/task.h"
#include "models/course.h"
#include "widgets/page.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CourseState;
class GradientButton;
class OutlineButton;
class PercentSlider;
class PremiumSwitch;
class PromoCard;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The foot of every page of the course edit hub: save and leave past the hub, or save and go back
// to it. While a save runs both are disabled and the main one shows a progress circle.
class CourseSaveBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMainHeight = 50;
    static constexpr int kSecondHeight = 44;
    static constexpr int kGap = 10;

    CourseSaveBar(std::function<void()> save, std::function<void()> saveAndLeave, QWidget *parent = nullptr);
    void setSaving(bool saving);
    GradientButton *leaveButton() const { return m_leave; }
    OutlineButton *saveButton() const { return m_save; }

private:
    GradientButton *m_leave = nullptr;
    OutlineButton *m_save = nullptr;
};

// One page of the course edit hub. It starts from the course the hub handed it; a save lays the
// page's own fields over the store's copy of the course as it stands at that moment, so a page
// never writes back older values that another page saved meanwhile.
class CourseEditPage : public Page {
    Q_OBJECT
public:
    const Course &course() const { return m_course; }
    bool isSaving() const { return isBusy(); }
    CourseSaveBar *saveBar() const { return m_saveBar; }

    // The course the next save starts from: the store's copy, or the opened one without it.
    Course currentBase() const;
    // The page's fields over `base`.
    virtual Course buildUpdated(const Course &base) const = 0;
    // Saves and, once saved, closes `popCount` routes: 1 back to the hub, 2 past it as well.
    Task<> save(int popCount = 1);

    // Stores `course`, tells the outcome and on success closes the page and, for 2, the route
    // under it, as long as they are still on top. True once saved. The navigator and the store
    // are taken before the wait: the save finishes and reaches the store even when the page was
    // closed meanwhile.
    static Task<bool> doSave(QPointer<CourseEditPage> page, Course course, int popCount);

    // A field's label above it.
    static QLabel *label(const QString &text, QWidget *parent);
    // A filled field on the soft accent with a brand border while focused.
    static QLineEdit *buildField(const QString &hint, QWidget *parent, QWidget **frame = nullptr);
    static QPlainTextEdit *buildTextArea(const QString &hint, int maxLines, QWidget *parent,
                                         QWidget **frame = nullptr);

protected:
    CourseEditPage(Course course, QWidget *parent);
    // Runs before a save starts; false stops it without a word.
    virtual bool mayStartSave() { return true; }
    void setSaving(bool saving);

private:
    Course m_course;
    CourseSaveBar *m_saveBar = nullptr;
};

// The course's emoji, name and description.
class CourseInfoEditPage : public CourseEditPage {
    Q_OBJECT
public:
    static constexpr int kEmojiBox = 72;
    static constexpr double kEmojiSize = 36;
    static constexpr int kSheetTile = 48;
    static constexpr int kSheetGap = 12;
    static constexpr int kSheetColumns = 6;

    explicit CourseInfoEditPage(Course course, QWidget *parent = nullptr);
    QLineEdit *nameEdit() const { return m_name; }
    QPlainTextEdit *descriptionEdit() const { return m_description; }
    const QString &emoji() const { return m_emoji; }
    Course buildUpdated(const Course &base) const override;
    // Opens the emoji sheet.
    Task<> pickEmoji();

protected:
    bool mayStartSave() override;
    void retranslate() override;

private:
    void refresh();

    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLabel *m_emojiLabel = nullptr;
    QString m_emoji;
};

// The duration in months, free or paid with the price, and the one-time promo code.
class CoursePriceEditPage : public CourseEditPage {
    Q_OBJECT
public:
    static constexpr int kMonthsDefault = 3;
    static constexpr int kMonthsMax = 12;
    static constexpr int kDaysPerMonth = 30;

    explicit CoursePriceEditPage(Course course, QWidget *parent = nullptr);
    // The months of a stored duration: its digits read as a number, 3 when there are none or they
    // fall outside 1 to 12.
    static int durationMonths(const QString &duration);

    int months() const { return m_months; }
    void setMonths(int months);
    bool isFree() const { return m_free; }
    void setFree(bool free);
    bool promoEnabled() const { return m_promo; }
    void setPromoEnabled(bool on);
    QLineEdit *priceEdit() const { return m_price; }
    PercentSlider *monthsSlider() const { return m_slider; }
    Course buildUpdated(const Course &base) const override;

private:
    void refresh();

    PercentSlider *m_slider = nullptr;
    PremiumSwitch *m_freeSwitch = nullptr;
    QWidget *m_priceFrame = nullptr;
    QLineEdit *m_price = nullptr;
    QWidget *m_promoCard = nullptr;
    QLabel *m_promoTitle = nullptr;
    QLabel *m_promoLine = nullptr;
    PremiumSwitch *m_promoSwitch = nullptr;
    int m_months = kMonthsDefault;
    bool m_free = false;
    bool m_promo = false;
};

// The pass percentages of the sequence mode and the optional second and third stage tests.
class CourseModeEditPage : public CourseEditPage {
    Q_OBJECT
public:
    explicit CourseModeEditPage(Course course, QWidget *parent = nullptr);

    double videoPercent() const { return m_video; }
    double testPercent() const { return m_test; }
    PercentSlider *videoSlider() const { return m_videoSlider; }
    PercentSlider *testSlider() const { return m_testSlider; }
    PercentSlider *stageSlider(int stage) const { return stage == 2 ? m_stage2Slider : m_stage3Slider; }
    PremiumSwitch *stageSwitch(int stage) const { return stage == 2 ? m_stage2Switch : m_stage3Switch; }
    Course buildUpdated(const Course &base) const override;

private:
    struct Stage {
        bool enabled = false;
        double percent = 0;
    };
    // One optional stage: its title and line, a switch, and while on its pass percentage.
    QWidget *stageOptionalCard(Stage &stage, int number, const QString &title, const QString &subtitle,
                               PremiumSwitch *&toggle, PercentSlider *&slider);
    void refresh();

    double m_video = 0;
    double m_test = 0;
    Stage m_stage2;
    Stage m_stage3;
    PercentSlider *m_videoSlider = nullptr;
    PercentSlider *m_testSlider = nullptr;
    PercentSlider *m_stage2Slider = nullptr;
    PercentSlider *m_stage3Slider = nullptr;
    PremiumSwitch *m_stage2Switch = nullptr;
    PremiumSwitch *m_stage3Switch = nullptr;
};
