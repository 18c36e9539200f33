#pragma once

// Light markup: plain text in which "**" encloses bold, "*" italic and "__" underlined text.

#include <QList>
#include <QString>

struct MarkupSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// The runs of a marked text in order; markers that enclose nothing stay as typed.
QList<MarkupSpan> readLightMarkup(const QString &markup);
