#pragma once

#include "models/misollar_formula_state.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class MisollarGenerator;

// What a topic's printed table is made of.
struct PdfTableSettings {
    FormulaUnitMap formulaUnits;
    QString operationType = QStringLiteral("mixed"); // "addition", "mixed", "multiplication" or "division"
    std::optional<QString> numberPattern;
    QList<int> xona{1};
    int qator = 5;
    int pdfColumns = 10;
    double pdfFontSize = 12;
    int count = 10;
    QString difficulty = QStringLiteral("medium");
};

// A live sample of the printed exercise table: one generated exercise per shown column, made
// anew whenever the owner passes settings, and a note when the topic has fewer exercises than
// the table has columns.
class PdfTablePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr double kLabelSize = 8;
    static constexpr double kMinFontSize = 8;
    static constexpr double kMaxFontSize = 16;
    static constexpr double kNoteSize = 11;
    static constexpr int kNoteGap = 6;
    static constexpr int kCellPadding = 4;
    static constexpr int kLabelColumnMin = 34;
    // Rows beyond these are not drawn: only a stored topic can ask for more, and it gets zeros.
    static constexpr int kMaxRows = 200;
    static inline const QColor kHeaderColor{0xC2, 0x41, 0x0C};

    explicit PdfTablePreview(const PdfTableSettings &settings, QWidget *parent = nullptr);

    // New settings, and new sample exercises for them.
    void setSettings(const PdfTableSettings &settings);
    // The generator of the chains; the screens' one unless set.
    void setGenerator(MisollarGenerator *generator);

    int columnCount() const { return int(m_columns.size()); }
    // Row by row, the label column first, as drawn.
    const QList<QStringList> &rows() const { return m_rows; }
    QString note() const { return m_note; }
    double numberFontSize() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return QSize(120, heightForWidth(120)); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void regenerate();
    int rowHeight() const;
    int tableHeight() const;
    int noteHeight(int width) const;

    PdfTableSettings m_settings;
    MisollarGenerator *m_generator = nullptr;
    QList<QList<int>> m_columns;
    QList<QStringList> m_rows;
    QString m_note;
};
