#pragma once

#include "screens/daromad/income_figures.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <optional>

class QPainter;

// The income of the last 30 days: six smooth lines, one per sale kind, over a grid, with a
// legend below. A press or drag over the plot marks a day, with a tooltip of its amounts; the
// arrow keys move the mark.
class IncomeChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLeft = 48;
    static constexpr int kRight = 12;
    static constexpr int kTop = 16;
    static constexpr int kPlotHeight = 180;
    static constexpr int kAreaHeight = 228;
    static constexpr int kDayLabelTop = 200;
    static constexpr int kAxisGap = 4;
    static constexpr int kTooltipWidth = 160;
    // The top of the scale while every amount is 0.
    static constexpr double kEmptyScale = 100000;

    explicit IncomeChart(QWidget *parent = nullptr);

    void setDays(QList<income::DayStat> days);
    const QList<income::DayStat> &days() const { return m_days; }
    std::optional<int> hoverIndex() const { return m_hover; }
    // The area that takes presses and drags; its local x is what picks a day.
    QWidget *area() const;
    QWidget *tooltip() const;
    // The tooltip's lines: the day, then its amounts or "Ma'lumot yo'q"; empty with no mark.
    QStringList tooltipLines() const;

    // The largest amount of any kind on any day, or the empty scale.
    static double maxY(const QList<income::DayStat> &days);
    // Axis texts: 2.0M, 25K, 950.
    static QString fmtShort(double value);
    // "7 Mar".
    static QString dayLabel(const QDate &date);
    // The day under local x in an area `width` wide showing `count` days; none left or right of
    // the plot, and none while the plot has no width to tell days apart.
    static std::optional<int> dayAt(double x, int width, int count);
    // Where the tooltip of `day` stands: inside the plot while it fits, else at the left edge.
    static int tooltipLeft(int day, int width, int count);
    static void paintChart(QPainter &painter, int width, const QList<income::DayStat> &days, double maxY,
                           std::optional<int> hover, bool dark);

signals:
    void hoverChanged();

private:
    class Area;
    class Tooltip;
    class Legend;
    friend class Area;

    void press(double x);
    void drag(double x);
    void setHover(std::optional<int> hover);
    void placeTooltip();
    QString summary() const;

    QList<income::DayStat> m_days;
    std::optional<int> m_hover;
    Area *m_area = nullptr;
    Tooltip *m_tooltip = nullptr;
    Legend *m_legend = nullptr;
};
