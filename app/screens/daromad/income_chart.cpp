/*
 * Draws a list of days as one curve per sale kind and lets the pointer or the arrow keys mark one
 * day. The day list and the marked index live in the chart; the area widget reads them when it
 * paints and sends input back through press, drag and setHover. A change of days, mark or area
 * width ends in placeTooltip, which fills and places the tooltip or hides it, and rewrites the
 * area's accessible description. Days turn into pixels in xOf and pixels into days in dayAt, so
 * the two must keep the same margins and spacing.
 */
#include "screens/daromad/income_chart.h"

#include "theme/app_theme.h"
#include "theme/income_colors.h"
#include "widgets/accessible_controls.h"
#include "widgets/transform_effect.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kAxisTextSize = 10;
constexpr int kAxisTextHeight = 16;
constexpr int kDayLabelWidth = 44;
constexpr double kHoverLineWidth = 1.5;
constexpr double kHoverLineOpacity = 0.15;
constexpr double kLineWidth = 2;
constexpr double kDotRadius = 4;
constexpr double kDotCore = 2.5;
constexpr int kLegendGap = 8;

constexpr int kTooltipRadius = 10;
constexpr int kTooltipPadding = 10;
constexpr int kTooltipTitleHeight = 20;
constexpr int kTooltipRowHeight = 18;
constexpr int kTooltipSwatch = 8;
constexpr double kTooltipTitleSize = 12;
constexpr double kTooltipRowSize = 11;
constexpr double kTooltipShadowOpacity = 0.14;

constexpr int kLegendRow = 20;
constexpr int kLegendBar = 14;
constexpr int kLegendBarHeight = 4;
constexpr int kLegendItemGap = 16;
constexpr int kLegendTextGap = 6;
constexpr double kLegendTextSize = 11;

// What the two side margins leave for the plot: an area 640 wide gives 640 - 48 - 12 = 580. A
// narrower area than the margins gives 0, not a negative width.
double plotWidth(int width)
{
    return std::max(0, width - IncomeChart::kLeft - IncomeChart::kRight);
}

// The first day stands on the left edge of the plot and the last on the right edge, so `count`
// days make count - 1 gaps. With a plot of 580 and 30 days a gap is 20, so day 3 is at 48 + 60 =
// 108. A single day has no gap to divide by and stands at the left edge.
double xOf(int day, double plot, int count)
{
    return IncomeChart::kLeft + (count > 1 ? double(day) / (count - 1) : 0.0) * plot;
}

// Dark when the palette in force has a dark page, mid-blend included.
bool darkAt(const QWidget *widget)
{
    // Lightness runs from 0 to 255, so the page counts as dark in the lower half of that range.
    return appColors(widget).background.lightness() < 128;
}

// Both the measuring in itemWidth() and the painting take this font; with different fonts the
// labels would no longer fit the places worked out for them.
QFont legendFont()
{
    return AppFonts::poppins(kLegendTextSize, 500);
}

} // namespace

// The box of the marked day's amounts; it sits over the top of the area.
class IncomeChart::Tooltip : public QWidget {
public:
    // A row without a valid colour is a plain note: it is painted with no dot and in the hint
    // colour.
    struct Row {
        QString text;
        QColor color;
    };

    explicit Tooltip(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("incomeChartTooltip"));
        // Pointer events go to the area beneath as if the box were not there, so the days it
        // covers can still be marked.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    // Sets only the height, which follows the number of rows: three rows take 2 * 10 + 20 + 3 * 18
    // = 94. The caller sets the width and position first, so the box appears in its final place.
    void showDay(const QString &title, QList<Row> rows)
    {
        m_title = title;
        m_rows = std::move(rows);
        setFixedHeight(2 * kTooltipPadding + kTooltipTitleHeight + int(m_rows.size()) * kTooltipRowHeight);
        update();
        QWidget::show();
    }
    QStringList lines() const
    {
        QStringList out{m_title};
        for (const Row &row : m_rows)
            out << row.text;
        return out;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.setBrush(colors.surface);
        // The half-pixel inset centres the one-pixel border inside the widget; on the bare rect
        // half of it would be clipped away.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTooltipRadius,
                                kTooltipRadius);
        const int inner = std::max(0, width() - 2 * kTooltipPadding);
        painter.setFont(AppFonts::poppins(kTooltipTitleSize, 700));
        painter.setPen(colors.textPrimary);
        painter.drawText(QRect(kTooltipPadding, kTooltipPadding, inner, kTooltipTitleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, m_title);
        const QFont rowFont = AppFonts::poppins(kTooltipRowSize, 600);
        painter.setFont(rowFont);
        const QFontMetrics metrics(rowFont);
        int top = kTooltipPadding + kTooltipTitleHeight;
        for (const Row &row : std::as_const(m_rows)) {
            int textLeft = kTooltipPadding;
            if (row.color.isValid()) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(row.color);
                painter.drawEllipse(QRectF(kTooltipPadding, top + (kTooltipRowHeight - kTooltipSwatch) / 2.0,
                                           kTooltipSwatch, kTooltipSwatch));
                textLeft += kTooltipSwatch + kLegendTextGap;
            }
            painter.setPen(row.color.isValid() ? row.color : colors.textHint);
            // Long amounts are cut with an ellipsis rather than drawn past the padding. In a box
            // 160 wide a row with a dot starts at 10 + 8 + 6 = 24 and has 160 - 10 - 24 = 126
            // left.
            const int room = std::max(0, width() - kTooltipPadding - textLeft);
            painter.drawText(QRect(textLeft, top, room, kTooltipRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(row.text, Qt::ElideRight, room));
            top += kTooltipRowHeight;
        }
    }

private:
    QString m_title;
    QList<Row> m_rows;
};

// The chart area: paints the frame and turns presses and drags into the marked day.
class IncomeChart::Area : public QWidget {
public:
    explicit Area(IncomeChart *chart) : QWidget(chart), m_chart(chart)
    {
        setObjectName(QStringLiteral("incomeChartArea"));
        setFixedHeight(kAreaHeight);
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintChart(painter, width(), m_chart->m_days, maxY(m_chart->m_days), m_chart->m_hover, darkAt(this));
        const Tooltip *tip = m_chart->m_tooltip;
        // The area draws the tooltip's shadow because a widget can't paint outside its own
        // rectangle. The tooltip is a child of the area, so its geometry is already in the
        // coordinates used here. It also means the area must be repainted whenever the tooltip
        // moves or hides.
        if (tip->isVisible())
            paintBoxShadow(painter, QRectF(tip->geometry()), kTooltipRadius,
                           BoxShadow{AppAccent::withOpacity(AppAccent::black, kTooltipShadowOpacity),
                                     QPointF(0, 4), 12, 0});
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            m_chart->press(event->position().x());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // A move event reports no single button, so the held buttons are tested instead; moves
        // without the left button leave the mark alone.
        if (event->buttons() & Qt::LeftButton)
            m_chart->drag(event->position().x());
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int count = int(m_chart->m_days.size());
        const int step = event->key() == Qt::Key_Left ? -1 : event->key() == Qt::Key_Right ? 1 : 0;
        // Other keys, and arrows while there are no days, go to the base class so that parent
        // widgets can still handle them. The check for no days also keeps the clamp below from
        // getting an upper bound of -1.
        if (step == 0 || count == 0) {
            QWidget::keyPressEvent(event);
            return;
        }
        // With no mark yet, the start lies just outside the range, so Right marks the first day
        // (-1 + 1 = 0) and Left the last (30 - 1 = 29 for 30 days). The clamp then stops the mark
        // at either end instead of wrapping round.
        const int from = m_chart->m_hover.value_or(step > 0 ? -1 : count);
        m_chart->setHover(std::clamp(from + step, 0, count - 1));
    }
    void resizeEvent(QResizeEvent *) override { m_chart->placeTooltip(); }

private:
    IncomeChart *m_chart;
};

// One item per sale kind, a short bar in its colour and its label, wrapping to new rows.
class IncomeChart::Legend : public QWidget {
public:
    explicit Legend(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("incomeChartLegend"));
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The number of rows depends on the width, so the layout has to ask heightForWidth() for
        // the height; hasHeightForWidth() below must agree with this flag.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return rows(width) * kLegendRow; }
    QSize sizeHint() const override { return QSize(400, heightForWidth(400)); }
    // A minimum width of 0 lets the window shrink below the widest label.
    QSize minimumSizeHint() const override { return QSize(0, kLegendRow); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(legendFont());
        const QList<QPoint> spots = place(width());
        for (int i = 0; i < income::kSaleTypeCount; ++i) {
            const income::SaleType &type = income::saleType(i);
            const QPoint at = spots.at(i);
            painter.setPen(Qt::NoPen);
            painter.setBrush(type.color);
            painter.drawRoundedRect(
                QRectF(at.x(), at.y() + (kLegendRow - kLegendBarHeight) / 2.0, kLegendBar, kLegendBarHeight),
                kLegendBarHeight / 2.0, kLegendBarHeight / 2.0);
            painter.setPen(appColors(this).textSecondary);
            painter.drawText(QRect(at.x() + kLegendBar + kLegendTextGap, at.y(), width(), kLegendRow),
                             Qt::AlignLeft | Qt::AlignVCenter, type.label);
        }
    }

private:
    static int itemWidth(int index)
    {
        return kLegendBar + kLegendTextGap +
               QFontMetrics(legendFont()).horizontalAdvance(income::saleType(index).label);
    }
    // Finds the top left corner of each item, filling rows from the left. The height and the
    // painting both come from here, so they can't disagree about where rows break. With items 80
    // wide and a width of 200, the first two stand at 0 and 96; the third would end at 192 + 80 =
    // 272 and starts a new row.
    QList<QPoint> place(int width) const
    {
        QList<QPoint> spots;
        int x = 0;
        int y = 0;
        for (int i = 0; i < income::kSaleTypeCount; ++i) {
            const int item = itemWidth(i);
            // An item at the start of a row stays there even when it is wider than the row;
            // wrapping it would only leave an empty row above.
            if (x > 0 && x + item > width) {
                x = 0;
                y += kLegendRow;
            }
            spots << QPoint(x, y);
            x += item + kLegendItemGap;
        }
        return spots;
    }
    // The last item is on the lowest row, so its top gives the count: a top of 40 means 40 / 20 +
    // 1 = 3 rows. The list has one spot per sale kind and so is never empty.
    int rows(int width) const { return place(width).constLast().y() / kLegendRow + 1; }
};

IncomeChart::IncomeChart(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("incomeChart"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kLegendGap);
    m_area = new Area(this);
    m_area->setAccessibleName(QStringLiteral("Oxirgi 30 kun statistikasi"));
    accessible::markChart(m_area);
    m_tooltip = new Tooltip(m_area);
    column->addWidget(m_area);
    m_legend = new Legend(this);
    column->addWidget(m_legend);
    // Needs the area and the tooltip to exist. With no mark yet it hides the box and gives the
    // area its first accessible description.
    placeTooltip();
}

QWidget *IncomeChart::area() const
{
    return m_area;
}

QWidget *IncomeChart::tooltip() const
{
    return m_tooltip;
}

void IncomeChart::setDays(QList<income::DayStat> days)
{
    m_days = std::move(days);
    // A mark beyond the new list is dropped. One that still fits keeps its index, not its date, so
    // the tooltip is filled again below from the new day at that place.
    if (m_hover && *m_hover >= m_days.size())
        m_hover.reset();
    placeTooltip();
    m_area->update();
}

QStringList IncomeChart::tooltipLines() const
{
    // isVisibleTo() ignores whether the area itself is on screen, so the lines can be read before
    // the window is shown; isVisible() would be false then.
    return m_tooltip->isVisibleTo(m_area) ? m_tooltip->lines() : QStringList();
}

// The scale fits the largest single amount, not a day's total, because the curves are drawn
// independently and not stacked. The result is always above 0, so it can be divided by.
double IncomeChart::maxY(const QList<income::DayStat> &days)
{
    double top = 0;
    for (const income::DayStat &day : days)
        for (double amount : day.amounts)
            top = std::max(top, amount);
    return top > 0 ? top : kEmptyScale;
}

QString IncomeChart::fmtShort(double value)
{
    if (value >= 1000000)
        return QString::number(value / 1000000, 'f', 1) + QLatin1Char('M');
    if (value >= 1000)
        return QString::number(std::round(value / 1000), 'f', 0) + QLatin1Char('K');
    return QString::number(std::round(value), 'f', 0);
}

// Needs a valid date: a null QDate has month 0, which would index before the table.
QString IncomeChart::dayLabel(const QDate &date)
{
    static const char *const kMonths[] = {"Yan", "Fev", "Mar", "Apr", "May", "Iyn",
                                          "Iyl", "Avg", "Sen", "Okt", "Noy", "Dek"};
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(kMonths[date.month() - 1]);
}

// Picks the nearest day, not the one to the left: in an area 640 wide with 30 days, x = 100 is 52
// into the plot, 52 / 580 * 29 = 2.6, so day 3. Both edges of the plot count as inside. A single
// day is picked from anywhere in the plot, since the factor count - 1 is 0.
std::optional<int> IncomeChart::dayAt(double x, int width, int count)
{
    const double plot = plotWidth(width);
    const double p = x - kLeft;
    if (count < 1 || plot <= 0 || p < 0 || p > plot)
        return std::nullopt;
    const long index = std::lround(p / plot * (count - 1));
    return std::clamp(int(index), 0, count - 1);
}

// Centres the box on its day, then keeps it between the area's left edge and the plot's right
// edge. In an area 640 wide with 30 days, day 10 is at 248 and gives 168; day 29 at 628 would give
// 548 and is held at 628 - 160 = 468. Near the first days the box may reach over the axis texts.
int IncomeChart::tooltipLeft(int day, int width, int count)
{
    const double plot = plotWidth(width);
    const int most = int(kLeft + plot) - kTooltipWidth;
    // With no room to move, the clamp's upper bound could fall below its lower one, which
    // std::clamp doesn't allow.
    if (most <= 0)
        return 0;
    return std::clamp(int(std::lround(xOf(day, plot, count) - kTooltipWidth / 2.0)), 0, most);
}

void IncomeChart::paintChart(QPainter &painter, int width, const QList<income::DayStat> &days, double maxY,
                             std::optional<int> hover, bool dark)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(days.size());
    const double plot = plotWidth(width);
    // Callers may pass any scale; one of 0 or less is replaced so that the division in `y` holds.
    const double top = maxY > 0 ? maxY : kEmptyScale;
    auto x = [&](int day) { return xOf(day, plot, count); };
    // Pixels grow downwards, so the value is turned over: 0 lands at 16 + 180 = 196, half the
    // scale at 106 and the full scale at 16.
    auto y = [&](double value) { return kTop + (1 - value / top) * kPlotHeight; };

    const QColor grid = dark ? IncomeColors::gridDark : IncomeColors::gridLight;
    const QColor axis = dark ? IncomeColors::axisDark : IncomeColors::axisLight;
    painter.setFont(AppFonts::poppins(kAxisTextSize));
    const double right = kLeft + plot;
    for (int k = 0; k <= 4; ++k) {
        const double lineY = kTop + (1 - k / 4.0) * kPlotHeight;
        // On the pixel row itself, so the line stays crisp.
        painter.setPen(QPen(grid, 1));
        painter.drawLine(QPointF(kLeft, lineY + 0.5), QPointF(right, lineY + 0.5));
        painter.setPen(axis);
        painter.drawText(QRectF(0, lineY - kAxisTextHeight / 2.0, kLeft - kAxisGap, kAxisTextHeight),
                         Qt::AlignRight | Qt::AlignVCenter, fmtShort(k / 4.0 * top));
    }
    // Every fifth day gets a label, and the last one too, so that the newest date is always shown:
    // 0, 5, 10, 15, 20, 25 and 29 for 30 days. The text colour is the axis pen left by the loop
    // above.
    for (int j = 0; j < count; ++j) {
        if (j % 5 != 0 && j != count - 1)
            continue;
        const QDate &date = days.at(j).date;
        painter.drawText(QRectF(x(j) - kDayLabelWidth / 2.0, kDayLabelTop, kDayLabelWidth, kAxisTextHeight),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(date.day()) + QLatin1Char('/') + QString::number(date.month()));
    }
    // Drawn before the curves so that they run over the marker line. The index is checked here
    // because the caller passes it separately from the days.
    if (hover && *hover >= 0 && *hover < count) {
        painter.setPen(
            QPen(AppAccent::withOpacity(dark ? AppAccent::white : AppAccent::black, kHoverLineOpacity),
                 kHoverLineWidth));
        painter.drawLine(QPointF(x(*hover), kTop), QPointF(x(*hover), kTop + kPlotHeight));
    }
    // The grid and axis texts are painted even without days; the curves below start from day 0 and
    // need at least one.
    if (count == 0)
        return;
    for (int s = 0; s < income::kSaleTypeCount; ++s) {
        const QColor color = income::saleType(s).color;
        auto value = [&](int day) { return days.at(day).amounts[std::size_t(s)]; };
        QPainterPath path(QPointF(x(0), y(value(0))));
        for (int j = 1; j < count; ++j) {
            // Both control points sit midway between two days, each at the height of its own end.
            // The curve is therefore level at every day and never rises above or dips below the
            // two amounts it joins, so an empty day between sales doesn't swing below zero.
            const double mid = (x(j - 1) + x(j)) / 2;
            path.cubicTo(QPointF(mid, y(value(j - 1))), QPointF(mid, y(value(j))),
                         QPointF(x(j), y(value(j))));
        }
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, kLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        // Only kinds with income on the marked day get a dot. It is a coloured disc with a smaller
        // white one on top, which leaves a ring 1.5 wide.
        if (hover && *hover >= 0 && *hover < count && value(*hover) > 0) {
            const QPointF at(x(*hover), y(value(*hover)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            painter.drawEllipse(at, kDotRadius, kDotRadius);
            painter.setBrush(AppAccent::white);
            painter.drawEllipse(at, kDotCore, kDotCore);
        }
    }
}

// A press outside the plot finds no day and so clears the mark.
void IncomeChart::press(double x)
{
    setHover(dayAt(x, m_area->width(), int(m_days.size())));
}

// Unlike a press, a drag that leaves the plot keeps the last marked day, so the tooltip doesn't
// vanish when the pointer slips over the edge.
void IncomeChart::drag(double x)
{
    if (const std::optional<int> day = dayAt(x, m_area->width(), int(m_days.size())))
        setHover(day);
}

void IncomeChart::setHover(std::optional<int> hover)
{
    const bool changed = hover != m_hover;
    m_hover = hover;
    // The tooltip moves before the repaint is asked for and before the signal, so a listener
    // already reads the new lines from tooltipLines(). Marking the same day again repaints but
    // sends no signal.
    placeTooltip();
    m_area->update();
    if (changed)
        emit hoverChanged();
}

QString IncomeChart::summary() const
{
    // What the lines show without a marked day: each kind's sum over the days.
    std::array<double, income::kSaleTypeCount> sums{};
    for (const income::DayStat &day : m_days)
        for (int s = 0; s < income::kSaleTypeCount; ++s)
            sums[std::size_t(s)] += day.amounts[std::size_t(s)];
    QStringList parts;
    for (int s = 0; s < income::kSaleTypeCount; ++s)
        parts << income::saleType(s).label + QStringLiteral(": ") + income::fmt(sums[std::size_t(s)]) +
                     QStringLiteral(" so'm");
    return parts.join(QStringLiteral(", "));
}

void IncomeChart::placeTooltip()
{
    if (!m_hover || *m_hover >= m_days.size()) {
        m_tooltip->hide();
        m_area->setAccessibleDescription(summary());
        return;
    }
    const income::DayStat &day = m_days.at(*m_hover);
    QList<Tooltip::Row> rows;
    // Kinds that earned nothing are left out, so the box is only as tall as it needs to be; the
    // rows keep the order of the kinds.
    for (int s = 0; s < income::kSaleTypeCount; ++s)
        if (day.amounts[std::size_t(s)] > 0)
            rows.append({income::fmt(day.amounts[std::size_t(s)]) + QStringLiteral(" so'm"),
                         income::saleType(s).color});
    if (day.total() == 0)
        rows.append({QStringLiteral("Ma'lumot yo'q"), QColor()});
    const int width = m_area->width();
    // An area narrower than the tooltip shrinks the box to its own width.
    m_tooltip->setFixedWidth(std::max(0, std::min(kTooltipWidth, width)));
    m_tooltip->move(tooltipLeft(*m_hover, width, int(m_days.size())), 0);
    m_tooltip->showDay(dayLabel(day.date), rows);
    // Must follow showDay(), since lines() reads the title and rows stored there.
    m_area->setAccessibleDescription(m_tooltip->lines().join(QStringLiteral(", ")));
}
