#pragma once

#include "widgets/app_icons.h"

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;

// A settings row: a card with a tinted icon tile, a title and trailing parts (a value, a switch,
// a chevron).
class MenuRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kRadius = 16;
    static constexpr int kIconTile = 38;
    static constexpr int kTileRadius = 12;
    static constexpr int kTileIcon = 20;
    static constexpr int kPaddingX = 16;
    static constexpr int kTileGap = 14;
    static constexpr int kChevronSize = 18;

    MenuRow(AppIcon icon, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void addTrailing(QWidget *widget);
    // A value text in the secondary tone, placed among the trailing parts.
    QLabel *addValue();
    // The forward chevron in the hint tone, last of the trailing parts.
    IconView *addChevron();
    QSize sizeHint() const override { return QSize(300, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QHBoxLayout *m_row = nullptr;
    QLabel *m_title = nullptr;
};
