/*
 * Supplies the fonts, advances, ink bounds and outlines from which formulas are laid out, all at
 * one reference pixel size. Each accessor goes through cache, which registers the KaTeX faces
 * before it builds one QFont per MathFontId. Metrics and outlines are then computed on first
 * request and kept per face and text, with the ink bounds taken from the outline. The caches have
 * no lock and no limit on their size.
 */
#include "formula/render/math_fonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>

#include <array>

namespace mathrender::detail {
namespace {

// Debian's fonts-katex puts the faces here; elsewhere the fallback serif draws the formulas.
const char *const kKatexFolder = "/usr/share/fonts/truetype/katex";

// In order of preference: a later family is consulted only for characters that the earlier ones
// lack.
QStringList fallbackFamilies()
{
    return {QStringLiteral("DejaVu Serif"),     QStringLiteral("Noto Serif"),
            QStringLiteral("Liberation Serif"), QStringLiteral("Times New Roman"),
            QStringLiteral("DejaVu Sans"),      QStringLiteral("Segoe UI")};
}

// Bold and italic are flags on a shared family name, so MainBold and MainItalic both ask for
// KaTeX_Main. The AMS and size faces are requested upright and regular.
QFont makeFont(MathFontId id)
{
    QString family;
    bool bold = false;
    bool italic = false;
    switch (id) {
    case MathFontId::Main:
        family = QStringLiteral("KaTeX_Main");
        break;
    case MathFontId::MainBold:
        family = QStringLiteral("KaTeX_Main");
        bold = true;
        break;
    case MathFontId::MainItalic:
        family = QStringLiteral("KaTeX_Main");
        italic = true;
        break;
    case MathFontId::MathItalic:
        family = QStringLiteral("KaTeX_Math");
        italic = true;
        break;
    case MathFontId::MathBoldItalic:
        family = QStringLiteral("KaTeX_Math");
        bold = true;
        italic = true;
        break;
    case MathFontId::MainBoldItalic:
        family = QStringLiteral("KaTeX_Main");
        bold = true;
        italic = true;
        break;
    case MathFontId::Ams:
        family = QStringLiteral("KaTeX_AMS");
        break;
    case MathFontId::Size1:
        family = QStringLiteral("KaTeX_Size1");
        break;
    case MathFontId::Size2:
        family = QStringLiteral("KaTeX_Size2");
        break;
    case MathFontId::Size3:
        family = QStringLiteral("KaTeX_Size3");
        break;
    case MathFontId::Size4:
        family = QStringLiteral("KaTeX_Size4");
        break;
    }
    QFont font(family);
    QStringList families{family};
    // Characters a face lacks come from the upright text face first, then from a serif.
    if (family != QLatin1String("KaTeX_Main"))
        families << QStringLiteral("KaTeX_Main");
    families << fallbackFamilies();
    font.setFamilies(families);
    font.setPixelSize(int(kRefPixelSize));
    font.setBold(bold);
    font.setItalic(italic);
    font.setKerning(true);
    // Hinting would fit outlines to the pixel grid at the reference size, and they would no longer
    // scale evenly: an advance of 50 at 100 pixels has to mean exactly 8 at 16 pixels.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    return font;
}

// Correct only while Size4 is the last enumerator; a face added after it would index past the
// arrays below.
constexpr int kFontCount = int(MathFontId::Size4) + 1;

// Each array is indexed by the MathFontId value, so one text has separate entries for separate
// faces.
struct FontCache {
    std::array<QFont, kFontCount> fonts;
    std::array<QHash<QString, GlyphInfo>, kFontCount> metrics;
    std::array<QHash<QString, QPainterPath>, kFontCount> paths;
    FontCache()
    {
        for (int i = 0; i < kFontCount; ++i)
            fonts[i] = makeFont(MathFontId(i));
    }
};

FontCache &cache()
{
    // Comes before the static below, so the faces are registered by the time the FontCache
    // constructor creates its fonts.
    ensureMathFonts();
    static FontCache c;
    return c;
}

} // namespace

bool ensureMathFonts()
{
    // Runs once per process, and the result is kept even if it is false. Installed faces are used
    // only if both the Main and the Math family exist.
    static const bool loaded = [] {
        if (QFontDatabase::hasFamily(QStringLiteral("KaTeX_Main")) &&
            QFontDatabase::hasFamily(QStringLiteral("KaTeX_Math")))
            return true;
#if defined(Q_OS_WIN)
        // The Windows folder carries the faces in "data/fonts" beside the program.
        const QDir dir(QCoreApplication::applicationDirPath() + QStringLiteral("/data/fonts"));
#else
        const QDir dir(QString::fromLatin1(kKatexFolder));
#endif
        bool any = false;
        // The load stands to the left of || so that it runs for each file; the other way round,
        // loading would stop after the first success. A missing folder lists no files and gives
        // false.
        for (const QString &file : dir.entryList({QStringLiteral("KaTeX_*.ttf")}, QDir::Files))
            any = QFontDatabase::addApplicationFont(dir.filePath(file)) >= 0 || any;
        return any;
    }();
    return loaded;
}

const QFont &mathFont(MathFontId id)
{
    return cache().fonts[int(id)];
}

// Returns a copy, so the caller's value does not depend on later inserts. A space has an advance
// but null ink, because its outline is empty.
GlyphInfo glyphInfo(MathFontId id, const QString &text)
{
    auto &table = cache().metrics[int(id)];
    const auto found = table.constFind(text);
    if (found != table.cend())
        return *found;
    const QFontMetricsF fm(mathFont(id));
    GlyphInfo info;
    info.advance = fm.horizontalAdvance(text);
    // Outlines give the true ink; the metrics' tight box is rounded to whole pixels.
    info.ink = glyphPath(id, text).boundingRect();
    table.insert(text, info);
    return info;
}

// The reference points into the hash, which may move its entries as it grows, so use or copy it
// before asking for another outline.
const QPainterPath &glyphPath(MathFontId id, const QString &text)
{
    auto &table = cache().paths[int(id)];
    auto found = table.find(text);
    if (found == table.end()) {
        QPainterPath path;
        path.addText(0, 0, mathFont(id), text);
        found = table.insert(text, path);
    }
    return *found;
}

} // namespace mathrender::detail
