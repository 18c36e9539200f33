#pragma once

#include "widgets/page.h"

#include <QStringList>

class AppTextField;
class IconButton;
class QLabel;

// The fifth tab: a chat with the assistant. The conversation, the typed text and the scroll
// position live in this widget, so they survive switching tabs.
class AssistantScreen : public Page {
    Q_OBJECT
public:
    explicit AssistantScreen(QWidget *parent = nullptr);

    const QStringList &messages() const { return m_messages; }
    AppTextField *input() const { return m_input; }
    // Adds the typed text to the conversation; blank text is not sent.
    void send();

private:
    QLabel *m_welcome = nullptr;
    AppTextField *m_input = nullptr;
    IconButton *m_send = nullptr;
    QStringList m_messages;
};
