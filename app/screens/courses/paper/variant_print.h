#pragma once

#include "async/task.h"
#include "screens/courses/paper/page_layout.h"
#include "screens/courses/paper/print_options.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ModalLayer;
class Page;
class QLabel;
class RandomSource;

// Printing a paper test: one shuffled variant per pupil as full-page pictures, one answer-sheet
// page, the answer-key document, the key registered with the backend, then sharing or saving.
namespace variantprint {
// Three pixels per layout unit: 1785 pixels across a page, so the printed text stays sharp.
inline constexpr double kPixelsPerUnit = 3.0;
inline constexpr int kReadyDialogWidth = 420;
inline constexpr int kRingSize = 22;

inline const QString kPreparing = QStringLiteral("Tayyorlanmoqda...");
inline const QString kSheetPage = QStringLiteral("Javoblar varaqasi tayyorlanmoqda...");
inline const QString kKeyDocument = QStringLiteral("Javoblar PDF tayyorlanmoqda...");
inline const QString kVariantsDocument = QStringLiteral("PDF tayyorlanmoqda...");
inline const QString kUploading = QStringLiteral("Kalit serverga yuklanmoqda...");
inline const QString kFailed = QStringLiteral("PDF yaratishda xato: ");
inline const QString kUploadFailed = QStringLiteral("Kalitni serverga yuklashda xato: ");
inline const QString kSaveTitle = QStringLiteral("PDF ni saqlash");

// "3 / 30 variant tayyorlanmoqda..."
QString variantProgress(int index, int count);
// "test_toplam_30_variant.pdf" and "test_toplam_30_variant_javoblar.pdf".
QString variantsFileName(int count);
QString answerKeyFileName(const QString &variantsFileName);
// "Test to'plam — 30 variant (PDF + Javoblar)"
QString shareText(int count);

// What a run prints, copied from the composer when the teacher confirmed.
struct PrintSource {
    QList<QuestionData> questions;
    QList<PaperTextBlock> blocks;
    PaperLayoutSettings layout;
};

// One page of a variant as a picture, on a worker; a null picture fails the run.
using PagePainter = std::function<QImage(const PaperPages &pages, int page)>;
QImage paintVariantPage(const PaperPages &pages, int page);
QImage paintAnswerSheetPage(const AnswerSheetPage &page);

// Seams for tests: the run's random choices and the page painter; empty ones restore them.
void setRandomForTests(std::function<std::unique_ptr<RandomSource>()> make);
void setPagePainterForTests(PagePainter painter);

// The modal dialog that says what the run does now; nothing closes it but the run.
class ProgressDialog {
public:
    explicit ProgressDialog(QWidget *anchor);
    ~ProgressDialog();
    void setText(const QString &text);
    // Closes it once, whichever way the run ends.
    void close();
    bool isOpen() const;

private:
    QPointer<ModalLayer> m_layer;
    QPointer<QLabel> m_text;
};

// "PDF tayyor": "share", "save" or nothing when closed.
Task<std::optional<QString>> showReadyDialog(QPointer<QWidget> anchor, int variantCount);
} // namespace variantprint

// Runs the whole print; reports only through its dialogs and snack bars, never throws. Before
// each step it checks that `screen` is still shown and stops quietly when it is not.
Task<> generateVariantsPdf(QPointer<Page> screen, variantprint::PrintSource source, PdfSettings settings);
