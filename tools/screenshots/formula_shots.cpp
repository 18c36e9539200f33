// The formula editor on each of its tabs, with a variants popup open, and the formula gallery:
// every key face in a key-sized cell and the renderer's test formulas.
#include "shots.h"

#include "formula/render/math_formula.h"
#include "l10n/locale_controller.h"
#include "math_render/key_faces.h"
#include "screens/formula/formula_editor_screen.h"
#include "screens/formula/formula_keyboard.h"
#include "shell/shell_support.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Makes two kinds of pictures: a gallery of key faces and formulas painted straight into an image,
// and the formula editor shown in a real window. renderFormula needs no backend or signed-in app;
// it builds the window, theme and navigator itself, then steps through the editor's tabs and holds
// down two keys to open their popups. The key presses are mouse events made by press and sent
// directly to the key.
void press(QWidget *key, QEvent::Type type)
{
    const QPointF at = QRectF(key->rect()).center();
    // A release event still names the left button as its cause, but that button is no longer among
    // those held down, hence the different fourth argument.
    QMouseEvent event(type, at, key->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(key, &event);
}

const QStringList &galleryFormulas()
{
    // Built on the first call and kept. Backslashes are doubled for C++, so the four in a row
    // inside the matrix become the two that end a row in LaTeX.
    static const QStringList list = {
        "x^{2}+y^{2}=r^{2}",
        "\\frac{a+b}{c}-\\frac{\\frac{x}{y}}{z}",
        "\\sqrt{x^{2}+1}+\\sqrt[3]{\\frac{a}{b}}",
        "\\int_{0}^{1}{x^{2}}dx+\\oint_{C}{f}",
        "\\sum_{n=0}^{\\infty}\\frac{1}{n^{2}}=\\frac{\\pi ^{2}}{6}",
        "\\lim_{{x} \\to {0}}\\frac{\\sin\\left(x\\right)}{x}=1",
        "\\begin{pmatrix}a&b&c\\\\d&e&f\\\\g&h&i\\\\j&k&l\\\\m&n&o\\end{pmatrix}",
        "\\begin{cases}x+y=5\\\\x-y=1\\end{cases}",
        "f^{2}{}'(x)+x^{2}{}'",
        "f(x)=\\sum_{n=0}^{\\infty }{\\frac{f^{(n)}(a)}{n!}}(x-a)^{n}",
    };
    return list;
}

bool saveGallery(const ShotVariant &look)
{
    const bool dark = look.dark;
    // QColor made from such a number takes only red, green and blue and is fully opaque, so no
    // alpha is needed.
    const QColor ink = dark ? QColor(0xF2F2F7) : QColor(0x1C1C1E);
    const QColor paper = dark ? QColor(0x1E1E2E) : QColor(0xFFFFFF);
    const QColor key = dark ? QColor(0x2A2A3C) : QColor(0xF2F1FF);
    const QStringList faces = formulaKeyFaces();
    const int columns = 8;
    const QSizeF cell(70, 58);
    // Rounds up so that a part-filled last row gets its space: 20 faces in 8 columns give (20 + 7)
    // / 8 = 3 rows.
    const int faceRows = int(faces.size() + columns - 1) / columns;
    // The formulas are laid out before the image exists, because its height depends on theirs. The
    // layouts are kept and painted later without parsing again.
    std::vector<mathrender::MathLayout> layouts;
    qreal formulasHeight = 0;
    for (const QString &latex : galleryFormulas()) {
        layouts.push_back(
            mathrender::MathFormula::parse(latex).layout({mathrender::MathStyle::Display, 26, ink, false}));
        formulasHeight += layouts.back().size().height() + 18;
    }
    // The width is 8 * 76 + 12 = 620 pixels. The height adds 64 per row of faces, the formulas
    // with a gap of 18 after each, and 30 for the margins. The painting below steps by the same
    // amounts, so a change to one needs the other.
    QImage image(int(columns * (cell.width() + 6) + 12),
                 int(faceRows * (cell.height() + 6) + formulasHeight + 30),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(paper);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < faces.size(); ++i) {
        // Face 10 lands in column 2 of row 1, so its box starts at x = 6 + 2 * 76 = 158 and y = 6
        // + 64 = 70.
        const QRectF box(6 + (i % columns) * (cell.width() + 6), 6 + (i / columns) * (cell.height() + 6),
                         cell.width(), cell.height());
        p.setPen(Qt::NoPen);
        p.setBrush(key);
        p.drawRoundedRect(box, 10, 10);
        paintKeyFace(p, box, faces[i], MathKeyButton::kFacePx, ink);
    }
    qreal y = 12 + faceRows * (cell.height() + 6);
    for (const auto &l : layouts) {
        l.paint(&p, QPointF(12, y));
        y += l.size().height() + 18;
    }
    p.end();
    const QString path =
        look.folder + QStringLiteral("/formula_gallery_") + (dark ? "dark" : "light") + ".png";
    const bool ok = image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

int renderFormula(const ShotVariant &look)
{
    setAnimationsEnabled(false);
    LocaleController::instance().setLocale(look.language);
    int failures = 0;
    // The gallery's file name tells only dark from light, so looks that differ just in language or
    // size would write over each other's file. The condition keeps it to the wide Uzbek ones.
    if (look.language == QLatin1String("uz") && look.size.width() > 1000)
        failures += !saveGallery(look);
    // The window lives on the stack and owns the theme, the layout and the navigator, so they all
    // go with it when the function returns.
    QWidget window;
    auto *theme = new ThemeScope(&window);
    theme->setTheme(look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme(), false);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *navigator = new Navigator;
    layout->addWidget(navigator);
    window.resize(look.size);
    window.show();
    auto *editor = new FormulaEditorScreen(QStringLiteral("\\frac{d}{dx}\\left(x^{2}+\\sqrt{x}\\right)=2x"));
    navigator->push(editor);
    // A condition that is never true turns the wait into a plain pause of 50 ms.
    shell::waitUntil([] { return false; }, 50);
    for (int tab = 0; tab < 5; ++tab) {
        editor->selectTab(tab);
        shell::waitUntil([] { return false; }, 30);
        failures += !look.save(&window, QStringLiteral("formula_editor_tab%1").arg(tab));
    }
    // A long press on "x" of the first tab and on the integral key.
    for (const auto &[tab, index, name] : {std::tuple{0, 13, "x"}, {4, 2, "integral"}}) {
        editor->selectTab(tab);
        shell::waitUntil([] { return false; }, 30);
        // The number is the key's position in the keyboard's list, which is read again after each
        // change of tab. A change in the order of the keys means changing the pairs above.
        MathKeyButton *key = editor->keyboard()->buttons().at(size_t(index));
        press(key, QEvent::MouseButtonPress);
        // The popup belongs to a long press, so the key stays pressed until it opens, for at most
        // 2 seconds. The release is sent only after the picture.
        shell::waitUntil([key] { return key->popup() != nullptr; }, 2000);
        failures += !look.save(&window, QStringLiteral("formula_editor_popup_%1").arg(QLatin1String(name)));
        press(key, QEvent::MouseButtonRelease);
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(formula, renderFormula);
