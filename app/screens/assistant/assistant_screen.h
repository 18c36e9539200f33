#pragma once

#include "widgets/page.h"

#include <QList>
#include <QStringList>

#include <optional>

class QAbstractButton;
class QPlainTextEdit;
class QTextDocument;

// The fifth tab: a chat with the assistant, which answers in Markdown and reports what it did.
// The conversation, its id, the typed text and the scroll position live in this widget, so they
// survive switching tabs; nothing of it is stored.
class AssistantScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 800;
    // Longer replies are cut here, so an outsized one cannot stall the window.
    static constexpr int kMaxReplyChars = 20'000;
    static constexpr double kBubbleShare = 0.8;
    static constexpr int kScrollMs = 250;

    struct Message {
        bool fromTeacher = false;
        QString text;
        QStringList actions;
    };

    explicit AssistantScreen(QWidget *parent = nullptr);

    const QList<Message> &messages() const { return m_messages; }
    QStringList messageTexts() const;
    const std::optional<QString> &sessionId() const { return m_sessionId; }
    bool isSending() const { return m_sending; }
    QPlainTextEdit *input() const { return m_input; }
    QAbstractButton *sendButton() const { return m_send; }
    QList<QAbstractButton *> suggestions() const { return m_suggestions; }

    // Sends `text`, or the typed text when none is given; blank text, or a message while one is
    // in flight, does nothing and leaves the input as it is.
    void send(std::optional<QString> text = std::nullopt);

    // A reply as it is shown: at most kMaxReplyChars, the rest cut with "…".
    static QString clipped(const QString &reply);
    // Fills `document` with the Markdown of `text`, without raw HTML, pictures or links.
    static void setSafeMarkdown(QTextDocument &document, const QString &text);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    Task<> run(QString text);
    void rebuild();
    void scrollToBottom();

    QList<Message> m_messages;
    std::optional<QString> m_sessionId;
    bool m_sending = false;
    QWidget *m_welcome = nullptr;
    QWidget *m_list = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QAbstractButton *m_send = nullptr;
    QList<QAbstractButton *> m_suggestions;
};
