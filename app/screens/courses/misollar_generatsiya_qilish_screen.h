#pragma once

#include "async/task.h"
#include "widgets/premium_scaffold.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class ApiService;
class CountInputRow;
class GradientButton;
class HoverScale;
class PdfTablePreview;
class QLineEdit;
class TextController;
struct MisollarGeneratsiyaSettings;
struct PdfTableSettings;

// The worksheet generator: the set's name, the exercise kind, rows and count, whether and how
// answers come, and the printed table's columns and font with a live sample of it. "Generatsiya
// qilish" stores the set on the backend, downloads its PDF files and writes them where the teacher
// chooses. Every value but the name lives in the run's worksheet settings.
class MisollarGeneratsiyaQilishScreen : public PremiumScaffold {
    Q_OBJECT
public:
    static constexpr int kMinRows = 3;
    static constexpr int kMaxRows = 20;
    static constexpr int kMinColumns = 6;
    static constexpr int kMaxColumns = 15;
    static constexpr int kMinFontSize = 8;
    static constexpr int kMaxFontSize = 16;
    static constexpr int kSnackMs = 4000;
    // File names keep room for the answers' ending and the time stamp within 255 bytes.
    static constexpr int kMaxStemLength = 200;
    static const QString kTitle;
    static const QString kFallbackStem;
    static const QString kLockedText;

    explicit MisollarGeneratsiyaQilishScreen(QWidget *parent = nullptr);

    // The file name, without extension, of a set of that title.
    static QString fileStem(const QString &title);

    // A widget of the current page by its object name; null when the page shows none.
    QWidget *part(const QString &objectName) const;
    QLineEdit *nameField() const { return m_name; }
    PdfTablePreview *preview() const;
    // What the preview is given now.
    PdfTableSettings previewSettings() const;

private:
    struct NamedPdf {
        QByteArray bytes;
        QString fileName;
    };

    void rebuild();
    void change(const std::function<void()> &apply);
    void countChanged(int value);
    void raiseColumns();
    QWidget *answersSection();
    QWidget *sheetSection();
    QWidget *generateButton();
    void showBusy();

    Task<> generate();
    Task<> downloadPdf(QPointer<ApiService> api, QString id, QString title);
    Task<> saveOrShare(QList<NamedPdf> files, QString snackbarSuffix = {});
    void notify(const QString &text);

    MisollarGeneratsiyaSettings &m_settings;
    QLineEdit *m_name = nullptr;
    QWidget *m_rebuilt = nullptr;
    TextController *m_chainCountCtrl = nullptr;
    QPointer<CountInputRow> m_countRow;
    QPointer<PdfTablePreview> m_preview;
    QPointer<HoverScale> m_generate;
    QPointer<GradientButton> m_generateFace;
};
