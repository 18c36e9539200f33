// The shared controls of the content forms, at rest and hovered or selected, and their dialogs.
#include "shots.h"

#include "shell/shell_support.h"
#include "support/animation_clock.h"

#include "screens/shared/youtube_check.h"
#include "widgets/animated_difficulty_stars.h"
#include "widgets/announcement_banner.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/payment_contact.h"
#include "widgets/premium_controls.h"
#include "widgets/pressable.h"
#include "widgets/promo_card.h"
#include "widgets/stat_card.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Delivers an enter event without moving the real pointer, so many controls can look hovered in
// one picture. No leave event follows, and the centre is taken from the current size, so the
// widget must be laid out first.
void hover(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent enter(centre, centre, widget->mapToGlobal(centre));
    QApplication::sendEvent(widget, &enter);
}

// Sends a press with no release, which keeps the widget held down while the picture is taken.
void pressDown(QWidget *widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
}

QLabel *kitCaption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTextStyles::apply(label, TextStyleName::Caption);
    return label;
}

// Made without a parent, for the button that wraps it. The transparent background lets that
// button's own ground show behind the text.
QLabel *whiteText(const QString &text)
{
    auto *label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(AppFonts::poppins(15, 600));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    return label;
}

// A card that paints its own ground, as the screens' cards do.
class PlainCard : public QLabel {
public:
    explicit PlainCard(const QString &text) : QLabel(text)
    {
        setAlignment(Qt::AlignCenter);
        setFixedSize(150, 56);
    }

protected:
    // The ground goes first and the label's text over it. The painter must end before QLabel
    // paints, since a widget can have one active painter at a time. The colour is looked up on
    // each paint, so it follows the theme the card sits in.
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        painter.end();
        QLabel::paintEvent(event);
    }
};

QWidget *plainCard(const QString &text)
{
    return new PlainCard(text);
}

// All pictures come from one window: the grid is built and shown, the controls are put in their
// states, the clock is advanced and the gallery saved. The dialogs then open over the same window
// one after another, each closed before the next. The result is the number of pictures that could
// not be saved.
int renderGallery(const ShotVariant &look)
{
    const bool uz = look.language == QLatin1String("uz");
    // Animation time is moved by hand with advance(), so a picture shows the same moment of an
    // animation however fast the machine is. It is created before the controls whose animations it
    // drives.
    TestAnimationClock clock;
    QWidget window;
    // The grid needs more height than some variants give: a look 800 high gets a window of 900,
    // one 1080 high keeps its 1080.
    window.resize(look.size.width(), std::max(look.size.height(), 900));
    new ThemeScope(&window, look.dark ? AppTheme::darkTheme() : AppTheme::lightTheme());
    setThemeRole(&window, ThemeRole::Page);
    auto *grid = new QGridLayout(&window);
    grid->setContentsMargins(28, 24, 28, 24);
    grid->setHorizontalSpacing(28);
    grid->setVerticalSpacing(18);
    int row = 0;
    // Puts the caption in column 0 and the widgets in columns 1, 2, 3 of the current row, then
    // moves to the next row. Adding to the grid also makes the window their parent, so controls
    // created without one are deleted with it.
    const auto add = [&](const QString &name, std::initializer_list<QWidget *> widgets) {
        grid->addWidget(kitCaption(name, &window), row, 0);
        int column = 1;
        for (QWidget *widget : widgets)
            grid->addWidget(widget, row, column++, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };

    auto *shimmer = new ShimmerButton(whiteText(uz ? QStringLiteral("Saqlash") : QStringLiteral("Save")));
    shimmer->setFixedSize(180, 52);
    auto *shimmerHovered =
        new ShimmerButton(whiteText(uz ? QStringLiteral("Davom etish") : QStringLiteral("Continue")));
    shimmerHovered->setFixedSize(180, 52);
    auto *pulse = new PulseGlow(plainCard(QStringLiteral("PulseGlow")), AppAccent::violet);
    add(QStringLiteral("ShimmerButton · PulseGlow"), {shimmer, shimmerHovered, pulse});

    auto *emojiRest = new EmojiPickerTile(QStringLiteral("📚"));
    auto *emojiHovered = new EmojiPickerTile(QStringLiteral("🧪"));
    auto *emojiSelected = new EmojiPickerTile(QStringLiteral("🎯"));
    emojiSelected->setSelected(true);
    add(QStringLiteral("EmojiPickerTile"), {emojiRest, emojiHovered, emojiSelected});

    auto *switchOff = new PremiumSwitch;
    auto *switchOn = new PremiumSwitch;
    switchOn->setValue(true);
    auto *switchAmber = new PremiumSwitch;
    switchAmber->setActiveColor(AppAccent::amber);
    switchAmber->setValue(true);
    // These switches are given no text of their own here, so the accessible name is what tells
    // assistive tools what they are.
    for (PremiumSwitch *s : {switchOff, switchOn, switchAmber})
        s->setAccessibleName(QStringLiteral("PremiumSwitch"));
    add(QStringLiteral("PremiumSwitch"), {switchOff, switchOn, switchAmber});

    auto *paid = new PriceModeCard(AppIcon::Payments, uz ? QStringLiteral("Pullik") : QStringLiteral("Paid"),
                                   AppAccent::violet);
    paid->setSelected(true);
    auto *free = new PriceModeCard(AppIcon::GiftCard, uz ? QStringLiteral("Bepul") : QStringLiteral("Free"),
                                   AppAccent::green);
    // The same card as free, made twice so that the resting and the hovered look stand side by
    // side.
    auto *freeHovered = new PriceModeCard(
        AppIcon::GiftCard, uz ? QStringLiteral("Bepul") : QStringLiteral("Free"), AppAccent::green);
    for (QWidget *card :
         {static_cast<QWidget *>(paid), static_cast<QWidget *>(free), static_cast<QWidget *>(freeHovered)})
        card->setFixedWidth(150);
    add(QStringLiteral("PriceModeCard"), {paid, free, freeHovered});

    auto *focusedField = new AppTextField(AppIcon::Book);
    focusedField->setLabel(uz ? QStringLiteral("Kurs nomi") : QStringLiteral("Course title"));
    focusedField->setFixedWidth(220);
    // Two fields in the same wrapper: this one gets the keyboard focus after the window is shown,
    // the other stays at rest for comparison.
    auto *focused = new FocusGlow(focusedField);
    auto *restingField = new AppTextField(AppIcon::Book);
    restingField->setLabel(uz ? QStringLiteral("Tavsif") : QStringLiteral("Description"));
    restingField->setFixedWidth(220);
    auto *resting = new FocusGlow(restingField);
    auto *scaled = new HoverScaleTap(plainCard(QStringLiteral("HoverScaleTap")), 1.06);
    add(QStringLiteral("FocusGlow · HoverScaleTap"), {focused, resting, scaled});

    // The value stays 3 while starWidget(4) is hovered further down, so the picture shows a hover
    // on top of a set rating.
    auto *stars = new AnimatedDifficultyStars(32);
    stars->setValue(3);
    // Both cards are paid and differ in the promo alone, which is switched on for the first and
    // left as it starts for the second.
    auto *promoOn = new PromoCard;
    promoOn->setIsPaid(true);
    promoOn->setPromoEnabled(true);
    promoOn->setFixedWidth(340);
    auto *promoOff = new PromoCard;
    promoOff->setIsPaid(true);
    promoOff->setFixedWidth(340);
    add(QStringLiteral("Stars · PromoCard"), {stars, promoOn, promoOff});

    auto *subscribers = new StatCard(AppIcon::People, AppAccent::withOpacity(AppAccent::violet, 0.12));
    subscribers->setValue(QStringLiteral("128"));
    subscribers->setLabel(QStringLiteral("Jami obunachilar"));
    subscribers->setFixedWidth(200);
    auto *contents = new StatCard(AppIcon::LibraryBooks, AppAccent::withOpacity(AppAccent::amber, 0.14));
    contents->setValue(QStringLiteral("24"));
    contents->setLabel(QStringLiteral("Jami kontentlar"));
    contents->setFixedWidth(200);
    add(QStringLiteral("StatCard"), {subscribers, contents});

    auto *tapCard = new AnimatedTapCard(plainCard(QStringLiteral("AnimatedTapCard")));
    auto *pressed = new PressableScale(plainCard(QStringLiteral("PressableScale")));
    auto *zoom = new ZoomInCard(plainCard(QStringLiteral("ZoomInCard")), 1.04, 1.16);
    add(QStringLiteral("Pressable cards"), {tapCard, pressed, zoom});

    auto *banner = new AnnouncementBanner;
    // The second announcement has no value in its last two fields, so the set covers an entry with
    // them and one without.
    banner->setAnnouncements(
        {BannerAnnouncement{
             QStringLiteral("Yangi imkoniyat: jonli testlar"),
             QStringLiteral("Endi o'quvchilaringiz bilan jonli test o'tkazishingiz, natijalarni esa real "
                            "vaqtda kuzatishingiz mumkin. Batafsil ma'lumot sahifada."),
             QStringLiteral("📢"), QStringLiteral("Batafsil"), QStringLiteral("https://tovrel.uz")},
         BannerAnnouncement{QStringLiteral("Texnik ishlar"),
                            QStringLiteral("Shanba kuni 02:00 dan 04:00 gacha."), QStringLiteral("📢"),
                            std::nullopt, std::nullopt}});
    banner->setFixedWidth(520);
    // The banner does not go through add() because it spans three columns, 1 to 3. The caption
    // must use row before the next line raises it.
    grid->addWidget(kitCaption(QStringLiteral("AnnouncementBanner"), &window), row, 0);
    grid->addWidget(banner, row++, 1, 1, 3, Qt::AlignLeft);
    // After the increment row is the empty one below the banner, and column 4 lies past the widest
    // row. The two take up the spare space, so the controls stay packed at the top left.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(4, 1);

    window.show();
    // Showing the window and running its events gives the widgets their final sizes. The centres
    // that hover() and pressDown() use are worked out from those.
    QCoreApplication::processEvents();
    hover(shimmerHovered);
    hover(emojiHovered);
    hover(freeHovered);
    hover(scaled);
    hover(stars->starWidget(4));
    hover(subscribers);
    hover(tapCard);
    hover(zoom);
    pressDown(pressed);
    // Qt remembers the focus widget of a window that is not active yet and hands it the focus on
    // activation, so this can come before activateWindow().
    focusedField->edit()->setFocus();
    window.activateWindow();
    // The band half way through its sweep, every hover and press settled.
    clock.advance(1100);
    int failures = !look.save(&window, QStringLiteral("kit_gallery"));

    // The contact is set on the class, not on a dialog, so it must be in place before the dialog
    // is opened. It is replaced by an empty one below, which gives the second dialog its other
    // form and leaves no contact behind for later sets.
    PaymentContact::configure({QStringLiteral("tovrel_admin"), QStringLiteral("t.me")});
    (void)showPaymentContactDialog(&window,
                                   QStringLiteral("Reklama (book), 7 kun — 50 000 so'm\nReklama ID: 6651f0"));
    // The dialog's opening runs on the hand-moved clock too, so it needs its own advance before
    // the save.
    clock.advance(50);
    failures += !look.save(&window, QStringLiteral("kit_payment_dialog"));
    // findChildren returns its own list of pointers, so closing layers does not disturb the loop.
    // Without this the next dialog would be drawn over the old one.
    for (ModalLayer *layer : window.findChildren<ModalLayer *>())
        layer->close();
    PaymentContact::configure({});
    (void)showPaymentContactDialog(&window, QStringLiteral("Reklama (center), 30 kun\nReklama ID: 77"));
    clock.advance(50);
    failures += !look.save(&window, QStringLiteral("kit_payment_unconfigured"));
    for (ModalLayer *layer : window.findChildren<ModalLayer *>())
        layer->close();

    ApiFixture api(QStringLiteral("token"));
    // The refusal is a 400 with a message in its body. The route must exist before the check below
    // sends its request.
    api.backend.onJson("POST", "/youtube/validate", 400,
                       nlohmann::ordered_json{{"message", "Video topilmadi yoki u yopiq (private)"}});
    (void)validateYoutubeBeforeSave(*api.api, &window, QStringLiteral("https://youtu.be/xyz"));
    // The reply arrives through the event loop, so the dialog is waited for by its object name.
    // The animation clock does not move with that wait, hence the separate advance after it.
    shell::waitUntil(
        [&] { return window.findChild<ModalLayer *>(QStringLiteral("youtubeErrorDialog")) != nullptr; });
    clock.advance(50);
    failures += !look.save(&window, QStringLiteral("kit_youtube_error"));
    for (ModalLayer *layer : window.findChildren<ModalLayer *>())
        layer->close();
    clock.advance(50);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(kit, renderGallery);
