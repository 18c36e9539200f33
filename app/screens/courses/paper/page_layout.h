#pragma once

#include "screens/courses/paper/question_data.h"
#include "screens/courses/paper/variant_plan.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <variant>

class QPainter;

// The A4 pages of a paper test, drawn with a painter onto any device, so the composer's preview,
// the off-screen capture and the PDF are one drawing. A page is W units wide and spans 210 mm.
namespace paperlayout {
inline constexpr double kPrintWidth = 595;
inline constexpr double kPrintHeight = 841.5;
inline constexpr double kMmPerPoint = 0.35277777777777775;
inline constexpr double kPageWidthMm = 210;
inline constexpr double kPageHeightMm = 297;
// Fixed measures, in units at every W.
inline constexpr double kCellGap = 18;       // between option cells
inline constexpr double kOptionsIndent = 22; // of options and answer areas
inline constexpr double kLeastMeasure = 20;  // narrowest text column of a body or a cell
inline constexpr double kLeastWrapWidth = 10;
inline constexpr double kOptionsTop = 2;
inline constexpr double kAnswerTop = 8;

// The composer's page column: at most 850 wide, padded by 16 on each side.
double screenPageWidth(double viewportWidth);

// Pages are laid out anew at every change of the composer; a picture decoded once is kept by its
// bytes, so a layout finds it instead of decoding it again on the window's thread. A worker that
// has just decoded a picture hands it over here.
void rememberPicture(const QByteArray &bytes, const QImage &image);
} // namespace paperlayout

enum class WatermarkMode { Single, Multiple };

// The composer's layout settings; the dialogs keep them within their ranges.
struct PaperLayoutSettings {
    double marginTopMm = 20;
    double marginBottomMm = 20;
    double marginLeftMm = 20;
    double marginRightMm = 20;
    double columnGapMm = 10;
    double questionGapMm = 6;
    double pageNumberOffsetMm = 8;
    double fontSizePt = 12;
    bool showAnswers = false;
    bool pageNumbers = true;
    bool watermarkEnabled = false;
    QString watermarkText;
    WatermarkMode watermarkMode = WatermarkMode::Single;
    // The watermark when its text is blank: the teacher's full name.
    QString teacherName;
};

// A free text block, printed before the question it is anchored to.
struct PaperTextBlock {
    QString id; // "txt_" and the composer's counter
    QString text;
    std::optional<QString> beforeQuestionId;
    double fontSize = 14; // points, 8..24
};

using PaperItem = std::variant<PaperTextBlock, QuestionData>;

// Each question preceded by the blocks anchored to it, in the order they were added; blocks
// without an anchor, or anchored to a question not in the list, follow the last question.
QList<PaperItem> buildRenderItems(const QList<QuestionData> &questions, const QList<PaperTextBlock> &blocks);

struct PageGeometry {
    double width = 0;
    double k = 0; // units per millimetre
    double height = 0;
    double f = 0; // the base font size in units
    double gap = 0;
    double columnWidth = 0;
    double columnHeight = 0;

    static PageGeometry of(const PaperLayoutSettings &settings, double width);
    double units(double mm) const { return mm * k; }
    double pointsToUnits(double points) const { return points * paperlayout::kMmPerPoint * k; }
};

// An option's cell: its width and its image's drawn size (0 without an image).
struct VariantSlot {
    double slotWidth = 0;
    double imageWidth = 0;
    double imageHeight = 0;
};

struct ImageSize {
    double height = 0;
    double width = 0;
    bool operator==(const ImageSize &) const = default;
};

// The height of `text` wrapped at `maxWidth` (10 at least) in the print face, as it is drawn:
// fractions stacked, lines 1.2 sizes high or as high as their fractions.
double wrappedHeight(const QString &text, double maxWidth, double size, bool italic = false,
                     bool bold = false);

// Option columns for these texts in an options area `width` wide: 4 (or fewer options) when all
// fit on one line, else half as many, else 1.
int decideVariantCols(const QStringList &texts, double width, double f);
// The same, but at most 2 when an option has a picture.
int variantColsFor(const QuestionData &question, double width, double f);
QList<VariantSlot> computeVariantSlots(const QuestionData &question, double width, double f, double k);
ImageSize questionImageSize(const QuestionData &question, double bodyWidth, double k);
ImageSize userSizedImage(double ratio, double widthMm, double available, double k);

// The height an item takes in a column `columnWidth` wide: exactly what drawing it covers.
double estimateHeight(const PaperItem &item, double columnWidth, double f, double k, bool showAnswers);

// One page of a plan: indexes of the items in each column.
struct PlannedPage {
    QList<int> left;
    QList<int> right;
    bool operator==(const PlannedPage &) const = default;
};
// Fills left columns, then right ones, in flow order; an item taller than a column goes alone into
// an empty one. Always at least one page.
QList<PlannedPage> buildPlan(const QList<double> &heights, double columnHeight, double gap);

enum class PageFlavour { Screen, Print };

// The on-screen page's frame colours and the empty-document hint, from the composer's theme.
struct ScreenLook {
    QColor divider;
    QColor hint;
    QFont hintFont;
    static ScreenLook light();
};

// The pages of one document at one width: the composer's preview, or one printed variant. Decodes
// its pictures when made, so it may be made on a worker thread and painted on any.
class PaperPages {
public:
    struct Options {
        PageFlavour flavour = PageFlavour::Screen;
        // A printed variant: its sheet number on every page, and its shuffled, renumbered
        // questions in the question positions of the flow.
        const PlannedVariant *variant = nullptr;
        std::optional<ScreenLook> look;
    };
    // One placed item, in page units.
    struct Placed {
        int item = 0;
        QRectF box;
        bool operator==(const Placed &) const = default;
    };

    PaperPages(const QList<QuestionData> &questions, const QList<PaperTextBlock> &blocks,
               const PaperLayoutSettings &settings, double width, const Options &options);
    PaperPages(const QList<QuestionData> &questions, const QList<PaperTextBlock> &blocks,
               const PaperLayoutSettings &settings, double width)
        : PaperPages(questions, blocks, settings, width, Options())
    {
    }

    int pageCount() const { return int(m_plan.size()); }
    const PageGeometry &geometry() const { return m_geometry; }
    const QList<PaperItem> &items() const { return m_items; }
    const QList<PlannedPage> &plan() const { return m_plan; }
    double itemHeight(int item) const { return m_heights.value(item); }
    QList<Placed> placed(int page) const;
    // The pictures on a page, in page units, keyed by question id and "#q" for the question's,
    // "#v" and the option's index for an option's.
    struct PlacedImage {
        QString key;
        QRectF box;
    };
    QList<PlacedImage> images(int page) const;
    // W by H in print; on screen at least H, taller when an item taller than a column is on it.
    QSizeF pageSize(int page) const;
    // How far the on-screen shadow reaches past the page box.
    static QMarginsF shadowMargins();
    // Numbers of the questions taller than a column: they stand alone and run past its bottom.
    const QList<int> &oversizedQuestions() const { return m_oversized; }

    // Page `page` with its top left at the painter's origin, in units.
    void paint(QPainter &painter, int page) const;
    // A page as a picture of `pixelsPerUnit` pixels per unit; on screen with its shadow around it.
    QImage render(int page, double pixelsPerUnit) const;
    // Every page as a vector A4 page, the layout filling the sheet.
    QByteArray toPdf() const;

private:
    void paintItem(QPainter &painter, int item, QPointF origin) const;

    PaperLayoutSettings m_settings;
    PageGeometry m_geometry;
    PageFlavour m_flavour;
    std::optional<int> m_sheetNumber;
    ScreenLook m_look;
    QList<PaperItem> m_items;
    QList<double> m_heights;
    QList<PlannedPage> m_plan;
    QList<int> m_oversized;
    // Decoded pictures per item: the question's, then one per option (null where none or unreadable).
    QList<QImage> m_questionImages;
    QList<QList<QImage>> m_optionImages;
};

// The warning the print flow shows for questions that do not fit on a page.
QString oversizedQuestionsWarning(const QList<int> &numbers);
