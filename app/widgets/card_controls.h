#pragma once

#include "theme/app_theme.h"
#include "widgets/text_label.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QWidget>

#include <optional>

class QVBoxLayout;

// A rounded card in the palette's card colour holding a column of rows.
class SurfaceCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr QMargins kPadding{16, 14, 16, 14};
    static constexpr int kSpacing = 8;

    explicit SurfaceCard(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
};

// The header of an edit hub: a card faintly tinted with the accent, with an accent border.
class TintedCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A short status word in its colour on a faint fill of the same colour, e.g. "Faol" in green. A
// colour of none takes the secondary text colour of the theme.
class StatusChip : public TextLabel {
    Q_OBJECT
public:
    static constexpr int kRadius = 8;
    static constexpr double kFillOpacity = 0.15;
    static constexpr double kTextSize = 12;
    static constexpr QMargins kPadding{10, 3, 10, 3};

    explicit StatusChip(QWidget *parent = nullptr);
    void setStatus(const QString &text, std::optional<QColor> color);
    QColor color() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_color;
};

// A tickable line: a check box in the brand colour and a label. Checkable: `toggled` reports.
class CheckRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr int kBoxSize = 22;
    static constexpr int kGap = 12;
    static constexpr double kTextSize = 14;

    explicit CheckRow(const QString &label, QWidget *parent = nullptr);
    void setLabel(const QString &label);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
