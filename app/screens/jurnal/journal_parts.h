#pragma once

#include "widgets/page.h"

#include "async/task.h"
#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>

class ApiService;
class IconButton;
class ProgressRing;
class QVBoxLayout;

// The header card of the journal's statistics pages: a column on the brand gradient.
class GradientCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 20;
    static constexpr QMargins kPadding{20, 18, 20, 18};

    explicit GradientCard(QWidget *parent = nullptr);
    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column = nullptr;
};

// A figure in bold over its label on a rounded box: white on a white tint on the gradient card,
// or in a colour of its own on a tint of that colour.
class FigureBox : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 12;
    static constexpr double kWhiteTint = 0.20;
    static constexpr double kColourTint = 0.22;
    static constexpr double kValueSize = 18;
    static constexpr double kLabelSize = 11;

    FigureBox(const QString &value, const QString &label, std::optional<QColor> color = std::nullopt,
              QWidget *parent = nullptr);
    QString value() const { return m_value->text(); }
    QString label() const { return m_label->text(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_color;
    QLabel *m_value = nullptr;
    QLabel *m_label = nullptr;
};

// A label drawn in a fixed accent colour.
void setAccentColor(QLabel *label, const QColor &color);

// The red snack of an export whose file could not be made or shared.
void showExportFailed(QWidget *screen);

// A plain text label in the page font.
QLabel *plainLabel(const QString &text, const QString &name, double size, int weight, QWidget *parent);
// A short text in a colour on a faint rounded fill of it.
QLabel *tintedChip(const QString &text, const QColor &color, const QString &name, double size, double tint,
                   QWidget *parent);

// A page whose body the backend's figures fill: a progress ring while loading, the error view with
// its retry after a failure, else the page's own content. Loads never overlap: while one runs,
// every way to start another is hidden.
class StatisticsPage : public Page {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &errorText() const { return m_error; }
    Task<> load();

protected:
    // With `busyMark` a small ring stands in the title bar in place of the refresh button while loading.
    StatisticsPage(const QString &name, int maxWidth, bool busyMark, QWidget *parent);
    // Reads the figures; the returned step stores them and runs only while the page is shown.
    virtual Task<std::function<void()>> fetch(ApiService &api) = 0;
    // Fills the body when neither loading nor failed.
    virtual void buildContent(QVBoxLayout *body) = 0;
    virtual bool hasData() const = 0;
    // The refresh button of the title bar.
    IconButton *refreshButton() const { return m_refresh; }
    void rebuild();
    void retranslate() override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_name;
    bool m_loading = true;
    bool m_running = false;
    std::optional<QString> m_error;
    IconButton *m_refresh = nullptr;
    ProgressRing *m_busy = nullptr;
    QWidget *m_body = nullptr;
};
