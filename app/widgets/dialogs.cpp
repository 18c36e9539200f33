#include "widgets/dialogs.h"

#include "theme/app_theme.h"
#include "widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr double kPressedTint = 0.12;
constexpr double kActionTextSize = 14;
} // namespace

DialogAction::DialogAction(const QString &label, bool destructive, QWidget *parent)
    : QPushButton(label, parent)
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    const QColor color = destructive ? AppAccent::red : AppAccent::violet;
    setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                       " padding: 10px 14px; font-family: \"%4\"; font-weight: 600; font-size: %2pt; }"
                       "QPushButton:pressed { background: %3; border-radius: 10px; }")
            .arg(AppAccent::css(color))
            .arg(kActionTextSize * 0.75)
            .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::violet, kPressedTint)),
                 AppFonts::family()));
}

ModalLayer *newDialogLayer(QWidget *anchor, int maxWidth)
{
    auto *layer = new ModalLayer(anchor, ModalLayer::Placement::Centre);
    layer->setCardRadius(DialogMetrics::kRadius);
    layer->setCardMaxWidth(maxWidth);
    layer->setCardMargin(DialogMetrics::kMargin);
    layer->cardLayout()->setContentsMargins(DialogMetrics::kPadding);
    layer->cardLayout()->setSpacing(DialogMetrics::kSpacing);
    return layer;
}

Task<bool> showConfirmDialog(QWidget *anchor, QString title, QString text, QString cancelLabel,
                             QString confirmLabel, bool destructive)
{
    auto *layer = newDialogLayer(anchor);
    QVBoxLayout *column = layer->cardLayout();
    auto *heading = new QLabel(layer->card());
    // Titles and texts may carry what the teacher typed: never read as markup.
    heading->setTextFormat(Qt::PlainText);
    heading->setText(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    // Titles and texts may quote names the user typed: never markup.
    heading->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(heading, TextStyleName::Heading2);
    auto *body = new QLabel(layer->card());
    body->setTextFormat(Qt::PlainText);
    body->setText(text);
    body->setWordWrap(true);
    body->setTextFormat(Qt::PlainText);
    body->setObjectName(QStringLiteral("dialogText"));
    AppTextStyles::apply(body, TextStyleName::Body1);
    setTextTone(body, TextTone::Secondary);
    column->addWidget(heading);
    column->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *cancel = new DialogAction(cancelLabel, false, layer->card());
    auto *confirm = new DialogAction(confirmLabel, destructive, layer->card());
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    confirm->setObjectName(QStringLiteral("dialogConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    column->addLayout(actions);
    bool confirmed = false;
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    QObject::connect(confirm, &QPushButton::clicked, layer, [layer, &confirmed] {
        confirmed = true;
        layer->close();
    });
    co_await layer->exec();
    co_return confirmed;
}
