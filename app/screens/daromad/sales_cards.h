#pragma once

#include "widgets/text_label.h"
#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QMargins>
#include <QScrollArea>

#include <optional>

class QGridLayout;
class QHBoxLayout;

// Pieces the sales section, the sales screen and the promo codes screen share.
namespace sales {

// One line of plain text that ends in an ellipsis when the room is short.
class ElidedLabel : public TextLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A label's text in a fixed colour whatever palette comes down the tree.
void setFixedColor(QLabel *label, const QColor &color);

// A card on the card colour with a one-pixel border (the divider colour unless given), holding a
// row. It is a button, so a click and a screen reader's press do the same.
class BorderedCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr QMargins kPadding{14, 12, 14, 12};

    explicit BorderedCard(QWidget *parent = nullptr);
    QHBoxLayout *row() const { return m_row; }
    void setBorderColor(const QColor &color);
    // A card that only shows (a buyer) takes no focus and shows no hand.
    void setPressable(bool pressable);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row = nullptr;
    std::optional<QColor> m_border;
};

// A scrolling grid of cards, centred at most 1100 wide: in a wide window as many columns of at
// least `cellWidth` as fit (at most three), in a narrow one a single column.
class CardGrid : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;
    static constexpr int kMaxColumns = 3;

    struct Look {
        int cellWidth;
        QMargins margins;
        int wideGap;    // between cards, both ways, in a wide window
        int wideRowGap; // between rows in a wide window
        int narrowGap;  // between cards of the single column
    };

    explicit CardGrid(const Look &look, QWidget *parent = nullptr);
    // Takes the cards, dropping the ones before.
    void setCards(const QList<QWidget *> &cards);
    QList<QWidget *> cards() const;
    int columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place(bool force);

    Look m_look;
    QWidget *m_body = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_columns = 0;
    bool m_wide = false;
};

} // namespace sales
