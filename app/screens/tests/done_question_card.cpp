/*
 * Shows a finished question as a compact pressable card and, once the pointer has rested on it, a
 * larger preview to its left. Entering the card starts a single-shot timer whose timeout builds a
 * QuestionPreviewCard on the modal host; leaving, hiding or destroying the card stops the timer
 * and removes the preview. Each preview is a fresh snapshot of the entry, whereas the card's own
 * text is read once, at construction. The entry is held as a plain pointer and read again at every
 * preview, so it has to stay alive as long as the card can open one.
 */
#include "screens/tests/composer_controls.h"
#include "screens/tests/question_card.h"
#include "widgets/text_label.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/rich_delta.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_icons.h"
#include "widgets/modal_layer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using AppAccent::withOpacity;

namespace {

// Gives an empty question a visible note. Callers keep the original text as well, because they
// choose the hint tone by whether that was empty.
QString orEmptyNote(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("Savol matni yo'q") : text;
}

// Leaves the colour to the caller, which follows up with setTextTone() or paint().
QLabel *toned(const QString &text, double size, int weight, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    // Without this QLabel guesses the format, and a question that contains something like <b>
    // would be rendered as markup instead of being shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(AppFonts::poppins(size, weight));
    return label;
}

// Gives a label a fixed colour in place of one of the text tones.
void paint(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    // WindowText is the palette role that QLabel draws its text with. The change is made on a
    // copy, which has to be set back to take effect.
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A small badge with centred text: a gradient rounded square for question numbers, a filled circle
// for variant letters. The fill is ignored when gradient is set, which is why the number tiles
// pass an empty colour.
class DoneQuestionCardTile : public QWidget {
public:
    DoneQuestionCardTile(const QString &text, int side, const QColor &fill, const QColor &ink, bool gradient,
                         QWidget *parent)
        : QWidget(parent), m_text(text), m_fill(fill), m_ink(ink), m_gradient(gradient)
    {
        setFixedSize(side, side);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_gradient) {
            painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        } else {
            painter.setBrush(m_fill);
            painter.drawEllipse(QRectF(rect()));
        }
        // The pen was switched off to fill the shape without an outline. Text is drawn with the
        // pen, so without this line it would not appear.
        painter.setPen(m_ink);
        // The font follows the tile: a side of 18 gives size 9, a side of 20 gives size 10.
        painter.setFont(AppFonts::poppins(width() * 0.5, 700));
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    QString m_text;
    QColor m_fill;
    QColor m_ink;
    bool m_gradient;
};

// One answer option of the preview. Whether it is correct is fixed at construction and decides the
// badge, the text weight, the check mark and the frame.
class PreviewVariantRow : public QWidget {
public:
    PreviewVariantRow(const QString &letter, const QString &text, bool correct, QWidget *parent)
        : QWidget(parent), m_correct(correct)
    {
        setObjectName(QStringLiteral("previewVariant_") + letter);
        auto *line = new QHBoxLayout(this);
        line->setContentsMargins(10, 7, 10, 7);
        line->setSpacing(8);
        line->addWidget(
            correct ? new DoneQuestionCardTile(letter, 18, AppAccent::green, AppAccent::white, false, this)
                    : new DoneQuestionCardTile(letter, 18, withOpacity(AppAccent::violet, 0.10),
                                               AppAccent::violet, false, this),
            0, Qt::AlignTop);
        // A blank variant keeps its row and shows a dash, so the letters still run without a gap.
        auto *label =
            toned(text.trimmed().isEmpty() ? QStringLiteral("—") : text, 12, correct ? 600 : 400, this);
        label->setObjectName(QStringLiteral("previewVariantText"));
        setTextTone(label, TextTone::Primary);
        // The stretch gives the label all the spare width, which pushes the check mark to the
        // right edge.
        line->addWidget(label, 1);
        if (correct) {
            auto *check = new IconView(AppIcon::Check, 14, TextTone::Primary, this);
            check->setColor(AppAccent::green);
            line->addWidget(check);
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        if (m_correct) {
            painter.setPen(QPen(AppAccent::green, 1.3));
            painter.setBrush(withOpacity(AppAccent::green, 0.08));
        } else {
            painter.setPen(QPen(colors.divider, 1));
            painter.setBrush(colors.accentSoft);
        }
        // The inset is half of the 1.3 pen. A stroke is centred on its path, so without the inset
        // its outer half would fall outside the widget and be clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.65, 0.65, -0.65, -0.65), 8, 8);
    }

private:
    bool m_correct;
};

} // namespace

// Turns a stored value, plain or Delta JSON, into trimmed plain text. Blank input gives an empty
// string, which callers test to choose the note, the dash or no answer row.
QString plainTextPreview(const QString &value)
{
    if (value.trimmed().isEmpty())
        return QString();
    // A value that looks like a Delta but cannot be read falls through to the last line and is
    // shown as its raw trimmed text.
    if (isDeltaJson(value)) {
        if (const std::optional<Delta> delta = readDelta(value))
            return deltaPlainText(*delta).trimmed();
    }
    return value.trimmed();
}

// ---- DoneQuestionCard

DoneQuestionCard::DoneQuestionCard(int index, QuestionEntry *entry, QWidget *parent)
    : QWidget(parent), m_index(index), m_entry(entry)
{
    accessible::markPressable(this);
    setObjectName(QStringLiteral("doneCard_") + entry->id);
    setCursor(Qt::PointingHandCursor);
    // The index counts from 0 and the shown number from 1, so index 4 is announced as "Savol 5".
    setAccessibleName(QStringLiteral("Savol ") + QString::number(index + 1));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(2);
    line->addWidget(
        new DoneQuestionCardTile(QString::number(index + 1), kTile, {}, AppAccent::white, true, this));
    line->addStretch();
    auto *copy = new EmojiHoverButton(QStringLiteral("📋"), QStringLiteral("Nusxalash"), this);
    copy->setObjectName(QStringLiteral("duplicate"));
    // onDuplicate is tested at the moment of the tap, so it may be assigned after the card is
    // built or not at all.
    copy->onTap = [this] {
        if (onDuplicate)
            onDuplicate();
    };
    auto *remove = new EmojiHoverButton(QStringLiteral("🗑️"), QStringLiteral("O'chirish"), this);
    remove->setObjectName(QStringLiteral("delete"));
    remove->onTap = [this] {
        if (onDelete)
            onDelete();
    };
    line->addWidget(copy);
    line->addWidget(remove);
    column->addLayout(line);
    const QString text = plainTextPreview(entry->questionCtrl->text());
    m_text = toned(orEmptyNote(text), 12, 400, this);
    m_text->setObjectName(QStringLiteral("doneText"));
    // Tests the question text and not the label's text, which is never empty because the note
    // takes its place.
    setTextTone(m_text, text.isEmpty() ? TextTone::Hint : TextTone::Primary);
    // Caps the text at three lines: a line spacing of 18 gives 54 pixels. The measure depends on
    // the font, which toned() has already set.
    m_text->setMaximumHeight(m_text->fontMetrics().lineSpacing() * 3);
    column->addWidget(m_text);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(kPreviewDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { showPreview(); });
}

// The preview is a child of the host, not of this card, so it would not be deleted along with the
// card and has to be removed here.
DoneQuestionCard::~DoneQuestionCard()
{
    m_timer->stop();
    hidePreview();
}

// True only between the start of the hover delay and its timeout or cancellation; once the preview
// is open this is false again.
bool DoneQuestionCard::previewPending() const
{
    return m_timer->isActive();
}

QString DoneQuestionCard::previewText() const
{
    return m_text->text();
}

void DoneQuestionCard::scheduleShow()
{
    // Starting a running QTimer restarts it, so the delay counts from the latest entry.
    m_timer->start();
}

void DoneQuestionCard::showPreview()
{
    // At most one preview for each card: one that is already open is left as it is.
    if (m_preview)
        return;
    // Over the themed host, where the pop-ups of the app live.
    QWidget *host = ModalLayer::hostFor(this);
    auto *preview = new QuestionPreviewCard(m_index, *m_entry, host);
    // Otherwise a preview lying under the pointer would take the hover from the card, whose leave
    // event would then close it again.
    preview->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set before placePreview(), which does nothing while the pointer is null. Placing comes
    // before show(), so the preview does not first appear elsewhere.
    m_preview = preview;
    placePreview();
    preview->show();
    preview->raise();
}

void DoneQuestionCard::placePreview()
{
    if (!m_preview)
        return;
    QWidget *host = m_preview->parentWidget();
    // The size has to be settled first, because the position below is worked out from the
    // preview's width and height.
    m_preview->adjustSize();
    // mapTo() requires the host to be an ancestor of this card.
    const QPoint leftMiddle = mapTo(host, QPoint(0, height() / 2));
    int top = leftMiddle.y() - m_preview->height() / 2;
    // Keeps the preview inside the host vertically. With a host 600 high and a preview 200 high, a
    // top of -40 becomes 0 and 500 becomes 400. The inner max keeps the upper bound from dropping
    // below 0 when the preview is taller than the host, since std::clamp needs ordered bounds.
    top = std::clamp(top, 0, std::max(0, host->height() - m_preview->height()));
    m_preview->move(leftMiddle.x() - kPreviewGap - m_preview->width(), top);
}

void DoneQuestionCard::hidePreview()
{
    // Deletion waits for the event loop, while the pointer is cleared at once, so a new preview
    // can be built before the old one is gone.
    if (m_preview)
        m_preview->deleteLater();
    m_preview = nullptr;
}

void DoneQuestionCard::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    scheduleShow();
}

void DoneQuestionCard::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_timer->stop();
    hidePreview();
}

// The preview sits in the host and does not follow the card by itself, so an open one is placed
// again when a layout shifts the card.
void DoneQuestionCard::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    placePreview();
}

void DoneQuestionCard::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Without this, a card hidden during the hover delay would still open its preview when the
    // timer ran out.
    m_timer->stop();
    hidePreview();
}

void DoneQuestionCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the card and released outside does not count as a tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
        onTap();
}

void DoneQuestionCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

// ---- QuestionPreviewCard

QuestionPreviewCard::QuestionPreviewCard(int index, const QuestionEntry &entry, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("questionPreview"));
    setFixedWidth(kWidth);
    setMaximumHeight(kMaxHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Created without a parent; setWidget() below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(0);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(
        new DoneQuestionCardTile(QString::number(index + 1), 20, {}, AppAccent::white, true, content));
    auto *title = toned(QStringLiteral("Savol ") + QString::number(index + 1), 13, 700, content);
    setTextTone(title, TextTone::Primary);
    head->addWidget(title, 1);
    column->addLayout(head);
    column->addSpacing(8);
    const QString text = plainTextPreview(entry.questionCtrl->text());
    auto *question = toned(orEmptyNote(text), 12, 400, content);
    question->setObjectName(QStringLiteral("previewQuestion"));
    setTextTone(question, text.isEmpty() ? TextTone::Hint : TextTone::Primary);
    column->addWidget(question);
    if (entry.hasVariants) {
        column->addSpacing(12);
        // Bounded by kSlots as well as by variantCount, so a count that is too large cannot push
        // the index past the slots.
        for (int i = 0; i < entry.variantCount && i < QuestionEntry::kSlots; ++i) {
            // The column's own spacing is 0, so gaps are added by hand and only between rows:
            // three variants get two gaps, 12 pixels in all.
            if (i > 0)
                column->addSpacing(6);
            column->addWidget(new PreviewVariantRow(QuestionEntry::letters().at(i),
                                                    plainTextPreview(entry.variantCtrls[i]->text()),
                                                    entry.isCorrect(i), content));
        }
    } else {
        // A question without variants shows its written answer instead; a blank answer leaves out
        // the whole row, gap included.
        const QString answer = plainTextPreview(entry.writtenAnswerCtrl->text());
        if (!answer.isEmpty()) {
            column->addSpacing(12);
            auto *line = new QHBoxLayout;
            auto *check = new IconView(AppIcon::CheckCircle, 16, TextTone::Primary, content);
            check->setColor(AppAccent::green);
            line->addWidget(check, 0, Qt::AlignTop);
            auto *label = toned(answer, 12, 600, content);
            label->setObjectName(QStringLiteral("previewAnswer"));
            paint(label, AppAccent::green);
            line->addWidget(label, 1);
            column->addLayout(line);
        }
    }
    // The content needs its layout before it is handed to the scroll area, so this comes after the
    // column is filled.
    scroll->setWidget(content);
    outer->addWidget(scroll);
    content->adjustSize();
    // A short question gets a card of its own height and a long one stops at kMaxHeight. Because
    // the height is fixed, the adjustSize() in placePreview() cannot change it.
    setFixedHeight(std::min(kMaxHeight, content->sizeHint().height()));
}

void QuestionPreviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    painter.setPen(QPen(colors.divider, 1));
    painter.setBrush(colors.card);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}
