#pragma once

#include "models/subject.h"
#include "widgets/page.h"

#include <QAbstractButton>

#include <optional>

class AnimatedValue;
class GradientButton;
class QLabel;

// One entry of the catalogue as a card: the emoji on its tinted square, the title and a round
// mark, with the selected look eased in over 200 ms.
class SpecializationCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 80;
    static constexpr int kRadius = 18;
    static constexpr int kPadding = 16;
    static constexpr int kSquare = 48;
    static constexpr int kSquareRadius = 14;
    static constexpr double kEmojiSize = 24;
    static constexpr double kTitleSize = 14;
    static constexpr int kMark = 24;
    static constexpr int kAnimationMs = 200;

    SpecializationCard(Specialization entry, QWidget *parent = nullptr);
    const Specialization &entry() const { return m_entry; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override { return QSize(280, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Specialization m_entry;
    bool m_selected = false;
    AnimatedValue *m_look = nullptr;
};

// The choice of the one specialisation a teacher teaches: at the first choice after sign-up
// (no way back; success leads to the main screen), or as a change from the profile (closes with
// true on success).
class MutaxassislikTanlashScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;
    static constexpr int kMaxColumns = 3;
    static constexpr int kCellWidth = 280;
    static constexpr int kCardGap = 12;

    explicit MutaxassislikTanlashScreen(bool isChange, QWidget *parent = nullptr);

    bool isChange() const { return m_isChange; }
    const std::optional<QString> &selectedKey() const { return m_selected; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString> &errorText() const { return m_error; }
    QList<SpecializationCard *> cards() const { return m_cards; }
    SpecializationCard *card(const QString &key) const;
    GradientButton *confirmButton() const { return m_confirm; }
    QLabel *errorLine() const { return m_errorLine; }

signals:
    // The first choice was stored; the root decides what is shown next.
    void chosen();

protected:
    bool mayLeave() override { return m_isChange; }
    // The system back actions without an app bar: Esc, Alt+Left and the mouse back button.
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void retranslate() override;

private:
    class Sections;

    void select(const QString &key);
    void confirm();
    void refresh();

    const bool m_isChange;
    std::optional<QString> m_selected;
    bool m_busy = false;
    std::optional<QString> m_error;
    QList<SpecializationCard *> m_cards;
    Sections *m_sections = nullptr;
    QLabel *m_errorLine = nullptr;
    GradientButton *m_confirm = nullptr;
};
