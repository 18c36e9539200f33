#pragma once

#include <QStringList>
#include <QWidget>

class AppTextField;
class IconButton;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The fifth tab: a chat with the assistant. The conversation, the typed text and the scroll
// position live in this widget, so they survive switching tabs.
class AssistantScreen : public QWidget {
    Q_OBJECT
public:
    explicit AssistantScreen(QWidget *parent = nullptr);

    const QStringList &messages() const { return m_messages; }
    AppTextField *input() const { return m_input; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // Adds the typed text to the conversation; blank text is not sent.
    void send();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_welcome = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_list = nullptr;
    AppTextField *m_input = nullptr;
    IconButton *m_send = nullptr;
    QStringList m_messages;
};
