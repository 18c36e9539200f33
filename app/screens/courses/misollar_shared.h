#pragma once

#include "models/misollar_formula_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class HoverIconButton;
class HoverScale;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class SwipeToggle;
class TextController;

// The settings block and form rows that the arithmetic settings screens and the workbook screens
// share. They hold no state: every tap changes the owner's record, and the owner rebuilds.

namespace misollar {
inline constexpr int kMaxCount = 200;
inline constexpr int kSectionGap = 18;
inline constexpr int kRowGap = 10;
inline constexpr int kChipGap = 10;
inline constexpr int kUnitChipGap = 8;
inline constexpr double kDimmedOpacity = 0.45;

struct SwitchRow {
    QWidget *row;
    QLabel *title;
    QLabel *text;
    SwipeToggle *toggle;
};

// A title over a line of explanation, both wrapping, and the switch at the right, read out by the
// title. The labels are named `<name>Title` and `<name>Text`.
SwitchRow switchRow(const QString &name, const QString &toggleName, const QString &title, const QString &text,
                    bool on, std::function<void(bool)> onChanged);
// Whether the answers show at the end or after each exercise, its texts following the choice.
QWidget *answersSwitch(bool atEnd, std::function<void(bool)> onChanged);
// A sub-caption over a control.
QWidget *labelled(const QString &caption, QWidget *control);
} // namespace misollar

// Applies a change to the owner's record and rebuilds the owner.
using FormulaRebuild = std::function<void(std::function<void()> change)>;

// A caption above a settings section: bold 13 in the primary text colour.
QLabel *sectionLabel(const QString &text);
// A sub-caption: semi-bold 11.5 in the secondary text colour.
QLabel *subLabel(const QString &text);
// A small hint under a caption, in the hint colour.
QLabel *hintLabel(const QString &text);

// The face of a selectable chip: the accent with a soft gradient when selected, the card colour
// and a divider border otherwise, drawn at 45 % while disabled.
class ChoiceChipFace : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 12;
    static constexpr int kPaddingY = 14;
    static constexpr int kPaddingX = 12;
    static constexpr double kTextSize = 13;
    static constexpr int kSmallPaddingY = 7;
    static constexpr int kSmallPaddingX = 12;
    static constexpr double kSmallTextSize = 12.5;
    static constexpr int kLookMs = 200;

    enum class Kind { Choice, Unit };

    ChoiceChipFace(const QString &label, bool selected, Kind kind = Kind::Choice, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    bool isSelected() const { return m_selected; }
    void setDimmed(bool dimmed);
    bool isDimmed() const { return m_dimmed; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    bool m_selected;
    Kind m_kind;
    bool m_dimmed = false;
};

// A selectable chip in its hover-scaling tap area.
HoverScale *choiceChip(const QString &label, bool selected, std::function<void()> onTap, bool enabled = true);

// Minus, a number field with its suffix, plus; the value stays between the minimum and the
// maximum, 200 unless set. Typing reports the clamped number at once; Enter or leaving the field
// rewrites it.
class CountInputRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 12;
    static constexpr int kFieldWidth = 56;
    static constexpr double kTextSize = 14;

    CountInputRow(TextController *controller, int minimum, std::function<void(int)> onChanged,
                  const QString &suffix, int value, QWidget *parent = nullptr);

    // The value the owner keeps, after it stored what the row reported.
    void setValue(int value);
    int value() const { return m_value; }
    void setMaximum(int maximum);
    QLineEdit *field() const { return m_field; }
    HoverIconButton *minusButton() const { return m_minus; }
    HoverIconButton *plusButton() const { return m_plus; }

    // A whole number of the trimmed text, saturated far beyond the int range; none for other text.
    static std::optional<qint64> parseWhole(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void apply(qint64 value);
    void typed(const QString &text);
    void commit();
    int clamped(qint64 value) const;
    void updateButtons();

    QPointer<TextController> m_controller;
    int m_minimum;
    int m_maximum = misollar::kMaxCount;
    std::function<void(int)> m_onChanged;
    int m_value;
    QLineEdit *m_field = nullptr;
    HoverIconButton *m_minus = nullptr;
    HoverIconButton *m_plus = nullptr;
    bool m_watchingOutside = false;
};

CountInputRow *countInputRow(TextController *controller, int minimum, std::function<void(int)> onChanged,
                             const QString &suffix, int value);

// Minus, a centred label, plus; a missing action disables its button.
class StepperRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 12;
    static constexpr double kTextSize = 14;

    StepperRow(std::function<void()> onMinus, std::function<void()> onPlus, const QString &label,
               QWidget *parent = nullptr);
    HoverIconButton *minusButton() const { return m_minus; }
    HoverIconButton *plusButton() const { return m_plus; }
    QLabel *label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HoverIconButton *m_minus = nullptr;
    HoverIconButton *m_plus = nullptr;
    QLabel *m_label = nullptr;
};

StepperRow *stepperRow(std::function<void()> onMinus, std::function<void()> onPlus, const QString &label);

// The settings block: operation, formula families and units, difficulty, digit counts, or the
// × and ÷ patterns. The caller puts the widgets in a column, in order.
QList<QWidget *> buildFormulaBlock(MisollarFormulaState &state, FormulaRebuild rebuild);

// The block in a column of its own that rebuilds itself after every change; for owners that need
// nothing else rebuilt. `state` must outlive it.
class FormulaBlockView : public QWidget {
    Q_OBJECT
public:
    explicit FormulaBlockView(MisollarFormulaState &state, QWidget *parent = nullptr);

    // Runs after each change, once the block shows it.
    std::function<void()> onChanged;
    void refresh();

private:
    MisollarFormulaState &m_state;
    QVBoxLayout *m_column = nullptr;
};
