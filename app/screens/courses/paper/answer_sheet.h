#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTransform>

class QPainter;

// The printed bubble answer sheet. The backend's grader reads the photographed sheet by this
// geometry relative to the four corner markers, so every measure here is a printed format.
// Layout units: 595 span an A4 page's width, one unit is one point, 2.8333… to the millimetre.
namespace answersheet {
constexpr double kPageWidth = 595;
constexpr double kA4Height = 841.5;
constexpr double kUnitsPerMm = 595.0 / 210.0;
constexpr int kMaxQuestions = 120;
constexpr int kMaxOptions = 10;
constexpr int kMaxRowsPerColumn = 30;

const QColor kInk{0xC6, 0x28, 0x28};
const QColor kCellPink{0xF4, 0xC2, 0xC2};
const QColor kMarkerBlack{0x00, 0x00, 0x00};
} // namespace answersheet

// The row counts of the sheet's answer columns: questions run down the first column, then the
// next; at most 120 questions have a row.
QList<int> answerSheetColumns(int questionCount);

// What of a test cannot be marked on the sheet, so that the print flow can warn: the questions
// past the 120th, and the options past the tenth of the widest question.
struct AnswerSheetFit {
    int questionsWithoutRow = 0;
    int optionsWithoutBubble = 0;

    bool fits() const { return questionsWithoutRow == 0 && optionsWithoutBubble == 0; }
    bool operator==(const AnswerSheetFit &) const = default;
};
AnswerSheetFit answerSheetFit(int questionCount, int largestOptionCount);

// The measures every answer column of one sheet shares.
struct ColumnGeometry {
    double titleHeight = 0;
    double titleGap = 0;
    double borderWidth = 0;
    double verticalInset = 0;
    double rowHeight = 0;
    double numberWidth = 0;

    static ColumnGeometry compute(int maxRows, double answerAreaHeight, double fontSize, double columnWidth);
};

// One circle: the sheet-number bubbles show red digits on no fill; the answer bubbles carry their
// option's letter in white on white.
struct SheetBubble {
    QRectF box; // the circle's square
    QString label;
    bool whiteFill = false;
    bool redLabel = false;
};

struct SheetText {
    QRectF box;
    QString text;
    double fontSize = 0;
    int weight = 400;
    Qt::Alignment alignment;
};

struct AnswerRowLayout {
    int number = 0;
    QRectF box;
    SheetText numberText;
    QList<QRectF> cells; // the pink option cells, left to right
    QList<SheetBubble> bubbles;
};

struct AnswerColumnLayout {
    int firstNumber = 0;
    int rowCount = 0;
    QRectF box;
    QRectF titleBox;
    SheetText title;
    QRectF rowsBox;
    QList<AnswerRowLayout> rows;
};

struct NameBoxLayout {
    QRectF box;
    SheetText label;
    QRectF field;
    double borderWidth = 0;
    double radius = 0;
};

// Everything a sheet draws, in its own units (595 wide), worked out from its parameters.
struct AnswerSheetLayout {
    QRectF sheet;
    double margin = 0;      // outer, white
    double innerMargin = 0; // between the markers' band and the content
    QList<QRectF> markers;  // top left, top right, bottom left, bottom right (the hollow one)
    double markerRingWidth = 0;
    QRectF content;
    QRectF header;
    double headerGap = 0;
    QRectF answerArea;
    double fontSize = 0;
    double bubbleSize = 0;
    double sideSpacer = 0;
    double columnGap = 0;
    double columnWidth = 0;
    ColumnGeometry geometry;
    QRectF sheetNumberBlock;
    SheetText sheetNumberLabel;
    QList<QList<SheetBubble>> sheetNumberRows; // three rows of "0" to "9"
    QList<NameBoxLayout> nameBoxes;            // "Ism va familiya", "Guruh va fan"
    QList<AnswerColumnLayout> columns;
};

// One answer sheet. The layout always works with the width 595, whatever `width` says.
struct AnswerSheet {
    int questionCount = 0;
    int optionCount = 4;
    double width = answersheet::kPageWidth;
    double height = answersheet::kA4Height;
    double unitsPerMm = answersheet::kUnitsPerMm;

    AnswerSheetLayout layout() const;
    // Paints the sheet at (0, 0), 595 × height units in the painter's coordinates.
    void paint(QPainter &painter) const;
};

// One printed page of identical sheets: 2 side by side on a turned canvas, 4 in two rows, any
// other count one sheet filling the page.
struct AnswerSheetPage {
    int questionCount = 0;
    int optionCount = 4;
    int sheetsPerPage = 1;
    double width = answersheet::kPageWidth;
    double height = answersheet::kA4Height;

    // How many sheets the page really holds: 1, 2 or 4.
    int sheetCount() const;
    // Where each sheet goes: from its own units to the page's.
    QList<QTransform> sheetTransforms() const;
    // The cutting lines between the sheets, in page units.
    QList<QRectF> cuttingLines() const;

    AnswerSheet sheet() const;
    // Paints the white page at (0, 0), 595 × height units in the painter's coordinates.
    void paint(QPainter &painter) const;
};

// The page as a one-page A4 PDF whose texts stay text.
QByteArray encodeAnswerSheetPdf(const AnswerSheetPage &page);
