/*
 * Turns exported workbooks and PDFs into plain values that tests can compare, by running
 * command-line tools and picking their output apart. Each reader goes through run(), which hands
 * back standard output, so a tool that prints nothing leads to empty or zero results and not to an
 * exception. readWorkbook collects shared strings and styles before it reads the sheet, because
 * cells refer to both by index. The PDF readers do not depend on one another: each starts its tool
 * anew on every call, and pages count from 1.
 */
#pragma once

// Readers of exported files that share nothing with the writers: the workbook through `unzip` and
// an XML parser, the PDF through poppler's command-line tools.

#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace readers {

// Blocks for up to 30 seconds. When exitCode is given, it receives -1 if the tool crashed and the
// tool's own code otherwise. Standard error is not part of the result.
inline QByteArray run(const QString &program, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// A cell after its shared string has been looked up: text holds the words, not the index. style is
// a position in Workbook::styles.
struct XCell {
    QString kind; // "s" shared text, "n" number
    QString text;
    int style = 0;
};

// A cell format with its font, fill and border ids already followed, so tests can ask about looks
// without knowing the indices.
struct XStyle {
    bool bold = false;
    double size = 0;
    QString fill; // "#RRGGBB" or empty
    // Judged by the left edge.
    bool thinBorder = false;
    QString color; // the font's "#RRGGBB", or empty
};

struct Workbook {
    // Stays false when the archive test fails; after that it depends on the workbook, styles and
    // sheet XML being well formed.
    bool ok = false;
    QStringList sheets;
    QStringList merges;
    QHash<QString, XCell> cells; // "A1" → cell
    QList<XStyle> styles;        // by cell format index
    QStringList parts;

    // Unknown references do not fail. A missing cell reads as a default XCell, so styleOf gives
    // the format at index 0 and text gives an empty string; look in cells to tell a missing cell
    // from a blank one.
    XStyle styleOf(const QString &ref) const { return styles.value(cells.value(ref).style); }
    QString text(const QString &ref) const { return cells.value(ref).text; }
};

// The -p option writes the entry's bytes to standard output with nothing around them. A name that
// is not in the archive gives empty bytes.
inline QByteArray part(const QString &file, const QString &name)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
}

inline Workbook readWorkbook(const QString &file)
{
    Workbook book;
    int code = 0;
    // Checks the archive's entries against their checksums before anything is parsed; on failure
    // the caller gets an empty book with ok false.
    const QByteArray test = run(QStringLiteral("unzip"), {QStringLiteral("-tq"), file}, &code);
    if (code != 0)
        return book;
    // Lists one entry name per line. The newline at the end leaves an empty piece, which is
    // skipped.
    for (const QByteArray &line : run(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file}).split('\n'))
        if (!line.isEmpty())
            book.parts << QString::fromUtf8(line);

    QXmlStreamReader workbook(part(file, QStringLiteral("xl/workbook.xml")));
    while (!workbook.atEnd())
        if (workbook.readNext() == QXmlStreamReader::StartElement &&
            workbook.name() == QLatin1String("sheet"))
            book.sheets << workbook.attributes().value(QLatin1String("name")).toString();

    // One string per si element, in file order, because a cell refers to its text by position.
    // Formatted text is split over several t elements, so they are appended: runs "Ab" and "cd"
    // become the single entry "Abcd".
    QStringList shared;
    QXmlStreamReader sst(part(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!sst.atEnd()) {
        sst.readNext();
        if (sst.isStartElement() && sst.name() == QLatin1String("si"))
            shared << QString();
        if (sst.isStartElement() && sst.name() == QLatin1String("t"))
            shared.last() += sst.readElementText();
    }

    // Styles: fonts, fills, borders, then the cell formats that point at them.
    struct XFont {
        bool bold = false;
        double size = 0;
        QString color;
    };
    QList<XFont> fonts;
    QStringList fills;
    QList<bool> borders;
    QXmlStreamReader styles(part(file, QStringLiteral("xl/styles.xml")));
    // The last of fonts, fills or borders to be opened. Element names repeat between them: a
    // border edge can hold a color too, and without this check it would overwrite the colour of
    // the last font.
    QString section;
    // xf elements also occur under cellStyleXfs. Cells index the ones in cellXfs, so counting the
    // others would shift every style.
    bool inXfs = false;
    while (!styles.atEnd()) {
        styles.readNext();
        // A view into the reader, good until the next readNext(), so it is used within this pass
        // alone.
        const QStringView name = styles.name();
        // Colours are written with alpha in front, and the last six digits are kept: FF10B981
        // becomes #10B981. A font colour given without rgb, such as a theme colour, leaves the
        // field empty.
        if (styles.isStartElement()) {
            if (name == QLatin1String("fonts") || name == QLatin1String("fills") ||
                name == QLatin1String("borders"))
                section = name.toString();
            else if (name == QLatin1String("cellXfs"))
                inXfs = true;
            else if (name == QLatin1String("font") && section == QLatin1String("fonts"))
                fonts.append(XFont());
            else if (name == QLatin1String("b") && section == QLatin1String("fonts"))
                fonts.last().bold = true;
            else if (name == QLatin1String("sz") && section == QLatin1String("fonts"))
                fonts.last().size = styles.attributes().value(QLatin1String("val")).toDouble();
            else if (name == QLatin1String("color") && section == QLatin1String("fonts") &&
                     styles.attributes().hasAttribute(QLatin1String("rgb")))
                fonts.last().color =
                    QLatin1Char('#') + styles.attributes().value(QLatin1String("rgb")).toString().right(6);
            else if (name == QLatin1String("fill"))
                fills << QString();
            else if (name == QLatin1String("fgColor") && section == QLatin1String("fills"))
                fills.last() =
                    QLatin1Char('#') + styles.attributes().value(QLatin1String("rgb")).toString().right(6);
            else if (name == QLatin1String("border"))
                borders.append(false);
            else if ((name == QLatin1String("left")) && section == QLatin1String("borders"))
                borders.last() = styles.attributes().value(QLatin1String("style")) == QLatin1String("thin");
            else if (name == QLatin1String("xf") && inXfs) {
                // The ids can be followed at once because the format puts fonts, fills and borders
                // ahead of cellXfs. A missing id counts as 0, and one out of range gives a default
                // value.
                const auto a = styles.attributes();
                XStyle s;
                const auto font = fonts.value(a.value(QLatin1String("fontId")).toInt());
                s.bold = font.bold;
                s.size = font.size;
                s.color = font.color;
                s.fill = fills.value(a.value(QLatin1String("fillId")).toInt());
                s.thinBorder = borders.value(a.value(QLatin1String("borderId")).toInt());
                book.styles.append(s);
            }
        } else if (styles.isEndElement() && name == QLatin1String("cellXfs")) {
            inXfs = false;
        }
    }

    // Cells and merges come from the first worksheet part, whereas sheets above lists the names of
    // all of them.
    QXmlStreamReader sheet(part(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            ref = sheet.attributes().value(QLatin1String("r")).toString();
            XCell cell;
            // The format lets a number go without a type, so a missing t is recorded as "n". Other
            // types are kept as written.
            cell.kind = sheet.attributes().hasAttribute(QLatin1String("t"))
                            ? sheet.attributes().value(QLatin1String("t")).toString()
                            : QStringLiteral("n");
            cell.style = sheet.attributes().value(QLatin1String("s")).toInt();
            // Stored before a value is seen, so a cell that has a style but no content is still in
            // the book, with empty text.
            book.cells.insert(ref, cell);
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            const QString value = sheet.readElementText();
            // v is a child of c, so ref still names the cell just inserted. For kind "s" the value
            // is an index: "3" picks the fourth shared string.
            XCell &cell = book.cells[ref];
            cell.text = cell.kind == QLatin1String("s") ? shared.value(value.toInt()) : value;
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("mergeCell")) {
            book.merges << sheet.attributes().value(QLatin1String("ref")).toString();
        }
    }
    // A reader given no bytes reports a premature end, so a missing workbook, styles or sheet part
    // also leaves ok false.
    book.ok = !sheet.hasError() && !styles.hasError() && !workbook.hasError();
    return book;
}

struct PdfInfo {
    int pages = 0;
    double width = 0;
    double height = 0;
};

// A field whose line is not found in the output stays 0. For example, "Page size: 595 x 842 pts"
// gives width 595 and height 842, in points.
inline PdfInfo pdfInfo(const QString &file)
{
    PdfInfo info;
    const QString text = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {file}));
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpression size(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    if (const auto m = pages.match(text); m.hasMatch())
        info.pages = m.captured(1).toInt();
    if (const auto m = size.match(text); m.hasMatch()) {
        info.width = m.captured(1).toDouble();
        info.height = m.captured(2).toDouble();
    }
    return info;
}

// The text of one page, in reading order.
inline QString pdfPageText(const QString &file, int page)
{
    // Giving -f and -l the same number confines the tool to one page, and the closing "-" sends
    // the text to standard output, which is what run() returns.
    return QString::fromUtf8(run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                  QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")}));
}

// One word of a page as pdftotext places it, in points from the page's top left corner.
struct PdfWord {
    QString text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // Serves checks of horizontal centring: a word from 100 to 140 has its centre at 120.
    double centreX() const { return (xMin + xMax) / 2; }
};

inline QList<PdfWord> pdfWords(const QString &file, int page)
{
    const QString html =
        QString::fromUtf8(run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                               QStringLiteral("-l"), QString::number(page), file, QStringLiteral("-")}));
    // Compiled once and shared by later calls. The tool escapes "<" inside a word, so the text
    // group can simply stop at the next one.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString text = m.captured(5);
        // The ampersand has to come last. "&amp;lt;" stands for the literal text "&lt;"; undoing
        // the ampersand first would turn it into "<".
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        words.append({text, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                      m.captured(4).toDouble()});
    }
    return words;
}

// "name emb" per font line of pdffonts.
inline QStringList pdfFonts(const QString &file)
{
    QStringList fonts;
    const QStringList lines =
        QString::fromUtf8(run(QStringLiteral("pdffonts"), {file})).split(QLatin1Char('\n'));
    // The first two lines are the column headings and the dashes under them.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Counted from the end, because the type column may contain a space. "ABCDEF+Sans CID
        // TrueType Identity-H yes yes yes 12 0" has nine fields, and index 9 - 5 = 4 is the emb
        // column. Short lines, such as the empty last one, are skipped.
        if (fields.size() >= 5)
            fonts << fields.first() + QLatin1Char(' ') + fields[fields.size() - 5];
    }
    return fonts;
}

// The page rendered at 72 dpi, so one pixel is one point.
inline QImage pdfPageImage(const QString &file, int page)
{
    // The directory goes away when the function returns; by then QImage has read the pixels into
    // memory.
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    // With -singlefile the tool writes exactly stem.png, with no page number in the name. If no
    // file is produced, the returned image is null.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), file,
         stem});
    return QImage(stem + QStringLiteral(".png"));
}

} // namespace readers
