/*
 * Builds modal dialogs on a centred layer and returns their answers through coroutines.
 * newDialogLayer() makes the empty styled card, two helpers add the heading and the buttons, and
 * the choice and text dialogs then suspend in exec() until the layer closes. A handler that gives
 * an answer stores it before closing the layer, so closing by other means leaves none. The file
 * dialog uses Qt's chooser instead of a layer.
 */
#include "widgets/dialogs.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"
#include "widgets/field_look.h"
#include "widgets/modal_layer.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
constexpr double kDialogPressedTint = 0.12;
constexpr double kDialogActionTextSize = 14;
} // namespace

// A flat text button, red when destructive and violet otherwise; the pressed background is a faint
// violet in both cases.
DialogAction::DialogAction(const QString &label, bool destructive, QWidget *parent)
    : QPushButton(label, parent)
{
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    const QColor color = destructive ? AppAccent::red : AppAccent::violet;
    // The numbers, not their places in the text, decide what goes where: %4 is the font family
    // although it stands before %2. The size is turned from pixels to points at 96 dpi, 14 * 0.75
    // = 10.5.
    setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                       " padding: 10px 14px; font-family: \"%4\"; font-weight: 600; font-size: %2pt; }"
                       "QPushButton:pressed { background: %3; border-radius: 10px; }")
            .arg(AppAccent::css(color))
            .arg(kDialogActionTextSize * 0.75)
            .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::violet, kDialogPressedTint)),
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

namespace {

// The title and the text of a dialog card; both may quote what the teacher typed: never markup.
void addHeading(ModalLayer *layer, const QString &title, const QString &text)
{
    QVBoxLayout *column = layer->cardLayout();
    auto *heading = new TextLabel(layer->card());
    heading->setTextFormat(Qt::PlainText);
    heading->setText(title);
    heading->setObjectName(QStringLiteral("dialogTitle"));
    AppTextStyles::apply(heading, TextStyleName::Heading2);
    column->addWidget(heading);
    // Without a text no label is added, so the card shows no blank line; askTextDialog() relies on
    // this.
    if (text.isEmpty())
        return;
    auto *body = new TextLabel(layer->card());
    body->setTextFormat(Qt::PlainText);
    body->setText(text);
    body->setWordWrap(true);
    body->setObjectName(QStringLiteral("dialogText"));
    AppTextStyles::apply(body, TextStyleName::Body1);
    setTextTone(body, TextTone::Secondary);
    column->addWidget(body);
}

// The two actions at the card's foot, the confirming one last.
std::pair<DialogAction *, DialogAction *> addActions(ModalLayer *layer, const QString &cancelLabel,
                                                     const QString &confirmLabel, bool destructive)
{
    auto *actions = new QHBoxLayout;
    // The stretch takes the spare width and pushes both buttons to the end of the row.
    actions->addStretch();
    // Cancel keeps the normal colour even when the confirming action is destructive.
    auto *cancel = new DialogAction(cancelLabel, false, layer->card());
    auto *confirm = new DialogAction(confirmLabel, destructive, layer->card());
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    confirm->setObjectName(QStringLiteral("dialogConfirm"));
    actions->addWidget(cancel);
    actions->addWidget(confirm);
    layer->cardLayout()->addLayout(actions);
    return {cancel, confirm};
}

} // namespace

Task<bool> showConfirmDialog(QWidget *anchor, QString title, QString text, QString cancelLabel,
                             QString confirmLabel, bool destructive)
{
    // Dismissing the dialog without pressing a button gives none, which counts as a no here.
    // Callers that must tell the two apart use askChoiceDialog() directly.
    const std::optional<bool> answer =
        co_await askChoiceDialog(anchor, std::move(title), std::move(text), std::move(cancelLabel),
                                 std::move(confirmLabel), destructive);
    co_return answer.value_or(false);
}

Task<std::optional<bool>> askChoiceDialog(QWidget *anchor, QString title, QString text, QString cancelLabel,
                                          QString confirmLabel, bool destructive)
{
    auto *layer = newDialogLayer(anchor);
    addHeading(layer, title, text);
    const auto [cancel, confirm] = addActions(layer, cancelLabel, confirmLabel, destructive);
    // Three outcomes: true for confirm, false for cancel, and none when the layer closes without
    // either button.
    std::optional<bool> answer;
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer, &answer] {
        answer = false;
        layer->close();
    });
    QObject::connect(confirm, &QPushButton::clicked, layer, [layer, &answer] {
        answer = true;
        layer->close();
    });
    co_await layer->exec();
    co_return answer;
}

Task<std::optional<QString>> askTextDialog(QWidget *anchor, QString title, QString hint, QString text,
                                           QString cancelLabel, QString confirmLabel)
{
    auto *layer = newDialogLayer(anchor);
    addHeading(layer, title, QString());
    auto *field = new QLineEdit(layer->card());
    field->setObjectName(QStringLiteral("dialogField"));
    field->setPlaceholderText(hint);
    field->setAccessibleName(hint);
    field->setText(text);
    applyFieldLook(field);
    layer->cardLayout()->addWidget(field);
    const auto [cancel, confirm] = addActions(layer, cancelLabel, confirmLabel, false);
    std::optional<QString> answer;
    // Cancel stores nothing, so it gives the same result as dismissing the dialog.
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    // Shared by the confirm button and the Enter key. Surrounding spaces are dropped, so "  7-A "
    // returns "7-A". A blank field returns an empty string, not none, so the caller has to check
    // for it.
    const auto accept = [layer, field, &answer] {
        answer = field->text().trimmed();
        layer->close();
    };
    QObject::connect(confirm, &QPushButton::clicked, layer, accept);
    QObject::connect(field, &QLineEdit::returnPressed, layer, accept);
    field->setFocus(Qt::OtherFocusReason);
    co_await layer->exec();
    co_return answer;
}

Task<std::optional<QString>> fileDialog(QWidget *anchor, QString title, QString filter)
{
    // This call blocks in its own event loop until the chooser closes, so the coroutine never
    // suspends here. An empty path means the user cancelled.
    const QString path = QFileDialog::getOpenFileName(anchor, title, QString(), filter);
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
