#include "screens/assistant/assistant_screen.h"

#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/form_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMaxWidth = 800;
constexpr int kBubbleRadius = 16;
// Room for the floating tab bar of narrow windows.
constexpr int kBottomRoom = 92;

// The teacher's own message, at the right on the brand colour.
class Bubble : public QLabel {
public:
    Bubble(const QString &text, QWidget *parent) : QLabel(text, parent)
    {
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setContentsMargins(14, 10, 14, 10);
        setTextTone(this, "white");
        setFont(AppFonts::poppins(14));
        setMaximumWidth(520);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::violet);
        painter.drawRoundedRect(rect(), kBubbleRadius, kBubbleRadius);
        painter.end();
        QLabel::paintEvent(event);
    }
};

} // namespace

AssistantScreen::AssistantScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AssistantScreen"));
    setThemeRole(this, "page");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    setThemeRole(bar, "surface");
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 14, 20, 14);
    auto *title = new QLabel(QStringLiteral("Assistent"), bar);
    title->setObjectName(QStringLiteral("assistantTitle"));
    AppTextStyles::apply(title, "heading3");
    barRow->addWidget(title);
    layout->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("assistantMessages"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *listHost = new QWidget;
    m_list = new QVBoxLayout(listHost);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(10);
    m_welcome = new QLabel(QStringLiteral("Sizga qanday yordam beray?"), listHost);
    m_welcome->setAlignment(Qt::AlignCenter);
    AppTextStyles::apply(m_welcome, "heading3");
    m_list->addWidget(m_welcome);
    m_list->addStretch();
    m_scroll->setWidget(new ResponsiveCenter(listHost, kMaxWidth, QMargins(20, 20, 20, 20)));
    layout->addWidget(m_scroll, 1);

    auto *inputHost = new QWidget;
    auto *inputRow = new QHBoxLayout(inputHost);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(8);
    m_input = new AppTextField(AppIcon::Sparkles, inputHost);
    m_input->setObjectName(QStringLiteral("assistantInput"));
    m_input->setHint(QStringLiteral("Assistentga vazifa bering..."));
    m_send = new IconButton(AppIcon::Send, 22, inputHost);
    m_send->setObjectName(QStringLiteral("assistantSend"));
    m_send->setColor(AppAccent::violet);
    m_send->setAccessibleName(QStringLiteral("Yuborish"));
    m_send->setToolTip(QStringLiteral("Yuborish"));
    inputRow->addWidget(m_input, 1);
    inputRow->addWidget(m_send);
    auto *inputCenter = new ResponsiveCenter(inputHost, kMaxWidth, QMargins(20, 8, 20, 12));
    layout->addWidget(inputCenter);
    connect(m_send, &QAbstractButton::clicked, this, &AssistantScreen::send);
    connect(m_input->edit(), &QLineEdit::returnPressed, this, &AssistantScreen::send);
}

void AssistantScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Below the wide layout the tab bar floats over the page's foot; the input stays above it.
    layout()->setContentsMargins(0, 0, 0, isDesktopWidth(this) ? 0 : kBottomRoom);
}

void AssistantScreen::send()
{
    const QString text = m_input->edit()->text().trimmed();
    if (text.isEmpty())
        return;
    m_messages << text;
    m_welcome->hide();
    auto *bubble = new Bubble(text, m_list->parentWidget());
    m_list->insertWidget(m_list->count() - 1, bubble, 0, Qt::AlignRight);
    m_input->edit()->clear();
    QTimer::singleShot(0, this, [this] {
        m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->maximum());
    });
}
