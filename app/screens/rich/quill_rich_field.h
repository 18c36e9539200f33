#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QPlainTextEdit;
class QLabel;
class QTextDocument;
class TextController;
class TypingSparkleField;
class AnimatedValue;

// The text of the light-markup field with one format mask per character (bold 1, italic 2,
// underline 4) and the format that typed characters get.
class RangeRichController : public QObject {
    Q_OBJECT
public:
    explicit RangeRichController(QObject *parent = nullptr);

    static std::unique_ptr<RangeRichController> fromMarkdown(const QString &text);
    // Takes over the text and masks of a stored value; the selection is cleared, the typing
    // format stays.
    void loadMarkdown(const QString &text);
    QString toMarkdown() const;

    const QString &text() const { return m_text; }
    // One entry per character; entries that fell behind the text are plain.
    QList<int> masks() const;
    int typingFormat() const { return m_typingFormat; }
    int selectionBase() const { return m_base; }
    int selectionExtent() const { return m_extent; }

    // A new text and selection. The same text is a caret move or a new selection: the format of the
    // character before the base becomes the typing format. A changed text keeps the formats of its
    // unchanged beginning and end; what lies between gets the typing format.
    void setValue(const QString &text, int base, int extent);
    // An edit whose place is known: `removed` characters at `position` gave way to `inserted`,
    // which takes the typing format.
    void replace(int position, int removed, const QString &inserted);
    void setSelection(int base, int extent);
    // Over a selection: clears `bit` where every selected character has it, else sets it. Without a
    // selection it flips the bit of the typing format.
    void applyFormat(int bit);

signals:
    // The text or its formats changed: the stored value is different now.
    void contentChanged();
    // Anything changed, the caret and the typing format included.
    void changed();

private:
    void setContent(QString text, QList<int> masks);

    QString m_text;
    QList<int> m_masks;
    int m_typingFormat = 0;
    int m_base = -1;
    int m_extent = -1;
};

// The short formatted-text input of descriptions and notes: B, I and U above a multi-line box. The
// caller's controller holds the light markup; the field writes it back after each change of the
// text or its formats (a caret move or selection alone leaves it as it is) and loads what the
// caller sets from outside.
class QuillRichField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultHeight = 120;

    QuillRichField(TextController *controller, const QString &hint, int height = kDefaultHeight,
                   QWidget *parent = nullptr);
    ~QuillRichField() override;

    RangeRichController *richController() const { return m_rich.get(); }
    QPlainTextEdit *editor() const { return m_edit; }
    QWidget *formatButton(int bit) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void onInternal();
    void onExternal();
    void onDocumentChange(int position, int removed, int added);
    void onCursor();
    void toggleFormat(int bit);
    void showFormats();
    void refresh();

    QPointer<TextController> m_controller;
    std::unique_ptr<RangeRichController> m_rich;
    QPlainTextEdit *m_edit = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_toolbar = nullptr;
    QWidget *m_area = nullptr;
    TypingSparkleField *m_sparkle = nullptr;
    class Highlighter;
    Highlighter *m_highlighter = nullptr;
    class FormatButton;
    QList<FormatButton *> m_buttons;
    AnimatedValue *m_focusBlend = nullptr;
    bool m_syncing = false;
    bool m_loading = false;
};
