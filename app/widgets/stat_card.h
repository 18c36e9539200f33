#pragma once

#include "widgets/app_icons.h"
#include "widgets/pressable.h"

class QLabel;

// A statistic tile of the home tab: an icon tile, a large figure and a caption; it zooms before
// it reports a tap.
class StatCard : public ZoomInCard {
    Q_OBJECT
public:
    static constexpr double kHoverScale = 1.04;
    static constexpr double kZoomScale = 1.16;
    static constexpr int kRadius = 18;
    static constexpr int kTileSize = 40;
    static constexpr int kTileRadius = 12;
    static constexpr int kIconSize = 20;
    static constexpr int kChevronSize = 14;
    static constexpr double kValueSize = 24;
    static constexpr double kLabelSize = 12;

    StatCard(AppIcon icon, const QColor &iconBackground, QWidget *parent = nullptr);

    void setValue(const QString &value);
    void setLabel(const QString &label);
    QString value() const;
    QString label() const;

private:
    QLabel *m_value = nullptr;
    QLabel *m_label = nullptr;
};
