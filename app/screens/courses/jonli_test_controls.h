#pragma once

#include "screens/tests/composer_controls.h"
#include "screens/tests/test_save.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <functional>

class AnimationClock;
class QLineEdit;

// The controls of the live-test settings. They show what the screen passes and report through
// their callbacks; the screen keeps every value and builds them again after each change.
namespace jonli {

inline constexpr int kMostRanges = 20;

// A hover control that also shrinks while pressed: the press clock runs forward on the way down
// and back on release or cancel, and the scale follows it.
class PressControl : public ComposerControl {
    Q_OBJECT
public:
    double pressValue() const;

protected:
    PressControl(int lookMs, int pressMs, QWidget *parent);
    virtual double pressScale(double p) const = 0;
    double motionScale() const override;
    void pressed(bool down) override;

private:
    AnimationClock *m_press = nullptr;
};

// Icon tile, then bold title: the headings of the settings' sections.
QWidget *sectionTitle(AppIcon icon, const QString &title, const QColor &accent, QWidget *parent);
// Icon tile, then a small label over a bold value: one line of the window's summary.
QWidget *summaryRow(AppIcon icon, const QString &label, const QString &value, const QColor &accent,
                    QWidget *parent);

class DateCard : public PressControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr int kPressMs = 100;
    static constexpr double kLift = 3;

    DateCard(QDate date, const QString &label, QWidget *parent = nullptr);
    static QString dateText(QDate date); // "05.03.2025"
    static QString dayName(QDate date);  // "Dushanba" … "Yakshanba"
    QSize sizeHint() const override { return QSize(160, 96); }

protected:
    Look targetLook() const override;
    double pressScale(double p) const override { return 1 - 0.02 * p; }
    void paintEvent(QPaintEvent *event) override;

private:
    QDate m_date;
    QString m_label;
};

class TimeCard : public PressControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr int kPressMs = 100;
    static constexpr double kLift = 3;

    TimeCard(QTime time, const QString &label, const QColor &accent, QWidget *parent = nullptr);
    static QString timeText(QTime time); // "09:05"
    QSize sizeHint() const override { return QSize(160, 96); }

protected:
    Look targetLook() const override;
    double pressScale(double p) const override { return 1 - 0.02 * p; }
    void paintEvent(QPaintEvent *event) override;

private:
    QTime m_time;
    QString m_label;
    QColor m_accent;
};

// One choice in an outlined box: an icon tile, a title over a description, and a selection mark.
// The start-mode option, the audience option and the points-mode card differ only in look.
class ChoiceOption : public ComposerControl {
    Q_OBJECT
public:
    enum class Style { startMode, audience, ballMode };
    static constexpr double kLift = 2;

    ChoiceOption(Style style, AppIcon icon, const QString &title, const QString &description,
                 const QColor &accent, bool selected, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    Look targetLook() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    int descriptionLines() const;
    Style m_style;
    AppIcon m_icon;
    QString m_title;
    QString m_description;
    QColor m_accent;
    bool m_selected;
};

// The two start modes, "open" and "triggered"; any other text selects neither.
QWidget *startModeCard(const QString &mode, std::function<void(QString)> onChange, QWidget *parent);

class HoverChip : public PressControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 150;
    static constexpr int kPressMs = 110;
    static constexpr double kLift = 2;

    HoverChip(const QString &label, bool selected, const QColor &accent, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;
    // The springy wobble of a press.
    static double wobble(double p);

protected:
    Look targetLook() const override;
    double pressScale(double p) const override { return wobble(p); }
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_selected;
    QColor m_accent;
};

// The label of the retake chip for `count`: "2 marta", or "∞ Cheksiz" for 0.
QString attemptsLabel(int count);

class JonliTestSaveBtn : public PressControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr int kPressMs = 110;
    static constexpr int kHeight = 52;

    JonliTestSaveBtn(AppIcon icon, const QString &label, const QColor &fill, QWidget *parent = nullptr);

protected:
    Look targetLook() const override;
    double pressScale(double p) const override { return (1 - 0.03 * p) * (isHovered() ? 1.015 : 1); }
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QString m_label;
    QColor m_fill;
};

class MiniRadioTile : public ComposerControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 150;
    MiniRadioTile(const QString &label, bool selected, QWidget *parent = nullptr);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(200, 40); }

protected:
    Look targetLook() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_selected;
};

class AddRangeCard : public PressControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 160;
    static constexpr int kPressMs = 110;
    static constexpr double kLift = 3;
    static constexpr double kTurn = 0.6;

    AddRangeCard(const QString &label, const QColor &accent, QWidget *parent = nullptr);
    QSize sizeHint() const override { return QSize(200, 44); }

protected:
    Look targetLook() const override;
    double pressScale(double p) const override { return 1 - 0.03 * p; }
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    QColor m_accent;
};

class HoverIconBtn : public PressControl {
    Q_OBJECT
public:
    static constexpr int kLookMs = 140;
    static constexpr int kPressMs = 100;

    HoverIconBtn(AppIcon icon, const QColor &color, int iconSize, QWidget *parent = nullptr);

protected:
    Look targetLook() const override;
    double pressScale(double p) const override { return 1 - 0.16 * p; }
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QColor m_color;
    int m_iconSize;
};

// The points fields' input rule: "," becomes ".", only digits and the first point stay
// ("1.2.3" gives "1.23"); the caret goes to the end.
QString decimalFormat(const QString &next);
// The question-number fields' rule: only the digits stay.
QString digitsOnly(const QString &next);

// A line field that keeps `*value` in step with its text through `rule`.
QLineEdit *ruledField(QString *value, const QString &hint, std::function<QString(const QString &)> rule,
                      QWidget *parent);

struct RangeCallbacks {
    std::function<void()> add;
    std::function<void(int)> remove;
};

// The points card: no points (0), one value for every answer (1), or values by ranges (2).
QWidget *ballCard(int mode, std::function<void(int)> onMode, QString *amount, QList<RangeText> &ranges,
                  RangeCallbacks callbacks, QWidget *parent);

struct ShuffleTexts {
    AppIcon icon;
    QString title;
    QString onText;
    QString offText;
    QString allLabel;
    QString rangesLabel;
};

QWidget *shuffleMiniCard(const ShuffleTexts &texts, bool enabled, std::function<void(bool)> onToggle,
                         int mode, std::function<void(int)> onMode, QList<RangeText> &ranges,
                         RangeCallbacks callbacks, QWidget *parent);

} // namespace jonli
