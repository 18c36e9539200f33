#pragma once

// A read-only view of a stored rich text in either form: the JSON text of a delta (bold, italic,
// underline and inline formulas) or light markup. Lines always start at the start edge.

#include "theme/app_theme.h"

#include <QString>
#include <QWidget>

#include <memory>

class QTextDocument;

class RichTextDisplay : public QWidget {
    Q_OBJECT
public:
    enum class Overflow { Clip, Ellipsis };

    // maxLines 0 shows every line.
    explicit RichTextDisplay(const QString &text, const TextStyle &style, int maxLines = 0,
                             Overflow overflow = Overflow::Clip, QWidget *parent = nullptr);
    ~RichTextDisplay() override;

    void setText(const QString &text);
    const QString &text() const { return m_text; }

    // What is shown at the current width, a formula as one object character, an ellipsis
    // included; and how many lines that takes.
    QString shownText() const;
    int shownLines() const;
    // The shown document, for a test or a picture to look into.
    const QTextDocument *shownDocument() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Shown;
    const Shown &shownAt(int width) const;
    std::unique_ptr<QTextDocument> buildDocument() const;

    QString m_text;
    TextStyle m_style;
    int m_maxLines;
    Overflow m_overflow;
    mutable std::unique_ptr<Shown> m_shown;
};
