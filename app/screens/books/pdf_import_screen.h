#pragma once

#include "utils/pdf_pages.h"
#include "widgets/page.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class GradientButton;
class ProgressRing;
class QAbstractButton;
class QLabel;
class QStackedLayout;

namespace books {
class PageViewer;
}

// Chooses the PDF book a teacher sells and shows it page by page; "Sotuvga qo'yish" leads on to
// the publish screen with the file's bytes and the document already open.
class PdfImportScreen : public Page {
    Q_OBJECT
public:
    explicit PdfImportScreen(QWidget *parent = nullptr);
    ~PdfImportScreen() override;

    const QByteArray &bytes() const { return m_bytes; }
    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    books::PageViewer *viewer() const { return m_viewer; }
    QAbstractButton *publishAction() const { return m_publish; }

    void pickPdf();
    void openPublish();

private:
    Task<> pick();
    Task<> publish();
    void reopenViewer();
    void refresh();

    QByteArray m_bytes;
    bool m_loading = false;
    std::optional<QString> m_error;
    bool m_publishing = false;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_empty = nullptr;
    QLabel *m_errorLabel = nullptr;
    books::PageViewer *m_viewer = nullptr;
    QAbstractButton *m_publish = nullptr;
};
