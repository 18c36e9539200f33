#pragma once

// Formulas inside rich text: inline objects of a QTextDocument, one object character each, drawn
// by the math renderer and centred on their line. The chemistry field draws them as tinted chips
// that open the formula editor when tapped; the read-only display draws the bare formula.

#include "formula/render/math_formula.h"

#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextObjectInterface>

#include <functional>
#include <optional>

class QTextCursor;
class QTextDocument;
class QWidget;

namespace rich {

inline constexpr int kFormulaObjectType = QTextFormat::UserObject + 1;
inline constexpr int kFormulaLatexProperty = QTextFormat::UserProperty + 1;

// The format of a formula character: the object type, its LaTeX, and the text formats of `base`.
QTextCharFormat formulaFormat(const QString &latex, const QTextCharFormat &base = {});
// Inserts one formula at the cursor, replacing its selection.
void insertFormula(QTextCursor &cursor, const QString &latex, const QTextCharFormat &base = {});
// The LaTeX of the formula at `position`, or nothing when no formula stands there.
std::optional<QString> formulaAt(const QTextDocument *document, int position);
// The position of the formula whose drawn box holds `point` (document coordinates), or -1.
int formulaHit(const QTextDocument *document, const QPointF &point);

// What one formula draws: the renderer's picture, or its source text when the renderer cannot lay
// it out, or nothing for a blank formula.
class FormulaFace {
public:
    struct Look {
        mathrender::MathOptions math;
        QFont fallbackFont;
        QColor fallbackColor;
        // What a blank formula shows; none takes no room.
        QString blankText;
        QFont blankFont;
        QColor blankColor;
    };
    FormulaFace(const QString &latex, const Look &look);

    bool isBlank() const { return m_blank; }
    bool isFallback() const { return m_fallback; }
    QSizeF size() const;
    void paint(QPainter *painter, const QPointF &topLeft) const;

private:
    bool m_blank = false;
    bool m_fallback = false;
    QString m_source;
    Look m_look;
    mathrender::MathLayout m_layout;
};

// How much the drawn box of a formula is lengthened below its content, twice this, so that the
// content's middle stands on the middle of the line's letters.
qreal lineMiddleLift(const QTextCharFormat &format, const QTextDocument *document);

// Shared base of the two ways of drawing: registers itself as the document layout's handler of
// formula objects.
class FormulaObject : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    // Registers on `document`, owned by it.
    static void install(FormulaObject *handler, QTextDocument *document);

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override;
    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *document, int position,
                    const QTextFormat &format) override;

protected:
    explicit FormulaObject(QWidget *context);
    virtual FormulaFace face(const QString &latex, const QTextCharFormat &format) const = 0;
    // Room around the face (the chip's padding); none by default.
    virtual QMarginsF padding() const { return {}; }
    virtual void paintBackground(QPainter *, const QRectF &) const {}

    QPointer<QWidget> m_context; // whose palette colours the formula
};

} // namespace rich

// The chemistry field's formula: a small chip tinted violet holding the formula at 16 px in the
// primary text colour ("formula" in the hint colour while blank, the red monospace source when it
// does not render). A tap on the chip asks for the formula to be edited.
class FormulaEmbedBuilder : public rich::FormulaObject {
    Q_OBJECT
public:
    static constexpr double kMathPx = 16;
    static constexpr double kNotePx = 13;
    static constexpr double kPadX = 5;
    static constexpr double kPadY = 2;
    static constexpr double kRadius = 6;
    static constexpr double kFillOpacity = 0.08;
    static constexpr double kBorderOpacity = 0.35;

    using EditCallback = std::function<void(int position)>;
    FormulaEmbedBuilder(QWidget *context, EditCallback onEdit);

    // Calls the edit callback when `point` (document coordinates) is on a formula's chip.
    bool tap(const QTextDocument *document, const QPointF &point) const;

protected:
    rich::FormulaFace face(const QString &latex, const QTextCharFormat &format) const override;
    QMarginsF padding() const override { return {kPadX, kPadY, kPadX, kPadY}; }
    void paintBackground(QPainter *painter, const QRectF &box) const override;

private:
    EditCallback m_onEdit;
};
