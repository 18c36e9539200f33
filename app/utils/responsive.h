#pragma once

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <optional>

// The width from which layouts turn wide: a sidebar instead of a bottom bar, grids of cards.
inline constexpr double kDesktopWidth = 720;

// True when the window of `context` is at least 720 logical pixels wide.
bool isDesktopWidth(const QWidget *context);
// The same test for a width; a width that is not a number is narrow.
bool isDesktopWidth(double width);

// How many cells of at least `cellWidth` fit in `width`, between 1 and `maxColumns`.
int responsiveColumnCount(int maxColumns, double width, double cellWidth);

// Holds `child` at the top centre, at most `maxWidth` wide, with `padding` inside that width.
class ResponsiveCenter : public QWidget {
    Q_OBJECT
public:
    ResponsiveCenter(QWidget *child, double maxWidth, std::optional<QMargins> padding = std::nullopt,
                     QWidget *parent = nullptr);

    QWidget *child() const { return m_child; }
    double maxWidth() const { return m_maxWidth; }
    void setPadding(const QMargins &padding);
    // The child's rectangle for a given width of this widget.
    QRect childRect(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int childHeight(int childWidth) const;
    void place();

    QPointer<QWidget> m_child;
    double m_maxWidth;
    QMargins m_padding;
};
