#pragma once

#include <QList>
#include <QString>

// Readable math text: ordinary text in which a fraction is U+E001, its numerator, U+E002, its
// denominator, U+E003. Parts never hold markers of their own.
namespace ReadableMath {
inline constexpr QChar kFractionStart = QChar(0xE001);
inline constexpr QChar kFractionBar = QChar(0xE002);
inline constexpr QChar kFractionEnd = QChar(0xE003);

// One piece of readable math text: a run of text, or a complete fraction.
struct Piece {
    QString text; // the run; empty for a fraction
    bool fraction = false;
    QString numerator;
    QString denominator;
};
// Text runs and fractions in order; a start marker without a later bar and end is text from there
// on. An empty text gives no piece.
QList<Piece> pieces(const QString &readable);

QString toSuperscript(const QString &text);
QString toSubscript(const QString &text);
} // namespace ReadableMath

// The LaTeX of the formula subset as one line of readable Unicode text.
QString latexToReadable(const QString &latex);

// Every complete fraction written as numerator "/" denominator; incomplete markers stay.
QString stripFractionsForMeasure(const QString &readable);
// The number of fraction starts, complete or not.
int countFractions(const QString &readable);
