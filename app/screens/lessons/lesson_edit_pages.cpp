/*
 * Edits an existing lesson one part at a time: picture and texts, price and promo, or the special
 * mode. LessonEditPage carries the common save, which calls the page's validate and hands its
 * changed function to saveLessonPage. That function applies the change to the store's current
 * copy, so a page overwrites just its own fields. Each page's constructor fills its widgets from
 * openedLesson and then calls finishPage, which creates the save button. The price and special
 * mode pages keep their state in members, and their refresh pushes it out to the widgets.
 */
#include "screens/lessons/lesson_edit_pages.h"

#include "l10n/app_localizations.h"
#include "screens/lessons/alohida_dars_screen.h"
#include "screens/shared/screen_presence.h"
#include "screens/tests/composer_controls.h"
#include "screens/tests/test_form_parts.h"
#include "screens/wizard/wizard_info.h"
#include "state/lesson_state.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kLessonEditPagesSectionGap = 16;
constexpr int kLessonEditPagesFieldGap = 8;
constexpr double kLessonEditPagesLabelSize = 13;
constexpr int kDescriptionLines = 4;
constexpr double kDescriptionSize = 14;
constexpr int kLockTile = 40;
constexpr int kLessonEditPagesLockIcon = 22;
constexpr int kLessonEditPagesTileRadius = 12;
constexpr double kLessonEditPagesSwitchScale = 0.9;
constexpr int kLessonEditPagesNoteRadius = 12;
constexpr int kLessonEditPagesNoteIcon = 18;
constexpr double kLessonEditPagesNoteTint = 0.1;
constexpr double kLessonEditPagesNoteSize = 12;

// A short note on a faint green ground with an info icon.
class LessonEditPagesNoteBox : public QWidget {
public:
    LessonEditPagesNoteBox(const QString &name, QWidget *parent) : QWidget(parent)
    {
        setObjectName(name);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *icon = new IconView(AppIcon::Info, kLessonEditPagesNoteIcon, TextTone::Accent, this);
        icon->setColor(AppAccent::green);
        row->addWidget(icon, 0, Qt::AlignTop);
        m_text = composerLabel(QString(), kLessonEditPagesNoteSize, 500, TextTone::Primary, this);
        // The label's name is derived from the box's name: "freeNote" gives "freeNoteText".
        m_text->setObjectName(name + QStringLiteral("Text"));
        row->addWidget(m_text, 1);
    }
    void setText(const QString &text) { m_text->setText(text); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::green, 0.3), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::green, kLessonEditPagesNoteTint));
        // A one pixel pen is centred on its path, so the rectangle is pulled in by half a pixel on
        // each side; at the full size half of the border would fall outside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kLessonEditPagesNoteRadius,
                                kLessonEditPagesNoteRadius);
    }

private:
    QLabel *m_text = nullptr;
};

// The lock of the special mode on its square: violet while the mode is on, faint while off.
class LockTile : public QWidget {
public:
    explicit LockTile(QWidget *parent) : QWidget(parent) { setFixedSize(kLockTile, kLockTile); }
    // Stores the state and asks for a repaint; the colours and the icon are chosen in paintEvent.
    void setOn(bool on)
    {
        m_on = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_on ? AppAccent::violet : AppAccent::withOpacity(AppAccent::violet, 0.12));
        painter.drawRoundedRect(QRectF(rect()), kLessonEditPagesTileRadius, kLessonEditPagesTileRadius);
        // Centres the icon: (40 - 22) / 2 leaves 9 pixels on each side of a 22 pixel icon.
        const double inset = (kLockTile - kLessonEditPagesLockIcon) / 2.0;
        // The icon takes the colour that contrasts with the square: white on solid violet, violet
        // on the faint tint.
        paintIcon(painter, m_on ? AppIcon::LockOpen : AppIcon::Lock,
                  QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                  m_on ? AppAccent::white : AppAccent::violet);
    }

private:
    bool m_on = false;
};

Page::Options lessonEditPagesPageOptions()
{
    return {.body = Page::Body::Scroll,
            .maxWidth = LessonEditPage::kMaxWidth,
            .padding = QMargins(LessonEditPage::kPadding, LessonEditPage::kPadding, LessonEditPage::kPadding,
                                LessonEditPage::kPadding),
            .appBar = true,
            .backArrow = true};
}

// A caption and what it names, one block of the page.
QWidget *block(const QString &label, QWidget *body, QWidget *parent)
{
    auto *section = new QWidget(parent);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kLessonEditPagesFieldGap);
    // An empty label adds no caption, so no blank row or extra spacing appears above the body.
    if (!label.isEmpty())
        column->addWidget(lessonFieldLabel(label, section));
    // Callers create the body under another parent or none at all; from here on the section owns
    // it and deletes it.
    body->setParent(section);
    column->addWidget(body);
    return section;
}

} // namespace

QLabel *lessonFieldLabel(const QString &text, QWidget *parent)
{
    QLabel *label = composerLabel(text, kLessonEditPagesLabelSize, 600, TextTone::Secondary, parent);
    label->setObjectName(QStringLiteral("fieldLabel"));
    return label;
}

// Parameters taken by value live in the coroutine for the whole save, but the page is a bare
// pointer. It must be valid at the call, and after the wait it may be used only once self has been
// checked.
Task<> saveLessonPage(Page *page, Lesson opened, std::function<Lesson(const Lesson &)> change,
                      QString savedText, std::function<void(bool)> setSaving)
{
    QPointer<Page> self(page);
    QPointer<LessonState> store(page->bound<LessonState>());
    if (!store)
        co_return;
    // The change is applied to the lesson as the store holds it now, so edits made on another page
    // since this one opened are kept; the opened record serves when the store has no such lesson.
    // This happens before the wait, while the widgets that the change reads still exist.
    Lesson update = change(store->getLesson(opened.id).value_or(opened));
    setSaving(true);
    Task<std::optional<QString>> saving = store->updateLesson(std::move(update));
    const std::optional<QString> error = co_await std::move(saving);
    // A page that was left during the request gets no message and is not popped; its button isn't
    // touched either.
    if (!isStillShown(self))
        co_return;
    setSaving(false);
    // After an error the page stays open with its input, so the user can press save again.
    if (error) {
        showSnackBar(page, QStringLiteral("Xato: ") + *error, SnackKind::Error);
        co_return;
    }
    showSnackBar(page, savedText, SnackKind::Success);
    if (Navigator *navigator = Navigator::of(page))
        navigator->popScreen(page);
}

// The save button isn't added here, because this runs before the derived constructor has added its
// blocks and the button would end up above them.
LessonEditPage::LessonEditPage(Lesson lesson, QWidget *parent)
    : Page(lessonEditPagesPageOptions(), parent), m_lesson(std::move(lesson))
{
    bindStore<LessonState>();
    column()->setSpacing(kLessonEditPagesSectionGap);
}

// Each derived constructor must call this once, after its last block. It creates the button that
// setSaving uses, and the stretch below it keeps the blocks together at the top on a tall window.
void LessonEditPage::finishPage()
{
    m_save = saveChangesButton(kSaveHeight, columnWidget());
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
    column()->addWidget(m_save);
    column()->addStretch();
}

void LessonEditPage::setSaving(bool saving)
{
    m_save->setBusy(saving);
}

Task<> LessonEditPage::save()
{
    // A second click while a save runs gets no hold and ends here. Because the page may be left
    // meanwhile, what follows the wait works through a guarded pointer.
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    if (!hold)
        co_return;
    if (const std::optional<QString> problem = validate()) {
        showSnackBar(this, *problem, SnackKind::Error);
        co_return;
    }
    QPointer<LessonEditPage> self(this);
    // The change callback uses self unchecked because saveLessonPage calls it before its first
    // wait. The busy callback does check, since it is called again after the answer.
    Task<> saving = saveLessonPage(
        this, m_lesson, [self](const Lesson &base) { return self->changed(base); },
        tr2(this, QStringLiteral("Saqlandi"), QStringLiteral("Saved")),
        [self](bool busy) {
            if (self)
                self->setSaving(busy);
        });
    co_await std::move(saving);
}

LessonInfoPage::LessonInfoPage(Lesson lesson, QWidget *parent) : LessonEditPage(std::move(lesson), parent)
{
    setObjectName(QStringLiteral("LessonInfoPage"));
    QWidget *host = columnWidget();
    auto *pictureCard = new SurfaceCard;
    m_emoji = new EmojiChooser(AlohidaDarsScreen::emojiChoices(), pictureCard);
    m_emoji->setObjectName(QStringLiteral("emojiChooser"));
    m_emoji->show(openedLesson().emoji);
    pictureCard->column()->addWidget(m_emoji);
    column()->addWidget(block(QStringLiteral("Dars rasmi (emoji)"), pictureCard, host));

    auto *nameField = new AppTextField(AppIcon::Title);
    m_name = nameField->edit();
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setAccessibleName(QStringLiteral("Dars nomi"));
    m_name->setText(openedLesson().name);
    nameField->setHint(QStringLiteral("Masalan: Atom tuzilishi"));
    column()->addWidget(block(QStringLiteral("Dars nomi"), nameField, host));

    auto *descriptionCard = new SurfaceCard;
    m_description = new QPlainTextEdit(descriptionCard);
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setAccessibleName(QStringLiteral("Tavsif"));
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->setFont(AppFonts::poppins(kDescriptionSize));
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the field.
    m_description->setTabChangesFocus(true);
    // Room for four lines plus 12 pixels: with a line spacing of 20 the field is 4 * 20 + 12 = 92
    // pixels high, and longer text scrolls.
    m_description->setFixedHeight(QFontMetrics(m_description->font()).lineSpacing() * kDescriptionLines + 12);
    // The field's own background is made transparent so that the card shows through.
    QPalette palette = m_description->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    m_description->setPalette(palette);
    m_description->setPlainText(openedLesson().description);
    descriptionCard->column()->addWidget(m_description);
    column()->addWidget(block(QStringLiteral("Tavsif (ixtiyoriy)"), descriptionCard, host));
    finishPage();
    retranslate();
}

void LessonInfoPage::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("Rasmi, nomi, tavsifi"), QStringLiteral("Image, name, description")));
    m_description->setPlaceholderText(
        tr2(this, QStringLiteral("Dars haqida qisqacha..."), QStringLiteral("Briefly about the lesson...")));
}

// A name of spaces alone counts as empty, in line with the trimming in changed. The description
// may stay empty and isn't checked.
std::optional<QString> LessonInfoPage::validate() const
{
    if (m_name->text().trimmed().isEmpty())
        return QStringLiteral("Dars nomini kiriting");
    return std::nullopt;
}

Lesson LessonInfoPage::changed(const Lesson &base) const
{
    return base.copyWith({.name = m_name->text().trimmed(),
                          .description = m_description->toPlainText().trimmed(),
                          .emoji = m_emoji->selected()});
}

LessonPricePage::LessonPricePage(Lesson lesson, QWidget *parent) : LessonEditPage(std::move(lesson), parent)
{
    setObjectName(QStringLiteral("LessonPricePage"));
    QWidget *host = columnWidget();
    const Lesson &opened = openedLesson();
    // Taken from the lesson before any widget exists, since refresh sets the promo card from this
    // member and not the other way round.
    m_promoEnabled = opened.oneTimeReferralEnabled;
    auto *priceCard = new SurfaceCard;
    m_price = new PriceChoice(QStringLiteral("49 000"), priceCard);
    m_price->setFree(opened.isFree);
    // The field shows whole units: 49000.75 is passed on as 49000. For a free lesson or a price of
    // zero it stays empty and no zero is filled in.
    if (!opened.isFree && opened.price > 0)
        m_price->priceEdit()->setText(formatPrice(QString::number(qint64(std::trunc(opened.price)))));
    // Assigned after the opened values are set. Earlier, setting them could run this handler,
    // which calls refresh while the promo card and the note don't exist yet.
    m_price->onChanged = [this] {
        // A free lesson gives no promo code; paid again, the switch starts off.
        if (m_price->isFree())
            m_promoEnabled = false;
        refresh();
    };
    priceCard->column()->addWidget(m_price);
    column()->addWidget(block(QStringLiteral("Narx"), priceCard, host));

    m_promo = new PromoCard(host);
    m_promo->setObjectName(QStringLiteral("promoCard"));
    m_promo->onChanged = [this](bool on) {
        m_promoEnabled = on;
        refresh();
    };
    column()->addWidget(m_promo);
    auto *note = new LessonEditPagesNoteBox(QStringLiteral("freeNote"), host);
    note->setText(QStringLiteral("Bepul darsda promo kod berish mumkin emas."));
    m_freeNote = note;
    column()->addWidget(note);
    finishPage();
    retranslate();
    // Runs last because it needs the price choice, the promo card and the note all in place.
    refresh();
}

void LessonPricePage::retranslate()
{
    appBar()->setTitle(QStringLiteral("Narxi va promo kod"));
}

// Shows either the promo card or the note about free lessons, never both. Every change of price or
// promo ends here, so the visible parts follow isFree and m_promoEnabled.
void LessonPricePage::refresh()
{
    const bool free = m_price->isFree();
    m_promo->setIsPaid(!free);
    m_promo->setPromoEnabled(m_promoEnabled);
    m_promo->setVisible(!free);
    m_freeNote->setVisible(free);
}

std::optional<QString> LessonPricePage::validate() const
{
    // Written as "not greater than zero" so that a value which fails every comparison, such as
    // NaN, is refused as well.
    if (!m_price->isFree() && !(parsePrice(m_price->priceEdit()->text()) > 0))
        return QStringLiteral("Narxni belgilang");
    return std::nullopt;
}

// A free lesson is stored with price 0 and without promo, even if "49 000" is still in the field.
// A paid one takes the typed price and the state of the switch.
Lesson LessonPricePage::changed(const Lesson &base) const
{
    const bool free = m_price->isFree();
    return base.copyWith({.price = free ? 0 : parsePrice(m_price->priceEdit()->text()),
                          .isFree = free,
                          .oneTimePromoEnabled = !free && m_promoEnabled});
}

LessonSpecialModePage::LessonSpecialModePage(Lesson lesson, QWidget *parent)
    : LessonEditPage(std::move(lesson), parent)
{
    setObjectName(QStringLiteral("LessonSpecialModePage"));
    QWidget *host = columnWidget();
    m_on = openedLesson().isSpecialModeEnabled;
    // The slider needs a start inside its range, so a stored percentage below kPercentMin or above
    // kPercentMax moves to that limit. Saving then writes the adjusted number, even if the slider
    // wasn't moved.
    m_videoPercent = std::clamp(double(openedLesson().videoRequiredPercent), kPercentMin, kPercentMax);

    auto *card = new SurfaceCard(host);
    card->setObjectName(QStringLiteral("specialModeCard"));
    auto *head = new QHBoxLayout;
    head->setSpacing(12);
    auto *lock = new LockTile(card);
    // Held under a general type because LockTile is local to this source; refresh casts it back,
    // so it must remain a LockTile.
    m_lockTile = lock;
    head->addWidget(lock, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = composerLabel(QString(), 14, 700, TextTone::Primary, card);
    m_line = composerLabel(QString(), 12, 400, TextTone::Secondary, card);
    m_line->setObjectName(QStringLiteral("modeLine"));
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    head->addLayout(texts, 1);
    m_switch = new PremiumSwitch(card);
    m_switch->setObjectName(QStringLiteral("modeSwitch"));
    m_switch->setActiveColor(AppAccent::violet);
    m_switch->setFaceScale(kLessonEditPagesSwitchScale);
    m_switch->onChanged = [this](bool on) { setModeOn(on); };
    head->addWidget(m_switch, 0, Qt::AlignVCenter);
    card->column()->addLayout(head);

    m_more = new QWidget(card);
    auto *more = new QVBoxLayout(m_more);
    more->setContentsMargins(0, 6, 0, 0);
    more->setSpacing(10);
    auto *line = new QFrame(m_more);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    more->addWidget(line);
    m_slider = new PercentSlider(QString(), QString(), kPercentMin, kPercentMax, m_videoPercent,
                                 AppAccent::violet, m_more);
    m_slider->setObjectName(QStringLiteral("videoPercent"));
    m_slider->setLeadingIcon(AppIcon::PlayCircle);
    // The member, not the slider, is what changed saves, so each move is copied into it. The
    // refresh then rewrites the sentence under the slider with the new number.
    m_slider->onChanged = [this](double value) {
        m_videoPercent = value;
        refresh();
    };
    more->addWidget(m_slider);
    card->column()->addWidget(m_more);
    // On opening, the percentage part is simply shown or hidden to match the lesson; setModeOn
    // animates later changes.
    m_more->setVisible(m_on);
    column()->addWidget(card);

    auto *note = new LessonEditPagesNoteBox(QStringLiteral("offNote"), host);
    note->setText(QStringLiteral("Rejim o'chirilganda, barcha testlar darhol ochiq bo'ladi."));
    m_offNote = note;
    column()->addWidget(note);
    finishPage();
    retranslate();
}

void LessonSpecialModePage::setModeOn(bool on)
{
    // A repeated value stops here, so the growth isn't started again for a state the page already
    // has.
    if (on == m_on)
        return;
    // Must be set before refresh, which takes the switch, lock, line and note from this member.
    m_on = on;
    growOpen(m_more, on, kGrowMs, Curves::easeInOut(), m_growing);
    refresh();
}

void LessonSpecialModePage::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("Maxsus kurs rejimi"), QStringLiteral("Special course mode")));
    m_title->setText(tr2(this, QStringLiteral("Maxsus kurs rejimi"), QStringLiteral("Special course mode")));
    // The switch has no caption of its own, so it borrows the title, which therefore has to be set
    // first.
    m_switch->setAccessibleName(m_title->text());
    refresh();
}

// Derives everything that depends on the mode or the percentage from m_on and m_videoPercent. It
// changes neither of them, so it can be called at any time after the constructor has built the
// widgets.
void LessonSpecialModePage::refresh()
{
    m_switch->setValue(m_on);
    static_cast<LockTile *>(m_lockTile)->setOn(m_on);
    m_line->setText(m_on ? QStringLiteral("Yoqilgan — ketma-ket o'rganish")
                         : QStringLiteral("O'chirilgan — testlar doim ochiq"));
    // Rounded as in changed, so the number shown is the number saved: 79.6 reads as 80 and is
    // stored as 80.
    const QString percent = QString::number(qRound(m_videoPercent));
    m_slider->setTexts(QStringLiteral("Video ko'rish foizi:"),
                       QStringLiteral("Test ochilishi uchun talabgor videoni kamida ") + percent +
                           QStringLiteral("% ko'rishi kerak."));
    m_offNote->setVisible(!m_on);
}

// The percentage is written with the mode off too, so the chosen value is still there when the
// mode is turned on again.
Lesson LessonSpecialModePage::changed(const Lesson &base) const
{
    return base.copyWith({.isSpecialModeEnabled = m_on, .videoRequiredPercent = qRound64(m_videoPercent)});
}
