#pragma once

#include "models/misollar_formula_state.h"
#include "widgets/page.h"

#include "async/task.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

class ApiService;
class GradientButton;
class QLabel;
class QStackedLayout;
class StepperRow;
class ZoomImageView;

// The workbook as the backend renders it: its first page as a sample, the binding width changed
// and rendered again, and "Generatsiya qilish" saving the book (and a separate answers file when
// asked) where the teacher chooses. It closes itself after a successful save.
class KitobPreviewScreen : public Page {
    Q_OBJECT
public:
    static constexpr double kMinBindingCm = 0.5;
    static constexpr double kMaxBindingCm = 2.5;
    static constexpr double kBindingStep = 0.5;

    KitobPreviewScreen(QString title, QList<KitobMavzuSettings> topics, bool bindingEnabled, double bindingCm,
                       bool combinedAnswers, QWidget *parent = nullptr);

    // The file names for a title: what is left of it after the name rule, or "Kitob".
    static QString baseName(const QString &title);

    bool loading() const { return m_loading; }
    bool saving() const { return m_saving; }
    double bindingCm() const { return m_bindingCm; }
    std::optional<QString> errorText() const { return m_error; }
    bool hasSample() const { return !m_sample.isNull(); }
    bool hasBook() const { return m_book.has_value(); }

    void changeBinding(double step);
    Task<> confirmGenerate();

private:
    struct NamedPdf {
        QByteArray bytes;
        QString fileName;
    };

    Task<> regenerate();
    Task<> saveOrShare(QList<NamedPdf> files, QString suffix);
    json::Json topicsJson() const;
    std::optional<double> bindingArgument() const;
    void refresh();

    QString m_title;
    QList<KitobMavzuSettings> m_topics;
    bool m_bindingEnabled;
    double m_bindingCm;
    bool m_combined;
    std::optional<QByteArray> m_book;
    QImage m_sample;
    bool m_loading = true;
    bool m_saving = false;
    bool m_noSampleHere = false;
    std::optional<QString> m_error;

    QWidget *m_bindingBar = nullptr;
    StepperRow *m_stepper = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_errorLabel = nullptr;
    QLabel *m_emptyLabel = nullptr;
    ZoomImageView *m_image = nullptr;
    GradientButton *m_generate = nullptr;
};
