// Saves pictures of formulas for a person to look at; nothing here compares pixels.

#include "formula/render/math_formula.h"
#include "formula/render/math_view.h"
#include "key_faces.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

using mathrender::MathFormula;
using mathrender::MathLayout;
using mathrender::MathOptions;
using mathrender::MathStyle;

namespace {

// The environment variable wins; otherwise the pictures go beside the test program. mkpath also
// creates missing parents and accepts a folder that exists. Its result is not checked here, so a
// folder that can't be made shows up as a failed save.
QString outputDir()
{
    QString base = qEnvironmentVariable("TOVREL_TEST_OUTPUT");
    if (base.isEmpty())
        base = QCoreApplication::applicationDirPath() + "/test-output";
    const QString dir = base + "/math_render";
    QDir().mkpath(dir);
    return dir;
}

// Built on the first call and kept for the life of the program, so the reference stays valid.
// Neighbouring literals without a comma between them join into one formula, as in the floor and
// ceiling entry; losing a comma elsewhere would merge two rows.
const QStringList &galleryFormulas()
{
    static const QStringList list = {
        "x^{2}+y^{2}=r^{2}",
        "\\frac{a+b}{c}-\\frac{1}{2}\\cdot\\frac{\\frac{x}{y}}{z}",
        "\\sqrt{x^{2}+1}+\\sqrt[3]{\\frac{a}{b}}",
        "x_{1}{}^{2}+{}_{n}C_{k}+{}_{n}P_{k}",
        "\\vec{a}+\\vec{AB}+\\overline{AB}+\\bar{x}",
        "\\left(\\frac{a}{b}\\right)+\\left[x\\right]+\\left\\{\\frac{1}{x}\\right\\}",
        "\\left|\\frac{x}{2}\\right|+\\left\\lfloor x\\right\\rfloor +\\left\\lceil "
        "\\frac{y}{3}\\right\\rceil ",
        "\\sum_{n=0}^{\\infty}\\frac{1}{n^{2}}=\\frac{\\pi ^{2}}{6}",
        "\\int_{0}^{1}{x^{2}}\\,dx+\\iint_{D}{f}+\\iiint_{V}{g}+\\oint_{C}{h}",
        "\\prod_{k=1}^{n}k=n!",
        "\\lim_{{x} \\to {0}}\\frac{\\sin\\left(x\\right)}{x}=1",
        "\\begin{pmatrix}a&b\\\\c&d\\end{pmatrix}\\begin{pmatrix}x\\\\y\\end{pmatrix}",
        "\\begin{cases}x+y=5\\\\x-y=1\\end{cases}",
        "2H_{2}+O_{2}\\xrightarrow{t}2H_{2}O",
        "\\binom{n}{k}=\\frac{n!}{k!\\left(n-k\\right)!}",
        "\\operatorname{lcm}\\left(a,b\\right)\\cdot\\gcd\\left(a,b\\right)=ab",
        "\\log_{2}8=3,\\ln e=1,\\tan\\left(x\\right)",
        "\\text{Tezlik: }v=\\frac{s}{t}\\quad a\\bmod b",
        "\\textcolor{6C63FF}{\\square}+\\frac{\\square}{x\\textcolor{CC2233}{\\rule{0.06em}{0.9em}}}",
        "f(x)=\\sum_{n=0}^{\\infty}\\frac{f^{(n)}(a)}{n!}(x-a)^n",
        "\u0416\u0443\u0440\u043D\u0430\u043B+H\u2082O+x\u00B2+\u028A\u01B5\u2116",
        "\\alpha+\\beta\\ge\\gamma\\ne\\delta\\approx\\Delta\\Omega\\le\\infty\\pm\\times\\div",
        "\\left(\\begin{matrix}1\\\\2\\\\3\\\\4\\\\5\\\\6\\end{matrix}\\right)\\left\\{\\begin{matrix}"
        "1\\\\2\\\\3\\\\4\\\\5\\\\6\\end{matrix}\\right.",
    };
    return list;
}

// Works in two passes, since the image must have its size before anything is painted. The first
// lays out and measures, the second paints the same layouts from top to bottom.
QImage renderSheet(const QStringList &formulas, MathStyle style, qreal size, bool dark)
{
    const QColor ink = dark ? QColor(0xF2F2F7) : QColor(0x1C1C1E);
    const QColor paper = dark ? QColor(0x1E1E2E) : QColor(0xFFFFFF);
    std::vector<MathLayout> layouts;
    qreal width = 0;
    qreal height = 0;
    const qreal gap = size * 0.8;
    for (const QString &latex : formulas) {
        const MathFormula f = MathFormula::parse(latex);
        layouts.push_back(f.layout(MathOptions{style, size, ink, false}));
        width = std::max(width, layouts.back().width());
        // A row is at least as high as the font size. At size 26 the gap is 20.8, so a formula 18
        // high takes 46.8. The painting loop has to advance by the same sum, or the last rows
        // would run off the sheet.
        height += std::max<qreal>(layouts.back().size().height(), size) + gap;
    }
    QImage image(int(width + 2 * gap), int(height + gap), QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    QPainter p(&image);
    qreal y = gap;
    for (const MathLayout &l : layouts) {
        // A thin bar in the left margin, as tall as the layout says it is, so ink that leaves its
        // measured box can be seen.
        p.fillRect(QRectF(gap / 2, y, 2, l.size().height()), QColor(0x6C63FF));
        l.paint(&p, QPointF(gap, y));
        y += std::max<qreal>(l.size().height(), size) + gap;
    }
    return image;
}

} // namespace

class MathGalleryTest : public QObject {
    Q_OBJECT

private slots:
    // The row's name becomes part of the file name, so it must be unique and valid in a path. The
    // style travels as an int and is cast back in the test.
    void saveGallery_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("dark");
        QTest::newRow("display-light") << int(MathStyle::Display) << false;
        QTest::newRow("display-dark") << int(MathStyle::Display) << true;
        QTest::newRow("inline-light") << int(MathStyle::Text) << false;
        QTest::newRow("inline-dark") << int(MathStyle::Text) << true;
    }
    void saveGallery()
    {
        QFETCH(int, style);
        QFETCH(bool, dark);
        const QImage image = renderSheet(galleryFormulas(), MathStyle(style), 26, dark);
        const QString file = outputDir() + "/gallery-" + QTest::currentDataTag() + ".png";
        QVERIFY(image.save(file));
        // Reads the file back, which also catches one that was written but can't be decoded.
        QVERIFY(!QImage(file).isNull());
    }

    void saveKeyFaces()
    {
        // The keyboard's faces in key-sized views, as the keyboard shows them.
        const QStringList faces = formulaKeyFaces();
        const int columns = 8;
        const QSize key(58, 46);
        QWidget sheet;
        sheet.setStyleSheet("background: white;");
        // With 8 columns, 20 faces give 2 + 1 = 3 rows. A multiple of 8 leaves one spare row,
        // which only adds white space.
        sheet.resize(columns * (key.width() + 6), (int(faces.size()) / columns + 1) * (key.height() + 6));
        for (int i = 0; i < faces.size(); ++i) {
            // The sheet is the parent and deletes the views when it goes out of scope.
            auto *view = new mathrender::MathView(faces[i], MathStyle::Text, &sheet);
            view->setFontSize(17);
            view->setColor(QColor(0x1C1C1E));
            view->setShrinkToFit(true);
            // Cells are 64 by 52 px including the 6 px gap: face 10 is in column 2 of row 1, at
            // (128, 52).
            view->setGeometry((i % columns) * (key.width() + 6), (i / columns) * (key.height() + 6),
                              key.width(), key.height());
            // Checked for each face before the picture is saved, so a failure names the face that
            // did not parse.
            QVERIFY2(!view->hasError(), qPrintable(faces[i]));
        }
        const QString file = outputDir() + "/key-faces.png";
        // grab() renders the widget and its children into a pixmap without the sheet being shown
        // on screen.
        QVERIFY(sheet.grab().save(file));
    }
};

TOVREL_REGISTER_TEST(MathGalleryTest);
#include "math_gallery_tests.moc"
