// The printed paper-test pages: answer sheets of 30 and 120 questions, one, two and four to a
// page, and a page of the answer-key document. They follow neither theme nor language, so they
// are drawn once, at full size.
#include "shots.h"

#include "screens/courses/paper/answer_key_block.h"
#include "screens/courses/paper/answer_sheet.h"
#include "screens/courses/paper/paper_random.h"
#include "screens/courses/paper/variant_plan.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr double kPixelsPerUnit = 2;

bool savePage(const ShotVariant &look, const QImage &image, const QString &name)
{
    const QString path = look.folder + QLatin1Char('/') + name + QStringLiteral(".png");
    const bool ok = !image.isNull() && image.save(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

QImage sheetPage(int questions, int options, int perPage)
{
    AnswerSheetPage page;
    page.questionCount = questions;
    page.optionCount = options;
    page.sheetsPerPage = perPage;
    QImage image(qRound(page.width * kPixelsPerUnit), qRound(page.height * kPixelsPerUnit),
                 QImage::Format_RGB32);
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

QImage answerKeyPage()
{
    QList<QuestionData> questions;
    for (int i = 0; i < 25; ++i)
        questions.append(sampleQuestion(i));
    const auto random = RandomSource::seeded(2026);
    const std::optional<VariantPlan> plan = planVariants(questions, 6, *random);
    if (!plan)
        return {};
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("keys.pdf")));
    if (!pdf.open(QIODevice::WriteOnly))
        return {};
    pdf.write(encodeAnswerKeyPdf(QStringLiteral("9-A, kimyo (Кимё)"), plan->keys()));
    pdf.close();
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("144"), QStringLiteral("-png"),
                       QStringLiteral("-singlefile"), QStringLiteral("-f"), QStringLiteral("1"),
                       QStringLiteral("-l"), QStringLiteral("1"), pdf.fileName(),
                       dir.filePath(QStringLiteral("page"))});
    return QImage(dir.filePath(QStringLiteral("page.png")));
}

int renderPaper(const ShotVariant &look)
{
    if (look.dark || look.language != QLatin1String("uz") || look.size.width() < 1000)
        return 0;
    int failures = 0;
    for (const int questions : {30, 120})
        for (const int perPage : {1, 2, 4})
            failures += !savePage(look, sheetPage(questions, questions == 30 ? 4 : 5, perPage),
                                  QStringLiteral("paper_sheet_%1_%2up").arg(questions).arg(perPage));
    failures += !savePage(look, answerKeyPage(), QStringLiteral("paper_answer_key"));
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(paper, renderPaper);
