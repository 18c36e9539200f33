/*
 * Shows a catalogue of specialisations in two sections, lets the teacher pick one and sends the
 * pick to TeacherAuthState. A click on a card runs select(), then refresh(), which brings the
 * cards, the confirm button and the error line in step with the selection, the busy flag and the
 * error. confirm() runs the request as a coroutine that either stores an error and refreshes
 * again, or ends the screen. Sections places the cards by hand, with one routine for both
 * measuring and placing. Code that changes the selection, the busy flag or the error has to call
 * refresh() afterwards.
 */
#include "screens/subject/mutaxassislik_tanlash_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "state/teacher_auth_state.h"
#include "theme/animation.h"
#include "utils/responsive.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include "async/task.h"
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QMargins kMutaxassislikTanlashHeaderPadding{24, 28, 24, 24};
constexpr double kHeaderEmojiSize = 52;
constexpr double kMutaxassislikTanlashTitleSize = 24;
constexpr double kMutaxassislikTanlashSubtitleSize = 13;
constexpr double kSubtitleOpacity = 0.85;
constexpr int kMutaxassislikTanlashHeaderGap = 8;
constexpr int kMutaxassislikTanlashSheetRadius = 28;
const QMargins kMutaxassislikTanlashSheetPadding{20, 22, 20, 8};
constexpr double kMutaxassislikTanlashSectionTitleSize = 15;
constexpr int kSectionTitleGap = 12;
constexpr int kMutaxassislikTanlashSectionGap = 12;
const QMargins kMutaxassislikTanlashBarPadding{20, 8, 20, 16};
constexpr double kMutaxassislikTanlashErrorSize = 13;
constexpr int kMutaxassislikTanlashErrorGap = 8;
constexpr int kConfirmHeight = 54;
constexpr int kConfirmRadius = 16;
constexpr double kSquareTint = 0.12;
constexpr double kMutaxassislikTanlashSelectedTint = 0.10;
constexpr double kMutaxassislikTanlashSelectedBorder = 2;
constexpr double kIdleBorder = 1;
constexpr double kMarkBorder = 2;
constexpr double kSelectedShadow = 0.22;
constexpr double kIdleShadow = 0.06;
// Room kept free under the card's box for its shadow. It equals the offset of the lowest shadow
// layer (step 3 is moved down by 4), so a bigger offset needs a bigger value here or the shadow is
// cut off at the widget's edge.
constexpr int kShadowDrop = 4;
constexpr int kMutaxassislikTanlashCheckIcon = 16;
constexpr int kMutaxassislikTanlashTitleGap = 14;

QColor entryColor(const Specialization &entry)
{
    // The QRgb overload ignores any alpha in the number, so the result is opaque and callers add
    // transparency with withOpacity.
    return QColor::fromRgb(entry.color);
}

// Straight-line mix of the four channels, alpha included: t = 0 gives `from`, t = 1 gives `to`.
// Half way between alpha 0.06 and 0.22 it gives 0.14. Keep t within 0 to 1, since values outside
// can push a channel out of the range fromRgbF accepts.
QColor blend(const QColor &from, const QColor &to, double t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

// The sheet's background: the theme's page colour with rounded top corners.
class Sheet : public QWidget {
public:
    explicit Sheet(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The rectangle reaches one radius below the widget, so its lower round corners are
        // clipped away and only the top two show. The unpainted corner areas let the screen's
        // gradient through.
        path.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, kMutaxassislikTanlashSheetRadius),
                            kMutaxassislikTanlashSheetRadius, kMutaxassislikTanlashSheetRadius);
        painter.fillPath(path, appColors(this).background);
    }
};

// The strip behind the error line and the confirm button. It fills itself with the page colour, as
// the sheet above it does, because the screen paints its gradient over its whole area.
class Bar : public QWidget {
public:
    explicit Bar(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), appColors(this).background); }
};

} // namespace

// ---- SpecializationCard

SpecializationCard::SpecializationCard(Specialization entry, QWidget *parent)
    : QAbstractButton(parent), m_entry(std::move(entry))
{
    // Reads m_entry and not the parameter, which has already been moved from.
    setObjectName(QStringLiteral("card_") + m_entry.key);
    setText(m_entry.title);
    setAccessibleName(m_entry.title);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    // The callback only asks for a repaint; paintEvent reads the current value itself, so the
    // whole selected look hangs on this one number between 0 and 1.
    m_look = new AnimatedValue(0, kAnimationMs, QEasingCurve::OutCubic, this, [this] { update(); });
}

void SpecializationCard::setSelected(bool selected)
{
    // refresh() calls this on all cards whenever anything changes, so a card whose state stays the
    // same must not start its animation again.
    if (selected == m_selected)
        return;
    m_selected = selected;
    // The selection is otherwise only painted, and the button is not checkable, so the tick in the
    // description is what passes the state on to assistive tools.
    setAccessibleDescription(selected ? QStringLiteral("\u2713") : QString());
    m_look->animateTo(selected ? 1 : 0);
}

void SpecializationCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppColorScheme &colors = appColors(this);
    const QColor accent = entryColor(m_entry);
    // Progress from idle (0) to selected (1). Shadow, fill, border, title colour and mark are all
    // derived from it, so they move together.
    const double t = m_look->value();
    const QRectF box = QRectF(rect()).adjusted(2, 1, -2, -kShadowDrop);

    // A soft shadow under the card, in the entry's colour once selected.
    const QColor shadow = blend(AppAccent::withOpacity(AppAccent::black, kIdleShadow),
                                AppAccent::withOpacity(accent, kSelectedShadow), t);
    painter.setPen(Qt::NoPen);
    // Three stacked layers imitate a blur: each is one pixel lower, half a pixel wider per side
    // and fainter than the one before. An idle alpha of 0.06 is split into 0.03, 0.02 and 0.015.
    // The widest layer grows by 1.5 pixels per side, inside the 2 pixels the box leaves free.
    for (int step = 1; step <= 3; ++step) {
        QColor layer = shadow;
        layer.setAlphaF(shadow.alphaF() / (step + 1));
        painter.setBrush(layer);
        painter.drawRoundedRect(box.translated(0, step + 1).adjusted(-step / 2.0, 0, step / 2.0, 0), kRadius,
                                kRadius);
    }

    // The inner blend is the final selected fill, the card colour with 10 % accent; the outer one
    // moves towards it. At t = 0.5 the accent share is therefore 5 %.
    const QColor fill = blend(colors.card, blend(colors.card, accent, kMutaxassislikTanlashSelectedTint), t);
    const QColor border = blend(colors.divider, accent, t);
    const double borderWidth = kIdleBorder + (kMutaxassislikTanlashSelectedBorder - kIdleBorder) * t;
    painter.setBrush(fill);
    painter.setPen(QPen(border, borderWidth));
    // A pen is centred on its outline, so the box is drawn in by half the pen width. The outer
    // edge then stays put while the border grows from 1 to 2 pixels.
    painter.drawRoundedRect(
        box.adjusted(borderWidth / 2, borderWidth / 2, -borderWidth / 2, -borderWidth / 2), kRadius, kRadius);

    // Centred on the box and not on the widget: with a height of 80 the box runs from 1 to 76, its
    // centre is 38.5 and the square starts at 14.5.
    const QRectF square(box.left() + kPadding, box.center().y() - kSquare / 2.0, kSquare, kSquare);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppAccent::withOpacity(accent, kSquareTint));
    painter.drawRoundedRect(square, kSquareRadius, kSquareRadius);
    painter.setFont(AppFonts::poppins(kEmojiSize));
    painter.setPen(colors.textPrimary);
    painter.drawText(square, Qt::AlignCenter, m_entry.emoji);

    const QRectF mark(box.right() - kPadding - kMark, box.center().y() - kMark / 2.0, kMark, kMark);
    // The title gets what is left between the square and the mark, less a gap on each side. In a
    // card 280 wide the square ends at 66 and the mark starts at 238, so the title runs from 80 to
    // 224.
    const QRectF title(square.right() + kMutaxassislikTanlashTitleGap, box.top(),
                       mark.left() - kMutaxassislikTanlashTitleGap - square.right() -
                           kMutaxassislikTanlashTitleGap,
                       box.height());
    painter.setFont(AppFonts::poppins(kTitleSize, 700));
    painter.setPen(blend(colors.textPrimary, accent, t));
    painter.drawText(title, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, m_entry.title);

    // The filled mark fades in while the empty ring below fades out. Both are drawn during the
    // animation, and just one of them at either end.
    if (t > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(accent, t));
        painter.drawEllipse(mark);
        paintIcon(painter, AppIcon::Check,
                  QRectF(mark.center().x() - kMutaxassislikTanlashCheckIcon / 2.0,
                         mark.center().y() - kMutaxassislikTanlashCheckIcon / 2.0,
                         kMutaxassislikTanlashCheckIcon, kMutaxassislikTanlashCheckIcon),
                  AppAccent::withOpacity(AppAccent::white, t));
    }
    if (t < 1) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(AppAccent::withOpacity(colors.divider, 1 - t), kMarkBorder));
        painter.drawEllipse(
            mark.adjusted(kMarkBorder / 2, kMarkBorder / 2, -kMarkBorder / 2, -kMarkBorder / 2));
    }
}

// ---- Sections

// The two sections, laid out by hand: a grid of up to three columns in a wide window, one
// full-width list in a narrow one.
class MutaxassislikTanlashScreen::Sections : public QWidget {
public:
    explicit Sections(QWidget *parent) : QWidget(parent) {}

    // Takes over the title and the cards as children, in the order they will appear. It neither
    // lays them out nor announces a new size, so sections are to be added before the widget is
    // given its size.
    void addSection(QLabel *title, QList<SpecializationCard *> cards)
    {
        title->setParent(this);
        for (SpecializationCard *card : cards)
            card->setParent(this);
        m_sections.push_back({title, std::move(cards)});
    }

    // The result must be at least 1, because place() divides by it.
    int columnsFor(int width) const
    {
        return isDesktopWidth(this) ? responsiveColumnCount(kMaxColumns, width, kCellWidth) : 1;
    }

    // The height depends on the width through the column count and the wrapping of titles, so the
    // surrounding layout has to ask for it.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return QSize(kCellWidth, heightForWidth(kCellWidth)); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The children are in no layout, so this is the only place that gives them their
        // positions.
        place(width(), true);
    }

private:
    struct Section {
        QLabel *title;
        QList<SpecializationCard *> cards;
    };

    // Walks the sections from top to bottom and returns the total height; with `apply` it also
    // moves the children. Measuring and placing share this code so that the height reported to the
    // layout is the height really used.
    int place(int width, bool apply) const
    {
        const int columns = columnsFor(width);
        // Kept as a fraction so the rounding below can spread the leftover pixels. At width 1000
        // with three columns a card is 325.33 wide.
        const double cardWidth = (width - (columns - 1) * kCardGap) / static_cast<double>(columns);
        int y = 0;
        for (const Section &section : m_sections) {
            // heightForWidth() gives no positive value for a label whose height does not depend on
            // its width; the size hint is used then.
            const int titleHeight = section.title->heightForWidth(width) > 0
                                        ? section.title->heightForWidth(width)
                                        : section.title->sizeHint().height();
            if (apply)
                section.title->setGeometry(0, y, width, titleHeight);
            y += titleHeight + kSectionTitleGap;
            for (int i = 0; i < section.cards.size(); ++i) {
                const int row = i / columns;
                const int column = i % columns;
                if (apply) {
                    // Both edges are rounded, not the width, so the errors do not add up. At width
                    // 1000 the cards span 0–325, 337–663 and 675–1000: the gaps stay 12 and the
                    // last card ends exactly at the right edge.
                    const int left = static_cast<int>(std::round(column * (cardWidth + kCardGap)));
                    const int right =
                        static_cast<int>(std::round(column * (cardWidth + kCardGap) + cardWidth));
                    section.cards[i]->setGeometry(left, y + row * (SpecializationCard::kHeight + kCardGap),
                                                  right - left, SpecializationCard::kHeight);
                }
            }
            // Division rounded up: seven cards in three columns give (7 + 2) / 3 = 3 rows. An
            // empty section gives 0 rows and takes only its title and gaps.
            const int rows = (static_cast<int>(section.cards.size()) + columns - 1) / columns;
            // The card gap is also counted after the last row, so 12 + 12 = 24 pixels follow the
            // cards of a section, the last section included.
            y += rows * (SpecializationCard::kHeight + kCardGap) + kMutaxassislikTanlashSectionGap;
        }
        return y;
    }

    std::vector<Section> m_sections;
};

// ---- MutaxassislikTanlashScreen

MutaxassislikTanlashScreen::MutaxassislikTanlashScreen(bool isChange, QWidget *parent)
    : Page({.body = Body::Fill,
            .maxWidth = QWIDGETSIZE_MAX,
            .padding = QMargins(),
            .role = ThemeRole::Transparent},
           parent),
      m_isChange(isChange)
{
    setObjectName(QStringLiteral("MutaxassislikTanlashScreen"));
    QVBoxLayout *layout = column();
    layout->setSpacing(0);

    // The header paints no background of its own; its white texts stand on the gradient drawn by
    // the screen's paintEvent.
    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(kMutaxassislikTanlashHeaderPadding);
    headerColumn->setSpacing(kMutaxassislikTanlashHeaderGap);
    auto *emoji = new TextLabel(QStringLiteral("\U0001F393"), header);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setFont(AppFonts::poppins(kHeaderEmojiSize));
    emoji->setAlignment(Qt::AlignCenter);
    headerColumn->addWidget(emoji);
    auto *title = new TextLabel(QStringLiteral("Mutaxassisligingizni tanlang"), header);
    title->setObjectName(QStringLiteral("choiceTitle"));
    title->setFont(AppFonts::poppins(kMutaxassislikTanlashTitleSize, 900));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    setTextTone(title, TextTone::White);
    headerColumn->addWidget(title);
    auto *subtitle = new TextLabel(QStringLiteral("Faqat bitta yo'nalish tanlanadi — bu bo'yicha barcha "
                                                  "kontentlaringiz o'quvchilarga ko'rsatiladi"),
                                   header);
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setFont(AppFonts::poppins(kMutaxassislikTanlashSubtitleSize));
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    // Starts from the label's own palette so that only the text colour changes, here to a white
    // that is partly transparent.
    QPalette pale = subtitle->palette();
    pale.setColor(QPalette::WindowText, AppAccent::withOpacity(AppAccent::white, kSubtitleOpacity));
    subtitle->setPalette(pale);
    headerColumn->addWidget(subtitle);
    layout->addWidget(header);

    auto *sheet = new Sheet(this);
    auto *sheetColumn = new QVBoxLayout(sheet);
    sheetColumn->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("choiceScroll"));
    // Lets the scroll area stretch the content to the viewport's width. Without it the content
    // would keep its size hint and the grid would not follow the window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet paints the background, and an opaque viewport would cover its round corners.
    setThemeRole(scroll->viewport(), ThemeRole::Transparent);
    m_sections = new Sections(nullptr);
    // Builds one section. The label and the cards start without a parent and are adopted by
    // addSection().
    const auto section = [this](const QString &name, const QList<Specialization> &entries) {
        auto *label = new TextLabel(name);
        label->setFont(AppFonts::poppins(kMutaxassislikTanlashSectionTitleSize, 700));
        setTextTone(label, TextTone::Primary);
        QList<SpecializationCard *> cards;
        for (const Specialization &entry : entries) {
            auto *card = new SpecializationCard(entry);
            // The key is captured by value because `entry` refers to an element of a list that
            // need not outlive the constructor.
            connect(card, &QAbstractButton::clicked, this, [this, key = entry.key] { select(key); });
            cards << card;
            // One list covers both sections, which lets refresh() clear a card in one section when
            // a card in the other is picked.
            m_cards << card;
        }
        m_sections->addSection(label, cards);
    };
    section(QStringLiteral("\U0001F4DA Fanlar"), subjectSpecializations());
    section(QStringLiteral("\U0001F4BC Kasblar va IT"), professionItSpecializations());
    auto *centre = new ResponsiveCenter(m_sections, kMaxWidth, kMutaxassislikTanlashSheetPadding);
    setThemeRole(centre, ThemeRole::Transparent);
    scroll->setWidget(centre);
    sheetColumn->addWidget(scroll);
    // The stretch gives the sheet all spare height, while the header and the bar keep the height
    // they ask for.
    layout->addWidget(sheet, 1);

    auto *bar = new Bar(this);
    auto *barColumn = new QVBoxLayout(bar);
    barColumn->setContentsMargins(kMutaxassislikTanlashBarPadding);
    barColumn->setSpacing(kMutaxassislikTanlashErrorGap);
    m_errorLine = new TextLabel(bar);
    m_errorLine->setObjectName(QStringLiteral("choiceError"));
    m_errorLine->setAlignment(Qt::AlignCenter);
    m_errorLine->setWordWrap(true);
    m_errorLine->setFont(AppFonts::poppins(kMutaxassislikTanlashErrorSize, 500));
    setTextTone(m_errorLine, TextTone::Red);
    barColumn->addWidget(m_errorLine);
    m_confirm = new GradientButton(bar);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setFixedHeight(kConfirmHeight);
    m_confirm->setRadius(kConfirmRadius);
    m_confirm->setIdleFill(AppAccent::idleGrey);
    connect(m_confirm, &QAbstractButton::clicked, this, &MutaxassislikTanlashScreen::confirm);
    barColumn->addWidget(m_confirm);
    layout->addWidget(bar);

    bindStore<TeacherAuthState>();
    // Must come after all widgets are built: it writes to the confirm button and, through
    // refresh(), to the cards and the error line.
    retranslate();
}

SpecializationCard *MutaxassislikTanlashScreen::card(const QString &key) const
{
    // An unknown key gives null, and with equal keys the first card wins.
    for (SpecializationCard *card : m_cards) {
        if (card->entry().key == key)
            return card;
    }
    return nullptr;
}

void MutaxassislikTanlashScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppAccent::brandGradient(rect()));
}

void MutaxassislikTanlashScreen::keyPressEvent(QKeyEvent *event)
{
    // Alt must be the only modifier, as the comparison is for equality. The handled event is not
    // passed on to Page.
    if (event->key() == Qt::Key_Escape ||
        (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier)) {
        goBack();
        return;
    }
    Page::keyPressEvent(event);
}

void MutaxassislikTanlashScreen::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        goBack();
        return;
    }
    Page::mousePressEvent(event);
}

void MutaxassislikTanlashScreen::retranslate()
{
    const QString label = tr2(this, QStringLiteral("Tasdiqlash"), QStringLiteral("Confirm"));
    m_confirm->setText(label);
    m_confirm->setAccessibleName(label);
    refresh();
}

// Replaces the earlier pick, so at most one key is held. An error already on show stays until the
// next confirm().
void MutaxassislikTanlashScreen::select(const QString &key)
{
    m_selected = key;
    refresh();
}

void MutaxassislikTanlashScreen::confirm()
{
    auto *auth = bound<TeacherAuthState>();
    // Does nothing without a pick, while a request is running or when no TeacherAuthState is
    // bound. The disabled button covers the first two cases for clicks; this check holds for any
    // caller.
    if (!m_selected || m_busy || !auth)
        return;
    // Set before the request starts, so that a second call returns above and the button already
    // shows the busy state.
    m_busy = true;
    m_error.reset();
    refresh();
    // The lambda captures nothing on purpose: the lambda object is gone once this statement ends,
    // while the coroutine may still be waiting. Parameters are copied into the coroutine's own
    // frame. The key is such a copy, so a card picked during the wait does not alter the running
    // request.
    [](QPointer<MutaxassislikTanlashScreen> self, TeacherAuthState *auth, QString key,
       bool isChange) -> Task<> {
        // Two awaits rather than one over a conditional: the compiler mishandles a temporary
        // task chosen by ?: inside co_await.
        std::optional<QString> error;
        if (isChange)
            error = co_await auth->changeSpecialization(key);
        else
            error = co_await auth->setSpecialization(key);
        // During the wait the screen may have been destroyed or taken off the navigator. The
        // pointer is tested first, and no member may be used before both tests have passed.
        if (!self || !Navigator::holds(self))
            co_return;
        if (error) {
            // Clearing the flag makes another try possible, and the selection is kept for it.
            self->m_busy = false;
            self->m_error = error;
            self->refresh();
            co_return;
        }
        // On success the busy flag stays set, so the button cannot send the choice again while the
        // screen is being replaced.
        if (isChange)
            Navigator::of(self)->popScreen(self, true);
        else
            emit self->chosen();
    }(this, auth, *m_selected, m_isChange);
}

void MutaxassislikTanlashScreen::refresh()
{
    // With no pick the condition is false for all cards. setSelected() ignores unchanged cards, so
    // at most the old and the new pick animate.
    for (SpecializationCard *card : m_cards)
        card->setSelected(m_selected && card->entry().key == *m_selected);
    m_confirm->setBusy(m_busy);
    m_confirm->setEnabled(m_selected.has_value() && !m_busy);
    m_errorLine->setVisible(m_error.has_value());
    m_errorLine->setText(m_error.value_or(QString()));
}
