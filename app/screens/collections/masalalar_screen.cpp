/*
 * Builds the form for a new test collection and carries its input either to the topics step or
 * into a save on the way out. The constructor lays out the sections, and their callbacks write to
 * a few members (emoji, picked picture, cover mode, promo flag) that refreshCover shows and that
 * goNext and saveOnExit read. goNext checks the rules and pushes the next screen with the values.
 * A back press goes through mayLeave and leave to the exit dialog, which calls saveOnExit. The
 * coroutines hold a guarded pointer to the screen, because it can be closed while they wait.
 */
#include "screens/collections/masalalar_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/collections/collection_parts.h"
#include "screens/collections/masalalar_exit_dialog.h"
#include "screens/collections/mavzular_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/rich/typing_sparkle_field.h"
#include "screens/shared/screen_presence.h"
#include "screens/wizard/wizard_info.h"
#include "state/subject_state.h"
#include "state/test_toplam_state.h"
#include "theme/animation.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"
#include "widgets/transform_effect.h"

#include <QDateTime>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <numbers>

namespace {

constexpr int kMasalalarPadding = 20;
constexpr int kMasalalarSectionGap = 22;
constexpr int kMasalalarTabHeight = 44;
constexpr int kMasalalarTabRadius = 12;
constexpr int kTabMs = 180;
constexpr double kTabHoverTint = 0.1;
constexpr int kGalleryHeight = 140;
constexpr int kMasalalarEmojiTile = 104;
constexpr double kMasalalarEmojiSize = 52;
constexpr int kEmojiSpinMs = 380;
constexpr double kEmojiHoverScale = 1.06;
constexpr int kMasalalarPillHeight = 34;
constexpr int kMasalalarNextHeight = 54;

// One half of the cover switch: the brand gradient when selected, a light tint under the mouse.
class CoverTab : public QAbstractButton {
public:
    CoverTab(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kMasalalarTabHeight);
        setCheckable(true);
        // Runs from 0 (plain) to 1 (selected) and repaints on each change; paintEvent uses the
        // value as the opacity of the gradient.
        m_look =
            new AnimatedValue(0, kTabMs, QEasingCurve(QEasingCurve::OutCubic), this, [this] { update(); });
    }
    void setSelected(bool selected)
    {
        // The checked state flips at once while the gradient still fades, so the hover tint stops
        // or starts without waiting for the animation.
        setChecked(selected);
        m_look->animateTo(selected ? 1 : 0);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        const double t = m_look->value();
        painter.setPen(Qt::NoPen);
        if (m_hovered && !isChecked()) {
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kTabHoverTint));
            painter.drawRoundedRect(box, kMasalalarTabRadius, kMasalalarTabRadius);
        }
        // Tests the animated value and not isChecked(), so a tab that has just lost the selection
        // still shows its gradient fading out.
        if (t > 0) {
            painter.setOpacity(t);
            painter.setBrush(AppAccent::brandGradient(box));
            painter.drawRoundedRect(box, kMasalalarTabRadius, kMasalalarTabRadius);
            painter.setOpacity(1);
        }
        // The text colour doesn't blend: it turns white once the gradient is more than half
        // opaque, when the normal text colour would be hard to read on it.
        painter.setPen(t > 0.5 ? AppAccent::white : appColors(this).textSecondary);
        painter.setFont(AppFonts::poppins(13, 600));
        painter.drawText(box, Qt::AlignCenter, text());
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }

private:
    AnimatedValue *m_look = nullptr;
    bool m_hovered = false;
};

// The chosen emoji, large on the brand gradient; a new one turns a quarter in as it grows. The
// emoji is a label under an effect: colour glyphs are not drawn through a turned painter.
class MasalalarEmojiTile : public QAbstractButton {
public:
    explicit MasalalarEmojiTile(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("emojiTileLarge"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kMasalalarEmojiTile, kMasalalarEmojiTile);
        m_label = new TextLabel(this);
        m_label->setTextFormat(Qt::PlainText);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setFont(AppFonts::poppins(kMasalalarEmojiSize));
        m_label->setGeometry(0, 0, kMasalalarEmojiTile, kMasalalarEmojiTile);
        // The label covers the whole button, so mouse events are passed through to the tile
        // beneath it.
        m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_spin = new TransformEffect(m_label);
        m_label->setGraphicsEffect(m_spin);
        // At t = 0 the emoji has no size and is turned back by a quarter (-π/2); at t = 1 it
        // stands upright at full size. The elastic curve overshoots 1 on the way, and max keeps
        // the scale from ever going below zero.
        m_clock = new AnimationClock(kEmojiSpinMs, this, [this] {
            const double t = m_clock->value();
            m_spin->setScale(std::max(0.0, Curves::elasticOut().valueForProgress(t)));
            m_spin->setRotation((t - 1) * std::numbers::pi / 2);
        });
    }
    void setEmoji(const QString &emoji)
    {
        // The first emoji appears without a turn, as the text is still empty then. refreshCover
        // also calls this with the same emoji on each tab switch or picture pick, and that must
        // not replay the animation.
        const bool changed = !text().isEmpty() && emoji != text();
        setText(emoji);
        setAccessibleName(emoji);
        m_label->setText(emoji);
        if (changed)
            m_clock->restart();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawRoundedRect(QRectF(rect()), 24, 24);
    }

private:
    QLabel *m_label = nullptr;
    TransformEffect *m_spin = nullptr;
    AnimationClock *m_clock = nullptr;
};

// "Emoji tanlash": a small pill that lifts under the mouse.
class EmojiPickerPill : public QAbstractButton {
public:
    explicit EmojiPickerPill(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("emojiPill"));
        setText(QStringLiteral("Emoji tanlash"));
        setAccessibleName(text());
        setCursor(Qt::PointingHandCursor);
        // The 2 extra pixels are room for the lift: the painted pill is always 34 high, from y = 2
        // to 36 at rest and from 0 to 34 under the mouse.
        setFixedSize(150, kMasalalarPillHeight + 2);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool hovered = underMouse();
        const QRectF box = QRectF(rect()).adjusted(1, hovered ? 0 : 2, -1, hovered ? -2 : 0);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::violet, hovered ? 0.6 : 0.3), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, hovered ? 0.16 : 0.08));
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        paintIcon(painter, AppIcon::EmojiEmotions, QRectF(box.left() + 14, box.center().y() - 9, 18, 18),
                  AppAccent::violet);
        painter.setPen(AppAccent::violet);
        painter.setFont(AppFonts::poppins(12, 600));
        // The text starts 38 from the left: 14 before the icon, 18 for the icon and 6 between the
        // two.
        painter.drawText(box.adjusted(38, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // paintEvent asks underMouse() itself, so entering and leaving need only a repaint and no flag
    // is kept.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

} // namespace

MasalalarScreen::MasalalarScreen(QWidget *parent)
    : Page(
          [] {
              Page::Options options;
              options.body = Page::Body::Scroll;
              options.appBar = true;
              options.backArrow = true;
              // 700 for the form plus 20 on each side gives 740.
              options.maxWidth = kMaxWidth + 2 * kMasalalarPadding;
              return options;
          }(),
          parent),
      m_emoji(kDefaultEmoji.toString())
{
    setObjectName(QStringLiteral("MasalalarScreen"));
    // saveOnExit fetches both stores again through bound(), the first to add the record and the
    // second to read the chosen subject.
    bindStore<TestToplamState>();
    bindStore<SubjectState>();
    column()->setSpacing(kMasalalarSectionGap);
    m_description = new TextController(QString(), this);

    auto *top = wizardShimmerButton(tr2(this, QStringLiteral("Keyingi"), QStringLiteral("Next")), false, 40,
                                    appBar());
    top->setObjectName(QStringLiteral("goNextTop"));
    top->onTap = [this] { goNext(); };
    appBar()->addAction(top);

    QList<QWidget *> sections;
    // Puts a body under an optional label in a box of its own and adds it to the page. The bodies
    // are made without a parent and get the box as theirs here. Each box also goes into the list
    // that revealSections takes, so sections appear in the order of these calls.
    auto section = [&](const QString &label, QWidget *body) {
        auto *box = new QWidget(columnWidget());
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(10);
        if (!label.isEmpty())
            col->addWidget(wizardSectionLabel(label, box));
        body->setParent(box);
        col->addWidget(body);
        column()->addWidget(box);
        sections.append(box);
    };

    section(QStringLiteral("Test to'plam muqovasi"), buildCover());

    auto *basics = new QWidget;
    auto *basicsCol = new QVBoxLayout(basics);
    basicsCol->setContentsMargins(0, 0, 0, 0);
    basicsCol->setSpacing(10);
    basicsCol->addWidget(wizardSectionLabel(QStringLiteral("Test to'plam nomi *"), basics));
    auto *nameField = new AppTextField(AppIcon::Calculate, basics);
    m_name = nameField->edit();
    m_name->setObjectName(QStringLiteral("collectionName"));
    m_name->setAccessibleName(QStringLiteral("Test to'plam nomi"));
    nameField->setHint(QStringLiteral("Masalan: Algebra masalalari to'plami"));
    auto *sparkle =
        new TypingSparkleField(nameField, m_name->font(), QMargins(48, 18, 16, 18), AppAccent::violet);
    sparkle->follow(m_name);
    basicsCol->addWidget(new FocusGlow(sparkle, basics));
    basicsCol->addWidget(wizardSectionLabel(QStringLiteral("Tavsif (ixtiyoriy)"), basics));
    // The field and the screen share the controller: goNext and saveOnExit read the description
    // from it, not from the field.
    auto *rich = new QuillRichField(m_description, QStringLiteral("Test to'plam haqida qisqacha ma'lumot..."),
                                    QuillRichField::kDefaultHeight, basics);
    rich->setObjectName(QStringLiteral("collectionDescription"));
    basicsCol->addWidget(rich);
    section(QString(), basics);

    m_price = new PriceChoice(QStringLiteral("0"));
    section(QStringLiteral("Narx"), m_price);

    m_promo = new PromoCard;
    m_promo->setObjectName(QStringLiteral("promoCard"));
    m_promo->setIsPaid(true);
    m_promo->setPromoEnabled(false);
    // The new value goes into m_promoOn and back into the card, so the flag that is saved and the
    // switch that is shown stay the same.
    m_promo->onChanged = [this](bool on) {
        m_promoOn = on;
        m_promo->setPromoEnabled(on);
    };
    section(QString(), m_promo);
    // Going back to a paid price doesn't bring an earlier promo choice back: m_promoOn stays false
    // until the card is switched on again.
    m_price->onChanged = [this] {
        // A free collection gives no promo code.
        if (m_price->isFree()) {
            m_promoOn = false;
            m_promo->setPromoEnabled(false);
        }
        m_promo->setIsPaid(!m_price->isFree());
    };

    auto *bottom =
        wizardShimmerButton(QStringLiteral("Keyingi — Mavzular"), false, kMasalalarNextHeight, nullptr);
    bottom->setObjectName(QStringLiteral("goNext"));
    bottom->onTap = [this] { goNext(); };
    section(QString(), bottom);
    column()->addStretch();

    // Comes after the last section() call, because only then is the list complete.
    revealSections(this, sections);
    retranslate();
    // Needs the tabs, stack and card that buildCover stored; it gives the tabs their first
    // selection and the stack its first height.
    refreshCover();
}

MasalalarScreen::~MasalalarScreen() = default;

// Builds the two tabs over a stack with the emoji page and the gallery card. The caller puts the
// returned box into a section, which becomes its parent.
QWidget *MasalalarScreen::buildCover()
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(6);
    auto *gallery = new CoverTab(QStringLiteral("🖼️  Galereya"), box);
    gallery->setObjectName(QStringLiteral("galleryTab"));
    auto *emoji = new CoverTab(QStringLiteral("😊  Emoji"), box);
    emoji->setObjectName(QStringLiteral("emojiTab"));
    connect(gallery, &QAbstractButton::clicked, this, [this] { setGalleryMode(true); });
    connect(emoji, &QAbstractButton::clicked, this, [this] { setGalleryMode(false); });
    tabs->addWidget(gallery, 1);
    tabs->addWidget(emoji, 1);
    col->addLayout(tabs);
    // Kept as plain QWidget pointers because CoverTab is a type local to this file; refreshCover
    // casts them back.
    m_galleryTab = gallery;
    m_emojiTab = emoji;

    m_coverStack = new QStackedWidget(box);
    auto *emojiPage = new QWidget(m_coverStack);
    auto *emojiCol = new QVBoxLayout(emojiPage);
    emojiCol->setContentsMargins(0, 8, 0, 0);
    emojiCol->setSpacing(12);
    auto *tile = new MasalalarEmojiTile(nullptr);
    connect(tile, &QAbstractButton::clicked, this, [this] { openEmojiSheet(); });
    auto *hover = new HoverScaleTap(tile, kEmojiHoverScale, nullptr);
    emojiCol->addWidget(new PulseGlow(hover, AppAccent::violet, emojiPage), 0, Qt::AlignHCenter);
    auto *pill = new EmojiPickerPill(emojiPage);
    connect(pill, &QAbstractButton::clicked, this, [this] { openEmojiSheet(); });
    emojiCol->addWidget(pill, 0, Qt::AlignHCenter);
    // The emoji page must be added first: refreshCover picks pages by number, 0 for the emoji and
    // 1 for the gallery.
    m_coverStack->addWidget(emojiPage);
    auto *card = new collection::CoverPickerCard({QStringLiteral("Telefon galereysidan rasm tanlang"),
                                                  QStringLiteral("JPG, PNG formatlar qabul qilinadi"),
                                                  QStringLiteral("Boshqasini tanlash"), false},
                                                 kGalleryHeight, m_coverStack);
    card->setObjectName(QStringLiteral("galleryCard"));
    connect(card, &QAbstractButton::clicked, this, [this] { pickImage(); });
    m_galleryCard = card;
    m_coverStack->addWidget(card);
    col->addWidget(m_coverStack);
    tile->setEmoji(m_emoji);
    return box;
}

// Brings the whole cover area in line with m_gallery, m_picked and m_emoji. Code that changes one
// of these must call it afterwards, as the widgets don't follow the members by themselves.
void MasalalarScreen::refreshCover()
{
    static_cast<CoverTab *>(m_galleryTab)->setSelected(m_gallery);
    static_cast<CoverTab *>(m_emojiTab)->setSelected(!m_gallery);
    m_coverStack->setCurrentIndex(m_gallery ? 1 : 0);
    // A stacked widget sizes itself for its largest page, so the height is fixed for the page on
    // show: 140 for the gallery, 104 + 34 + 40 = 178 for the emoji page.
    m_coverStack->setFixedHeight(m_gallery ? kGalleryHeight
                                           : kMasalalarEmojiTile + kMasalalarPillHeight + 40);
    // With nothing picked the bytes are empty and the decoded image is null, which is how a
    // dropped picture also leaves the card.
    static_cast<collection::CoverPickerCard *>(m_galleryCard)->setPicture(QImage::fromData(m_picked));
    // Looked up by the object name that the tile sets in its constructor; if the two names differ,
    // the tile silently keeps its old emoji.
    if (auto *tile = findChild<MasalalarEmojiTile *>(QStringLiteral("emojiTileLarge")))
        tile->setEmoji(m_emoji);
}

void MasalalarScreen::retranslate()
{
    appBar()->setTitle(QStringLiteral("Test to'plam qo'shish"));
}

// Changes only the view. The picked picture and the emoji are both kept, so switching tabs back
// and forth loses neither.
void MasalalarScreen::setGalleryMode(bool gallery)
{
    m_gallery = gallery;
    refreshCover();
}

// A name made only of spaces counts as empty. goNext refuses on this, and mayLeave lets the screen
// close without a question.
bool MasalalarScreen::hasData() const
{
    return !m_name->text().trimmed().isEmpty();
}

// Gives bare base64 with no prefix, or an empty string when no picture is held.
QString MasalalarScreen::coverImageBase64() const
{
    return m_picked.isEmpty() ? QString() : QString::fromLatin1(m_picked.toBase64());
}

// The free choice wins over whatever is still typed in the price field.
double MasalalarScreen::price() const
{
    return m_price->isFree() ? 0 : parsePrice(m_price->priceEdit()->text());
}

Task<> MasalalarScreen::openEmojiSheet()
{
    QPointer<MasalalarScreen> self(this);
    const QPointer<QWidget> anchor(this);
    // The wait ends with no value when nothing was chosen. The screen may also have been closed
    // meanwhile, so members are touched only after both tests.
    const std::optional<QString> chosen = co_await collection::askEmoji(anchor, m_emoji);
    if (!chosen || !isStillShown(self))
        co_return;
    // An emoji replaces the picture.
    m_emoji = *chosen;
    m_gallery = false;
    m_picked.clear();
    refreshCover();
}

Task<> MasalalarScreen::pickImage()
{
    QPointer<MasalalarScreen> self(this);
    try {
        const std::optional<QString> picked = co_await collection::pickCover(this);
        if (!picked || !isStillShown(self))
            co_return;
        // pickCover hands over base64 text; the raw bytes are kept, since refreshCover decodes the
        // image from them. The emoji is left as it was, so a collection can carry both.
        m_picked = QByteArray::fromBase64(picked->toLatin1());
        refreshCover();
    } catch (const std::exception &error) {
        // An error can arrive after the screen has gone, so the same check is needed before the
        // message uses it.
        if (isStillShown(self))
            showSnackBar(this, QStringLiteral("Rasm tanlashda xatolik: ") + QString::fromUtf8(error.what()),
                         SnackKind::Error);
    }
}

bool MasalalarScreen::goNext()
{
    // The exit save runs: the collection it stores is the one this step would hand on.
    if (isBusy())
        return false;
    if (!hasData()) {
        showSnackBar(this, QStringLiteral("Test to'plam nomini kiriting"), SnackKind::Error);
        return false;
    }
    // Only a paid collection needs a price above zero: "0" is refused when paid, while a free one
    // passes whatever the field holds.
    if (!m_price->isFree() && parsePrice(m_price->priceEdit()->text()) <= 0) {
        showSnackBar(this, QStringLiteral("Narxni belgilang"), SnackKind::Error);
        return false;
    }
    MavzularArgs args;
    // Made anew on each successful press, so coming back and pressing Next again gives the topics
    // step another id.
    args.id = TestToplam::newId();
    args.name = m_name->text().trimmed();
    args.emoji = m_emoji;
    args.coverImage = coverImageBase64();
    args.description = m_description->text().trimmed();
    args.price = price();
    args.isFree = m_price->isFree();
    args.oneTimeReferralEnabled = m_promoOn;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new MavzularScreen(args));
    // True means that the rules were met; it doesn't depend on a Navigator being found.
    return true;
}

Task<std::optional<QString>> MasalalarScreen::saveOnExit(QString place)
{
    // The hold lives until this coroutine ends, across the wait for the store, and goNext refuses
    // to move on meanwhile. If it can't be had, nothing is saved and an empty string comes back.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return QString();
    TestToplamState *store = bound<TestToplamState>();
    if (!store)
        co_return QStringLiteral("Test to'plam saqlanmadi");
    TestToplam record;
    record.id = TestToplam::newId();
    record.name = m_name->text().trimmed();
    record.emoji = m_emoji;
    record.description = m_description->text().trimmed();
    record.coverImage = coverImageBase64();
    // The dialog's "archive" becomes the status "archived"; any other place is stored as "draft".
    record.status = place == QLatin1String("archive") ? QStringLiteral("archived") : QStringLiteral("draft");
    // Topics are entered on the next step, so a collection saved from here has none.
    record.topicCount = 0;
    record.createdAt = DateTime::now();
    if (const SubjectState *subjects = bound<SubjectState>())
        record.subject = subjects->selected();
    record.price = price();
    record.isFree = m_price->isFree();
    record.oneTimeReferralEnabled = m_promoOn;
    co_return co_await store->addItem(record);
}

// With a name typed, this attempt to leave is refused and leave() asks the question instead;
// closing is then up to the dialog.
bool MasalalarScreen::mayLeave()
{
    if (!hasData())
        return true;
    leave();
    return false;
}

Task<> MasalalarScreen::leave()
{
    // The flag keeps a second back press from opening another dialog while the first is still
    // waiting.
    if (m_leaving)
        co_return;
    m_leaving = true;
    QPointer<MasalalarScreen> self(this);
    // Named first: temporaries inside a co_await are not safe with this compiler.
    const QPointer<QWidget> anchor(this);
    // Holds the guarded pointer and not `this`, so a save asked for after the screen has gone
    // returns a failure text instead of touching a deleted object.
    ExitSave save = [self](QString place) -> Task<std::optional<QString>> {
        if (!self)
            co_return QStringLiteral("Test to'plam saqlanmadi");
        co_return co_await self->saveOnExit(place);
    };
    co_await handleMasalalarBackPress(anchor, save);
    // The dialog may have closed the screen. If it is still there, the flag is lowered so that the
    // next back press asks again.
    if (self)
        self->m_leaving = false;
}
