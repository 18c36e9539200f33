/*
 * Builds the teacher's profile tab: a gradient band with avatar, name, short code and two figures,
 * then a column of cards and rows that open sheets, screens and settings. The constructor creates
 * the widgets once, keeps pointers to those that change, then calls retranslate() and binds the
 * stores. retranslate() writes the titles that depend on the language and ends in refresh(), which
 * rereads the stores and rewrites the values, coping with stores that are absent. Changing the
 * specialisation and logging out run as coroutines that wait for a dialog and check that the
 * screen still exists before they go on.
 */
#include "screens/profil/profil_screen.h"

#include "l10n/app_localizations.h"
#include "l10n/language_picker.h"
#include "l10n/locale_controller.h"
#include "models/subject.h"
#include "screens/daromad/promo_screen.h"
#include "screens/home/home_widgets.h"
#include "screens/profil/edit_profil_screen.h"
#include "screens/profil/profil_parts.h"
#include "screens/profil/profil_sheets.h"
#include "screens/profil/security_sheet.h"
#include "screens/profil/telegram_link.h"
#include "screens/subject/mutaxassislik_tanlash_screen.h"
#include "services/api_service.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/profil_state.h"
#include "state/promo_state.h"
#include "state/reklama_state.h"
#include "state/teacher_auth_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "utils/responsive.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/gradient_band.h"
#include "widgets/menu_row.h"
#include "widgets/navigator.h"

#include "async/task.h"
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr AppIcon kSupportIcon{0xf0e2};
constexpr int kProfilSpacing = 12;
constexpr int kProfilSectionGap = 10;
constexpr QMargins kProfilListPadding{20, 20, 20, 20};
constexpr int kProfilBandRadius = 28;
constexpr QMargins kProfilBandPadding{20, 24, 20, 22};
constexpr int kAvatarBorder = 3;
constexpr int kProfilCameraBadge = 28;
constexpr int kProfilCameraIcon = 15;
constexpr double kProfilNameSize = 22;
constexpr int kProfilPillHeight = 30;
constexpr int kProfilPillIcon = 15;
constexpr double kProfilPillText = 13;
// Opacity of the ID pill's white fill at rest; paintEvent() multiplies it by 1.5 while the pill is
// held down, so 0.20 becomes 0.30.
constexpr double kPillFill = 0.20;
constexpr double kFigureSize = 18;
constexpr double kProfilCaptionSize = 12;
constexpr double kCaptionOpacity = 0.80;
constexpr int kFigureDivider = 30;
constexpr double kDividerOpacity = 0.35;
constexpr double kProfilSectionSize = 11;
constexpr int kSpecRadius = 18;
constexpr QMargins kSpecPadding{16, 14, 16, 14};
constexpr int kSpecIcon = 26;
constexpr double kSpecBorder = 1.5;
constexpr double kSpecTint = 0.06;
constexpr double kSpecCaption = 12;
constexpr double kSpecLine = 15;
constexpr int kPreviewSize = 280;
constexpr double kProfilPreviewScrim = 0.85;
// Accent of the specialisation card until a user with a known specialisation key is there;
// refresh() falls back to it for an empty or unknown key.
const QColor kDefaultSpecAccent{0x4F, 0x46, 0xE5};

// The short code on the band: a tag, "ID: …" and a copy mark on a translucent white pill.
class IdPill : public QAbstractButton {
public:
    explicit IdPill(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kProfilPillHeight);
        // With a fixed policy the width follows the layout's size hint, so the pill grows and
        // shrinks with the code that refresh() puts into the text.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(6);
        auto *tag = new IconView(profile::kTagIcon, kProfilPillIcon, TextTone::White, this);
        row->addWidget(tag);
        text = makeLabel(QString(), kProfilPillText, 600, TextTone::White, this);
        row->addWidget(text);
        auto *copy = new IconView(AppIcon::ContentCopy, kProfilPillIcon, TextTone::White, this);
        row->addWidget(copy);
        // The icons and the text let the mouse through, so a press anywhere on the pill reaches
        // the button itself and `clicked` covers the whole surface.
        for (QWidget *child :
             {static_cast<QWidget *>(tag), static_cast<QWidget *>(text), static_cast<QWidget *>(copy)})
            child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Public so that buildHeader() can hand the label to the screen as m_idText; the pill's layout
    // owns its place and the pill, as its parent, its lifetime.
    QLabel *text = nullptr;

protected:
    // QAbstractButton leaves painting to its subclasses, so this draws the whole background; the
    // children paint themselves on top of it.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::white, isDown() ? kPillFill * 1.5 : kPillFill));
        // Half the height as radius gives round ends: at a height of 30 the corners have a radius
        // of 15.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// The upright line between the two figures of the band, one pixel wide and 30 high, in translucent
// white so the gradient shows through.
class BandLine : public QWidget {
public:
    explicit BandLine(QWidget *parent) : QWidget(parent) { setFixedSize(1, kFigureDivider); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppAccent::withOpacity(AppAccent::white, kDividerOpacity));
    }
};

// The white disc with a camera that sits on the avatar's lower right corner. It is decoration
// only: it takes no mouse input, so a press on it goes to the avatar beneath and opens the
// preview.
class ProfilCameraBadge : public QWidget {
public:
    explicit ProfilCameraBadge(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(kProfilCameraBadge, kProfilCameraBadge);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::white);
        painter.drawEllipse(QRectF(rect()));
        // Centres the icon in the disc: (28 - 15) / 2.0 = 6.5 on each side. The division is by a
        // double on purpose, as whole numbers would give 6 and shift the icon.
        const double inset = (kProfilCameraBadge - kProfilCameraIcon) / 2.0;
        paintIcon(painter, AppIcon::PhotoCamera, QRectF(inset, inset, kProfilCameraIcon, kProfilCameraIcon),
                  AppAccent::violet, true);
    }
};

// The specialisation card: the card colour with a faint tint and a border of the accent.
class SpecCard : public QWidget {
public:
    using QWidget::QWidget;
    // Read at paint time and has no setter, so whoever changes it must also call update(), as
    // refresh() does; otherwise the old colour stays until the next repaint.
    QColor accent = kDefaultSpecAccent;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pen is centred on the outline, so half of its 1.5 width, 0.75, falls outside the
        // box. Pulling the box in by 1 keeps the border from being cut at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).card);
        // Two passes over the same box: first the card colour without a border, then the accent.
        // The tint has an opacity of only 0.06, so without the first pass the page behind the card
        // would show instead of the card colour.
        painter.drawRoundedRect(box, kSpecRadius, kSpecRadius);
        painter.setPen(QPen(AppAccent::withOpacity(accent, 0.5), kSpecBorder));
        painter.setBrush(AppAccent::withOpacity(accent, kSpecTint));
        painter.drawRoundedRect(box, kSpecRadius, kSpecRadius);
    }
};

// Heading over a group of cards. The left margin of 4 moves the text in a little from the cards'
// edge.
QLabel *profilSectionLabel(const QString &text, QWidget *parent)
{
    QLabel *label = makeLabel(text, kProfilSectionSize, 700, TextTone::Hint, parent);
    label->setContentsMargins(4, 0, 0, 0);
    return label;
}

// A centred white label for the band, created empty so that the caller or refresh() fills it. An
// opacity below 1 replaces the text colour in a copy of the label's palette, which leaves the
// other colour roles alone; at 1 the label keeps the palette makeLabel() gave it.
QLabel *profilWhiteLabel(double size, int weight, double opacity, QWidget *parent)
{
    QLabel *label = makeLabel(QString(), size, weight, TextTone::White, parent);
    if (opacity < 1) {
        QPalette fixed = label->palette();
        fixed.setColor(QPalette::WindowText, AppAccent::withOpacity(AppAccent::white, opacity));
        label->setPalette(fixed);
    }
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Number of entries in the list that the getter `list` returns, or 0 when the store is null. That
// lets refresh() add up stores without a check for each: 3 courses, 4 lessons and five stores that
// are not bound give 7.
template <typename Store, typename List> qsizetype sizeOf(const Store *store, List list)
{
    return store ? (store->*list)().size() : 0;
}

} // namespace

// The page itself has no width limit and no padding, so the header band can reach both window
// edges. The list below is held to kMaxWidth by its own ResponsiveCenter instead.
ProfilScreen::ProfilScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = QWIDGETSIZE_MAX, .padding = QMargins(), .tabBarRoom = true},
           parent)
{
    setObjectName(QStringLiteral("ProfilScreen"));
    // No gap between the band and the list; the distance comes from the list's padding of 20.
    column()->setSpacing(0);
    column()->addWidget(buildHeader());

    auto *list = new QWidget(this);
    auto *items = new QVBoxLayout(list);
    items->setContentsMargins(0, 0, 0, 0);
    items->setSpacing(kProfilSpacing);
    column()->addWidget(new ResponsiveCenter(list, kMaxWidth, kProfilListPadding, this));

    m_languageRow = new MenuRow(profile::kTranslateIcon, list);
    m_languageRow->setObjectName(QStringLiteral("profilLanguageRow"));
    m_languageValue = m_languageRow->addValue();
    m_languageValue->setObjectName(QStringLiteral("profilLanguageValue"));
    m_chevron = m_languageRow->addChevron();
    items->addWidget(m_languageRow);
    connect(m_languageRow, &QAbstractButton::clicked, this, [this] { showLanguagePicker(this); });
    // The language row can change without a store changing, so the locale controller calls
    // refresh() directly to show the new flag and label.
    connect(&LocaleController::instance(), &LocaleController::changed, this, &ProfilScreen::refresh);

    m_about = new ProfilInfoCard(AppIcon::Person, AppAccent::violet, list);
    m_about->setObjectName(QStringLiteral("profilAboutCard"));
    items->addWidget(m_about);
    connect(m_about->editPill(), &QAbstractButton::clicked, this, [this] { showBioSheet(); });
    m_contact = new ProfilInfoCard(profile::kContactsIcon, AppAccent::blue, list);
    m_contact->setObjectName(QStringLiteral("profilContactCard"));
    items->addWidget(m_contact);
    connect(m_contact->editPill(), &QAbstractButton::clicked, this, [this] { showContactSheet(); });
    items->addWidget(buildSpecializationCard());

    // This comes on top of the layout's spacing of 12, so a section heading stands 22 below the
    // card before it but 12 above its own card, which ties it to the rows it names.
    items->addSpacing(kProfilSectionGap);
    items->addWidget(profilSectionLabel(QStringLiteral("PROMO TIZIM"), list));
    auto *promoCard = new ProfilMenuCard(list);
    m_promo = new ProfilMenuItem(profile::kTagIcon, AppAccent::green);
    m_promo->setObjectName(QStringLiteral("profilPromoRow"));
    // Created empty, as refresh() writes the number of active codes into it and decides whether it
    // or the chevron is shown.
    m_promoBadge = profile::greenBadge(QString());
    m_promo->setTrailing(m_promoBadge);
    promoCard->addItem(m_promo);
    items->addWidget(promoCard);
    // The navigator is looked up at the press and not here, because the screen is still being
    // constructed and need not be inside one yet.
    connect(m_promo, &QAbstractButton::clicked, this, [this] { Navigator::of(this)->push(new PromoScreen); });

    items->addSpacing(kProfilSectionGap);
    items->addWidget(profilSectionLabel(QStringLiteral("MONITORING"), list));
    auto *monitoring = new ProfilMenuCard(list);
    m_warnings = new ProfilMenuItem(AppIcon::WarningAmber, AppAccent::red);
    m_warnings->setObjectName(QStringLiteral("profilWarningsRow"));
    // Also created empty; refresh() fills in the user's number of warnings, the same figure that
    // goes into the row's subtitle.
    m_warningBadge = profile::redBadge(QString());
    m_warnings->setTrailing(m_warningBadge);
    monitoring->addItem(m_warnings);
    m_blocked = new ProfilMenuItem(AppIcon::Block, AppAccent::slate);
    m_blocked->setObjectName(QStringLiteral("profilBlockedRow"));
    m_blocked->setTexts(QStringLiteral("Bloklangan kontentlar"), QStringLiteral("1 ta kontent"));
    monitoring->addItem(m_blocked);
    items->addWidget(monitoring);
    connect(m_warnings, &QAbstractButton::clicked, this, [this] { showWarningSheet(); });
    connect(m_blocked, &QAbstractButton::clicked, this, [this] { profile::showBlockedSheet(this); });

    items->addSpacing(kProfilSectionGap);
    items->addWidget(profilSectionLabel(QStringLiteral("XAVFSIZLIK"), list));
    auto *securityCard = new ProfilMenuCard(list);
    m_security = new ProfilMenuItem(profile::kShieldIcon, AppAccent::blue);
    m_security->setObjectName(QStringLiteral("profilSecurityRow"));
    m_security->setTexts(QStringLiteral("Xavfsizlik"), QStringLiteral("Parol, qurilmalar, Telegram bot"));
    securityCard->addItem(m_security);
    items->addWidget(securityCard);
    connect(m_security, &QAbstractButton::clicked, this, [this] { showSecuritySheet(); });

    items->addSpacing(kProfilSectionGap);
    items->addWidget(profilSectionLabel(QStringLiteral("HUJJATLAR"), list));
    auto *docsCard = new ProfilMenuCard(list);
    m_docs = new ProfilMenuItem(AppIcon::Document, AppAccent::indigo);
    m_docs->setObjectName(QStringLiteral("profilDocsRow"));
    m_docs->setTexts(QStringLiteral("Hujjatlar va qoidalar"), QStringLiteral("Shartnoma, maxfiylik, yordam"));
    docsCard->addItem(m_docs);
    items->addWidget(docsCard);
    connect(m_docs, &QAbstractButton::clicked, this, [this] { profile::showDocsSheet(this); });

    items->addSpacing(kProfilSectionGap);
    items->addWidget(profilSectionLabel(QStringLiteral("ILOVA"), list));
    auto *appCard = new ProfilMenuCard(list);
    m_darkRow = new ProfilMenuItem(AppIcon::Moon, AppAccent::violetDeep);
    m_darkRow->setObjectName(QStringLiteral("profilDarkModeRow"));
    m_darkSwitch = new AppSwitch;
    m_darkSwitch->setObjectName(QStringLiteral("profilDarkModeSwitch"));
    // The starting state is read from isDarkMode() before the connections below exist, so showing
    // it cannot write back to the notifier.
    m_darkSwitch->showValue(isDarkMode().value());
    m_darkRow->setTrailing(m_darkSwitch);
    appCard->addItem(m_darkRow);
    items->addWidget(appCard);
    connect(m_darkSwitch, &QAbstractButton::toggled, this, [](bool on) { isDarkMode().setValue(on); });
    // The row flips the shared value and does not touch the switch. isDarkMode() is the one
    // source: both the switch and the row write to it, and its `changed` signal moves the switch,
    // also when the mode is changed elsewhere.
    connect(m_darkRow, &QAbstractButton::clicked, this, [] { isDarkMode().setValue(!isDarkMode().value()); });
    connect(&isDarkMode(), &BoolNotifier::changed, m_darkSwitch, &AppSwitch::showValue);

    items->addSpacing(kProfilSectionGap);
    m_logout = new OutlineButton(list);
    m_logout->setObjectName(QStringLiteral("profilLogout"));
    m_logout->setColor(AppAccent::red);
    m_logout->setIcon(AppIcon::Logout);
    items->addWidget(m_logout);
    connect(m_logout, &QAbstractButton::clicked, this, &ProfilScreen::confirmLogout);

    items->addSpacing(kProfilSectionGap);
    // Each handle is used twice, with "@" in front as the text on the card and behind the prefix
    // as the address to open. It therefore has to be the bare name: one that already had an "@"
    // would show two and break the link.
    const QString prefix = profile::telegramLinkPrefix();
    const QString support = profile::configuredHandle("TOVREL_SUPPORT_BOT", QStringLiteral("support_bot"),
                                                      QStringLiteral("tovrel_support_bot"));
    const QString channel = profile::configuredHandle("TOVREL_APP_CHANNEL", QStringLiteral("app_channel"),
                                                      QStringLiteral("tovrel_desktop"));
    m_supportCard =
        new TelegramLinkCard(kSupportIcon, QColor(0x22, 0x9E, 0xD9), QStringLiteral("Taklif va murojaatlar"),
                             QStringLiteral("Savollar, takliflar va xatolar haqida xabar bering"),
                             QStringLiteral("@") + support, prefix + support, false, list);
    m_supportCard->setObjectName(QStringLiteral("profilSupportCard"));
    items->addWidget(m_supportCard);
    m_desktopCard = new TelegramLinkCard(AppIcon::Monitor, QColor(0x8B, 0x5C, 0xF6),
                                         QStringLiteral("Kompyuter versiyasi"),
                                         QStringLiteral("Desktop ilovani yuklab olish uchun kanalga o'ting"),
                                         QStringLiteral("@") + channel, prefix + channel, true, list);
    m_desktopCard->setObjectName(QStringLiteral("profilDesktopCard"));
    items->addWidget(m_desktopCard);
    // The card needs the server's address, but ApiService is bound at the very end of this
    // constructor, so the address is handed over in a callback.
    whenBound<ApiService>([this](ApiService &api) { m_desktopCard->setBaseUrl(api.baseUrl()); });

    // Has to come after all widgets are built, because retranslate() and the refresh() it calls
    // use the member pointers without null checks. It may come before the stores are bound:
    // refresh() shows empty texts and zeros for those it does not find.
    retranslate();
    // The stores below share one handler. refresh() rewrites all values whichever store has
    // changed, so a store added to refresh() also needs a line here, or its changes would not
    // reach the screen.
    bindStore<ProfilState>(&ProfilScreen::refresh);
    bindStore<TeacherAuthState>(&ProfilScreen::refresh);
    bindStore<PromoState>(&ProfilScreen::refresh);
    bindStore<TeacherState>(&ProfilScreen::refresh);
    bindStore<CourseState>(&ProfilScreen::refresh);
    bindStore<LessonState>(&ProfilScreen::refresh);
    bindStore<TestToplamState>(&ProfilScreen::refresh);
    bindStore<TestState>(&ProfilScreen::refresh);
    bindStore<JonliTestState>(&ProfilScreen::refresh);
    bindStore<ReklamaState>(&ProfilScreen::refresh);
    bindStore<ArticleState>(&ProfilScreen::refresh);
    // Bound without a handler, since refresh() shows nothing from it; the warning and security
    // sheets fetch it through bound<ApiService>().
    bindStore<ApiService>();
}

// Builds the band and stores pointers to the parts that refresh() and retranslate() fill. Apart
// from the two captions under the figures, its labels stay empty until then.
QWidget *ProfilScreen::buildHeader()
{
    auto *band = new GradientBand(kProfilBandRadius, kMaxWidth, this);
    band->setObjectName(QStringLiteral("profilHeader"));
    band->setPadding(kProfilBandPadding);
    QVBoxLayout *column = band->column();
    column->setSpacing(10);

    auto *top = new QGridLayout;
    top->setContentsMargins(0, 0, 0, 0);
    // A holder of fixed size without a layout, so that the camera badge can lie over the avatar.
    // The badge is created after the avatar and so is stacked above it.
    auto *holder = new QWidget(band);
    holder->setFixedSize(kAvatar, kAvatar);
    m_avatar = new AvatarView(kAvatar, holder);
    m_avatar->setObjectName(QStringLiteral("profilAvatar"));
    m_avatar->setBorder(kAvatarBorder);
    auto *camera = new ProfilCameraBadge(holder);
    // Puts the badge's lower right corner on the holder's: the offset is the avatar's size less
    // the badge's 28, both across and down.
    camera->move(kAvatar - kProfilCameraBadge, kAvatar - kProfilCameraBadge);
    top->addWidget(holder, 0, 0, Qt::AlignHCenter);
    m_edit = new ChipButton(AppIcon::Edit, band);
    m_edit->setObjectName(QStringLiteral("profilEditButton"));
    // The edit button shares cell 0,0 with the avatar and differs only in alignment. Side by side
    // in a row, the button's width, which varies with the language, would push the avatar off the
    // centre.
    top->addWidget(m_edit, 0, 0, Qt::AlignRight | Qt::AlignTop);
    column->addLayout(top);
    connect(m_avatar, &AvatarView::clicked, this, [this] { showAvatarPreview(); });
    connect(m_edit, &QAbstractButton::clicked, this,
            [this] { Navigator::of(this)->push(new EditProfilScreen); });

    m_name = profilWhiteLabel(kProfilNameSize, 700, 1, band);
    m_name->setObjectName(QStringLiteral("profilName"));
    m_name->setWordWrap(true);
    column->addWidget(m_name);

    auto *pill = new IdPill(band);
    pill->setObjectName(QStringLiteral("profilIdPill"));
    // IdPill is local to this source file, so the screen keeps the pill and its label as two
    // separate pointers: one to show or hide, one to set the text.
    m_idPill = pill;
    m_idText = pill->text;
    column->addWidget(pill, 0, Qt::AlignHCenter);
    connect(pill, &QAbstractButton::clicked, this, &ProfilScreen::copyShortCode);

    // The rating and the join month are left out: the backend gives neither.
    auto *figures = new QHBoxLayout;
    figures->setContentsMargins(0, 8, 0, 0);
    // Makes one figure, a value over its caption, and returns both labels through the reference
    // parameters, which are the screen's own members. Those members are therefore valid only after
    // the call, which is why the object names are set afterwards. Both cells have a stretch of 1
    // and share the width beside the line.
    auto figure = [band, figures](QLabel *&value, QLabel *&caption) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        value = profilWhiteLabel(kFigureSize, 700, 1, band);
        caption = profilWhiteLabel(kProfilCaptionSize, 500, kCaptionOpacity, band);
        cell->addWidget(value);
        cell->addWidget(caption);
        figures->addLayout(cell, 1);
    };
    figure(m_subscribers, m_subscribersCaption);
    m_subscribers->setObjectName(QStringLiteral("profilSubscribers"));
    figures->addWidget(new BandLine(band), 0, Qt::AlignVCenter);
    figure(m_contents, m_contentsCaption);
    m_contents->setObjectName(QStringLiteral("profilContents"));
    m_subscribersCaption->setText(QStringLiteral("Obunachilar"));
    m_contentsCaption->setText(QStringLiteral("Kontentlar"));
    column->addLayout(figures);
    return band;
}

// Builds the card with the default accent and an empty line; refresh() sets the real colour on the
// card, the icon and the pill together, and fills in the title.
QWidget *ProfilScreen::buildSpecializationCard()
{
    auto *card = new SpecCard(this);
    card->setObjectName(QStringLiteral("profilSpecializationCard"));
    // Kept through a pointer that does not name SpecCard, as that class is local to this source
    // file; refresh() casts it back.
    m_specCard = card;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(kSpecPadding);
    row->setSpacing(kProfilSpacing);
    m_specIcon = new IconView(AppIcon::School, kSpecIcon, TextTone::Primary, card);
    row->addWidget(m_specIcon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(makeLabel(QStringLiteral("Mutaxassislik"), kSpecCaption, 500, TextTone::Hint, card));
    m_specLine = makeLabel(QString(), kSpecLine, 700, TextTone::Primary, card);
    m_specLine->setObjectName(QStringLiteral("profilSpecializationLine"));
    m_specLine->setWordWrap(true);
    texts->addWidget(m_specLine);
    // The texts take the room that is left, so a long title wraps and the pill keeps its size.
    row->addLayout(texts, 1);
    m_specChange = new MiniActionPill(AppIcon::SwapHoriz, kDefaultSpecAccent, card);
    m_specChange->setObjectName(QStringLiteral("profilSpecializationChange"));
    m_specChange->setText(QStringLiteral("O'zgartirish"));
    // The visible text says just "change"; the accessible name adds what is changed, for screen
    // readers that read the pill on its own.
    m_specChange->setAccessibleName(QStringLiteral("O'zgartirish: Mutaxassislik"));
    row->addWidget(m_specChange);
    connect(m_specChange, &QAbstractButton::clicked, this, &ProfilScreen::changeSpecialization);
    return card;
}

QAbstractButton *ProfilScreen::languageRow() const
{
    return m_languageRow;
}

QAbstractButton *ProfilScreen::darkModeRow() const
{
    return m_darkRow;
}

// Sets the texts that depend on the language alone. The edit label is looked up once and used for
// the header button and both cards.
void ProfilScreen::retranslate()
{
    m_languageRow->setTitle(AppLocalizations::of(this).language());
    m_darkRow->setTexts(AppLocalizations::of(this).darkMode(), QString());
    m_darkSwitch->setAccessibleName(AppLocalizations::of(this).darkMode());
    const QString edit = tr2(this, QStringLiteral("Tahrirlash"), QStringLiteral("Edit"));
    m_edit->setText(edit);
    m_edit->setAccessibleName(edit);
    m_about->setTitle(tr2(this, QStringLiteral("Men haqimda"), QStringLiteral("About me")), edit);
    m_contact->setTitle(
        tr2(this, QStringLiteral("Aloqa ma'lumotlari"), QStringLiteral("Contact information")), edit);
    const QString logout = tr2(this, QStringLiteral("Chiqish"), QStringLiteral("Log out"));
    m_logout->setText(logout);
    m_logout->setAccessibleName(logout);
    // refresh() also chooses texts by language, such as the cards' empty texts, so a change of
    // language is complete only after this call.
    refresh();
}

// Rewrites the tab's values from the stores and keeps no difference from the last call, so it can
// be called at any time and in any order. Every store may be missing; texts are then empty and
// figures 0.
void ProfilScreen::refresh()
{
    const QList<LocaleOption> &options = LocaleController::options();
    // Shown when no option has the current locale. first() requires a list that is not empty, so
    // there must be at least one option.
    LocaleOption current = options.first();
    for (const LocaleOption &option : options) {
        if (option.locale == LocaleController::instance().locale())
            current = option;
    }
    m_languageValue->setText(current.flag + QLatin1Char(' ') + current.label);

    const auto *store = bound<ProfilState>();
    const auto *auth = bound<TeacherAuthState>();
    // Points into the auth store's own value, or is null when nobody is signed in. It is used
    // within this call only; what is needed later, the short code, is copied into a member.
    const TeacherUser *user = auth && auth->teacher() ? &*auth->teacher() : nullptr;

    const profile::AvatarFace face =
        profile::avatarFace(store ? store->photoUrl() : std::nullopt, store ? store->firstName() : QString());
    m_avatar->setPhoto(face.photo);
    m_avatar->setFallbackText(face.letter);
    m_avatar->setAccessibleName(tr2(this, QStringLiteral("Profil rasmi"), QStringLiteral("Profile photo")));
    m_name->setText(store ? store->fullName() : QString());
    // The bare code, without "ID: ", because copyShortCode() puts exactly this on the clipboard.
    m_shortCode = user ? user->shortCode : QString();
    // Hidden without a code, so that the label "ID: " never stands there alone.
    m_idPill->setVisible(!m_shortCode.isEmpty());
    m_idText->setText(QStringLiteral("ID: ") + m_shortCode);
    m_idPill->setAccessibleName(QStringLiteral("ID: ") + m_shortCode);

    const auto *teachers = bound<TeacherState>();
    m_subscribers->setText(QString::number(teachers ? teachers->allSubscribers().size() : 0));
    // Books, stories, groups and tests shared by other teachers are not the teacher's contents.
    const qsizetype contents = sizeOf(bound<CourseState>(), &CourseState::courses) +
                               sizeOf(bound<LessonState>(), &LessonState::lessons) +
                               sizeOf(bound<TestToplamState>(), &TestToplamState::items) +
                               sizeOf(bound<TestState>(), &TestState::tests) +
                               sizeOf(bound<JonliTestState>(), &JonliTestState::items) +
                               sizeOf(bound<ReklamaState>(), &ReklamaState::items) +
                               sizeOf(bound<ArticleState>(), &ArticleState::items);
    m_contents->setText(QString::number(contents));

    QList<std::pair<AppIcon, QString>> about;
    QList<std::pair<AppIcon, QString>> contact;
    // Without a store both lists stay empty and the two cards show their empty texts, the same as
    // for a profile with nothing filled in.
    if (store) {
        // The order here is the order on the card. Empty fields are skipped below, so a profile
        // with just a profession and a workplace gets two rows with no gap between them.
        const std::pair<AppIcon, QString> aboutRows[] = {
            {profile::kWorkIcon, store->profession()},     {AppIcon::Trophy, store->achievements()},
            {AppIcon::School, store->education()},         {profile::kBusinessIcon, store->workplace()},
            {profile::kBoltIcon, store->additionalInfo()},
        };
        for (const auto &row : aboutRows) {
            if (!row.second.isEmpty())
                about << row;
        }
        const std::pair<AppIcon, QString> contactRows[] = {
            {AppIcon::Phone, store->phone()},
            {AppIcon::Telegram, store->telegram()},
            {AppIcon::Campaign, store->channel()},
            {AppIcon::PhotoCamera, store->instagram()},
        };
        for (const auto &row : contactRows) {
            if (!row.second.isEmpty())
                contact << row;
        }
    }
    m_about->setRows(
        about, tr2(this, QStringLiteral("Ma'lumot kiritilmagan"), QStringLiteral("No information entered")));
    m_contact->setRows(contact, tr2(this, QStringLiteral("Aloqa ma'lumoti kiritilmagan"),
                                    QStringLiteral("No contact information entered")));

    // The key picks the colour and the title is the text shown; they are read separately. A key
    // that specializationByKey() does not know gives the default accent, while the title still
    // appears.
    const QString key = user ? user->specializationKey : QString();
    const QString title = user ? user->specializationTitle : QString();
    const std::optional<Specialization> entry = key.isEmpty() ? std::nullopt : specializationByKey(key);
    const QColor accent = entry ? QColor::fromRgb(entry->color) : kDefaultSpecAccent;
    // Sound only because buildSpecializationCard() put a SpecCard into m_specCard; another widget
    // there would make this cast undefined behaviour.
    static_cast<SpecCard *>(m_specCard)->accent = accent;
    m_specCard->update();
    m_specIcon->setColor(accent);
    m_specChange->setAccent(accent);
    m_specLine->setText(QStringLiteral("Mutaxassislik: ") +
                        (title.isEmpty() ? QStringLiteral("Tanlanmagan") : title));

    const auto *promo = bound<PromoState>();
    // With 0 active codes the subtitle says "0 ta faol kod" and the chevron is shown; with 3 it
    // says "3 ta faol kod" and the badge "3 faol" takes the chevron's place.
    const qsizetype active = promo ? promo->activeItems().size() : 0;
    m_promo->setTexts(QStringLiteral("Promo kodlar"),
                      QString::number(active) + QStringLiteral(" ta faol kod"));
    m_promoBadge->setText(QString::number(active) + QStringLiteral(" faol"));
    m_promo->showTrailing(active >= 1);

    // Two warnings read "2/3 ogohlantirish". The 3 is part of the text and not a limit applied
    // here, so the number is shown as it comes.
    const qint64 warnings = user ? user->warnings : 0;
    m_warnings->setTexts(QStringLiteral("Ogohlantirishlar"),
                         QString::number(warnings) + QStringLiteral("/3 ogohlantirish"));
    m_warningBadge->setText(QString::number(warnings));
}

// The pill is hidden while there is no code, but the check also keeps other callers from replacing
// the clipboard's content with an empty text.
void ProfilScreen::copyShortCode()
{
    if (m_shortCode.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_shortCode);
    profile::snack(this, tr2(this, QStringLiteral("ID nusxalandi"), QStringLiteral("ID copied")), 2000);
}

// Opens the sheet that edits the "about me" fields and returns it. The sheet takes the store by
// reference, so without a store nothing opens and the result is null; callers have to check it.
ModalLayer *ProfilScreen::showBioSheet()
{
    auto *state = bound<ProfilState>();
    if (!state)
        return nullptr;
    auto *sheet = new BioSheet(this, *state);
    sheet->exec();
    return sheet;
}

// Works like showBioSheet() for the contact fields, with the same null result when the store is
// not bound.
ModalLayer *ProfilScreen::showContactSheet()
{
    auto *state = bound<ProfilState>();
    if (!state)
        return nullptr;
    auto *sheet = new ContactSheet(this, *state);
    sheet->exec();
    return sheet;
}

// Unlike the two editing sheets this one opens without stores too: the count falls back to 0 and
// the ApiService pointer is passed on as it is, null included. The count is the one at the moment
// of opening.
ModalLayer *ProfilScreen::showWarningSheet()
{
    const auto *auth = bound<TeacherAuthState>();
    const qint64 count = auth && auth->teacher() ? auth->teacher()->warnings : 0;
    auto *sheet = new WarningSheet(this, bound<ApiService>(), count);
    sheet->exec();
    return sheet;
}

// Creates the linker on first use and returns the same one afterwards. ProfilState is passed in at
// that first call only, so a store bound later does not reach an existing linker through here.
TelegramLinker *ProfilScreen::telegramLinker()
{
    // Lives with the tab: its polls go on when the sheet closes and end when the tab goes.
    if (!m_linker)
        m_linker = new TelegramLinker(this, bound<ProfilState>());
    return m_linker;
}

// The sheet is new each time but the linker is shared, so a sheet opened again meets the linking
// that was started in an earlier one.
SecuritySheet *ProfilScreen::showSecuritySheet()
{
    auto *sheet = new SecuritySheet(this, bound<ApiService>(), bound<ProfilState>(), telegramLinker());
    sheet->exec();
    return sheet;
}

// Shows the avatar large over a darkened window, with the same photo or letter that refresh()
// chooses for the band.
ModalLayer *ProfilScreen::showAvatarPreview()
{
    // Photo or letter is decided now; a photo that comes meanwhile shows at the next opening.
    const auto *store = bound<ProfilState>();
    const profile::AvatarFace face =
        profile::avatarFace(store ? store->photoUrl() : std::nullopt, store ? store->firstName() : QString());
    auto *layer = new ModalLayer(this, ModalLayer::Placement::Centre);
    layer->setObjectName(QStringLiteral("profilAvatarPreview"));
    layer->setScrimOpacity(kProfilPreviewScrim);
    // Room for the picture and 24 on each side: 280 + 48 = 328. The close button is aligned to the
    // right of the card, so it can sit further out than the picture's edge.
    layer->setCardMaxWidth(kPreviewSize + 48);
    // No panel is painted, so the picture and the white close button lie directly on the scrim.
    layer->setCardFill([](const QRectF &) { return QBrush(Qt::transparent); });
    QVBoxLayout *column = layer->cardLayout();
    column->setContentsMargins(0, 0, 0, 0);
    auto *close = new IconButton(AppIcon::Close, 24, layer->card());
    close->setObjectName(QStringLiteral("avatarPreviewClose"));
    close->setTone(TextTone::White);
    close->setAccessibleName(tr2(this, QStringLiteral("Yopish"), QStringLiteral("Close")));
    column->addWidget(close, 0, Qt::AlignRight);
    auto *big = new AvatarView(kPreviewSize, layer->card());
    big->setObjectName(QStringLiteral("avatarPreviewPicture"));
    big->setPhoto(face.photo);
    big->setFallbackText(face.letter);
    big->setAccessibleName(tr2(this, QStringLiteral("Profil rasmi"), QStringLiteral("Profile photo")));
    column->addWidget(big, 0, Qt::AlignHCenter);
    connect(close, &QAbstractButton::clicked, layer, &ModalLayer::close);
    layer->exec();
    return layer;
}

// Asks for confirmation, opens the selection screen and reports success. The lambda captures
// nothing and gets the screen as a parameter: parameters are copied into the coroutine's frame,
// whereas captures would go with the temporary lambda at the first suspension. The QPointer turns
// null if the screen is destroyed during a wait, so `self` has to be checked after each co_await.
void ProfilScreen::changeSpecialization()
{
    [](QPointer<ProfilScreen> self) -> Task<> {
        const bool confirmed = co_await showConfirmDialog(
            self, QStringLiteral("Ogohlantirish!"),
            QStringLiteral("Faqat bitta profil bilan bitta mutaxassislik asosida ilovaga kirish mumkin! Agar "
                           "mutaxassislikni o'zgartirmoqchi bo'lsangiz, bu profil va undagi hamma kontentlar "
                           "o'chib ketadi!"),
            QStringLiteral("Ortga"), QStringLiteral("Davom etaman"), true);
        if (!confirmed || !self)
            co_return;
        Navigator *navigator = Navigator::of(self);
        if (!navigator)
            co_return;
        // The second wait. An invalid QVariant converts to false, so leaving the selection screen
        // without a result shows no message.
        const QVariant result = co_await navigator->pushForResult(new MutaxassislikTanlashScreen(true));
        // Checked again because the screen may have gone while the selection was open; the check
        // before the push says nothing about now.
        if (self && result.toBool())
            profile::snack(self, QStringLiteral("Mutaxassislik muvaffaqiyatli o'zgartirildi"), 4000);
    }(this);
}

// Built like changeSpecialization(): a lambda without captures and a QPointer parameter that
// outlives the wait. The dialog's texts are looked up before the suspension, while `self` is still
// the live screen.
void ProfilScreen::confirmLogout()
{
    [](QPointer<ProfilScreen> self) -> Task<> {
        const bool confirmed =
            co_await showConfirmDialog(self, tr2(self, QStringLiteral("Chiqish"), QStringLiteral("Log out")),
                                       QStringLiteral("Hisobdan chiqishni xohlaysizmi?"),
                                       tr2(self, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")),
                                       tr2(self, QStringLiteral("Chiqish"), QStringLiteral("Log out")), true);
        if (!confirmed || !self)
            co_return;
        // Looked up after the dialog and not before it, so no store pointer is held across the
        // wait; if no auth store is bound, nothing happens.
        if (auto *auth = self->bound<TeacherAuthState>())
            auth->logout(); // not awaited: the root puts the sign-in screen in place
    }(this);
}
