#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QStringList>
#include <QWidget>

class AnimatedValue;
class QHBoxLayout;
class QVBoxLayout;

// One entry of either navigation bar: an icon (outline, filled while highlighted) over a label.
class NavButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kIconSize = 22;
    static constexpr int kIconBoxRadius = 14;
    static constexpr int kLabelGap = 3;
    static constexpr double kLabelSize = 9.5;
    static constexpr double kSelectedTint = 0.14;

    NavButton(AppIcon icon, QWidget *parent);
    AppIcon icon() const { return m_icon; }
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected) = 0;
    virtual bool isHighlighted() const { return m_selected; }
    void setLabel(const QString &label);

    static QFont labelFont(bool highlighted);

protected:
    AppIcon m_icon;
    bool m_selected = false;
};

// An entry of the sidebar: highlighted while selected or hovered, its label on at most two lines.
class SidebarItem : public NavButton {
    Q_OBJECT
public:
    static constexpr int kInsetX = 10;
    static constexpr int kInsetY = 4;
    static constexpr int kIconBoxPadding = 10;
    static constexpr double kHoverTint = 0.07;
    static constexpr double kHoverScale = 1.06;
    static constexpr int kTintMs = 180;
    static constexpr int kScaleMs = 150;
    static constexpr int kMaxLines = 2;
    // The smallest size a single long word may shrink to before it is cut.
    static constexpr double kMinLabelSize = 7.5;

    SidebarItem(AppIcon icon, QWidget *parent);

    bool isHovered() const { return m_hovered; }
    bool isHighlighted() const override { return m_selected || m_hovered; }
    void setSelected(bool selected) override;
    QSize sizeHint() const override;

    // The label as painted: lines broken between words only; a word wider than the item shrinks
    // the font until it fits.
    struct LabelLayout {
        QFont font;
        QStringList lines;
    };
    LabelLayout labelLayout(bool highlighted) const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    AnimatedValue *m_tint = nullptr;
    AnimatedValue *m_scale = nullptr;
    bool m_hovered = false;
};

// An entry of the bottom bar: no hover, its label on one line.
class BottomNavItem : public NavButton {
    Q_OBJECT
public:
    static constexpr int kBoxPaddingX = 16;
    static constexpr int kBoxPaddingY = 5;
    static constexpr int kTintMs = 220;

    BottomNavItem(AppIcon icon, QWidget *parent);
    void setSelected(bool selected) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AnimatedValue *m_tint = nullptr;
};

// The wide layout's bar at the left, on the surface colour.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 88;
    static constexpr int kTopGap = 12;
    static constexpr int kItemGap = 6;

    explicit Sidebar(QWidget *parent);
    void add(SidebarItem *item);
    void finish();

private:
    QVBoxLayout *m_column;
};

// The narrow layout's floating bar: inset from the window's sides and foot, rounded, shadowed.
class BottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInsetX = 14;
    static constexpr int kInsetBottom = 12;
    static constexpr int kHeight = 66;
    static constexpr int kRadius = 26;
    static constexpr double kBorder = 0.6;
    // What a page under the bar keeps free at its foot: the bar, its inset and a gap.
    static constexpr int kRoom = kInsetBottom + kHeight + 14;

    explicit BottomBar(QWidget *parent);
    void add(BottomNavItem *item);
    // The bar's place in a host of the given size.
    static QRect geometryIn(const QSize &host);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
};

// A line one wide in the divider colour.
class VerticalDivider : public QWidget {
    Q_OBJECT
public:
    explicit VerticalDivider(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *event) override;
};
