/*
 * Reads a grid's cards and places them again row by row; `columns` must be at least 1.
 */
#include "widgets/card_grid.h"

#include <QGridLayout>
#include <QWidget>

QList<QWidget *> gridCards(const QGridLayout *grid)
{
    QList<QWidget *> out;
    for (int i = 0; i < grid->count(); ++i)
        out << grid->itemAt(i)->widget();
    return out;
}

void reflowCards(QGridLayout *grid, int columns, int gap, int maxColumns)
{
    const QList<QWidget *> all = gridCards(grid);
    for (QWidget *card : all)
        grid->removeWidget(card);
    grid->setHorizontalSpacing(gap);
    grid->setVerticalSpacing(gap);
    for (int i = 0; i < all.size(); ++i)
        grid->addWidget(all[i], i / columns, i % columns, Qt::AlignTop);
    // Columns no longer used lose their stretch, or they would still take width after going from 3
    // columns to 2.
    for (int c = 0; c < maxColumns; ++c)
        grid->setColumnStretch(c, c < columns ? 1 : 0);
}
