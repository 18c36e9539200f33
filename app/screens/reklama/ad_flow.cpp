/*
 * Supplies the steps by which an advertisement is prepared and saved: file pickers, the choice of
 * audience with its price badge, the sheet that asks how to save, and the saving itself.
 * saveAdvertisement() adds the record through the store, then hands one meant for everybody to the
 * payment step, or shows the congratulations dialog for a free one and returns to the first page.
 * The cards and the dialog's stage paint from animated values, whose callbacks ask for the
 * repaints. Saving and dialogs suspend for as long as they take, so the form is held weakly and
 * checked again before it is used.
 */
#include "screens/reklama/ad_flow.h"

#include "l10n/app_localizations.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "state/reklama_state.h"
#include "state/teacher_auth_state.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "widgets/bottom_sheet.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/page.h"
#include "widgets/snack_bar.h"
#include "widgets/transform_effect.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace reklama {

namespace {

constexpr int kAdFlowCardRadius = 16;
constexpr int kAdFlowCardPadding = 14;
constexpr int kAdFlowIconTile = 44;
constexpr int kAdFlowIconSize = 24;
constexpr int kAdFlowMarkSize = 22;
constexpr int kAdFlowRowHeight = 68;
constexpr int kAdFlowCongratsRadius = 28;
constexpr int kAdFlowStageHeight = 130;
constexpr double kCentreEmojiSize = 44;
constexpr double kRingEmojiSize = 15;
constexpr int kAdFlowCongratsButton = 50;
const QColor kArchiveGrey{0x94, 0xA3, 0xB8};

// The round mark at the right of an audience card: a ring, or filled with a check when chosen.
class ChoiceMark : public QWidget {
public:
    // Keeps no progress of its own: the function is asked for the current value at each paint. The
    // owner therefore has to call update() on the mark whenever that value moves, as the card's
    // animation callback does.
    ChoiceMark(const QColor &accent, std::function<double()> blend, QWidget *parent)
        : QWidget(parent), m_accent(accent), m_blend(std::move(blend))
    {
        setFixedSize(kAdFlowMarkSize, kAdFlowMarkSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double v = m_blend();
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The ring turns to the accent as soon as the value leaves 0, while the fill fades in
        // along with it. The check appears past the halfway point, once there is enough fill
        // behind its white. The box is inset by 1, half the pen's width, so the ring is not cut at
        // the edge.
        painter.setPen(QPen(v > 0 ? m_accent : appColors(this).textSecondary, 2));
        painter.setBrush(AppAccent::withOpacity(m_accent, v));
        painter.drawEllipse(box);
        if (v > 0.5)
            paintIcon(painter, AppIcon::Check, box.adjusted(3, 3, -3, -3), AppAccent::white);
    }

private:
    QColor m_accent;
    std::function<double()> m_blend;
};

// A row of the save-type sheet: emoji, bold title over a subtitle, a chevron, on the row's tint.
class SaveTypeRow : public QAbstractButton {
public:
    SaveTypeRow(const QString &emoji, const QString &title, const QString &subtitle, const QColor &color,
                QWidget *parent)
        : QAbstractButton(parent), m_emoji(emoji), m_subtitle(subtitle), m_color(color)
    {
        // The title is stored as the button's text and drawn by hand in paintEvent(), with the
        // emoji, subtitle and chevron.
        setText(title);
        setAccessibleName(title);
        setAccessibleDescription(subtitle);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kAdFlowRowHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(QPen(AppAccent::withOpacity(m_color, 0.35), 1));
        painter.setBrush(AppAccent::withOpacity(m_color, underMouse() || isDown() ? 0.16 : 0.08));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.setFont(AppFonts::poppins(22));
        painter.drawText(QRectF(14, 0, 36, height()), Qt::AlignCenter, m_emoji);
        // The text starts 12 pixels after the emoji's box (14 + 36 + 12) and ends 6 before the
        // chevron, which begins at width - 34. A row 320 wide leaves 280 - 62 = 218 pixels for it.
        const double left = 62;
        const double right = width() - 40;
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(15, QFont::Bold));
        painter.drawText(QRectF(left, 12, right - left, 24), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(12.5));
        // Measured with the painter's current font, so the subtitle's font has to be set before
        // this line. The title is drawn without shortening.
        const QString sub = painter.fontMetrics().elidedText(m_subtitle, Qt::ElideRight, int(right - left));
        painter.drawText(QRectF(left, 36, right - left, 20), Qt::AlignLeft | Qt::AlignVCenter, sub);
        paintIcon(painter, AppIcon::ChevronRight, QRectF(width() - 34, (height() - 22) / 2.0, 22, 22),
                  m_color);
    }

private:
    QString m_emoji;
    QString m_subtitle;
    QColor m_color;
};

// The centre emoji in its ring of twelve, rising and sinking together.
class AdFlowCongratsStage : public QWidget {
public:
    explicit AdFlowCongratsStage(QWidget *parent) : QWidget(parent)
    {
        setFixedHeight(kAdFlowStageHeight);
        // The clock's tick merely asks for a repaint; the position is worked out from its value in
        // paintEvent().
        m_float = new AnimationClock(AdCongratsDialog::kFloatMs, this, [this] { update(); });
        m_float->repeat(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const double v = Curves::easeInOut().valueForProgress(m_float->value());
        // The rise is subtracted because y grows downwards. The ring is placed relative to this
        // shifted centre, so one value moves all the emoji together and their distances stay the
        // same.
        const QPointF centre(width() / 2.0, height() / 2.0 - AdCongratsDialog::kFloatRise * v);
        painter.setFont(AppFonts::poppins(kRingEmojiSize));
        const QStringList &ring = AdCongratsDialog::ringEmoji();
        for (int i = 0; i < ring.size(); ++i) {
            const QPointF at = centre + AdCongratsDialog::ringOffset(i);
            // A box of 28 by 28 centred on the point, so that the glyph sits on the ring whatever
            // its own width.
            painter.drawText(QRectF(at.x() - 14, at.y() - 14, 28, 28), Qt::AlignCenter, ring.at(i));
        }
        painter.setFont(AppFonts::poppins(kCentreEmojiSize));
        painter.drawText(QRectF(centre.x() - 40, centre.y() - 36, 80, 72), Qt::AlignCenter,
                         QStringLiteral("📢"));
    }

private:
    AnimationClock *m_float = nullptr;
};

// The translucent box under the title.
class AdFlowNoteBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, 0.18));
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

QLabel *adFlowWhiteLabel(const QString &text, double size, int weight, QWidget *parent)
{
    QLabel *label = makeLabel(text, size, weight, TextTone::White, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The reference leads to one function object, created at the first call and kept for the rest of
// the program. Assigning through it replaces the dialog for later callers; the three choosers
// below work the same way.
Chooser &pictureChooser()
{
    static Chooser chooser = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("Kitob muqovasini tanlang"),
                          QStringLiteral("Rasmlar (*.png *.jpg *.jpeg *.webp *.bmp)"));
    };
    return chooser;
}

Chooser &pdfChooser()
{
    static Chooser chooser = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("PDF tanlash"), QStringLiteral("PDF (*.pdf)"));
    };
    return chooser;
}

Chooser &videoChooser()
{
    static Chooser chooser = [](QWidget *anchor) {
        return fileDialog(anchor, QStringLiteral("Video fayl yuklash"),
                          QStringLiteral("Videolar (*.mp4 *.mov *.m4v *.webm *.mkv *.avi)"));
    };
    return chooser;
}

ManyChooser &galleryChooser()
{
    // Nothing is awaited inside: getOpenFileNames() runs its own event loop and returns when the
    // dialog is closed, with an empty list if it was cancelled. The coroutine form is there to
    // match the chooser's type, which a replacement may use to wait for real.
    static ManyChooser chooser = [](QWidget *anchor) -> Task<QStringList> {
        co_return QFileDialog::getOpenFileNames(anchor, QStringLiteral("Rasmlarni tanlang"), QString(),
                                                QStringLiteral("Rasmlar (*.png *.jpg *.jpeg *.webp *.bmp)"));
    };
    return chooser;
}

QString uploadFileName(const QString &path)
{
    // Both separators are looked for and the later one wins, so "C:\a/b.png" gives "b.png".
    // Without any separator both searches return -1 and mid(0) keeps the whole text; a path that
    // ends in a separator gives an empty name.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    return path.mid(cut + 1);
}

// Picks one of three texts: a loading note while the table is empty, the exact price when the
// chosen number of days has one, and otherwise the lowest price followed by "dan". With prices of
// 30000, 12000 and 50000 and no days chosen, the badge is built from 12000.
QString allAudienceBadge(const AdPriceTable &prices, std::optional<int> days)
{
    if (prices.isEmpty())
        return QStringLiteral("Narx yuklanmoqda...");
    if (days) {
        if (const std::optional<int> price = prices.priceFor(*days))
            return fmtAdPrice(*price);
    }
    // first() needs at least one row, so the return for an empty table has to stay above. The loop
    // compares all rows and does not rely on their order.
    int lowest = prices.rows.first().second;
    for (const auto &row : prices.rows)
        lowest = std::min(lowest, row.second);
    return fmtAdPrice(lowest) + QStringLiteral("dan");
}

AudienceCard::AudienceCard(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle,
                           const QColor &badgeColor, const QString &note, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent), m_badgeColor(badgeColor)
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCursor(Qt::PointingHandCursor);
    // The mark reads the same value as the card, so both are repainted at a step. The callback
    // uses m_mark, which is created further down, so the animation must not be started before
    // that.
    m_blend = new AnimatedValue(0, kTransitionMs, Curves::easeOut(), this, [this] {
        update();
        m_mark->update();
    });
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kAdFlowCardPadding, kAdFlowCardPadding, kAdFlowCardPadding,
                               kAdFlowCardPadding);
    column->setSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *tile = new IconView(icon, kAdFlowIconSize, TextTone::Primary, this);
    tile->setColor(accent);
    tile->setFixedSize(kAdFlowIconTile, kAdFlowIconTile);
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(title, 15, QFont::Bold, TextTone::Primary, this));
    QLabel *sub = makeLabel(subtitle, 12.5, QFont::Normal, TextTone::Secondary, this);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    auto *end = new QVBoxLayout;
    end->setSpacing(6);
    m_badge = makeLabel(QString(), 12, QFont::Bold, TextTone::Primary, this);
    m_badge->setObjectName(QStringLiteral("audienceBadge"));
    // The badge colour is put over the label's tone through the palette, which leaves the text
    // free to change later in setBadge().
    QPalette palette = m_badge->palette();
    palette.setColor(QPalette::WindowText, badgeColor);
    m_badge->setPalette(palette);
    m_badge->setAlignment(Qt::AlignRight);
    end->addWidget(m_badge, 0, Qt::AlignRight);
    m_mark = new ChoiceMark(
        accent, [this] { return m_blend->value(); }, this);
    end->addWidget(m_mark, 0, Qt::AlignRight);
    row->addLayout(end);
    column->addLayout(row);
    if (!note.isEmpty()) {
        auto *noteRow = new QHBoxLayout;
        noteRow->setSpacing(6);
        auto *info = new IconView(AppIcon::Info, 16, TextTone::Secondary, this);
        noteRow->addWidget(info, 0, Qt::AlignTop);
        QLabel *noteLabel = makeLabel(note, 12, QFont::Normal, TextTone::Secondary, this);
        noteLabel->setObjectName(QStringLiteral("audienceNote"));
        noteLabel->setWordWrap(true);
        noteRow->addWidget(noteLabel, 1);
        column->addLayout(noteRow);
    }
    // Has to follow the creation of the labels, icons and mark, including the optional note,
    // because it reaches the children that exist at this moment. Without it a press on one of them
    // could miss the card.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AudienceCard::setBadge(const QString &badge)
{
    m_badge->setText(badge);
    // Takes the place of the subtitle that the constructor gave as the description, so the price
    // is what accompanies the title there.
    setAccessibleDescription(badge);
}

QString AudienceCard::badge() const
{
    return m_badge->text();
}

void AudienceCard::setSelected(bool selected)
{
    // choose() calls this on both cards at each press, so a card whose state stays the same must
    // not start its animation again.
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The flag changes at once, while the look follows over kTransitionMs.
    m_blend->animateTo(selected ? 1 : 0);
}

void AudienceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double v = m_blend->value();
    const AppColorScheme &colors = appColors(this);
    // Between unselected and selected the border goes from 0.3 to full opacity and from 1 to 2
    // pixels. At v = 0.5 that is 0.65 opacity, 1.5 pixels and an overlay of 0.04. At exactly 0 the
    // neutral divider colour is used instead of a faint accent.
    const QColor border = v > 0 ? AppAccent::withOpacity(m_accent, 0.3 + 0.7 * v) : colors.divider;
    painter.setPen(QPen(border, 1 + v));
    painter.setBrush(colors.card);
    // The inset of 1 is half the widest border, so the selected outline still fits inside the
    // widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.drawRoundedRect(box, kAdFlowCardRadius, kAdFlowCardRadius);
    // The tint is a second pass over the card colour. Used as the brush of the first pass it would
    // replace that colour instead of mixing with it.
    if (v > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_accent, 0.08 * v));
        painter.drawRoundedRect(box, kAdFlowCardRadius, kAdFlowCardRadius);
    }
}

AudienceChoice::AudienceChoice(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_subscribers = new AudienceCard(
        AppIcon::Star, AppAccent::purple, QStringLiteral("Faqat obunachilarimga"),
        QStringLiteral("Mening obunachilarimga ko'rinadi"), AppAccent::green, QString(), this);
    m_subscribers->setObjectName(QStringLiteral("audienceSubscribers"));
    // This badge is fixed, while the one of the other card stays empty until setAllBadge() is
    // called with a text.
    m_subscribers->setBadge(QStringLiteral("Bepul"));
    m_all = new AudienceCard(
        AppIcon::People, AppAccent::violet, QStringLiteral("Ilovadagi hammaga"),
        QStringLiteral("Barcha foydalanuvchilarga ko'rinadi"), AppAccent::amber,
        QStringLiteral("Narx tanlangan reklama muddatiga (kun soniga) qarab belgilanadi."), this);
    m_all->setObjectName(QStringLiteral("audienceAll"));
    column->addWidget(m_subscribers);
    column->addWidget(m_all);
    connect(m_subscribers, &QAbstractButton::clicked, this, [this] { choose(kSubscribers); });
    connect(m_all, &QAbstractButton::clicked, this, [this] { choose(kAll); });
}

void AudienceChoice::setAllBadge(const QString &badge)
{
    m_all->setBadge(badge);
}

// Selects by comparison, so at most one card is on, and a value that matches neither constant
// turns both off.
void AudienceChoice::choose(const QString &audience)
{
    m_audience = audience;
    m_subscribers->setSelected(audience == kSubscribers);
    m_all->setSelected(audience == kAll);
    // Called last, when the audience and both cards already show the new choice. It also runs when
    // the same card is pressed again, so a listener has to cope with repeats.
    if (onChanged)
        onChanged(audience);
}

// Resumes when the sheet has ended and gives the status word of the pressed row, such as "draft".
// An empty result means that the sheet was closed without a choice or that the anchor was gone
// before it could open.
Task<std::optional<QString>> askSaveType(QPointer<QWidget> anchor)
{
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(
        anchor, tr2(anchor, QStringLiteral("Saqlash turini tanlang"), QStringLiteral("Select save type")));
    sheet->setObjectName(QStringLiteral("adSaveTypeSheet"));
    QLabel *line = makeLabel(tr2(anchor, QStringLiteral("Reklamangiz qanday saqlansin?"),
                                 QStringLiteral("How should your advertisement be saved?")),
                             TextStyleName::Body2, sheet->card());
    line->setObjectName(QStringLiteral("adSaveTypeLine"));
    sheet->addRow(line);
    struct Option {
        const char *emoji;
        const char *title;
        const char *subtitle;
        QColor color;
        const char *status;
    };
    const Option options[] = {
        {"🚀", "Hoziroq nashr et", "Reklama darhol faollashadi", AppAccent::green, "published"},
        {"📅", "Rejalashtirilgan", "Keyinroq nashr etiladi", AppAccent::violet, "scheduled"},
        {"📦", "Arxivlash", "Hozircha arxivda saqlanadi", kArchiveGrey, "archived"},
        {"📝", "Qoralama", "Keyinroq tahrirlash uchun", AppAccent::amber, "draft"},
    };
    // Shared between this coroutine and the click handlers, so the value stays valid for whichever
    // of them lasts longer.
    auto choice = std::make_shared<std::optional<QString>>();
    for (const Option &option : options) {
        auto *row = new SaveTypeRow(QString::fromUtf8(option.emoji), QString::fromUtf8(option.title),
                                    QString::fromUtf8(option.subtitle), option.color, sheet->card());
        // Named after the status rather than the visible title, for example "saveType_archived",
        // so rewording a row leaves its object name intact.
        row->setObjectName(QStringLiteral("saveType_") + QLatin1String(option.status));
        sheet->addRow(row);
        QObject::connect(row, &QAbstractButton::clicked, sheet,
                         [sheet, choice, status = QString::fromLatin1(option.status)] {
                             // The first press decides. Another row pressed while the sheet is
                             // still closing does not change the answer.
                             if (!*choice)
                                 *choice = status;
                             sheet->close();
                         });
    }
    co_await sheet->exec();
    co_return *choice;
}

// The twelve entries belong to the 30 degree step of ringOffset(): together they fill the circle
// once. A thirteenth would be drawn on top of the first, and fewer would leave a gap.
const QStringList &AdCongratsDialog::ringEmoji()
{
    static const QStringList list{
        QStringLiteral("🎉"), QStringLiteral("✨"), QStringLiteral("📣"), QStringLiteral("🌟"),
        QStringLiteral("💫"), QStringLiteral("🎊"), QStringLiteral("🔥"), QStringLiteral("⚡"),
        QStringLiteral("🎯"), QStringLiteral("💥"), QStringLiteral("🌈"), QStringLiteral("🏆"),
    };
    return list;
}

QPointF AdCongratsDialog::ringOffset(int i)
{
    // Clockwise from the right on a screen whose y grows downwards.
    const double angle = i * 30.0 * std::numbers::pi / 180.0;
    // Entry 0 lies at the right, (kRingRadius, 0). Entry 3 is at 90 degrees, where the cosine is 0
    // and the sine 1, so it sits straight below the centre.
    return QPointF(kRingRadius * std::cos(angle), kRingRadius * std::sin(angle));
}

AdCongratsDialog::AdCongratsDialog(QWidget *anchor) : ModalLayer(anchor, Placement::Centre)
{
    setObjectName(QStringLiteral("adCongratsDialog"));
    // With dismissal and Escape both switched off, the button and the automatic close remain, and
    // both go through continueNow().
    setDismissible(false);
    setEscapeCloses(false);
    setCardRadius(kAdFlowCongratsRadius);
    setCardMaxWidth(DialogMetrics::kWidth);
    setCardMargin(DialogMetrics::kMargin);
    // The gradient is built from the rectangle passed in, so it runs from corner to corner at
    // whatever size the card takes.
    setCardFill([](const QRectF &r) {
        QLinearGradient gradient(r.topLeft(), r.bottomRight());
        gradient.setColorAt(0, AppAccent::violetDeep);
        gradient.setColorAt(1, AppAccent::pink);
        return QBrush(gradient);
    });
    QVBoxLayout *column = cardLayout();
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(12);
    column->addWidget(new AdFlowCongratsStage(card()));
    QLabel *title = adFlowWhiteLabel(
        tr2(anchor, QStringLiteral("Tabriklaymiz!"), QStringLiteral("Congratulations!")), 24, 800, card());
    title->setObjectName(QStringLiteral("adCongratsTitle"));
    column->addWidget(title);
    QLabel *ready = adFlowWhiteLabel(
        tr2(anchor, QStringLiteral("Reklamangiz tayyor"), QStringLiteral("Your advertisement is ready")), 15,
        QFont::Medium, card());
    ready->setObjectName(QStringLiteral("adCongratsReady"));
    column->addWidget(ready);
    auto *box = new AdFlowNoteBox(card());
    auto *boxColumn = new QVBoxLayout(box);
    boxColumn->setContentsMargins(14, 12, 14, 12);
    boxColumn->setSpacing(2);
    boxColumn->addWidget(adFlowWhiteLabel(QStringLiteral("Home sahifasidagi"), 13, QFont::DemiBold, box));
    boxColumn->addWidget(adFlowWhiteLabel(QStringLiteral("Jami kontentlar bo'limidan ko'rishingiz mumkin"),
                                          13, QFont::Normal, box));
    column->addWidget(box);
    auto *go = new GradientButton(card());
    go->setObjectName(QStringLiteral("adCongratsContinue"));
    go->setText(tr2(anchor, QStringLiteral("Davom etish"), QStringLiteral("Continue")));
    go->setAccessibleName(go->text());
    go->setFill(AppAccent::white);
    go->setLabelColor(AppAccent::violetDeep);
    go->setFixedHeight(kAdFlowCongratsButton);
    column->addWidget(go);
    connect(go, &QAbstractButton::clicked, this, &AdCongratsDialog::continueNow);

    auto *effect = new TransformEffect(card());
    card()->setGraphicsEffect(effect);
    // The card grows from nothing with an elastic curve, which overshoots its target before it
    // settles. Values above 1 pass through as the bounce, and the clamp keeps the scale from going
    // negative.
    animate(
        effect, 0.0, 1.0, kScaleMs, Curves::elasticOut(),
        [effect](const QVariant &value) { effect->setScale(std::max(0.0, value.toDouble())); },
        [this] { QTimer::singleShot(0, this, [this] { card()->setGraphicsEffect(nullptr); }); });
    // On the animation clock, so that it keeps the pace of everything else the dialog shows; with
    // animations off that clock would end at once, so a timer waits instead.
    m_autoClose = new AnimationClock(kAutoCloseMs, this, {});
    if (animationsEnabled()) {
        // Connected before the clock starts, so that its end cannot be missed.
        connect(m_autoClose, &AnimationClock::completed, this, &AdCongratsDialog::continueNow);
        m_autoClose->forward();
    } else {
        QTimer::singleShot(kAutoCloseMs, this, &AdCongratsDialog::continueNow);
    }
}

// The button and the automatic close can both arrive, in either order, and the first one counts.
// Closing ends the exec() that saveAdvertisement() waits for, which then goes on to leave the
// form.
void AdCongratsDialog::continueNow()
{
    if (m_continued || isClosed())
        return;
    // Set before the calls below, so that a further call made while they run returns at once.
    m_continued = true;
    m_autoClose->stop();
    close();
}

// Ends quietly if the form is no longer shown or lacks one of the two states. The record is taken
// by value because it has to survive the waits and is then moved into the store.
Task<> saveAdvertisement(QPointer<Page> form, Reklama record, std::optional<double> price, QString adType)
{
    if (!isStillShown(form))
        co_return;
    auto *store = form->bound<ReklamaState>();
    auto *auth = form->bound<TeacherAuthState>();
    if (!store || !auth)
        co_return;
    // The audience and the days are read now, since the record is moved away below and must not be
    // consulted afterwards. A record without a duration counts as 0 days.
    const bool paid = record.audience == kAll;
    const int days = static_cast<int>(record.muddatKun.value_or(0));
    ApiService &api = auth->api;
    // The id of the row this save inserted, whatever heads the list by the time it is read.
    auto inserted = std::make_shared<QString>();
    // The callback holds its own share of the string, so it can still write the id if this
    // coroutine has already gone. The payment step below depends on that id.
    Task<std::optional<QString>> adding =
        store->addItem(std::move(record), price, [inserted](const QString &id) { *inserted = id; });
    const std::optional<QString> error = co_await std::move(adding);
    // By now the store has finished its attempt. If the user has left the form, the message, the
    // payment and the dialog are all skipped.
    if (!isStillShown(form))
        co_return;
    // The form stays open after a failure, so the user can try again from it.
    if (error) {
        showSnackBar(form, QStringLiteral("Xato: ") + *error, SnackKind::Error, kSnackMs);
        co_return;
    }
    // The paid path ends with the payment step: neither the congratulations dialog nor the return
    // to the first page below is reached from here.
    if (paid) {
        Task<> paying = startAdPayment(form, api, adType, *inserted, days);
        co_await std::move(paying);
        co_return;
    }
    auto *dialog = new AdCongratsDialog(form);
    co_await dialog->exec();
    if (!isStillShown(form))
        co_return;
    if (Navigator *navigator = Navigator::of(form)) {
        // Stops at depth 1, so the bottom page stays: from a depth of 3, two pages are popped. The
        // form may be among them, so nothing after the loop should use it.
        while (navigator->depth() > 1)
            navigator->pop();
    }
}

} // namespace reklama
