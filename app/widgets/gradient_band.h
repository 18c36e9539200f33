#pragma once

#include "widgets/text_label.h"
#include <QLabel>
#include <QTabBar>
#include <QWidget>

class QVBoxLayout;
class ResponsiveCenter;

// A band on the brand gradient, white texts on it; its lower corners may be rounded. Its content
// is a column, optionally centred at a maximum width.
class GradientBand : public QWidget {
    Q_OBJECT
public:
    // A `maxWidth` above zero centres the column at that width inside the band.
    explicit GradientBand(int bottomRadius = 0, int maxWidth = 0, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    void setPadding(const QMargins &padding);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_bottomRadius;
    QVBoxLayout *m_column = nullptr;
    ResponsiveCenter *m_center = nullptr;
};

// A rounded translucent white square on a gradient band holding an emoji.
class EmblemTile : public TextLabel {
    Q_OBJECT
public:
    static constexpr int kSize = 72;
    static constexpr int kRadius = 22;
    static constexpr double kEmojiSize = 34;

    explicit EmblemTile(const QString &emoji, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Tabs on a gradient band: pale white labels, the selected one a white pill in the brand colour.
class BandTabBar : public QTabBar {
    Q_OBJECT
public:
    explicit BandTabBar(QWidget *parent = nullptr);
};

// The translucent whites drawn on a gradient band.
namespace BandWhite {
constexpr double kFill = 0.20;
constexpr double kPressedFill = 0.31;
constexpr double kBorder = 0.27;
constexpr double kEmblemBorder = 0.31;
constexpr double kIdleLabel = 0.72;
constexpr double kSelectedTab = 0.92;
} // namespace BandWhite
