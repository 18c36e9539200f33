#pragma once

#include <QLayout>
#include <QList>

// Children left to right at their size hints, in lines that wrap when the width runs out; a
// child wider than the whole line gets one of its own.
class WrapLayout : public QLayout {
public:
    WrapLayout(QWidget *parent, int gap);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    // The height the lines take in `rect`; the items are placed too when `apply` is set.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};
