#pragma once

#include <QList>

class QGridLayout;
class QWidget;

// The widgets of a grid of cards, in reading order.
QList<QWidget *> gridCards(const QGridLayout *grid);
// Lays the grid's cards out again in `columns` columns `gap` apart, each column of equal share.
void reflowCards(QGridLayout *grid, int columns, int gap, int maxColumns);
