/*
 * Runs a chat screen that keeps its conversation in memory and draws it as a column of bubbles. A
 * typed text or a tapped suggestion goes through send(), which records the message, marks the
 * screen as waiting and starts the coroutine run(). That awaits the session store's API, turns the
 * outcome into one more message, be it a reply or an error text, and ends the waiting. Both steps
 * finish with rebuild(), which adds the missing rows to those already there, and then scroll down.
 * Reply text is cut and stripped of HTML, pictures and links before it is shown.
 */
#include "screens/assistant/assistant_screen.h"

#include "models/assistant_reply.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "state/teacher_auth_state.h"
#include "theme/animation.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"

#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kMessageGap = 10;
constexpr int kBubbleRadius = 16;
constexpr int kBubblePadX = 14;
constexpr int kBubblePadY = 10;
constexpr double kBubbleText = 14;
// A percentage, since setSafeMarkdown() applies it as ProportionalHeight: 140 gives 1.4 times the
// natural line height.
constexpr double kAssistantLineHeight = 140;
constexpr int kAssistantMark = 30;
constexpr int kWelcomeCircle = 76;
constexpr int kSendSize = 44;
// The most lines the input shows at once; longer text scrolls inside it.
constexpr int kInputLines = 4;
constexpr int kInputPad = 10;
constexpr int kInputGap = 8;
constexpr double kActionText = 12;
// Left, top, right, bottom.
const QMargins kFooterPadding{20, 8, 20, 12};
const QColor kActionGround{0xD1, 0xFA, 0xE5};

// Shown when the service answers with status 503.
const QString kRefusedText =
    QStringLiteral("Assistent hozircha sozlanmagan. Birozdan so'ng qayta urinib ko'ring.");
// Shown for every other failure, and when no session store is bound.
const QString kFailureText =
    QStringLiteral("Xatolik yuz berdi. Internet aloqasini tekshirib, qayta urinib ko'ring.");

// Markdown from outside: nothing it names is ever loaded. Every picture resolves to an empty one,
// so the text layer never falls back to reading a file of that name.
class SafeDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override
    {
        QImage blank(1, 1, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
};

// A small gradient circle with the sparkle, before the title and in the welcome.
class SparkleMark : public QWidget {
public:
    SparkleMark(int size, QWidget *parent) : QWidget(parent) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawEllipse(rect());
        // 26% is taken off each side, which leaves 48% for the icon: a mark of 30 has an inset of
        // 7.8 and an icon of 14.4.
        const double inset = width() * 0.26;
        paintIcon(painter, AppIcon::Sparkles, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                  AppAccent::white, true);
    }
};

// One message: the teacher's in white on the brand gradient at the right, the assistant's as
// Markdown on the card colour at the left. Its height follows its width, so the whole text shows.
class MessageBubble : public QWidget {
public:
    MessageBubble(const AssistantScreen::Message &message, QWidget *parent)
        : QWidget(parent), m_teacher(message.fromTeacher), m_document(new SafeDocument(this))
    {
        setObjectName(m_teacher ? QStringLiteral("teacherBubble") : QStringLiteral("assistantBubble"));
        // The padding is added by the size methods and by paintEvent(), so a margin of the
        // document's own would count on top of it.
        m_document->setDocumentMargin(0);
        m_document->setDefaultFont(AppFonts::poppins(kBubbleText));
        // The teacher's text is set as plain text, so characters such as * or # stay as typed
        // instead of becoming formatting.
        if (m_teacher)
            m_document->setPlainText(message.text);
        else
            AssistantScreen::setSafeMarkdown(*m_document, message.text);
        // Read back from the document, so a screen reader gets the words without the Markdown
        // marks.
        setAccessibleName(m_document->toPlainText());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }
    QTextDocument *document() const { return m_document; }
    // The bubble takes the size its whole text needs within the widest it may be; its text never
    // changes, so no layout has to ask it again.
    void setMaxBubbleWidth(int width)
    {
        // The floor of 80 keeps a bubble usable when the screen is still very narrow or has no
        // real width yet.
        m_maxWidth = std::max(80, width);
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override
    {
        // A text width of -1 turns wrapping off, so idealWidth() gives the longest line. An ideal
        // width of 100.3 becomes 101 + 28 + 2 = 131. With a limit of 640, a line of 900 is held to
        // 640 and then wraps at 612.
        m_document->setTextWidth(-1);
        const int ideal = static_cast<int>(std::ceil(m_document->idealWidth())) + 2 * kBubblePadX + 2;
        const int width = std::min(ideal, m_maxWidth);
        return QSize(width, heightForWidth(width));
    }
    int heightForWidth(int width) const override
    {
        // The lower bound matters because a negative text width means "do not wrap" to
        // QTextDocument: a width of 27 would give -1 and the height of unwrapped text.
        m_document->setTextWidth(std::max(1, width - 2 * kBubblePadX));
        return static_cast<int>(std::ceil(m_document->size().height())) + 2 * kBubblePadY;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const AppColorScheme &colors = appColors(this);
        if (m_teacher)
            painter.setBrush(AppAccent::brandGradient(rect()));
        else
            painter.setBrush(colors.card);
        painter.drawRoundedRect(rect(), kBubbleRadius, kBubbleRadius);
        // The size methods change the text width of this same document, so it is set again here to
        // match the real width before drawing.
        m_document->setTextWidth(width() - 2 * kBubblePadX);
        painter.translate(kBubblePadX, kBubblePadY);
        // The text colour is handed over through the context's palette, so it is chosen at each
        // paint and is not stored in the document.
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = palette();
        context.palette.setColor(QPalette::Text, m_teacher ? AppAccent::white : colors.textPrimary);
        // In document coordinates, because the painter has already been moved past the padding.
        context.clip = QRectF(0, 0, width() - 2 * kBubblePadX, height() - 2 * kBubblePadY);
        m_document->documentLayout()->draw(&painter, context);
    }

private:
    bool m_teacher;
    QTextDocument *m_document;
    // Holds until setMaxBubbleWidth() is called, which rebuild() does right after making a bubble.
    int m_maxWidth = 520;
};

// What the assistant did: a green label with a check mark.
QWidget *actionLabel(const QString &text, QWidget *parent)
{
    auto *pill = new QWidget(parent);
    pill->setObjectName(QStringLiteral("assistantAction"));
    pill->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the green ground off the icon and label inside.
    pill->setStyleSheet(QStringLiteral("#assistantAction { background: %1; border-radius: 8px; }")
                            .arg(AppAccent::css(kActionGround)));
    auto *row = new QHBoxLayout(pill);
    row->setContentsMargins(8, 4, 10, 4);
    row->setSpacing(6);
    auto *icon = new IconView(AppIcon::CheckCircle, 14, TextTone::Green, pill);
    row->addWidget(icon);
    auto *label = makeLabel(text, kActionText, QFont::DemiBold, TextTone::Green, pill);
    label->setObjectName(QStringLiteral("assistantActionText"));
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return pill;
}

// The input: grows from one line to four; Enter sends, Shift+Enter breaks the line.
class ChatInput : public QPlainTextEdit {
public:
    explicit ChatInput(QWidget *parent) : QPlainTextEdit(parent)
    {
        setObjectName(QStringLiteral("assistantInput"));
        setFont(AppFonts::poppins(kBubbleText));
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
        // input.
        setTabChangesFocus(true);
        // The viewport must not fill itself, or it would hide the rounded ground that paintEvent()
        // draws beneath the text.
        viewport()->setAutoFillBackground(false);
        document()->setDocumentMargin(kInputPad);
        // Each change of text may add or remove a line. The direct call after this sets the height
        // of the still empty input.
        connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }
    // May be empty; Enter is then swallowed without any effect.
    std::function<void()> onSend;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Covers both the main and the keypad Enter. Only Shift lets the key through to the base
        // class, so Ctrl+Enter sends too. Returning early keeps a line break out of the text.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            !(event->modifiers() & Qt::ShiftModifier)) {
            if (onSend)
                onSend();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter lives in its own block so that it has ended before the base class opens
            // another one on the same viewport.
            QPainter painter(viewport());
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(hasFocus() ? QPen(AppAccent::violet, 1.5) : Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.07));
            // The inset is half of the 1.5 pen, so the focus ring is not cut off at the viewport's
            // edge.
            painter.drawRoundedRect(QRectF(viewport()->rect()).adjusted(0.75, 0.75, -0.75, -0.75), 20, 20);
        }
        QPlainTextEdit::paintEvent(event);
    }
    void resizeEvent(QResizeEvent *event) override
    {
        // The base class goes first, because a new width wraps the text anew and fit() counts the
        // wrapped lines. fit() may itself cause another resize; this ends once the height stays
        // the same.
        QPlainTextEdit::resizeEvent(event);
        fit();
    }

private:
    // Counts lines as wrapped on screen, not just paragraphs; a block without a finished layout
    // counts as one. With a line spacing of 21, three lines give 63 + 20 + 4 = 87, and anything
    // from four lines up stays at 108.
    void fit()
    {
        const int line = fontMetrics().lineSpacing();
        int lines = 0;
        for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, 1, kInputLines);
        setFixedHeight(lines * line + 2 * kInputPad + 4);
    }
};

// The round send button: the brand gradient while it can send, grey while a reply is awaited.
class SendButton : public QAbstractButton {
public:
    explicit SendButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("assistantSend"));
        setFixedSize(kSendSize, kSendSize);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Yuborish"));
        setToolTip(QStringLiteral("Yuborish"));
    }
    // Changes the colour only. The button stays enabled, and it is the m_sending checks in the
    // click handler and in send() that hold back a second message.
    void setWaiting(bool waiting)
    {
        m_waiting = waiting;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        if (m_waiting)
            painter.setBrush(AppAccent::idleGrey);
        else
            painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawEllipse(rect());
        paintIcon(painter, AppIcon::ArrowUpward, QRectF(rect()).adjusted(11, 11, -11, -11), AppAccent::white,
                  true);
    }

private:
    bool m_waiting = false;
};

// A suggestion of the welcome: a pill that sends its text.
class SuggestionChip : public QAbstractButton {
public:
    SuggestionChip(const QString &text, QWidget *parent) : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(13, QFont::Medium));
    }
    QSize sizeHint() const override
    {
        // Leaves 16 at each side of the text and 9 above and below it.
        return QSize(fontMetrics().horizontalAdvance(text()) + 32, fontMetrics().height() + 18);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, 0.35), 1));
        painter.setBrush(underMouse() || isDown() ? AppAccent::withOpacity(AppAccent::violet, 0.12)
                                                  : AppAccent::withOpacity(AppAccent::violet, 0.06));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0,
                                height() / 2.0);
        painter.setPen(AppAccent::violet);
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

// Lays its chips out in rows, each row centred.
class CentredWrap : public QWidget {
public:
    using QWidget::QWidget;
    // Only records the chip. Positions are set in resizeEvent(), so chips are to be added before
    // the widget is first laid out.
    void add(QWidget *chip)
    {
        chip->setParent(this);
        m_chips << chip;
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    // 600 is just a nominal width for the hint; the real height comes from heightForWidth().
    QSize sizeHint() const override { return QSize(600, arrange(600, false)); }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(width(), true); }

private:
    // Fills rows greedily and returns the total height; chips are moved only when `place` is true,
    // so the size methods can measure with the same code. With a width of 300 and chips of 180,
    // 150 and 100, the second would reach 338 and opens a new row, where the third fits at 258.
    // That row starts at x = 21. If the chips are 36 high, the result is 36 + 8 + 36 = 80.
    int arrange(int width, bool place) const
    {
        constexpr int gap = 8;
        QList<QList<QWidget *>> rows{{}};
        int used = 0;
        for (QWidget *chip : m_chips) {
            const int w = chip->sizeHint().width();
            // The first chip of a row is taken whatever its width, so an oversized one cannot
            // leave an empty row behind.
            if (!rows.last().isEmpty() && used + gap + w > width) {
                rows.append(QList<QWidget *>());
                used = 0;
            }
            used += (rows.last().isEmpty() ? 0 : gap) + w;
            rows.last() << chip;
        }
        int y = 0;
        for (const QList<QWidget *> &row : rows) {
            int total = 0;
            int height = 0;
            for (QWidget *chip : row) {
                total += chip->sizeHint().width() + (total ? gap : 0);
                height = std::max(height, chip->sizeHint().height());
            }
            int x = std::max(0, (width - total) / 2);
            for (QWidget *chip : row) {
                // A chip wider than the whole widget is narrowed to it instead of running over the
                // edge.
                if (place)
                    chip->setGeometry(x, y, std::min(chip->sizeHint().width(), width),
                                      chip->sizeHint().height());
                x += chip->sizeHint().width() + gap;
            }
            y += height + gap;
        }
        // Takes off the gap added after the last row. Without chips there is one empty row of
        // height 0, and the result is 0.
        return std::max(0, y - gap);
    }
    QList<QWidget *> m_chips;
};

} // namespace

// Counts UTF-16 units. A reply of exactly 20,000 comes back unchanged; one of 20,001 keeps its
// first 20,000, or 19,999 if the cut would split a pair, and the ellipsis is added on top.
QString AssistantScreen::clipped(const QString &reply)
{
    if (reply.size() <= kMaxReplyChars)
        return reply;
    qsizetype cut = kMaxReplyChars;
    // Never half a surrogate pair.
    if (reply.at(cut - 1).isHighSurrogate())
        --cut;
    return reply.left(cut) + QString(QChar(0x2026));
}

void AssistantScreen::setSafeMarkdown(QTextDocument &document, const QString &text)
{
    // Replaces whatever the document held; the passes below then work on the parsed result, not on
    // the Markdown source.
    document.setMarkdown(text, QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub) |
                                   QTextDocument::MarkdownNoHTML);
    // Pictures go; links stay as their words only.
    QList<QPair<int, int>> pictures;
    // Pictures are only noted during this walk, because removing text would shift positions under
    // the iterator. Links can be changed at once, as a new format moves no character.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            // Tested before the link case, so a picture that is also a link is removed and not
            // merely unlinked.
            if (format.isImageFormat()) {
                pictures.append({fragment.position(), fragment.length()});
            } else if (format.isAnchor() || !format.anchorHref().isEmpty()) {
                QTextCursor cursor(&document);
                cursor.setPosition(fragment.position());
                cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                // A copy of the whole format, because setCharFormat() replaces instead of merging:
                // only the anchor properties go, and the rest, such as bold, is written back.
                QTextCharFormat plain = format;
                plain.setAnchor(false);
                plain.setAnchorHref(QString());
                plain.setAnchorNames({});
                cursor.setCharFormat(plain);
            }
        }
    }
    // From last to first, so the noted positions stay right. With pictures at 5 and 12, removing
    // the one at 5 first would move the other to 11.
    for (auto it = pictures.crbegin(); it != pictures.crend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    QTextBlockFormat spacing;
    spacing.setLineHeight(kAssistantLineHeight, QTextBlockFormat::ProportionalHeight);
    // Merged, so headings, lists and quotes keep their own block properties and only the line
    // height changes.
    all.mergeBlockFormat(spacing);
}

AssistantScreen::AssistantScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .tabBarRoom = true, .appBar = true}, parent)
{
    setObjectName(QStringLiteral("AssistantScreen"));
    appBar()->setTitle(QStringLiteral("Assistent"));
    appBar()->title()->setObjectName(QStringLiteral("assistantTitle"));
    appBar()->setTitleMark(new SparkleMark(kAssistantMark, appBar()), true);
    scrollArea()->setObjectName(QStringLiteral("assistantMessages"));
    // run() later fetches this store with bound().
    bindStore<TeacherAuthState>();

    column()->setSpacing(kMessageGap);
    m_welcome = new QWidget(this);
    m_welcome->setObjectName(QStringLiteral("assistantWelcome"));
    auto *welcome = new QVBoxLayout(m_welcome);
    welcome->setContentsMargins(0, 40, 0, 0);
    welcome->setSpacing(12);
    welcome->addWidget(new SparkleMark(kWelcomeCircle, m_welcome), 0, Qt::AlignHCenter);
    auto *heading =
        makeLabel(QStringLiteral("Sizga qanday yordam beray?"), TextStyleName::Heading2, m_welcome);
    heading->setAlignment(Qt::AlignCenter);
    welcome->addWidget(heading);
    auto *line =
        makeLabel(QStringLiteral("Kontent yaratish, nashr qilish, TOP'ga chiqarish, test to'plam, Story "
                                 "— barchasini men bajarib beraman."),
                  TextStyleName::Body2, m_welcome);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    welcome->addWidget(line);
    auto *chips = new CentredWrap(m_welcome);
    for (const QString &text : {QStringLiteral("Mening kontentlarim ro'yxatini ko'rsat"),
                                QStringLiteral("Yangi Story yaratib, nashr qil"),
                                QStringLiteral("TOP'ga chiqarish qanday ishlaydi?")}) {
        auto *chip = new SuggestionChip(text, chips);
        chip->setObjectName(QStringLiteral("assistantSuggestion"));
        chips->add(chip);
        m_suggestions << chip;
        // `text` is captured by value, since the loop variable refers into a temporary list that
        // is gone by the time of a click.
        connect(chip, &QAbstractButton::clicked, this, [this, text] { send(text); });
    }
    welcome->addSpacing(8);
    welcome->addWidget(chips);
    column()->addWidget(m_welcome);

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("assistantList"));
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(kMessageGap);
    column()->addWidget(m_list);
    // Takes up the spare height, so a short conversation stays at the top.
    column()->addStretch();

    auto *inputHost = new QWidget;
    auto *inputRow = new QHBoxLayout(inputHost);
    inputRow->setContentsMargins(0, 0, 0, 0);
    inputRow->setSpacing(kInputGap);
    auto *input = new ChatInput(inputHost);
    input->setPlaceholderText(QStringLiteral("Assistentga vazifa bering..."));
    input->setAccessibleName(QStringLiteral("Assistentga vazifa bering..."));
    input->onSend = [this] { send(); };
    m_input = input;
    auto *sendButton = new SendButton(inputHost);
    m_send = sendButton;
    // Both sit at the bottom, so the send button stays beside the last line as the input grows.
    inputRow->addWidget(m_input, 1, Qt::AlignBottom);
    inputRow->addWidget(m_send, 0, Qt::AlignBottom);
    setFooter(inputHost, kFooterPadding);
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        if (!m_sending)
            send();
    });
    // Comes last because rebuild() uses the welcome, the list and the send button without checking
    // them for null.
    rebuild();
}

QStringList AssistantScreen::messageTexts() const
{
    QStringList texts;
    for (const Message &message : m_messages)
        texts << message.text;
    return texts;
}

void AssistantScreen::send(std::optional<QString> given)
{
    const QString text = given.value_or(m_input->toPlainText()).trimmed();
    if (text.isEmpty() || m_sending)
        return;
    m_messages << Message{true, text, {}};
    // Set before rebuild(), which reads it for the grey button and the waiting row. It stays true
    // until run() ends, so there is one request at a time.
    m_sending = true;
    m_input->clear();
    rebuild();
    scrollToBottom();
    (void)run(text);
}

// Takes the text by value, because the coroutine can outlive the caller's string while it waits.
Task<> AssistantScreen::run(QString text)
{
    // The screen may be destroyed during the wait, so `self` is tested after it before any member
    // is touched.
    QPointer<AssistantScreen> self(this);
    auto *auth = bound<TeacherAuthState>();
    // Starts out as the failure message, so a missing store or an exception needs no further work
    // to produce an answer.
    Message reply{false, kFailureText, {}};
    if (auth) {
        try {
            const json::Json object = co_await auth->api.sendAssistantMessage(text, m_sessionId);
            if (!self)
                co_return;
            // The id counts even when the rest of the reply cannot be read.
            if (std::optional<QString> id = AssistantReply::sessionIdOf(object))
                m_sessionId = id;
            // If this throws, the teacher sees the failure text, but the session id stored just
            // before is kept for the next message.
            const AssistantReply answer = AssistantReply::fromJson(object);
            reply = Message{false, clipped(answer.reply), answer.actions};
        } catch (const ApiException &error) {
            // Only the local reply is touched here, as the screen may already be gone when the
            // exception arrives.
            if (error.statusCode == 503)
                reply.text = kRefusedText;
        } catch (...) {
            // Every other failure is the general text.
        }
    }
    // Needed again after the try block: when the await throws, the check inside it is skipped.
    if (!self)
        co_return;
    m_messages << reply;
    // Cleared before rebuild(), so the waiting row is not put back and the button gets its
    // gradient again.
    m_sending = false;
    rebuild();
    scrollToBottom();
}

void AssistantScreen::rebuild()
{
    m_welcome->setVisible(m_messages.isEmpty());
    // The cast holds because the constructor stores a SendButton in m_send.
    static_cast<SendButton *>(m_send)->setWaiting(m_sending);
    auto *layout = static_cast<QVBoxLayout *>(m_list->layout());
    // Messages are only ever added: the bubbles that stand stay.
    int shown = 0;
    // Each message has one row, so the number of rows without the waiting one is the index of the
    // first message not yet shown. With two rows and three messages, only index 2 is built.
    for (int i = 0; i < layout->count(); ++i) {
        if (layout->itemAt(i)->widget() &&
            layout->itemAt(i)->widget()->objectName() != QLatin1String("thinking"))
            ++shown;
    }
    // Deleted at once, which also takes it out of the layout. Left standing, it would end up above
    // the rows added below.
    if (QWidget *thinking =
            m_list->findChild<QWidget *>(QStringLiteral("thinking"), Qt::FindDirectChildrenOnly))
        delete thinking;
    // The share is taken of the content width, not of a wider window: 500 gives 400, while 1200 is
    // first held to 800 and gives 640.
    const int maxBubble = static_cast<int>(std::min(width(), kMaxWidth) * kBubbleShare);
    for (int i = shown; i < m_messages.size(); ++i) {
        const Message &message = m_messages[i];
        auto *row = new QWidget(m_list);
        row->setObjectName(QStringLiteral("assistantRow"));
        auto *rowLayout = new QVBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(6);
        auto *bubble = new MessageBubble(message, row);
        bubble->setMaxBubbleWidth(maxBubble);
        rowLayout->addWidget(bubble, 0, message.fromTeacher ? Qt::AlignRight : Qt::AlignLeft);
        for (const QString &action : message.actions)
            rowLayout->addWidget(actionLabel(action, row), 0, Qt::AlignLeft);
        layout->addWidget(row);
    }
    if (m_sending) {
        // Made anew on each pass and added last, so it stands below the newest message. Its object
        // name is how the next rebuild() finds it and leaves it out of the count.
        auto *thinking = new QWidget(m_list);
        thinking->setObjectName(QStringLiteral("thinking"));
        thinking->setAttribute(Qt::WA_StyledBackground);
        thinking->setStyleSheet(QStringLiteral("#thinking { background: %1; border-radius: %2px; }")
                                    .arg(AppAccent::css(appColors(this).card))
                                    .arg(kBubbleRadius));
        auto *row = new QHBoxLayout(thinking);
        row->setContentsMargins(kBubblePadX, kBubblePadY, kBubblePadX, kBubblePadY);
        row->setSpacing(10);
        row->addWidget(new ProgressRing(16, AppAccent::violet, thinking));
        row->addWidget(makeLabel(QStringLiteral("Assistent ishlayapti..."), TextStyleName::Body2, thinking));
        layout->addWidget(thinking, 0, Qt::AlignLeft);
    }
}

void AssistantScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // Bubbles have a fixed size that the layout cannot change, so a new screen width has to be
    // passed on to each of them.
    const int maxBubble = static_cast<int>(std::min(width(), kMaxWidth) * kBubbleShare);
    for (QWidget *widget : m_list->findChildren<QWidget *>()) {
        // The object names set in MessageBubble's constructor are what justifies the cast; a
        // rename there must be repeated here, or bubbles keep their old width.
        if (widget->objectName() == QLatin1String("teacherBubble") ||
            widget->objectName() == QLatin1String("assistantBubble"))
            static_cast<MessageBubble *>(widget)->setMaxBubbleWidth(maxBubble);
    }
}

void AssistantScreen::scrollToBottom()
{
    QPointer<AssistantScreen> self(this);
    // Waits for the next turn of the event loop, so the layout can take in the new rows before the
    // scroll range is read. A screen that is hidden by then is left where it is.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->isVisible())
            return;
        QScrollBar *bar = self->scrollArea()->verticalScrollBar();
        animate(bar, bar->value(), bar->maximum(), kScrollMs, Curves::easeOut(),
                [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    });
}
