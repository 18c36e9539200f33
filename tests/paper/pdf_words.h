/*
 * Turns the output of command-line tools into values a test can compare: words with page numbers
 * and boxes, or a raster page whose regions are measured by colour. Each reading starts its own
 * process through `run` and blocks until it ends or a minute has passed. A tool that cannot be
 * started yields an empty list or a null image, not an error, so callers have to check that there
 * is content.
 */
#pragma once

// Reads a PDF back through poppler: the words with their boxes (pdftotext -bbox) and a page as
// pixels (pdftoppm), so that the tests share nothing with the writer.

#include <QImage>
#include <QList>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace paperpdf {

struct Word {
    int page = 0; // from 1
    QRectF box;   // points, from the page's top left
    QString text;
};

// Only standard output is returned; the exit code and standard error are not looked at.
inline QByteArray run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

inline QString unescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    text.replace(QLatin1String("&#39;"), QLatin1String("'"));
    // The ampersand comes last: "&amp;lt;" has to end as the literal text "&lt;", and replacing it
    // first would turn that into "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

inline QList<Word> words(const QString &file)
{
    const QString xhtml = QString::fromUtf8(
        run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")}));
    // One pattern finds both page starts and words, so the matches arrive in document order and
    // each word belongs to the last page start before it.
    static const QRegularExpression tag(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> found;
    int page = 0;
    for (auto it = tag.globalMatch(xhtml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        const QPointF top(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottom(m.captured(3).toDouble(), m.captured(4).toDouble());
        found.append({page, QRectF(top, bottom), unescape(m.captured(5))});
    }
    return found;
}

inline QList<Word> wordsNamed(const QList<Word> &all, const QString &text)
{
    QList<Word> named;
    for (const Word &word : all)
        if (word.text == text)
            named.append(word);
    return named;
}

// One page at `dpi`, so a point is dpi / 72 pixels.
inline QImage pageImage(const QString &file, int page, int dpi)
{
    QTemporaryDir dir;
    const QString stem = dir.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"), QStringLiteral("-singlefile"),
         QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"), QString::number(page), file,
         stem});
    // With -singlefile the output is the stem plus ".png", without a page number. The picture is
    // loaded before `dir` goes out of scope and removes the file.
    return QImage(stem + QStringLiteral(".png"));
}

// The share of pixels of `area` (in pixels) that pass `test`.
template <typename Test> double share(const QImage &image, const QRectF &area, Test test)
{
    // Rounded outwards to whole pixels, then cut to the picture, so an area outside it counts as
    // empty and gives 0.
    const QRect pixels = area.toAlignedRect().intersected(image.rect());
    if (pixels.isEmpty())
        return 0;
    int hits = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            hits += test(image.pixelColor(x, y)) ? 1 : 0;
    return double(hits) / (pixels.width() * pixels.height());
}

inline bool isDark(const QColor &c)
{
    return c.red() < 70 && c.green() < 70 && c.blue() < 70;
}

inline bool isWhite(const QColor &c)
{
    return c.red() > 235 && c.green() > 235 && c.blue() > 235;
}

} // namespace paperpdf
