// The printed paper-test pages: answer sheets of 30 and 120 questions, one, two and four to a
// page, a page of the answer-key document, and two laid-out test pages as printed and as the
// composer shows them. They follow neither theme nor language, so they
// are drawn once, at full size.
#include "shots.h"

#include "formula/readable_math.h"
#include "screens/courses/paper/answer_key_block.h"
#include "screens/courses/paper/answer_sheet.h"
#include "screens/courses/paper/page_layout.h"
#include "screens/courses/paper/paper_random.h"
#include "screens/courses/paper/test_toplam_yozish_screen.h"
#include "screens/courses/paper/variant_plan.h"
#include "shell/shell_support.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Pixels per page unit, used both for the answer sheets and for the printed layout: a layout 595
// units wide becomes 1190 pixels.
constexpr double kPixelsPerUnit = 2;

// Writes straight into the look's folder under the bare name. Theme, language and size are not
// part of the name, so a second call with the same name replaces the first file. A null image is
// reported as FAILED, which is how the empty results of answerKeyPage() and layoutPage() get
// counted.
bool savePage(const ShotVariant &look, const QImage &image, const QString &name)
{
    const QString path = look.folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = !image.isNull() && image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

// Draws the sheet directly, without going through a PDF. The image is sized from the page's own
// width and height, and the painter is scaled by the same factor, so paint() can work in page
// units throughout.
QImage sheetPage(int questions, int options, int perPage)
{
    AnswerSheetPage page;
    page.questionCount = questions;
    page.optionCount = options;
    page.sheetsPerPage = perPage;
    QImage image(qRound(page.width * kPixelsPerUnit), qRound(page.height * kPixelsPerUnit),
                 QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the paper has to be filled in before anything is
    // drawn.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(kPixelsPerUnit, kPixelsPerUnit);
    page.paint(painter);
    return image;
}

QuestionData sampleQuestion(int i)
{
    QuestionData q;
    q.id = QStringLiteral("q_%1").arg(i);
    q.number = i + 1;
    // Mixes the kinds of question by remainder. Among the 25 used, i = 8 and 17 are written, that
    // is numbers 9 and 18, while i = 3 and 14 have several right answers, numbers 4 and 15. The
    // rest have one right option, which moves on with i % 4.
    q.isChoice = i % 9 != 8;
    if (q.isChoice) {
        q.variants = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        q.correctIndex = i % 4;
        q.multiChoice = i % 11 == 3;
        if (q.multiChoice)
            q.correctIndexes = {0, 2};
    }
    return q;
}

// Goes the whole way from questions to a shuffled plan, a PDF on disk and a raster of its first
// page. Each step that can fail ends in a null image, which savePage() then counts.
QImage answerKeyPage()
{
    QList<QuestionData> questions;
    for (int i = 0; i < 25; ++i)
        questions.append(sampleQuestion(i));
    // A fixed seed makes the six sheets come out the same on each run, so two runs can be compared
    // picture by picture.
    const auto random = RandomSource::seeded(2026);
    const std::optional<VariantPlan> plan = planVariants(questions, 6, *random);
    if (!plan)
        return {};
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("keys.pdf")));
    if (!pdf.open(QIODevice::WriteOnly))
        return {};
    pdf.write(encodeAnswerKeyPdf(QStringLiteral("9-A, kimyo (Кимё)"), plan->keys()));
    // Closing flushes the buffered bytes; the external program below opens the file by name and
    // would otherwise find it incomplete.
    pdf.close();
    // A PDF point is 1/72 inch, so 144 dpi is two pixels to the point. `-singlefile` fixes the
    // output name as page.png, which the return below relies on.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), pdf.fileName(),
                       dir.filePath(QStringLiteral("page"))});
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

// Marks a fraction inside ordinary text: start mark, numerator, bar, denominator, end mark. The
// result is a plain string, so it can be joined with other text, as the question texts below do.
QString fraction(const QString &numerator, const QString &denominator)
{
    return ReadableMath::kFractionStart + numerator + ReadableMath::kFractionBar + denominator +
           ReadableMath::kFractionEnd;
}

// Encodes a small drawing as PNG bytes, the form in which the questions carry their pictures. The
// 12 pixel inset keeps the 4 pixel outline of the ellipse clear of the edges.
QByteArray picture(QSize size, QColor fill, QColor line)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(fill);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(line, 4));
    painter.drawEllipse(QRectF(image.rect()).adjusted(12, 12, -12, -12));
    painter.drawLine(image.rect().bottomLeft(), image.rect().topRight());
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fills the three per-option picture lists to the same length as `variants`, with no picture, an
// aspect of 1 and no width. Code that later puts a picture on option 0 or 1 by index depends on
// those entries being there. With no options the lists stay empty.
QuestionData layoutQuestion(int number, const QString &text, QStringList options, int correct)
{
    QuestionData q;
    q.id = QStringLiteral("q_%1").arg(number);
    q.number = number;
    q.text = text;
    q.variants = std::move(options);
    q.correctIndex = correct;
    for (qsizetype i = 0; i < q.variants.size(); ++i) {
        q.variantImages.append(std::nullopt);
        q.variantImageAspects.append(1);
        q.variantImageWidthsMm.append(std::nullopt);
    }
    return q;
}

// A test of fractions, pictures, written answers and text blocks filling two pages.
void layoutDocument(QList<QuestionData> &questions, QList<PaperTextBlock> &blocks)
{
    const QString half = fraction(QStringLiteral("1"), QStringLiteral("2"));
    // The value is two thirds, not one: the first question adds 1/2 and 2/3, which gives 7/6, the
    // option at index 2 in the default case below.
    const QString third = fraction(QStringLiteral("2"), QStringLiteral("3"));
    const QStringList texts = {
        QStringLiteral("Hisoblang: ") + half + QStringLiteral(" + ") + third + QStringLiteral(" = ?"),
        QStringLiteral("Uchburchakning burchaklari yig'indisi necha gradus?"),
        QStringLiteral("Rasmda ko'rsatilgan shaklning yuzini toping, agar tomoni 4 sm bo'lsa."),
        QStringLiteral("Tenglamani yeching: ") + fraction(QStringLiteral("x"), QStringLiteral("4")) +
            QStringLiteral(" = 3"),
        QStringLiteral("O'zbekistonning poytaxti qaysi shahar?"),
        QStringLiteral("Qaysi son tub son hisoblanadi?"),
    };
    // The number runs on through the rounds: five rounds of six texts give 30 questions with ids
    // q_1 to q_30. The text blocks at the end refer to these ids.
    int number = 0;
    for (int round = 0; round < 5; ++round) {
        for (int t = 0; t < texts.size(); ++t) {
            ++number;
            QuestionData q;
            switch (t) {
            case 1:
                q = layoutQuestion(number, texts[t],
                                   {QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270"),
                                    QStringLiteral("360")},
                                   1);
                break;
            case 2:
                q = layoutQuestion(number, texts[t],
                                   {QStringLiteral("16 sm²"), QStringLiteral("8 sm²"),
                                    QStringLiteral("12 sm²"), QStringLiteral("4 sm²")},
                                   0);
                q.imageBytes = picture(QSize(320, 200), QColor(0xE0, 0xF2, 0xFE), QColor(0x1D, 0x4E, 0xD8));
                // The aspect is width over height and has to agree with the 320 by 200 picture
                // made above: 320 / 200 = 1.6.
                q.imageAspect = 1.6;
                // Odd rounds fix the width at 40 mm, which concerns questions 9 and 21; questions
                // 3, 15 and 27 leave it unset, so both ways of sizing a picture appear.
                if (round % 2)
                    q.imageWidthMm = 40;
                break;
            case 3:
                // A written question has no options, so its correct index is -1. layoutQuestion()
                // does not touch `isChoice`, which is why it is cleared here.
                q = layoutQuestion(number, texts[t], {}, -1);
                q.isChoice = false;
                q.writtenAnswer = QStringLiteral("x = 12");
                break;
            case 4:
                q = layoutQuestion(number, texts[t],
                                   {QStringLiteral("Samarqand"), QStringLiteral("Toshkent"),
                                    QStringLiteral("Buxoro"), QStringLiteral("Xiva")},
                                   1);
                break;
            case 5:
                // The first two options have no text because pictures take their place. The 160.0
                // keeps the division below from being done in integers, which would give 1 instead
                // of 1.33. The second picture is square, so the aspect of 1 set by
                // layoutQuestion() already fits it.
                q = layoutQuestion(number, texts[t],
                                   {QString(), QString(), QStringLiteral("9"), QStringLiteral("7")}, 3);
                q.variantImages[0] =
                    picture(QSize(160, 120), QColor(0xFE, 0xF3, 0xC7), QColor(0xB4, 0x53, 0x09));
                q.variantImageAspects[0] = 160.0 / 120;
                q.variantImages[1] =
                    picture(QSize(120, 120), QColor(0xDC, 0xFC, 0xE7), QColor(0x04, 0x78, 0x57));
                break;
            default:
                q = layoutQuestion(
                    number, texts[t],
                    {half, third, fraction(QStringLiteral("7"), QStringLiteral("6")), QStringLiteral("1")},
                    2);
                break;
            }
            questions.append(q);
        }
    }
    blocks.append({QStringLiteral("txt_0"), QStringLiteral("Matematika — 7-sinf\nNazorat ishi"),
                   QStringLiteral("q_1"), 16});
    // q_13 is the first question of the third round, 2 * 6 + 1. An id used here must be one that
    // the loop above has made.
    blocks.append({QStringLiteral("txt_1"), QStringLiteral("II bo'lim"), QStringLiteral("q_13"), 13});
}

// Builds the same document afresh for each call and renders one page of it; `page` counts from 0.
// The flavour decides the width, the scale, whether answers are shown and whether a variant is
// attached.
QImage layoutPage(PageFlavour flavour, int page)
{
    QList<QuestionData> questions;
    QList<PaperTextBlock> blocks;
    layoutDocument(questions, blocks);
    PaperLayoutSettings settings;
    settings.watermarkEnabled = true;
    settings.watermarkText = QStringLiteral("Tovrel maktabi");
    // The first page gets the single watermark and the others the repeated one, so the two pages
    // drawn for a flavour show both modes.
    settings.watermarkMode = page == 0 ? WatermarkMode::Single : WatermarkMode::Multiple;
    settings.showAnswers = flavour == PageFlavour::Screen;
    PaperPages::Options options;
    options.flavour = flavour;
    // `options` keeps the address of this object, so it is declared at function level and outlives
    // `pages`. It is attached only for print; on screen the pointer keeps its default.
    PlannedVariant variant;
    variant.sheetNumber = 417;
    variant.questions = questions;
    if (flavour == PageFlavour::Print)
        options.variant = &variant;
    const PaperPages pages(questions, blocks, settings, flavour == PageFlavour::Print ? 595 : 850, options);
    // If the document turned out shorter than expected, the missing page becomes a null image and
    // a counted failure instead of a request for a page that is not there.
    if (page >= pages.pageCount())
        return {};
    return pages.render(page, flavour == PageFlavour::Print ? kPixelsPerUnit : 1.5);
}

// A small drawing as Base64 PNG: a circle with `shaded` of four quarters filled.
QString quarterPicture(int shaded, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Six pixels less than the shorter side leave a margin of three all round for the two pixel
    // pen. For 240 by 160 the side is 154 and the circle starts at x = 43, y = 3.
    const double side = std::min(width, height) - 6;
    const QRectF circle((width - side) / 2, (height - side) / 2, side, side);
    painter.setPen(QPen(QColor(0x33, 0x33, 0x33), 2));
    for (int i = 0; i < 4; ++i) {
        painter.setBrush(i < shaded ? QColor(0x6C, 0x63, 0xFF) : QColor(Qt::white));
        // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock. With
        // `shaded` = 3 the quarters from 0 to 270 degrees are filled and the lower right one stays
        // white.
        painter.drawPie(circle, i * 90 * 16, 90 * 16);
    }
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QList<ImportedQuestion> composerQuestions()
{
    // Fixes the difficulty at 2 and, like the helper for the print pictures, leaves `hasVariants`
    // alone; the written question below is therefore built by hand.
    auto choice = [](const QString &text, QStringList options, int correct) {
        ImportedQuestion q;
        q.questionText = text;
        q.variants = std::move(options);
        q.correctIndex = correct;
        q.difficulty = 2;
        return q;
    };
    QList<ImportedQuestion> list;
    ImportedQuestion pie = choice(
        QStringLiteral("Rasmda doiraning qancha qismi bo'yalgan?"),
        {QStringLiteral("3/4"), QStringLiteral("1/2"), QStringLiteral("1/4"), QStringLiteral("2/3")}, 0);
    // Three shaded quarters have to match option 0, "3/4", which is marked as the right answer.
    pie.imageBase64 = quarterPicture(3, 240, 160);
    list.append(pie);
    list.append(choice(
        fraction(QStringLiteral("1"), QStringLiteral("2")) + QStringLiteral(" + ") +
            fraction(QStringLiteral("1"), QStringLiteral("4")) + QStringLiteral(" nechaga teng?"),
        {QStringLiteral("3/4"), QStringLiteral("2/6"), QStringLiteral("1/8"), QStringLiteral("1")}, 0));
    ImportedQuestion pictures =
        choice(QStringLiteral("Qaysi rasm ") + fraction(QStringLiteral("1"), QStringLiteral("2")) +
                   QStringLiteral(" ni ko'rsatadi?"),
               {QStringLiteral("A rasm"), QStringLiteral("B rasm")}, 1);
    // Pictures are listed in the order of the options. The second shows two quarters of four, one
    // half, which is why the correct index is 1.
    pictures.variantImages = {quarterPicture(1, 120, 120), quarterPicture(2, 120, 120)};
    list.append(pictures);
    ImportedQuestion written;
    written.questionText = QStringLiteral("0,5 ni oddiy kasr qilib yozing");
    written.hasVariants = false;
    written.writtenAnswer = QStringLiteral("1/2");
    list.append(written);
    // arg() fills the lowest numbered marker first, so the chained calls set the numerator and
    // then the denominator. For i = 0 the question asks about 2/8 and its first option reads 1/4.
    for (int i = 0; i < 4; ++i)
        list.append(choice(QStringLiteral("%1/%2 kasrni qisqartiring").arg(2 * (i + 1)).arg(4 * (i + 2)),
                           {QStringLiteral("%1/%2").arg(i + 1).arg(2 * (i + 2)), QStringLiteral("1/3"),
                            QStringLiteral("2/5"), QStringLiteral("3/7")},
                           0));
    return list;
}

// The composer empty, filled, with a picture selected, at 200 %, and each of its dialogs.
int paperRenderComposer(const ShotVariant &look)
{
    int failures = 0;
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    isDarkMode().setValue(look.dark);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    QPointer<TestToplamYozishScreen> screen = new TestToplamYozishScreen;
    Navigator::app()->push(screen);
    settle(500);
    failures += !look.save(app.window.get(), QStringLiteral("paper_composer_empty"));
    // The import is run to its end before the text block is added and the filled composer is
    // pictured.
    async::waitFor(screen->importQuestions(composerQuestions()));
    screen->addTextBlock(QStringLiteral("I BO'LIM — Kasrlar"), 1, 16);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("paper_composer_questions"));
    // The picture is addressed by an id string rather than by a pointer. The pie question stands
    // first in the imported list and is the one that carries a picture of its own.
    screen->selectImage(QStringLiteral("q_0#q"));
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("paper_composer_selected"));
    screen->clearImageSelection();
    screen->zoomBy(2.0);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("paper_composer_zoom200"));
    // The factors multiply, so 0.5 cancels the earlier 2.0 and the dialogs are pictured over the
    // composer at its former zoom.
    screen->zoomBy(0.5);
    settle(2600);
    // Pairs a picture name with the member function that opens the dialog. The openers share one
    // signature, so another dialog that takes no arguments needs just one more row.
    const std::pair<const char *, ModalLayer *(TestToplamYozishScreen::*)()> dialogs[] = {
        {"paper_dialog_text", &TestToplamYozishScreen::openAddTextDialog},
        {"paper_dialog_margins", &TestToplamYozishScreen::openMarginDialog},
        {"paper_dialog_spacing", &TestToplamYozishScreen::openSpacingDialog},
        {"paper_dialog_watermark", &TestToplamYozishScreen::openWatermarkDialog},
    };
    for (const auto &[name, open] : dialogs) {
        // The watermark is switched on before its dialog opens, so the dialog starts from that
        // state. It stays on afterwards, and because this is the last row the other three dialogs
        // are shown without it.
        if (open == &TestToplamYozishScreen::openWatermarkDialog)
            screen->setWatermark(true, QString(), WatermarkMode::Multiple);
        (screen->*open)();
        settle();
        failures += !look.save(app.window.get(), QString::fromLatin1(name));
        // The layer is closed before the next opener runs; otherwise the dialogs would pile up in
        // the later pictures.
        closeLayers(app.window.get());
        settle();
    }
    Navigator::app()->pop();
    settle();
    return failures;
}

int renderPaper(const ShotVariant &look)
{
    // The composer follows the look and is drawn for each one. The pages after it depend on
    // neither theme nor language, so only a light look in uz at least 1000 pixels wide goes past
    // the check below.
    int failures = paperRenderComposer(look);
    if (look.dark || look.language != QLatin1String("uz") || look.size.width() < 1000)
        return failures;
    // Six sheets: 30 questions with four options and 120 with five, each at one, two and four to a
    // page. The last is saved as paper_sheet_120_4up.
    for (const int questions : {30, 120})
        for (const int perPage : {1, 2, 4})
            failures += !savePage(look, sheetPage(questions, questions == 30 ? 4 : 5, perPage),
                                  QStringLiteral("paper_sheet_%1_%2up").arg(questions).arg(perPage));
    failures += !savePage(look, answerKeyPage(), QStringLiteral("paper_answer_key"));
    // layoutPage() counts pages from 0 while the file names count from 1, hence the `page + 1`.
    for (const int page : {0, 1}) {
        failures += !savePage(look, layoutPage(PageFlavour::Print, page),
                              QStringLiteral("paper_page_print_%1").arg(page + 1));
        failures += !savePage(look, layoutPage(PageFlavour::Screen, page),
                              QStringLiteral("paper_page_screen_%1").arg(page + 1));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(paper, renderPaper);
