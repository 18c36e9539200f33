#pragma once

// The rich input of question texts, answers and variants: a small document with bold, italic,
// underline, line alignment, superscript and subscript digits typed through two index modes,
// special symbols and formula embeds. The caller's controller holds the JSON text of the
// document's delta after every change; it is read once, when the field is made.

#include "async/task.h"
#include "utils/text_controller.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>
#include <optional>

class AnimatedValue;
class FormulaEmbedBuilder;
class QLabel;
class QTextCursor;
class QTextEdit;
class QTextDocument;

class ChemTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 10;
    static constexpr int kPadX = 12;
    static constexpr int kPadY = 10;
    static constexpr int kSingleLineHeight = 44;
    static constexpr double kDefaultLineHeight = 1.35;
    static constexpr double kFocusBorder = 1.5;
    static constexpr int kToolbarGap = 8;
    static constexpr int kToolbarMargin = 24;

    struct Options {
        QString placeholder;
        int minLines = 1;
        QColor fill; // none: the palette's soft accent
        double fontSize = 14;
        std::optional<double> lineHeight;
        std::function<void()> onImage; // given: the toolbar has an image button
        bool imageAttached = false;
        QString imageTooltip;
    };

    enum class Mode { Normal, Superscript, Subscript };

    ChemTextField(TextController *controller, Options options, QWidget *parent = nullptr);
    ~ChemTextField() override;

    Mode mode() const { return m_mode; }
    QTextEdit *editor() const { return m_edit; }
    QTextDocument *document() const;
    // The floating toolbar while it is shown.
    QWidget *toolbar() const { return m_toolbar; }
    bool symbolsOpen() const { return m_symbolsOpen; }
    // A stored value that is a delta this field cannot read: its text is shown, the note says so,
    // and the value stays as stored until the teacher changes the text.
    bool showsTextOnly() const { return m_textOnly; }
    QLabel *textOnlyNote() const { return m_note; }

    // The typed characters of the two index modes.
    static QString indexCharacter(Mode mode, QChar typed);
    // The clipboard text with the HTML clipboard's headers and fragment marks removed.
    static QString sanitizePaste(const QString &text);
    // The 48 symbols of the panel, in order.
    static const QStringList &symbols();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Editor;
    class Toolbar;
    friend class Toolbar;

    void buildCtrl(const QString &stored);
    void onQuillChanged();
    void onContentsChange(int position, int removed, int added);
    void convertNewChar(int position);
    void onFocusChanged(bool focused);
    void showToolbar();
    void hideToolbar();
    void placeToolbar();
    void refreshToolbar();
    bool isActive(QTextCharFormat::Property property) const;
    QString currentAlign() const;
    void toggleFmt(QTextCharFormat::Property property);
    void setAlign(const QString &name);
    void toggleMode(Mode mode);
    void setNormal();
    void toggleSymbols();
    void insertSymbol(const QString &symbol);
    Task<> openFormulaEditor();
    Task<> editFormula(int position);
    QTextCursor replacementCursor() const;
    void fitHeight();
    void applyColors();
    void applyNoteText();
    int minimumBoxHeight() const;

    QPointer<TextController> m_controller;
    Options m_options;
    Mode m_mode = Mode::Normal;
    bool m_symbolsOpen = false;
    bool m_syncing = false;
    bool m_everFocused = false;
    int m_lastLength = 0;
    bool m_textOnly = false;
    // The document's delta as loaded; nothing is written back while it still is, so that a caret
    // move never rewrites what was stored.
    QString m_loadedDelta;
    bool m_written = false;
    QLabel *m_note = nullptr;
    QTextEdit *m_edit = nullptr;      // an Editor
    AnimatedValue *m_focus = nullptr; // the focus border, 0 to 1
    FormulaEmbedBuilder *m_embeds = nullptr;
    QPointer<QWidget> m_toolbar; // a Toolbar
};
