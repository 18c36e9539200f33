#include "screens/assistant/assistant_screen.h"

#include "widgets/app_bar.h"
#include "widgets/chat_bubble.h"
#include "widgets/form_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kMaxWidth = 800;
constexpr int kMessageGap = 10;
constexpr int kSendIcon = 22;
constexpr int kInputGap = 8;
const QMargins kInputPadding{20, 8, 20, 12};
} // namespace

AssistantScreen::AssistantScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .tabBarRoom = true, .appBar = true}, parent)
{
    setObjectName(QStringLiteral("AssistantScreen"));
    appBar()->setTitle(QStringLiteral("Assistent"));
    appBar()->title()->setObjectName(QStringLiteral("assistantTitle"));
    scrollArea()->setObjectName(QStringLiteral("assistantMessages"));

    column()->setSpacing(kMessageGap);
    m_welcome = new QLabel(QStringLiteral("Sizga qanday yordam beray?"), this);
    m_welcome->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(m_welcome, TextStyleName::Heading3);
    column()->addWidget(m_welcome);
    column()->addStretch();

    auto *inputHost = new QWidget;
    auto *inputRow = new QHBoxLayout(inputHost);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(kInputGap);
    m_input = new AppTextField(AppIcon::Sparkles, inputHost);
    m_input->setObjectName(QStringLiteral("assistantInput"));
    m_input->setHint(QStringLiteral("Assistentga vazifa bering..."));
    m_send = new IconButton(AppIcon::Send, kSendIcon, inputHost);
    m_send->setObjectName(QStringLiteral("assistantSend"));
    m_send->setTone(TextTone::Accent);
    m_send->setAccessibleName(QStringLiteral("Yuborish"));
    m_send->setToolTip(QStringLiteral("Yuborish"));
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_send);
    setFooter(inputHost, kInputPadding);
    connect(m_send, &QAbstractButton::clicked, this, &AssistantScreen::send);
    connect(m_input->edit(), &QLineEdit::returnPressed, this, &AssistantScreen::send);
}

void AssistantScreen::send()
{
    const QString text = m_input->edit()->text().trimmed();
    if (text.isEmpty())
        return;
    m_messages << text;
    m_welcome->hide();
    auto *bubble = new ChatBubble(text, columnWidget());
    column()->insertWidget(column()->count() - 1, bubble, 0, Qt::AlignRight);
    m_input->edit()->clear();
    QTimer::singleShot(0, this, [this] {
        scrollArea()->verticalScrollBar()->setValue(scrollArea()->verticalScrollBar()->maximum());
    });
}
