#pragma once

#include "async/task.h"
#include "models/lesson.h"
#include "widgets/page.h"

#include <QPointer>
#include <QVariantAnimation>

#include <functional>
#include <optional>

class EmojiChooser;
class GradientButton;
class PercentSlider;
class PremiumSwitch;
class PriceChoice;
class PromoCard;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The pages of the lesson edit hub. Only the hub opens them; each edits one aspect of a stored
// lesson and saves it by itself.

// The save every lesson edit page ends with, its own input already checked: `change` puts the
// page's fields over the store's copy of the lesson as it is at this moment (the opened copy when
// the store no longer has it), so that nothing another page saved meanwhile is written back over.
// A success says `savedText` and closes the page; a failure says "Xato: " and the store's text and
// keeps the page. A page closed meanwhile hears nothing, but the save still reaches the store.
Task<> saveLessonPage(Page *page, Lesson opened, std::function<Lesson(const Lesson &)> change,
                      QString savedText, std::function<void(bool)> setSaving);

// A caption above a field of a lesson edit page.
QLabel *lessonFieldLabel(const QString &text, QWidget *parent);

// A page of the information, price or special-mode kind: its blocks and, last, the save button.
class LessonEditPage : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 700;
    static constexpr int kPadding = 16;
    static constexpr int kSaveHeight = 54;

    const Lesson &openedLesson() const { return m_lesson; }
    GradientButton *saveButton() const { return m_save; }
    bool isSaving() const { return isBusy(); }
    Task<> save();

protected:
    LessonEditPage(Lesson lesson, QWidget *parent);
    // The first problem with the input, said before anything is sent.
    virtual std::optional<QString> validate() const { return std::nullopt; }
    // The page's own fields over `base`.
    virtual Lesson changed(const Lesson &base) const = 0;
    // Adds the save button under the page's blocks.
    void finishPage();

private:
    void setSaving(bool saving);

    Lesson m_lesson;
    GradientButton *m_save = nullptr;
};

// The picture, name and description.
class LessonInfoPage : public LessonEditPage {
    Q_OBJECT
public:
    explicit LessonInfoPage(Lesson lesson, QWidget *parent = nullptr);
    EmojiChooser *emoji() const { return m_emoji; }
    QLineEdit *nameEdit() const { return m_name; }
    QPlainTextEdit *descriptionEdit() const { return m_description; }

protected:
    void retranslate() override;
    std::optional<QString> validate() const override;
    Lesson changed(const Lesson &base) const override;

private:
    EmojiChooser *m_emoji = nullptr;
    QLineEdit *m_name = nullptr;
    QPlainTextEdit *m_description = nullptr;
};

// Paid or free, the price and the one-time promo code.
class LessonPricePage : public LessonEditPage {
    Q_OBJECT
public:
    explicit LessonPricePage(Lesson lesson, QWidget *parent = nullptr);
    PriceChoice *price() const { return m_price; }
    PromoCard *promo() const { return m_promo; }
    bool promoEnabled() const { return m_promoEnabled; }

protected:
    void retranslate() override;
    std::optional<QString> validate() const override;
    Lesson changed(const Lesson &base) const override;

private:
    void refresh();

    PriceChoice *m_price = nullptr;
    PromoCard *m_promo = nullptr;
    QWidget *m_freeNote = nullptr;
    bool m_promoEnabled = false;
};

// Sequential study with the video share a pupil must watch before a test opens.
class LessonSpecialModePage : public LessonEditPage {
    Q_OBJECT
public:
    static constexpr double kPercentMin = 10;
    static constexpr double kPercentMax = 100;
    static constexpr int kGrowMs = 300;

    explicit LessonSpecialModePage(Lesson lesson, QWidget *parent = nullptr);
    PremiumSwitch *modeSwitch() const { return m_switch; }
    PercentSlider *videoSlider() const { return m_slider; }
    bool modeOn() const { return m_on; }
    double videoPercent() const { return m_videoPercent; }
    void setModeOn(bool on);

protected:
    void retranslate() override;
    Lesson changed(const Lesson &base) const override;

private:
    void refresh();

    PremiumSwitch *m_switch = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
    QWidget *m_lockTile = nullptr;
    QWidget *m_more = nullptr;
    PercentSlider *m_slider = nullptr;
    QWidget *m_offNote = nullptr;
    QPointer<QVariantAnimation> m_growing;
    bool m_on = false;
    double m_videoPercent = kPercentMin;
};
