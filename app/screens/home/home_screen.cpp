/*
 * Builds the teacher's home page and keeps it in step with the app's stores. The constructor makes
 * the lasting widgets once; after that each bound store has a refresh method that reads the store
 * again and writes into them. Story items, quick action cards and the olympiad badge come and go
 * with the data, and m_shownStories and m_actionsFor remember what the first two were built from,
 * so an unchanged store costs little. Taps push a page on the navigator or open a modal sheet
 * filled from the stores at that moment. A store that is not bound counts as empty.
 */
#include "screens/home/home_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "screens/contents/contents_screen.h"
#include "screens/home/all_announcements_screen.h"
#include "screens/home/all_stories_screen.h"
#include "screens/home/home_widgets.h"
#include "screens/home/quick_actions.h"
#include "screens/home/story_flow.h"
#include "screens/home/story_viewer.h"
#include "screens/home/story_widgets.h"
#include "screens/subscribers/subscribers_screen.h"
#include "services/api_service.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/pdf_book_state.h"
#include "state/profil_state.h"
#include "state/reklama_state.h"
#include "state/story_state.h"
#include "state/teacher_auth_state.h"
#include "state/teacher_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "utils/platform_channel.h"
#include "widgets/announcement_banner.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/stat_card.h"
#include "widgets/theme_toggle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kHomeHeaderGap = 10;
constexpr int kHomeSectionGap = 18;
constexpr int kHomeHeaderPadding = 14;
constexpr int kHomeChipPaddingX = 8;
constexpr double kHomeNameSize = 16;
constexpr double kGreetingSize = 13;
constexpr double kHomeChipSize = 11;
constexpr double kHomeStatTint = 0.10;
constexpr int kHomeCardGap = 12;
constexpr int kStoryGap = 8;
constexpr double kFullScrim = 0.87;
constexpr int kPreviewMax = 6;
constexpr double kPreviewHeight = 0.75;
constexpr int kPreviewEmoji = 40;
constexpr int kHomeSheetMaxWidth = 520;
constexpr int kHomeGridGap = 12;
constexpr int kGridColumns = 3;
constexpr double kGridAspect = 1.1;
constexpr int kHomeCloseSize = 44;

QString fullName(const TeacherUser &teacher)
{
    return teacher.firstName + QLatin1Char(' ') + teacher.lastName;
}

// One line of text that ends in an ellipsis when the room is short.
class HomeElidedLabel : public TextLabel {
public:
    using TextLabel::TextLabel;
    // Asks for 40 in width whatever the text is, so the layout may squeeze a long name and leave
    // room for its neighbours. The preferred size is untouched and still fits the whole text.
    QSize minimumSizeHint() const override { return QSize(40, TextLabel::minimumSizeHint().height()); }

protected:
    // Draws the shortened text in place of the base class's painting. The label's own text stays
    // whole, so refresh can copy it into the tooltip and a wider label shows more of it again.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }
};

// A horizontal row that scrolls sideways without a visible bar.
QScrollArea *sidewaysRow(QWidget *content, int height, QWidget *parent)
{
    auto *area = new QScrollArea(parent);
    // The area becomes the parent of the content and deletes it, which is why the callers create
    // their rows without a parent.
    area->setWidget(content);
    // The content keeps its own size and is not fitted to the area. Code that adds items to a row
    // therefore has to call adjustSize on it, or the new items lie outside the part that can be
    // scrolled to.
    area->setWidgetResizable(false);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFixedHeight(height);
    area->viewport()->setAutoFillBackground(false);
    area->setAutoFillBackground(false);
    // setWidget switches this on for the widget it is given, so it is switched off only after that
    // call; before it, the line would have no effect and the row would paint a background over the
    // page.
    content->setAutoFillBackground(false);
    return area;
}

// The teacher's photo as large as the window allows, over a dark scrim.
class AvatarFullscreen : public ModalLayer {
public:
    AvatarFullscreen(QWidget *anchor, const QString &photo, const QString &firstName)
        : ModalLayer(anchor, Placement::Centre)
    {
        setObjectName(QStringLiteral("AvatarFullscreen"));
        setCardMaxWidth(HomeScreen::kFullAvatar);
        // Half the side as the radius turns the square card into a circle around the photo.
        setCardRadius(HomeScreen::kFullAvatar / 2);
        cardLayout()->setContentsMargins(0, 0, 0, 0);
        view = new AvatarView(HomeScreen::kFullAvatar, card());
        view->setBorder(4);
        view->setPhoto(photo);
        view->setFallbackText(home::avatarLetter(firstName));
        cardLayout()->addWidget(view);
        // A child of the layer and not of the card, so it stands in the corner of the window and
        // is not clipped or laid out with the photo.
        closeButton = new IconButton(AppIcon::Close, 26, this);
        closeButton->setObjectName(QStringLiteral("avatarClose"));
        closeButton->setAccessibleName(QStringLiteral("Yopish"));
        closeButton->setTone(TextTone::White);
        connect(closeButton, &QAbstractButton::clicked, this, [this] { close(); });
    }
    AvatarView *view = nullptr;
    IconButton *closeButton = nullptr;

protected:
    // The base class's painting is not called; this fill is the whole backdrop, at the opacity set
    // by kFullScrim.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), AppAccent::withOpacity(AppAccent::black, kFullScrim));
    }
    void resizeEvent(QResizeEvent *event) override
    {
        ModalLayer::resizeEvent(event);
        // No layout holds the button, so it is placed by hand on each resize: in a layer 1000 wide
        // its left edge is at 1000 - 44 - 24 = 932. It is raised because the card may cover that
        // corner in a small window.
        closeButton->setGeometry(width() - kHomeCloseSize - 24, 24, kHomeCloseSize, kHomeCloseSize);
        closeButton->raise();
    }
};

// One line of the notification preview: emoji tile, texts and a red dot. The dot is drawn without
// a check because showNotifPreview passes in unread notifications only.
QWidget *previewRow(const AppNotification &n, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(QStringLiteral("previewRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 8, 4, 8);
    auto *emoji = new TextLabel(n.emoji, row);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setAlignment(Qt::AlignCenter);
    emoji->setFixedSize(kPreviewEmoji, kPreviewEmoji);
    emoji->setFont(AppFonts::poppins(18));
    emoji->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;")
                             .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::violet, 0.08))));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new TextLabel(n.title, row);
    title->setObjectName(QStringLiteral("previewTitle"));
    title->setFont(AppFonts::poppins(14, QFont::Bold));
    setTextTone(title, TextTone::Primary);
    auto *subtitle = new TextLabel(row);
    subtitle->setObjectName(QStringLiteral("previewSubtitle"));
    subtitle->setWordWrap(true);
    // Room for two lines of the size 12 font and 2 pixels to spare: a line spacing of 18 gives 38.
    // Wrapped text beyond that is cut off, so one long notification can't push the others out of
    // the sheet.
    subtitle->setMaximumHeight(QFontMetrics(AppFonts::poppins(12)).lineSpacing() * 2 + 2);
    subtitle->setText(n.subtitle);
    AppTextStyles::apply(subtitle, TextStyleName::Body2);
    auto *date = new TextLabel(home::dashboardDate(n.createdAt), row);
    date->setObjectName(QStringLiteral("previewDate"));
    AppTextStyles::apply(date, TextStyleName::Caption);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    texts->addWidget(date);
    auto *dot = new TextLabel(row);
    dot->setTextFormat(Qt::PlainText);
    dot->setFixedSize(8, 8);
    dot->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 4px;").arg(AppAccent::css(AppAccent::red)));
    layout->addWidget(emoji, 0, Qt::AlignTop);
    layout->addLayout(texts, 1);
    layout->addWidget(dot, 0, Qt::AlignVCenter);
    return row;
}

// The colour is read from the theme once, when the line is made, and does not follow a later
// change of theme. The preview sheet that uses these lines is built anew each time it opens.
QFrame *homeDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(
        QStringLiteral("color: %1; background: %1;").arg(AppAccent::css(appColors(parent).divider)));
    return line;
}

} // namespace

// Lays the page out from top to bottom. Texts that follow the language are filled by retranslate
// and data by the refresh methods, so most widgets start out empty here.
HomeScreen::HomeScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .tabBarRoom = true}, parent)
{
    setObjectName(QStringLiteral("HomeScreen"));
    column()->setSpacing(kHomeSectionGap);

    // Header.
    auto *headerBox = new QWidget(this);
    headerBox->setObjectName(QStringLiteral("homeHeader"));
    setThemeRole(headerBox, ThemeRole::Surface);
    auto *header = new QHBoxLayout(headerBox);
    header->setContentsMargins(kHomeHeaderPadding, kHomeHeaderPadding, kHomeHeaderPadding,
                               kHomeHeaderPadding);
    header->setSpacing(kHomeHeaderGap);
    m_avatar = new AvatarView(kAvatar, headerBox);
    m_avatar->setObjectName(QStringLiteral("homeAvatar"));
    m_avatar->setAccessibleName(QStringLiteral("Profil rasmi"));
    connect(m_avatar, &AvatarView::clicked, this, &HomeScreen::showAvatarFullscreen);
    header->addWidget(m_avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_greeting = new TextLabel(QStringLiteral("Salom, ") + QString::fromUtf8("👋"), headerBox);
    m_greeting->setObjectName(QStringLiteral("homeGreeting"));
    m_greeting->setFont(AppFonts::poppins(kGreetingSize));
    setTextTone(m_greeting, TextTone::Secondary);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    m_name = new HomeElidedLabel(headerBox);
    m_name->setObjectName(QStringLiteral("homeTeacherName"));
    m_name->setFont(AppFonts::poppins(kHomeNameSize, QFont::Bold));
    m_name->setMinimumWidth(40);
    setTextTone(m_name, TextTone::Primary);
    m_chip = new TextLabel(headerBox);
    m_chip->setTextFormat(Qt::PlainText);
    m_chip->setObjectName(QStringLiteral("homeNameChip"));
    m_chip->setFont(AppFonts::poppins(kHomeChipSize, QFont::DemiBold));
    // The first arg call fills %1 and %2 together, which leaves %3 as the lowest marker for the
    // padding. Swapping the calls would put the padding where the background colour belongs.
    m_chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px %3px;")
                              .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::violet, 0.12)),
                                   AppAccent::css(AppAccent::violet))
                              .arg(kHomeChipPaddingX));
    nameRow->addWidget(m_name, 0);
    nameRow->addWidget(m_chip, 0);
    // Takes up the spare width, so the chip follows the end of the name directly. When the row is
    // short the stretch is used up first and the name then shrinks towards its minimum of 40.
    nameRow->addStretch(1);
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    texts->addWidget(m_greeting);
    texts->addLayout(nameRow);
    header->addLayout(texts, 1);
    m_share = new ShareProfileButton(headerBox);
    m_share->setObjectName(QStringLiteral("shareProfile"));
    // The text is read from the button's property at the moment of the click, so it is the one
    // that belongs to the teacher set last.
    connect(m_share, &QAbstractButton::clicked, this, [this] {
        (void)platform::share(m_share->property("shareText").toString(), QStringLiteral("Tovrel profilim"));
    });
    header->addWidget(m_share);
    // The badges have a layout of their own, so refresh can put the olympiad badge at index 0,
    // before the live button, without knowing what else stands in the header.
    m_badges = new QHBoxLayout;
    m_badges->setSpacing(0);
    m_live = new LiveHeaderButton(headerBox);
    m_badges->addWidget(m_live);
    m_badges->addSpacing(8);
    header->addLayout(m_badges);
    m_bell = new NotifBellButton(headerBox);
    m_bell->setObjectName(QStringLiteral("notifBell"));
    connect(m_bell, &QAbstractButton::clicked, this, &HomeScreen::showNotifPreview);
    header->addWidget(m_bell);
    auto *refresh = new IconButton(AppIcon::Refresh, 22, headerBox);
    refresh->setObjectName(QStringLiteral("homeRefresh"));
    refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
    refresh->setTone(TextTone::Secondary);
    m_refresh = refresh;
    connect(m_refresh, &QAbstractButton::clicked, this, &HomeScreen::refreshPage);
    header->addWidget(m_refresh);
    m_toggle = new ThemeToggleButton(headerBox);
    m_toggle->setObjectName(QStringLiteral("themeToggle"));
    header->addWidget(m_toggle, 0, Qt::AlignVCenter);
    column()->addWidget(headerBox);
    // The shortcut answers only while the focus is in this page or one of its children, so F5 on
    // another page does not reach this one.
    auto *f5 =
        new QShortcut(QKeySequence(Qt::Key_F5), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, &HomeScreen::refreshPage);

    // Stories: the add card, then one item per story in the store's order.
    m_storyHeader = new SectionHeader(QStringLiteral("STORY"), this);
    m_storyHeader->setObjectName(QStringLiteral("storyHeader"));
    // The new screen gets the list as it is at the click. Without a store it gets an empty list
    // and shows its own empty text.
    connect(m_storyHeader->link(), &QAbstractButton::clicked, this, [this] {
        auto *stories = bound<StoryState>();
        Navigator::of(this)->push(new AllStoriesScreen(stories ? stories->stories() : QList<Story>()));
    });
    column()->addWidget(m_storyHeader);
    m_storyRow = new QWidget;
    m_storyRow->setObjectName(QStringLiteral("storyStrip"));
    m_storyLayout = new QHBoxLayout(m_storyRow);
    m_storyLayout->setContentsMargins(0, 0, 0, 0);
    m_storyLayout->setSpacing(kStoryGap);
    // The add card is item 0 of the strip for the life of the page. refreshStories,
    // buildMoreStories and storyItems all count on that and treat the stories as starting at index
    // 1.
    m_addStory = new AddStoryCard(m_storyRow);
    m_addStory->onTap = [this] { (void)story_flow::showAddStoryDialog(this); };
    m_storyLayout->addWidget(m_addStory, 0, Qt::AlignTop);
    m_storyRow->adjustSize();
    m_storyScroll = sidewaysRow(m_storyRow, kStoryRow, this);
    // Thousands of stories would be thousands of items built at once: the strip gets them a batch
    // at a time, the next one as it is scrolled near its end.
    connect(m_storyScroll->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // The next batch starts two strip heights before the end: if kStoryRow were 100 and the
        // maximum 3000, that is from 2800 on. New items widen the row and move the maximum away,
        // so the following batch waits until the new end is near.
        if (value >= m_storyScroll->horizontalScrollBar()->maximum() - kStoryRow * 2)
            buildMoreStories();
    });
    column()->addWidget(m_storyScroll);

    // Counters.
    auto *counters = new QHBoxLayout;
    counters->setSpacing(kHomeCardGap);
    m_subscribers =
        new StatCard(AppIcon::People, AppAccent::withOpacity(AppAccent::violet, kHomeStatTint), this);
    m_subscribers->setObjectName(QStringLiteral("subscribersCard"));
    m_subscribers->setLabel(QStringLiteral("Jami obunachilar"));
    m_subscribers->onTap = [this] { Navigator::of(this)->push(new SubscribersScreen); };
    m_contents =
        new StatCard(AppIcon::Document, AppAccent::withOpacity(AppAccent::violet, kHomeStatTint), this);
    m_contents->setObjectName(QStringLiteral("contentsCard"));
    m_contents->setLabel(QStringLiteral("Jami kontentlar"));
    m_contents->onTap = [this] { Navigator::of(this)->push(new ContentsScreen); };
    counters->addWidget(m_subscribers, 1);
    counters->addWidget(m_contents, 1);
    column()->addLayout(counters);

    // Quick actions.
    m_quickHeader = new SectionHeader(QString(), this);
    m_quickHeader->setObjectName(QStringLiteral("quickActionsHeader"));
    m_quickHeader->title()->setObjectName(QStringLiteral("homeQuickActionsTitle"));
    connect(m_quickHeader->link(), &QAbstractButton::clicked, this, &HomeScreen::showAllQuickActions);
    column()->addWidget(m_quickHeader);
    m_quickRow = new QWidget;
    m_quickRow->setObjectName(QStringLiteral("quickActionRow"));
    m_quickLayout = new QHBoxLayout(m_quickRow);
    m_quickLayout->setContentsMargins(0, 0, 0, 0);
    m_quickLayout->setSpacing(kHomeCardGap);
    column()->addWidget(sidewaysRow(m_quickRow, kQuickRow + 8, this));

    // Announcements.
    m_announcementsHeader = new SectionHeader(QStringLiteral("PLATFORMA E'LONLARI"), this);
    m_announcementsHeader->setObjectName(QStringLiteral("announcementsHeader"));
    connect(m_announcementsHeader->link(), &QAbstractButton::clicked, this,
            [this] { Navigator::of(this)->push(new AllAnnouncementsScreen); });
    column()->addWidget(m_announcementsHeader);
    m_banner = new AnnouncementBanner(this);
    m_banner->setObjectName(QStringLiteral("homeBanner"));
    column()->addWidget(m_banner);
    column()->addSpacing(kFootRoom);
    column()->addStretch();

    // Has to come after the whole layout, because it writes to the toggle, the refresh button and
    // the quick actions header and fills the quick action row. The bindings come last for the same
    // reason: their handlers use widgets from every section.
    retranslate();
    bindStore<TeacherAuthState>(&HomeScreen::refresh);
    bindStore<TeacherState>(&HomeScreen::refresh);
    // The eight stores from here to PdfBookState share one handler, since the contents card shows
    // a single sum over all of them. A new kind of content needs both a binding here and a term in
    // refreshCounts.
    bindStore<CourseState>(&HomeScreen::refreshCounts);
    bindStore<LessonState>(&HomeScreen::refreshCounts);
    bindStore<TestToplamState>(&HomeScreen::refreshCounts);
    bindStore<TestState>(&HomeScreen::refreshCounts);
    bindStore<JonliTestState>(&HomeScreen::refreshCounts);
    bindStore<ReklamaState>(&HomeScreen::refreshCounts);
    bindStore<ArticleState>(&HomeScreen::refreshCounts);
    bindStore<PdfBookState>(&HomeScreen::refreshCounts);
    bindStore<ProfilState>(&HomeScreen::refreshAvatar);
    bindStore<StoryState>(&HomeScreen::refreshStories);
    bindStore<NotificationState>(&HomeScreen::refreshBell);
}

ArifmetikaLivingButton *HomeScreen::livingBadge() const
{
    // The cast needs no check, as refresh assigns nothing but this type to m_living. The result is
    // null while the teacher's specialisation has no olympiad badge.
    return static_cast<ArifmetikaLivingButton *>(m_living.data());
}

QAbstractButton *HomeScreen::themeToggle() const
{
    return m_toggle;
}

void HomeScreen::retranslate()
{
    const QString toggleName = AppLocalizations::of(this).darkMode();
    m_toggle->setAccessibleName(toggleName);
    m_toggle->setToolTip(toggleName);
    const QString refreshName = tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh"));
    m_refresh->setAccessibleName(refreshName);
    m_refresh->setToolTip(refreshName + QStringLiteral(" (F5)"));
    m_quickHeader->setTitle(
        tr2(this, QStringLiteral("Tezkor amallar"), QStringLiteral("Quick actions")).toUpper());
    // A marker that stands for no real specialisation key. It makes the comparison in
    // rebuildQuickActions fail, so the cards are built again even though the teacher is the same.
    m_actionsFor = QStringLiteral("\x01"); // labels follow the language
    rebuildQuickActions();
}

// Runs for changes of both the signed-in teacher and the teacher store. It can be called any
// number of times: the badge is made only when missing, and the quick actions and the banner are
// touched only when their data differ.
void HomeScreen::refresh()
{
    auto *auth = bound<TeacherAuthState>();
    // One branch is a temporary, so the whole expression gives a temporary, and the reference
    // keeps it alive to the end of the method. What is read below is thus a local copy in both
    // cases.
    const std::optional<TeacherUser> &teacher = auth ? auth->teacher() : std::optional<TeacherUser>();
    if (teacher) {
        m_name->setText(fullName(*teacher));
        m_chip->setText(teacher->lastName + QLatin1Char(' ') + teacher->firstName);
        m_share->setLink(auth->api.baseUrl(), teacher->id);
    } else {
        m_name->clear();
        m_chip->clear();
    }
    // Two empty names still leave the space between them in the text. Trimming makes that count as
    // empty, so no blank chip is shown.
    m_chip->setVisible(!m_chip->text().trimmed().isEmpty());
    m_name->setToolTip(m_name->text());
    // The fallback initials come from the signed-in teacher, so the avatar has to follow this
    // store as well as the profile.
    refreshAvatar();

    // The olympiad badge exists only for the arithmetic specialisations.
    const std::optional<QString> specialisation =
        teacher ? std::optional<QString>(teacher->specializationKey) : std::nullopt;
    const bool arithmetic = quick_actions::isArithmetic(specialisation);
    if (arithmetic && !m_living) {
        // The badge gets a function and not the service itself: the store is looked up at each
        // call, and the answer is null when there is none.
        auto *living = new ArifmetikaLivingButton(
            [this]() -> ApiService * {
                auto *authState = bound<TeacherAuthState>();
                return authState ? &authState->api : nullptr;
            },
            m_live->parentWidget());
        m_living = living;
        m_badges->insertWidget(0, living);
    } else if (!arithmetic && m_living) {
        // Deleting the widget also takes it out of the badge layout, and the guarded pointer turns
        // null by itself. The next arithmetic teacher therefore gets a new badge.
        delete m_living;
    }
    rebuildQuickActions();

    if (auto *teacherState = bound<TeacherState>()) {
        m_subscribers->setValue(QString::number(teacherState->allSubscribers().size()));
        QList<BannerAnnouncement> slides;
        for (const PlatformAnnouncement &a : teacherState->announcements())
            slides << BannerAnnouncement{a.title, a.body, a.emoji, a.buttonText, a.link};
        // The stores notify for many reasons. Comparing first means that the banner is handed a
        // list only when a slide was added, removed, moved or edited.
        if (slides != m_banner->announcements())
            m_banner->setAnnouncements(slides);
    } else {
        m_subscribers->setValue(QStringLiteral("0"));
    }
}

// Adds up all the content stores again on each call instead of tracking differences, so it does
// not matter which of them changed or in what order they load. A store that is not bound adds
// nothing.
void HomeScreen::refreshCounts()
{
    qsizetype count = 0;
    if (auto *s = bound<CourseState>())
        count += s->courses().size();
    if (auto *s = bound<LessonState>())
        count += s->lessons().size();
    if (auto *s = bound<TestToplamState>())
        count += s->items().size();
    if (auto *s = bound<TestState>())
        count += s->tests().size();
    if (auto *s = bound<JonliTestState>()) {
        count += s->items().size();
        // The live tests serve two places: their number goes into the sum and the list itself goes
        // to the button in the header.
        m_live->setTests(s->items());
    }
    if (auto *s = bound<ReklamaState>())
        count += s->items().size();
    if (auto *s = bound<ArticleState>())
        count += s->items().size();
    if (auto *s = bound<PdfBookState>())
        count += s->items().size();
    m_contents->setValue(QString::number(count));
}

void HomeScreen::refreshAvatar()
{
    auto *profil = bound<ProfilState>();
    // There are two ways to have no photo, a missing store and a store without an address. Both
    // give an empty string, and the initials set below are there for that case.
    const QString photo = profil && profil->photoUrl() ? *profil->photoUrl() : QString();
    m_avatar->setPhoto(photo);
    auto *auth = bound<TeacherAuthState>();
    m_avatar->setFallbackText(auth && auth->teacher()
                                  ? home::initials(auth->teacher()->firstName, auth->teacher()->lastName)
                                  : QString());
}

void HomeScreen::refreshStories()
{
    auto *store = bound<StoryState>();
    const QList<Story> list = store ? store->stories() : QList<Story>();
    // Items are rebuilt only when the list changed, so a notification that changed nothing keeps
    // the previews that are loaded.
    if (list == m_shownStories && m_storyLayout->count() > 1)
        return;
    // buildMoreStories takes every batch from this copy and not from the store, so it has to be
    // set before the rebuild. It is also what the next notification is compared with.
    m_shownStories = list;
    // Taking index 1 over and over empties the strip from the left and spares the add card at 0.
    // takeAt gives up the layout item but does not delete the widget in it, so both are deleted
    // here.
    while (m_storyLayout->count() > 1) {
        QLayoutItem *item = m_storyLayout->takeAt(1);
        delete item->widget();
        delete item;
    }
    buildMoreStories();
}

// Adds the next 40 stories to the strip. It is called once after a rebuild and then by scrolling,
// and does nothing once the whole list is built.
void HomeScreen::buildMoreStories()
{
    constexpr int kBatch = 40;
    // The strip itself tells how far the building has come: its items less the add card. With 100
    // stories the calls cover 0 to 39, 40 to 79 and 80 to 99, and a fourth finds from and to both
    // at 100.
    const int from = m_storyLayout->count() - 1;
    const int to = std::min(int(m_shownStories.size()), from + kBatch);
    for (int i = from; i < to; ++i) {
        const Story &story = m_shownStories[i];
        auto *item = new StoryItemWidget(story, i, m_storyRow);
        // The handlers keep copies of the id and title, because the list entry they come from is
        // replaced when the stories change. On a tap the story is looked up again by its id.
        const QString id = story.id;
        item->onTap = [this, id] { showStoryDetail(id); };
        item->onLongPress = [this, id, title = story.title] {
            (void)story_flow::confirmDeleteStory(this, id, title);
        };
        m_storyLayout->addWidget(item, 0, Qt::AlignTop);
        // Shown now, so the row's size below counts it.
        item->show();
    }
    // The scroll area does not resize its content, so the row has to grow by itself before the new
    // items can be scrolled to.
    if (to > from)
        m_storyRow->adjustSize();
}

// Gives the items built so far, which can be fewer than the stories in the store. It starts at 1
// to leave out the add card.
QList<StoryItemWidget *> HomeScreen::storyItems() const
{
    QList<StoryItemWidget *> items;
    for (int i = 1; i < m_storyLayout->count(); ++i) {
        if (auto *item = qobject_cast<StoryItemWidget *>(m_storyLayout->itemAt(i)->widget()))
            items << item;
    }
    return items;
}

// Searches the store at the time of the tap, so the viewer opens on the story's present state and
// not on the one the item was built from. If the story has gone meanwhile, nothing opens.
void HomeScreen::showStoryDetail(const QString &id)
{
    auto *store = bound<StoryState>();
    if (!store)
        return;
    for (const Story &story : store->stories()) {
        if (story.id == id) {
            Navigator::of(this)->push(new StoryViewerScreen(story));
            return;
        }
    }
}

void HomeScreen::refreshBell()
{
    auto *notifications = bound<NotificationState>();
    m_bell->setUnread(notifications && notifications->unreadCount() > 0);
}

void HomeScreen::rebuildQuickActions()
{
    auto *auth = bound<TeacherAuthState>();
    const std::optional<QString> specialisation =
        auth && auth->teacher() ? std::optional<QString>(auth->teacher()->specializationKey) : std::nullopt;
    const QString key = specialisation.value_or(QString());
    // The actions depend only on the specialisation, so the same key with cards in place means
    // there is nothing to do. refresh can then call this on each notification without making the
    // row flicker or lose its cards.
    if (key == m_actionsFor && !m_actionKeys.isEmpty())
        return;
    m_actionsFor = key;
    while (QLayoutItem *item = m_quickLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_actionKeys.clear();
    for (const QuickAction &action : quick_actions::forSpecialisation(specialisation)) {
        auto *card = new QuickActionCard(action.icon, quick_actions::label(this, action.label), action.color,
                                         m_quickRow);
        card->setObjectName(QStringLiteral("quickAction_") + action.key);
        card->onTap = [this, key = action.key] { openQuickAction(key); };
        m_quickLayout->addWidget(card);
        // Kept in the order of the cards. A filled list also tells the check at the top that the
        // row has been built.
        m_actionKeys << action.key;
    }
    // Fits the row to the new set of cards; the scroll area around it would otherwise keep the
    // width of the old set.
    m_quickRow->adjustSize();
}

// The single way in for a quick action, used by the row on the page and by the sheet with all of
// them. Two keys are handled here because they open no page directly; the rest go to makeTarget,
// and a null from it is ignored.
void HomeScreen::openQuickAction(const QString &key)
{
    if (key == QLatin1String("JonliEfir")) {
        showSnackBar(this, QStringLiteral("Tez orada ishga tushadi"), SnackKind::Notice);
        return;
    }
    if (key == QLatin1String("FaolOlimpiadalar")) {
        (void)openFaolOlimpiadalar();
        return;
    }
    if (QWidget *page = quick_actions::makeTarget(key))
        Navigator::of(this)->push(page);
}

Task<> HomeScreen::openFaolOlimpiadalar()
{
    // The page can be closed while the request below is waiting. From the co_await on, only this
    // guarded pointer is used to reach it.
    QPointer<HomeScreen> self(this);
    auto *auth = bound<TeacherAuthState>();
    if (!auth)
        co_return;
    ApiService *api = &auth->api;
    // Declared outside the try block, so a failed request leaves it empty and ends in the same
    // notice as an empty answer.
    QList<json::Json> rows;
    try {
        rows = home::activeOlympiads(co_await api->getArifmetikaAssignments());
    } catch (...) {
        // No network counts as nothing active.
    }
    // The null test has to come first, as the page may be gone. A page that is merely hidden gets
    // no notice or window either, since the user has moved on to something else.
    if (!self || !self->isVisible())
        co_return;
    if (rows.isEmpty()) {
        showSnackBar(self, QStringLiteral("Hozircha faol olimpiada yo'q"), SnackKind::Notice);
        co_return;
    }
    co_await openArifmetikaOlympiadsWindow(self, api, rows);
}

void HomeScreen::refreshPage()
{
    QTimer::singleShot(kRefreshDelayMs, this, [this] {
        if (isVisible())
            showSnackBar(this,
                         tr2(this, QStringLiteral("Sahifa yangilandi"), QStringLiteral("Page refreshed")),
                         SnackKind::Notice);
    });
}

void HomeScreen::showAvatarFullscreen()
{
    auto *profil = bound<ProfilState>();
    const QString photo = profil && profil->photoUrl() ? *profil->photoUrl() : QString();
    // The letter shown without a photo comes from the profile store's first name, while the
    // initials in the header come from the signed-in teacher.
    auto *layer = new AvatarFullscreen(this, photo, profil ? profil->firstName() : QString());
    (void)layer->exec();
}

// Opens a sheet with the unread notifications, or an empty state when there are none. The list is
// gathered once at the start, so a notification that arrives while the sheet is open does not
// appear in it.
void HomeScreen::showNotifPreview()
{
    auto *store = bound<NotificationState>();
    QList<AppNotification> unread;
    if (store) {
        for (const AppNotification &n : store->items()) {
            if (!n.isRead)
                unread << n;
        }
    }
    auto *sheet = new ModalLayer(this, ModalLayer::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("NotifPreview"));
    sheet->setCardMaxWidth(640);
    QVBoxLayout *layout = sheet->cardLayout();
    layout->setContentsMargins(16, 10, 16, 18);
    layout->setSpacing(10);
    auto *handle = new QFrame(sheet->card());
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(AppAccent::css(appColors(this).divider)));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto *titleRow = new QHBoxLayout;
    auto *title = new TextLabel(QStringLiteral("Bildirishnomalar"), sheet->card());
    AppTextStyles::apply(title, TextStyleName::Heading3);
    titleRow->addWidget(title, 1);
    if (!unread.isEmpty()) {
        // Counts all the unread ones, not just those listed: with 9 unread the chip says 9 while
        // the list below stops at kPreviewMax, which is 6.
        auto *chip = new TextLabel(QString::number(unread.size()) + QStringLiteral(" yangi"), sheet->card());
        chip->setTextFormat(Qt::PlainText);
        chip->setObjectName(QStringLiteral("previewCount"));
        chip->setFont(AppFonts::poppins(11, QFont::Bold));
        chip->setStyleSheet(
            QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 2px 8px;")
                .arg(AppAccent::css(AppAccent::red)));
        titleRow->addWidget(chip);
    }
    layout->addLayout(titleRow);
    layout->addWidget(homeDivider(sheet->card()));
    if (unread.isEmpty()) {
        auto *empty = new QWidget(sheet->card());
        empty->setObjectName(QStringLiteral("previewEmpty"));
        auto *emptyLayout = new QVBoxLayout(empty);
        auto *icon = new IconView(AppIcon::BellOff, 36, TextTone::Accent, empty);
        auto *line1 = new TextLabel(QStringLiteral("Yangi bildirishnoma yo'q"), empty);
        line1->setObjectName(QStringLiteral("previewEmptyTitle"));
        AppTextStyles::apply(line1, TextStyleName::Heading3);
        auto *line2 = new TextLabel(QStringLiteral("Barcha bildirishnomalar o'qilgan"), empty);
        AppTextStyles::apply(line2, TextStyleName::Body2);
        emptyLayout->addWidget(icon, 0, Qt::AlignHCenter);
        emptyLayout->addWidget(line1, 0, Qt::AlignHCenter);
        emptyLayout->addWidget(line2, 0, Qt::AlignHCenter);
        layout->addWidget(empty);
    } else {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("previewList"));
        auto *listLayout = new QVBoxLayout(list);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(0);
        const qsizetype shown = std::min<qsizetype>(kPreviewMax, unread.size());
        for (qsizetype i = 0; i < shown; ++i) {
            // Lines go between rows only, so 6 rows get 5 of them.
            if (i > 0)
                listLayout->addWidget(homeDivider(list));
            listLayout->addWidget(previewRow(unread[i], list));
        }
        auto *area = new QScrollArea(sheet->card());
        area->setWidget(list);
        // Here the list is fitted to the width of the area, unlike in the sideways rows, so that
        // the subtitles wrap and the list scrolls only downwards.
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->viewport()->setAutoFillBackground(false);
        // In a host 800 high the room is 600 - 170 = 430: a list of 300 then gets a minimum of 300
        // and may grow to 430. In a host of 300 only 55 would be left, and the floor of 120 takes
        // over. Both limits use that floor, so the minimum can't exceed the maximum.
        const int room = static_cast<int>(ModalLayer::hostFor(this)->height() * kPreviewHeight) - 170;
        area->setMinimumHeight(std::min(std::max(120, room), list->sizeHint().height()));
        area->setMaximumHeight(std::max(120, room));
        layout->addWidget(area);
    }
    auto *all = new GradientButton(sheet->card());
    all->setObjectName(QStringLiteral("previewAll"));
    all->setText(QStringLiteral("Barchasini ko'rish"));
    all->setAccessibleName(all->text());
    all->setFixedHeight(50);
    layout->addWidget(all);
    QPointer<HomeScreen> self(this);
    // The sheet closes before the new page is pushed, so it does not stay open over it. The page
    // is reached through the guarded pointer, as the sheet may be answered after the page is gone.
    connect(all, &QAbstractButton::clicked, sheet, [self, sheet] {
        sheet->close();
        if (self)
            Navigator::of(self)->push(new BildirishnomalarScreen(true));
    });
    (void)sheet->exec();
}

void HomeScreen::showAllQuickActions()
{
    auto *sheet = new ModalLayer(this, ModalLayer::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("AllQuickActions"));
    // The 32 is the card's left and right margins of 16, so the grid inside keeps the full
    // kHomeSheetMaxWidth.
    sheet->setCardMaxWidth(kHomeSheetMaxWidth + 32);
    QVBoxLayout *layout = sheet->cardLayout();
    layout->setContentsMargins(16, 10, 16, 20);
    layout->setSpacing(12);
    auto *handle = new QFrame(sheet->card());
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(
        QStringLiteral("background: %1; border-radius: 2px;").arg(AppAccent::css(appColors(this).divider)));
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    auto *title = new TextLabel(tr2(this, QStringLiteral("Tezkor amallar"), QStringLiteral("Quick actions")),
                                sheet->card());
    AppTextStyles::apply(title, TextStyleName::Heading3);
    layout->addWidget(title);
    auto *grid = new QGridLayout;
    grid->setSpacing(kHomeGridGap);
    auto *auth = bound<TeacherAuthState>();
    // The same source as the row on the page, asked again at each opening, so the sheet matches
    // the teacher and language of the moment.
    const auto actions = quick_actions::forSpecialisation(
        auth && auth->teacher() ? std::optional<QString>(auth->teacher()->specializationKey) : std::nullopt);
    const int cell = QuickActionCard::kWidth;
    for (int i = 0; i < actions.size(); ++i) {
        const QuickAction &action = actions[i];
        auto *card = new QuickActionCard(action.icon, quick_actions::label(this, action.label), action.color,
                                         sheet->card());
        card->setObjectName(QStringLiteral("sheetAction_") + action.key);
        // The aspect is width to height: a kWidth of 100 gives cards of 110 by 100.
        card->setFixedSize(static_cast<int>(cell * kGridAspect), cell);
        QPointer<HomeScreen> self(this);
        // The key is copied, because the action it comes from lives in a list local to this
        // method. Closing the sheet first keeps it from covering the page or notice that the
        // action brings up.
        card->onTap = [self, sheet, key = action.key] {
            sheet->close();
            if (self)
                self->openQuickAction(key);
        };
        // Fills row by row: with three columns, action 4 goes to row 1, column 1.
        grid->addWidget(card, i / kGridColumns, i % kGridColumns, Qt::AlignCenter);
    }
    layout->addLayout(grid);
    (void)sheet->exec();
}
