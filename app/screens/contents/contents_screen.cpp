/*
 * Shows the content library as a page of cards in eight categories, each fed by its own bound
 * store, with search, status tabs, a shared view, folders, bulk delete and drag reordering. User
 * input changes m_model or m_tab and then calls refresh(), which redoes the header and rebuilds
 * the body from rows cached per category. When a store changes, categoryChanged() drops that
 * category's rows before it redraws. visitList() turns the typed store lists into plain rows, and
 * buildCard() goes back from a row's id to the full record. The coroutines check that the page
 * still exists before they touch it again after waiting.
 */
#include "screens/contents/contents_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/contents/content_cards.h"
#include "screens/contents/content_preview_screen.h"
#include "screens/contents/maqola_qoshish_screen.h"
#include "screens/contents/reorder_list.h"
#include "screens/contents/results_sheet.h"
#include "screens/courses/live_monitoring_screen.h"
#include "screens/shared/screen_presence.h"
#include "screens/video/video_watchers_screen.h"
#include "services/api_service.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/pdf_book_state.h"
#include "state/reklama_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "utils/responsive.h"
#include "widgets/app_icons.h"
#include "widgets/dialogs.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/lazy_rows.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <vector>

using namespace library;

namespace {

// columnCount() subtracts this padding twice from the available width, so a change here also moves
// the page width at which the second column appears.
constexpr int kContentsListPadding = 16;
constexpr int kContentsRowGap = 10;
constexpr int kContentsGridGap = 14;
constexpr double kContentsCellWidth = 420;
constexpr int kContentsMaxColumns = 2;
// Cards built at a time: more than two columns of a tall window show. Each is laid out and drawn
// again when the library is shown after a screen that covered it.
constexpr int kContentsBatch = 30;
// Half of the 36 px height that ContentsPill::sizeHint() reports, which gives the pills round
// ends. Change the two together.
constexpr int kContentsChipRadius = 18;
constexpr int kContentsCheckSize = 24;
// Open height of the delete bar. rebuildHeader() compares the bar's maximum height with this value
// to see whether it is already open, so the bar's size hint and the animation must share it.
constexpr int kDeleteBarHeight = 48;
constexpr int kDeleteBarMs = 200;
constexpr int kContentsBarIcon = 22;
constexpr int kPlaceholderCount = 5;
const QColor kOfflineAmber{0xF5, 0x9E, 0x0B};

// A pill of the category row or the status row: emoji or icon, label and an optional count.
class ContentsPill : public QAbstractButton {
public:
    // An empty emoji, as the status tabs pass, leaves out its slot in both sizeHint() and
    // paintEvent(). The pill is checkable, so Qt flips its state on a click before clicked() is
    // sent; rebuildHeader() then brings the state back in line with the model.
    ContentsPill(const QString &emoji, const QString &label, QWidget *parent)
        : QAbstractButton(parent), m_emoji(emoji)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the pill when the pointer enters or leaves, which the raised look in
        // paintEvent() depends on.
        setAttribute(Qt::WA_Hover);
        setFont(AppFonts::poppins(13, 500));
    }
    // An empty string removes the badge. The width depends on the text, so the layout is told
    // through updateGeometry(); the repaint is asked for separately because a new badge of the
    // same width changes no geometry.
    void setBadge(const QString &badge)
    {
        m_badge = badge;
        updateGeometry();
        update();
    }
    const QString &badge() const { return m_badge; }
    // Filled with the brand gradient when checked (chips) or tinted (tabs).
    void setGradient(bool gradient) { m_gradient = gradient; }

    // These sums must keep up with the steps in paintEvent(): 14 px of padding at each side, 26 px
    // for an emoji and at least 20 px for a badge after its gap. A 60 px label with an emoji and a
    // badge text of 8 px gives 28 + 60 + 26 + 10 + 20 = 144.
    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        int width = 28 + metrics.horizontalAdvance(text());
        if (!m_emoji.isEmpty())
            width += 26;
        if (!m_badge.isEmpty())
            width += 10 + std::max(20, metrics.horizontalAdvance(m_badge) + 10);
        return QSize(width, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        const bool hovered = underMouse();
        // Hovering raises the box by one pixel and keeps its size: in a pill 36 px high it spans 1
        // to 35 at rest and 0 to 34 under the pointer.
        QRectF box = QRectF(rect()).adjusted(1, hovered ? 0 : 1, -1, hovered ? -2 : -1);
        painter.setPen(isChecked() ? Qt::NoPen : QPen(colors.divider, 1));
        if (isChecked())
            painter.setBrush(m_gradient ? QBrush(AppAccent::brandGradient(box))
                                        : QBrush(AppAccent::withOpacity(AppAccent::violet, 0.14)));
        else
            painter.setBrush(colors.card);
        painter.drawRoundedRect(box, kContentsChipRadius, kContentsChipRadius);
        const QColor textColor =
            isChecked() ? (m_gradient ? AppAccent::white : AppAccent::violet) : colors.textPrimary;
        double x = box.left() + 14;
        if (!m_emoji.isEmpty()) {
            painter.setFont(AppFonts::poppins(15));
            painter.setPen(textColor);
            painter.drawText(QRectF(x, box.top(), 22, box.height()), Qt::AlignCenter, m_emoji);
            x += 26;
        }
        QFont labelFont = font();
        if (isChecked())
            labelFont.setWeight(QFont::Bold);
        painter.setFont(labelFont);
        painter.setPen(textColor);
        const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(text());
        painter.drawText(QRectF(x, box.top(), labelWidth + 2, box.height()), Qt::AlignVCenter, text());
        x += labelWidth + 8;
        if (!m_badge.isEmpty()) {
            const QFontMetrics metrics(font());
            // At least as wide as it is high, so a single digit sits in a circle: 8 px of text
            // asks for 18 and gets 20, while 25 px gives 35. The text is measured in the label's
            // font, as in sizeHint(), though it is drawn in a smaller one.
            const double w = std::max(20, metrics.horizontalAdvance(m_badge) + 10);
            const QRectF pill(x, box.center().y() - 10, w, 20);
            painter.setPen(Qt::NoPen);
            painter.setBrush(isChecked() && m_gradient ? AppAccent::withOpacity(AppAccent::white, 0.3)
                                                       : AppAccent::withOpacity(AppAccent::violet, 0.15));
            painter.drawRoundedRect(pill, 10, 10);
            painter.setFont(AppFonts::poppins(11, 700));
            painter.setPen(isChecked() && m_gradient ? AppAccent::white : AppAccent::violet);
            painter.drawText(pill, Qt::AlignCenter, m_badge);
        }
    }

private:
    QString m_emoji;
    QString m_badge;
    bool m_gradient = true;
};

// The check box over a card's top-left corner in multi-select mode; it takes no taps.
class CheckMark : public QWidget {
public:
    // The state is fixed for the life of the widget. toggleSelect() rebuilds the cards and their
    // marks instead of updating one in place.
    CheckMark(bool checked, QWidget *parent) : QWidget(parent), m_checked(checked)
    {
        setFixedSize(kContentsCheckSize, kContentsCheckSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        if (m_checked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::violet);
            painter.drawRoundedRect(box, 7, 7);
            paintIcon(painter, AppIcon::Check, box.adjusted(3, 3, -3, -3), AppAccent::white, true);
        } else {
            painter.setPen(QPen(QColor(0x94, 0xA3, 0xB8), 1.5));
            painter.setBrush(AppAccent::white);
            painter.drawRoundedRect(box, 7, 7);
        }
    }

private:
    bool m_checked;
};

// A solid red button across the page: the bulk delete.
class DangerBar : public QAbstractButton {
public:
    explicit DangerBar(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFont(AppFonts::poppins(14, 600));
    }
    // The layout can give the bar this height only as far as its maximum height allows, and that
    // maximum is what rebuildHeader() animates.
    QSize sizeHint() const override { return QSize(200, kDeleteBarHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::red);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        const QFontMetrics metrics(font());
        const int textWidth = metrics.horizontalAdvance(text());
        // Centres icon and text as one block: 20 px of icon, 6 px of gap, then the text. With a
        // bar of 300 px and a text of 174 px the icon starts at (300 - 174 - 26) / 2 = 50 and the
        // text at 76, which leaves 50 px at the right.
        const double start = (width() - textWidth - 26) / 2.0;
        paintIcon(painter, AppIcon::Delete, QRectF(start, (height() - 20) / 2.0, 20, 20), AppAccent::white,
                  true);
        painter.setPen(AppAccent::white);
        painter.setFont(font());
        painter.drawText(QRectF(start + 26, 0, textWidth + 2, height()), Qt::AlignVCenter, text());
    }
};

// The amber box of a store that failed while it still shows cached records.
class OfflineBanner : public QWidget {
public:
    explicit OfflineBanner(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("offlineBanner"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        auto *icon = new IconView(AppIcon::CloudOff, 20, TextTone::Primary, this);
        icon->setColor(kOfflineAmber);
        row->addWidget(icon);
        QLabel *text = dataLabel(
            QStringLiteral("Internet bilan ulanishda muammo. Oxirgi saqlangan ma'lumotlar ko'rsatilmoqda."),
            12, 500, this);
        // Lets the long sentence take several lines on a narrow page instead of forcing the page
        // to be as wide as the text.
        text->setWordWrap(true);
        setLabelColor(text, kOfflineAmber.darker(140));
        row->addWidget(text, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(kOfflineAmber, 0.5), 1));
        painter.setBrush(AppAccent::withOpacity(kOfflineAmber, 0.14));
        // The half-pixel inset puts the 1 px outline on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// A grey bar of a loading placeholder card.
class ContentsPlaceholder : public QWidget {
public:
    // The height is the 52 px square of paintEvent() plus 12 px above and below it. The two bars
    // start at x = 76, which is 12 + 52 + 12, and scale with the width: at 400 px they are 180 and
    // 120 px long.
    explicit ContentsPlaceholder(QWidget *parent) : QWidget(parent) { setFixedHeight(76); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme colors = appColors(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.card);
        painter.drawRoundedRect(QRectF(rect()), 16, 16);
        painter.setBrush(colors.divider);
        painter.drawRoundedRect(QRectF(12, 12, 52, 52), 12, 12);
        painter.drawRoundedRect(QRectF(76, 20, width() * 0.45, 12), 6, 6);
        painter.drawRoundedRect(QRectF(76, 44, width() * 0.3, 10), 5, 5);
    }
};

// The button shows no text, so the name is given both as its tooltip and as its accessible name.
QAbstractButton *iconButton(AppIcon icon, const QString &name, QWidget *parent)
{
    auto *button = new IconButton(icon, kContentsBarIcon, parent);
    button->setAccessibleName(name);
    button->setToolTip(name);
    return button;
}

// The content's status text as the library compares it.
template <typename Record> QString statusOf(const Record &record)
{
    // Works for record types that hold their status as text; Course has its own specialisation
    // below.
    return record.status;
}
// A course's status is turned into its name first. A name other than the three tested here counts
// as a draft, so the row of a course holds one of four values.
template <> QString statusOf<Course>(const Course &course)
{
    const QString name = courseStatusName(course.status);
    return name == QLatin1String("published") || name == QLatin1String("archived") ||
                   name == QLatin1String("scheduled")
               ? name
               : QStringLiteral("draft");
}

// Linear search that returns the first match, or null when the id is gone. The pointer leads into
// the given list, so it must not be kept past a change of that list; callbacks that run later need
// a copy of the record.
template <typename Record> const Record *findIn(const QList<Record> &list, const QString &id)
{
    for (const Record &record : list) {
        if (record.id == id)
            return &record;
    }
    return nullptr;
}

} // namespace

// Builds both pages of m_stack, the library and the folder screen, once. Later updates change the
// text and state of these widgets and replace just the content under m_bodyHost and m_folderBody.
// refresh() comes last because it uses widgets made throughout the constructor.
ContentsScreen::ContentsScreen(QWidget *parent) : Page({.body = Body::Fill, .padding = QMargins()}, parent)
{
    setObjectName(QStringLiteral("ContentsScreen"));
    // The category is a template argument of the handler, so a store's change says by itself which
    // category's rows are stale. A new category needs a line here, or its cached rows would
    // outlive its data.
    bindStore<CourseState>(&ContentsScreen::storeChanged<Cat::kurslar>);
    bindStore<LessonState>(&ContentsScreen::storeChanged<Cat::darslar>);
    bindStore<TestToplamState>(&ContentsScreen::storeChanged<Cat::masalalar>);
    bindStore<TestState>(&ContentsScreen::storeChanged<Cat::testlar>);
    bindStore<JonliTestState>(&ContentsScreen::storeChanged<Cat::jonli>);
    bindStore<ArticleState>(&ContentsScreen::storeChanged<Cat::maqolalar>);
    bindStore<ReklamaState>(&ContentsScreen::storeChanged<Cat::reklama>);
    bindStore<PdfBookState>(&ContentsScreen::storeChanged<Cat::kitoblar>);
    bindStore<GuruhState>();
    bindStore<ApiService>();

    m_stack = new QStackedWidget(this);
    m_stack->installEventFilter(this);
    column()->addWidget(m_stack, 1);
    m_main = new QWidget(m_stack);
    m_stack->addWidget(m_main);
    auto *main = new QVBoxLayout(m_main);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // The bar: leading arrow or close, title, and the switch and buttons at the right.
    auto *bar = new QWidget(m_main);
    setThemeRole(bar, ThemeRole::Surface);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(12, 10, 12, 10);
    m_leading = new IconButton(AppIcon::ArrowBack, kContentsBarIcon, bar);
    m_leading->setObjectName(QStringLiteral("contentsLeading"));
    // One button with two jobs: during multi-select it ends the selection and stays on the page,
    // otherwise it leaves the page. rebuildHeader() swaps its icon and accessible name to match.
    connect(m_leading, &QAbstractButton::clicked, this, [this] {
        if (m_model.multiSelect())
            exitMultiSelect();
        else
            goBack();
    });
    barRow->addWidget(m_leading);
    m_title = new TextLabel(bar);
    m_title->setObjectName(QStringLiteral("contentsTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    barRow->addWidget(m_title, 1);
    m_normalActions = new QWidget(bar);
    auto *actions = new QHBoxLayout(m_normalActions);
    actions->setContentsMargins(0, 0, 0, 0);
    auto *refreshButton = iconButton(AppIcon::Refresh, QStringLiteral("Yangilash"), m_normalActions);
    refreshButton->setObjectName(QStringLiteral("contentsRefresh"));
    connect(refreshButton, &QAbstractButton::clicked, this, [this] { refreshShown(); });
    actions->addWidget(refreshButton);
    m_paidBox = new QWidget(m_normalActions);
    auto *paidRow = new QHBoxLayout(m_paidBox);
    paidRow->setContentsMargins(4, 0, 4, 0);
    paidRow->setSpacing(4);
    m_paidIcon = new IconView(AppIcon::Payments, 20, TextTone::Secondary, m_paidBox);
    paidRow->addWidget(m_paidIcon);
    m_paidSwitch = new AppSwitch(m_paidBox);
    m_paidSwitch->setObjectName(QStringLiteral("paidOnlySwitch"));
    // rebuildHeader() also sets this switch, and setChecked() emits toggled() when the value
    // changes. The loop ends in setPaidOnly(), which returns at once if the model already has that
    // value.
    connect(m_paidSwitch, &QAbstractButton::toggled, this, [this](bool on) { setPaidOnly(on); });
    paidRow->addWidget(m_paidSwitch);
    actions->addWidget(m_paidBox);
    auto *multi = iconButton(AppIcon::DeleteSweep, QStringLiteral("Ko'p tanlab o'chirish"), m_normalActions);
    multi->setObjectName(QStringLiteral("multiSelectButton"));
    connect(multi, &QAbstractButton::clicked, this, [this] { enterMultiSelect(); });
    actions->addWidget(multi);
    barRow->addWidget(m_normalActions);
    m_bulkDelete = new IconButton(AppIcon::Delete, kContentsBarIcon, bar);
    m_bulkDelete->setObjectName(QStringLiteral("bulkDeleteIcon"));
    m_bulkDelete->setTone(TextTone::Red);
    m_bulkDelete->setAccessibleName(QStringLiteral("O'chirish"));
    m_bulkDelete->setToolTip(QStringLiteral("O'chirish"));
    connect(m_bulkDelete, &QAbstractButton::clicked, this, [this] { confirmDeleteSelected(); });
    barRow->addWidget(m_bulkDelete);
    main->addWidget(bar);

    auto *top = new QWidget(m_main);
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(16, 12, 16, 4);
    topColumn->setSpacing(10);
    m_banner = new OfflineBanner(top);
    topColumn->addWidget(m_banner);

    auto *searchBox = new AppTextField(AppIcon::Search, top);
    searchBox->setHint(QStringLiteral("Kontentlarni izlash..."));
    m_search = searchBox->edit();
    m_search->setObjectName(QStringLiteral("contentsSearch"));
    m_search->setAccessibleName(QStringLiteral("Kontentlarni izlash..."));
    m_clear = new IconButton(AppIcon::Close, 18, searchBox);
    m_clear->setAccessibleName(QStringLiteral("Tozalash"));
    m_clear->setObjectName(QStringLiteral("searchClear"));
    searchBox->setTrailing(m_clear);
    connect(m_clear, &QAbstractButton::clicked, m_search, &QLineEdit::clear);
    // Typing and the clear button both arrive here, since QLineEdit::clear() emits textChanged as
    // well. The stores did not change, so the cached rows are filtered again and not read anew.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.setQuery(text);
        refresh();
    });
    topColumn->addWidget(searchBox);

    auto *chipScroll = new SideStrip(top);
    chipScroll->setFixedHeight(42);
    auto *chipRow = new QWidget(chipScroll);
    setThemeRole(chipRow, ThemeRole::Transparent);
    auto *chips = new QHBoxLayout(chipRow);
    chips->setContentsMargins(0, 2, 0, 2);
    chips->setSpacing(8);
    // chip() finds a chip by the numeric value of its Cat, so categories() must list the entries
    // in the order of the enum. A different order would put counts and check marks on the wrong
    // chips.
    for (const CatInfo &cat : categories()) {
        auto *chip = new ContentsPill(QString::fromUtf8(cat.emoji), QString::fromUtf8(cat.label), chipRow);
        chip->setObjectName(QStringLiteral("chip_") + QLatin1String(cat.name));
        const Cat value = cat.cat;
        connect(chip, &QAbstractButton::clicked, this, [this, value] { selectCategory(value); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    chipScroll->setWidget(chipRow);
    topColumn->addWidget(chipScroll);

    auto *tabRow = new QHBoxLayout;
    tabRow->setSpacing(6);
    // A tab's position in m_tabs is also its index in statusTabs() and the value kept in m_tab, so
    // the tabs must be added in this order, without gaps.
    for (int i = 0; i < static_cast<int>(statusTabs().size()); ++i) {
        auto *tab = new ContentsPill(QString(), QString::fromUtf8(statusTabs()[i].label), top);
        tab->setGradient(false);
        tab->setObjectName(QStringLiteral("statusTab%1").arg(i));
        connect(tab, &QAbstractButton::clicked, this, [this, i] { selectStatusTab(i); });
        tabRow->addWidget(tab);
        m_tabs.append(tab);
    }
    // Kept out of m_tabs, where each index has to match statusTabs(). rebuildHeader() handles this
    // pill on its own and shows it just for the tests category.
    auto *shared = new ContentsPill(QStringLiteral("🔗"), QStringLiteral("Ulashilgan"), top);
    shared->setGradient(false);
    shared->setObjectName(QStringLiteral("sharedChip"));
    connect(shared, &QAbstractButton::clicked, this, [this] { openSharedMode(); });
    tabRow->addWidget(shared);
    m_sharedChip = shared;
    tabRow->addStretch(1);
    topColumn->addLayout(tabRow);

    auto *hintRow = new QHBoxLayout;
    hintRow->setSpacing(6);
    hintRow->addWidget(new IconView(AppIcon::Info, 16, TextTone::Hint, top));
    m_hint = new TextLabel(top);
    m_hint->setObjectName(QStringLiteral("contentsHint"));
    AppTextStyles::apply(m_hint, TextStyleName::Caption);
    setTextTone(m_hint, TextTone::Hint);
    hintRow->addWidget(m_hint, 1);
    topColumn->addLayout(hintRow);

    m_deleteBar = new DangerBar(top);
    m_deleteBar->setObjectName(QStringLiteral("deleteBar"));
    // The bar starts closed by height instead of being hidden, so that rebuildHeader() can slide
    // it open from 0.
    m_deleteBar->setMaximumHeight(0);
    connect(m_deleteBar, &QAbstractButton::clicked, this, [this] { confirmDeleteSelected(); });
    topColumn->addWidget(m_deleteBar);
    main->addWidget(top);

    m_bodyHost = new QWidget(m_main);
    m_bodyLayout = new QVBoxLayout(m_bodyHost);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    main->addWidget(m_bodyHost, 1);

    // The folder screen, which replaces everything above while a folder is open.
    m_folderPage = new QWidget(m_stack);
    auto *folderColumn = new QVBoxLayout(m_folderPage);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    folderColumn->setSpacing(0);
    folderColumn->addWidget(buildFolderHeader(m_folderPage));
    m_folderBody = new QWidget(m_folderPage);
    m_folderBodyLayout = new QVBoxLayout(m_folderBody);
    m_folderBodyLayout->setContentsMargins(0, 0, 0, 0);
    folderColumn->addWidget(m_folderBody, 1);
    m_stack->addWidget(m_folderPage);

    // The loads start after the first frame, once the page found its stores.
    QPointer<ContentsScreen> self(this);
    // The page may be closed before this callback runs, so it captures a QPointer and tests it
    // before use. Stores that are not bound are skipped one by one.
    Navigator::afterFrame(this, [self] {
        if (!isStillShown(self))
            return;
        ContentsScreen *screen = self.data();
        if (auto *s = screen->bound<CourseState>())
            s->load();
        if (auto *s = screen->bound<LessonState>())
            s->load();
        if (auto *s = screen->bound<TestState>())
            s->load();
        if (auto *s = screen->bound<TestToplamState>())
            s->load();
        if (auto *s = screen->bound<JonliTestState>())
            s->load();
        if (auto *s = screen->bound<ArticleState>())
            s->load();
        if (auto *s = screen->bound<ReklamaState>())
            s->load();
        if (auto *s = screen->bound<PdfBookState>())
            s->load();
        screen->loadFolderMap();
        screen->loadFoldersForCat();
    });
    refresh();
}

ContentsScreen::~ContentsScreen()
{
    // The folder map is as big as the library: taken apart on a worker.
    m_model.setFolderMap({});
}

// An index check is missing on purpose of speed or style nowhere else relied on: m_tab must be a
// valid index of statusTabs(), which holds because it is set to 0 or to the index of an existing
// tab. The optional is passed on as the filter of the list.
std::optional<QString> ContentsScreen::currentStatus() const
{
    return statusTabs()[static_cast<std::size_t>(m_tab)].status;
}

// Called once from the constructor. The title stays empty until rebuildBody() writes the name of
// the open folder into it.
QWidget *ContentsScreen::buildFolderHeader(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    setThemeRole(bar, ThemeRole::Surface);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 12, 10);
    auto *back = new IconButton(AppIcon::ArrowBack, kContentsBarIcon, bar);
    back->setObjectName(QStringLiteral("folderBack"));
    back->setAccessibleName(QStringLiteral("Orqaga"));
    connect(back, &QAbstractButton::clicked, this, [this] { closeFolder(); });
    row->addWidget(back);
    auto *icon = new IconView(AppIcon::Folder, 22, TextTone::Accent, bar);
    icon->setColor(AppAccent::violet);
    row->addWidget(icon);
    m_folderTitle = dataLabel(QString(), 18, 700, bar);
    m_folderTitle->setObjectName(QStringLiteral("folderTitle"));
    // With an ignored width hint a long folder name cannot widen the page; the label takes the
    // space that the back and refresh buttons leave.
    m_folderTitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextTone(m_folderTitle, TextTone::Primary);
    row->addWidget(m_folderTitle, 1);
    auto *refreshButton = iconButton(AppIcon::Refresh, QStringLiteral("Yangilash"), bar);
    connect(refreshButton, &QAbstractButton::clicked, this, [this] { reloadFolders(); });
    row->addWidget(refreshButton);
    return bar;
}

ApiService *ContentsScreen::api() const
{
    return bound<ApiService>();
}

// Takes over the screen, which callers create with new. Without a navigator nobody would own it,
// so it is deleted here, and the caller must not use the pointer afterwards in either case.
void ContentsScreen::push(QWidget *screen)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(screen);
    else
        screen->deleteLater();
}

// Meant for messages at the end of asynchronous work: the text is dropped if the page is no longer
// shown by then.
void ContentsScreen::toast(const QString &text)
{
    if (isStillShown(QPointer<QWidget>(this)))
        showSnackBar(this, text, SnackKind::Notice);
}

// Reads a category's rows on first use and keeps them until categoryChanged() resets the entry. An
// empty list is cached like a full one, so a change of the store's data that does not reach
// categoryChanged() stays invisible here.
QList<Row> ContentsScreen::rowsFor(Cat cat) const
{
    std::optional<QList<Row>> &cached = m_rows[static_cast<std::size_t>(cat)];
    if (!cached)
        cached = readRows(cat);
    return *cached;
}

namespace {

// Hands the list a category shows to `visit`, with how a record gives its title and whether it is
// free; nothing while its store is not bound.
template <typename Visit> void visitList(const ContentsScreen *screen, Cat cat, Visit visit)
{
    // Used for articles and ads, which are reported as free without a look at the record.
    auto always = [](const auto &) { return true; };
    // The lists have different record types, so `visit` must be a generic lambda that is compiled
    // for each of them. The switch has no default, which lets a compiler warn when a new Cat value
    // lacks a case.
    switch (cat) {
    case Cat::kurslar:
        if (auto *s = screen->bound<CourseState>())
            visit(
                s->courses(), [](const Course &r) { return r.name; },
                [](const Course &r) { return r.isFree; });
        break;
    case Cat::darslar:
        if (auto *s = screen->bound<LessonState>())
            visit(
                s->lessons(), [](const Lesson &r) { return r.name; },
                [](const Lesson &r) { return r.isFree; });
        break;
    case Cat::masalalar:
        if (auto *s = screen->bound<TestToplamState>())
            visit(
                s->items(), [](const TestToplam &r) { return r.name; },
                [](const TestToplam &r) { return r.isFree; });
        break;
    case Cat::testlar:
        if (auto *s = screen->bound<TestState>())
            visit(
                s->tests(), [](const TestItem &r) { return r.title; },
                [](const TestItem &r) { return r.isFree; });
        break;
    case Cat::jonli:
        if (auto *s = screen->bound<JonliTestState>())
            visit(
                s->items(), [](const JonliTest &r) { return r.title; },
                [](const JonliTest &r) { return r.isFree; });
        break;
    case Cat::maqolalar:
        if (auto *s = screen->bound<ArticleState>())
            visit(
                s->items(), [](const Article &r) { return r.title; }, always);
        break;
    case Cat::reklama:
        if (auto *s = screen->bound<ReklamaState>())
            visit(
                s->items(), [](const Reklama &r) { return r.name; }, always);
        break;
    case Cat::kitoblar:
        if (auto *s = screen->bound<PdfBookState>())
            visit(
                s->items(), [](const PdfBook &r) { return r.title; },
                [](const PdfBook &r) { return r.isFree(); });
        break;
    }
}

} // namespace

// Uses the cached rows if there are any and otherwise asks the store's list for its size. The
// chips need a count for each category, and this way a category that was not opened yet gets its
// badge without its rows being built. The result is 0 while the store is not bound.
qsizetype ContentsScreen::rowCount(Cat cat) const
{
    if (const std::optional<QList<Row>> &cached = m_rows[static_cast<std::size_t>(cat)])
        return cached->size();
    qsizetype count = 0;
    visitList(this, cat, [&count](const auto &list, auto, auto) { count = list.size(); });
    return count;
}

// Reduces each record to id, title, status and the free flag, which is what the model filters and
// counts by. The order of the store's list is kept. Callers should go through rowsFor(), which
// caches the result.
QList<Row> ContentsScreen::readRows(Cat cat) const
{
    QList<Row> rows;
    visitList(this, cat, [&rows](const auto &list, auto title, auto free) {
        for (const auto &record : list)
            rows.append({record.id, title(record), statusOf(record), free(record)});
    });
    return rows;
}

namespace {

// The store behind a category, as the loading flags see it.
const ContentState *storeOf(const ContentsScreen *screen, Cat cat)
{
    // Returns null while the store is not bound, so callers test the pointer before they ask for
    // loading or error flags.
    switch (cat) {
    case Cat::kurslar:
        return screen->bound<CourseState>();
    case Cat::darslar:
        return screen->bound<LessonState>();
    case Cat::masalalar:
        return screen->bound<TestToplamState>();
    case Cat::testlar:
        return screen->bound<TestState>();
    case Cat::jonli:
        return screen->bound<JonliTestState>();
    case Cat::maqolalar:
        return screen->bound<ArticleState>();
    case Cat::reklama:
        return screen->bound<ReklamaState>();
    case Cat::kitoblar:
        return screen->bound<PdfBookState>();
    }
    return nullptr;
}

} // namespace

// value() gives null for an index outside the list, so a category without a chip yields null here
// and not a failed access.
QAbstractButton *ContentsScreen::chip(Cat cat) const
{
    return m_chips.value(static_cast<int>(cat));
}

QAbstractButton *ContentsScreen::tabButton(int index) const
{
    return m_tabs.value(index);
}

// The cast holds because the constructor puts nothing but ContentsPill objects into m_chips. The
// category must have a chip, since the pointer is used without a test.
QString ContentsScreen::chipBadge(Cat cat) const
{
    return static_cast<ContentsPill *>(chip(cat))->badge();
}

QString ContentsScreen::tabBadge(int index) const
{
    return static_cast<ContentsPill *>(tabButton(index))->badge();
}

// For changes of the view, such as query, tab, category or selection. A change of the data has to
// go through categoryChanged(), or the old rows are shown again.
void ContentsScreen::refresh()
{
    // The rows stay: only a store's change makes its category's rows stale.
    rebuildHeader();
    rebuildBody();
}

// The header is redone whichever category changed, because each chip shows the count of its own
// category.
void ContentsScreen::categoryChanged(Cat cat)
{
    // Only the list of the store that changed is read again, and it is built only while it is the
    // one shown; another category builds its list when it is picked.
    m_rows[static_cast<std::size_t>(cat)].reset();
    rebuildHeader();
    if (cat == m_model.cat())
        rebuildBody();
}

void ContentsScreen::rebuildHeader()
{
    const bool multi = m_model.multiSelect();
    // The selection is matched against the current rows, so a record that has left the list is not
    // counted. confirmDeleteSelected() builds its list in the same way, which keeps the number
    // shown here equal to the number it asks about.
    const QStringList selected = m_model.selectionIn(rowsFor(m_model.cat()));
    const int n = static_cast<int>(selected.size());
    m_leading->setIcon(multi ? AppIcon::Close : AppIcon::ArrowBack);
    m_leading->setAccessibleName(multi ? QStringLiteral("Yopish") : QStringLiteral("Orqaga"));
    m_title->setText(!multi   ? QStringLiteral("Kontentlar")
                     : n == 0 ? QStringLiteral("Tanlang")
                              : QString::number(n) + QStringLiteral(" ta tanlandi"));
    m_normalActions->setVisible(!multi);
    m_bulkDelete->setVisible(multi);
    m_bulkDelete->setEnabled(n > 0);
    m_paidSwitch->showValue(m_model.paidOnly());
    m_paidSwitch->setChecked(m_model.paidOnly());
    m_paidIcon->setTone(m_model.paidOnly() ? TextTone::Accent : TextTone::Secondary);
    const QString paidTip = m_model.paidOnly() ? QStringLiteral("Faqat pulli — yoqilgan")
                                               : QStringLiteral("Faqat pulli kontentlar");
    m_paidBox->setToolTip(paidTip);
    m_paidSwitch->setAccessibleName(paidTip);

    const QList<Row> rows = rowsFor(m_model.cat());
    const ContentState *store = storeOf(this, m_model.cat());
    // The banner goes with rows that are still on show. When the store failed and there are no
    // rows, buildEmpty() gives the offline notice in the body instead.
    m_banner->setVisible(store && store->hasError() && !rows.isEmpty());
    m_clear->setVisible(!m_model.query().isEmpty());

    for (const CatInfo &cat : categories()) {
        auto *pill = static_cast<ContentsPill *>(chip(cat.cat));
        const int count = static_cast<int>(rowCount(cat.cat));
        pill->setBadge(count > 0 ? QString::number(count) : QString());
        // A click on the chip that is already chosen unchecks it in Qt; setting the state from the
        // model on each rebuild checks it again.
        pill->setChecked(cat.cat == m_model.cat());
    }
    // The shared view counts only within the tests category, the same test rebuildBody() uses to
    // choose its content. While it is on, no status tab is checked.
    const bool shared = m_model.cat() == Cat::testlar && m_model.sharedMode();
    for (int i = 0; i < m_tabs.size(); ++i) {
        auto *pill = static_cast<ContentsPill *>(m_tabs[i]);
        // Counted over all rows of the category: statusCount() gets just the rows and a status, so
        // neither the search text nor the paid-only switch lowers these numbers.
        const int count = LibraryModel::statusCount(rows, statusTabs()[static_cast<std::size_t>(i)].status);
        pill->setBadge(count > 0 ? QString::number(count) : QString());
        pill->setChecked(i == m_tab && !shared);
    }
    m_sharedChip->setVisible(m_model.cat() == Cat::testlar);
    m_sharedChip->setChecked(shared);
    m_hint->setText(multi ? QStringLiteral("Kartani bosib tanlang, keyin o'chiring")
                          : QStringLiteral("Bosing — batafsil | Bosib turing — o'zgartirish"));
    m_deleteBar->setText(QString::number(n) + QStringLiteral(" ta kontentni o'chirish"));
    m_deleteBar->setAccessibleName(m_deleteBar->text());
    // The bar is open while at least one card is selected. Selecting the first card moves the
    // target from 0 to 48 and starts the slide; with the bar fully open, selecting a second one
    // leaves the target at 48 and starts nothing.
    const int target = multi && n > 0 ? kDeleteBarHeight : 0;
    if (m_deleteBar->maximumHeight() != target) {
        // The animation belongs to the bar and deletes itself when it stops, so no pointer to it
        // is kept.
        auto *grow = new QVariantAnimation(m_deleteBar);
        grow->setDuration(kDeleteBarMs);
        grow->setStartValue(m_deleteBar->maximumHeight());
        grow->setEndValue(target);
        connect(grow, &QVariantAnimation::valueChanged, m_deleteBar,
                [bar = m_deleteBar](const QVariant &value) { bar->setMaximumHeight(value.toInt()); });
        grow->start(QAbstractAnimation::DeleteWhenStopped);
        m_deleteBar->setMinimumHeight(0);
    }
    // Follows the target and not the current height, so the bar takes no more clicks once it
    // begins to close.
    m_deleteBar->setEnabled(target > 0);
}

void ContentsScreen::rebuildBody()
{
    // An open folder goes before category, tab and shared view: its page covers the library, and
    // the list is filtered by the folder's status instead of the current tab's.
    if (m_model.openFolder()) {
        m_stack->setCurrentWidget(m_folderPage);
        m_folderTitle->setText(m_model.openFolder()->name);
        // The old list goes before the new one is added, so the layout does not hold both at once.
        if (m_folderContent)
            delete m_folderContent.data();
        QWidget *list = buildStatusList(m_model.openFolder()->status, m_folderBody);
        m_folderBodyLayout->addWidget(list);
        m_folderContent = list;
        return;
    }
    m_stack->setCurrentWidget(m_main);
    // Leaving a folder frees its list here; the folder page itself stays in the stack for the next
    // folder.
    if (m_folderContent)
        delete m_folderContent.data();
    // The scroll position survives a rebuild of the same list.
    int scrolled = 0;
    if (m_bodyContent) {
        if (auto *scroll = m_bodyContent->findChild<QScrollArea *>())
            scrolled = scroll->verticalScrollBar() ? scroll->verticalScrollBar()->value() : 0;
        delete m_bodyContent.data();
    }
    QWidget *content = nullptr;
    if (m_model.cat() == Cat::testlar && m_model.sharedMode()) {
        content = buildSharedView(m_bodyHost);
    } else {
        content = buildStatusList(currentStatus(), m_bodyHost);
    }
    m_bodyLayout->addWidget(content);
    m_bodyContent = content;
    if (auto *scroll = content->findChild<QScrollArea *>())
        scroll->verticalScrollBar()->setValue(scrolled);
}

// The window's width decides whether there may be more than one column at all, and the stack's
// width decides how many fit. With a stack of 900 px, 900 - 2 * 16 = 868 px are offered to cells
// of 420 px, with two columns as the limit.
int ContentsScreen::columnCount() const
{
    if (!isDesktopWidth(static_cast<double>(window() ? window()->width() : width())))
        return 1;
    return responsiveColumnCount(kContentsMaxColumns, m_stack->width() - 2 * kContentsListPadding,
                                 kContentsCellWidth);
}

bool ContentsScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The grid follows the width the library really has, inside the page's centred column.
    if (watched == m_stack && event->type() == QEvent::Resize) {
        const int columns = columnCount();
        if (columns != m_columns) {
            // Stored before the rebuild is queued, so further resize events with the same column
            // count queue nothing more.
            m_columns = columns;
            QPointer<ContentsScreen> self(this);
            // The rebuild deletes and creates widgets inside the stack that is being resized right
            // now, so it waits until the event loop runs again. The page may be gone by then,
            // hence the QPointer.
            QMetaObject::invokeMethod(
                this,
                [self] {
                    if (self)
                        self->rebuildBody();
                },
                Qt::QueuedConnection);
        }
    }
    // The resize is just observed: the event goes on to the base class, and the stack still
    // handles it.
    return Page::eventFilter(watched, event);
}

void ContentsScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        refreshShown();
        return;
    }
    Page::keyPressEvent(event);
}

void ContentsScreen::refreshShown()
{
    // What a pull on the list in view reloads: the folder screen its folders, the shared view its
    // rows, the library everything.
    if (m_model.openFolder())
        reloadFolders();
    else if (m_model.cat() == Cat::testlar && m_model.sharedMode())
        loadSharedTests();
    else
        refreshAll();
}

// True while anything that feeds the current view is loading. The folder loads are counted because
// several can overlap, and just the store of the chosen category matters here, not the other
// seven.
bool ContentsScreen::isSettling() const
{
    const ContentState *store = storeOf(this, m_model.cat());
    return Page::isSettling() || m_folderLoadsRunning > 0 || m_sharedLoading || (store && store->isLoading());
}

// False from a drop until its reload has finished; see onReorderPublished().
bool ContentsScreen::isDragEnabled() const
{
    return !m_model.reordering();
}

// Builds the scrolling list for one status, for the library as well as for an open folder. It
// takes one of four shapes: an empty notice, a draggable column, a grid, or a plain column. The
// caller puts the result into a layout and deletes it at the next rebuild.
QWidget *ContentsScreen::buildStatusList(const std::optional<QString> &status, QWidget *parent)
{
    const Cat cat = m_model.cat();
    const QList<Row> shown = m_model.visible(rowsFor(cat), status);
    QScrollArea *scroll = listArea(parent);
    scroll->setObjectName(QStringLiteral("statusList"));
    auto *inner = new QWidget(scroll);
    setThemeRole(inner, ThemeRole::Transparent);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(kContentsListPadding, 8, kContentsListPadding, kContentsListPadding);
    column->setSpacing(kContentsRowGap);
    scroll->setWidget(inner);

    // An empty optional equals neither string, so a true barHere also means that status has a
    // value and may be dereferenced below. The folder bar is left out inside a folder and during
    // multi-select.
    const bool barHere = !m_model.openFolder() && info(cat).folders &&
                         (status == QLatin1String("published") || status == QLatin1String("archived")) &&
                         !m_model.multiSelect();
    if (barHere)
        column->addWidget(buildFolderBar(*status, inner));

    // The folder bar has been added by now, so folders can be reached even when the list itself is
    // empty.
    if (shown.isEmpty()) {
        column->addWidget(buildEmpty(status, inner), 1);
        return scroll;
    }
    // Cards are built a batch at a time as the list is scrolled: thousands of rows make a few
    // dozen widgets. The rows built are always the head of the list, so their indices are its own.
    auto *rows = new LazyRows(inner, kContentsBatch);
    if (m_model.reorderable(status)) {
        auto *list = new ReorderList(inner);
        list->setObjectName(QStringLiteral("reorderList"));
        // The flag is read once, when the list is built. That is why onReorderPublished() calls
        // refresh() after it changes the flag.
        list->setDragEnabled(!m_model.reordering());
        // The ids are copied in the order shown. The positions of a later drop refer to this copy,
        // so they keep their meaning even if the store's list changes in the meantime.
        QStringList ids;
        for (const Row &row : shown)
            ids.append(row.id);
        QPointer<ContentsScreen> self(this);
        list->onReorder = [self, cat, ids](int from, int to) {
            if (self)
                self->onReorderPublished(cat, ids, from, to);
        };
        column->addWidget(list);
        column->addStretch(1);
        // The row builders below hold plain pointers to widgets inside `inner`, so they must not
        // run after this list is deleted.
        rows->reset(int(ids.size()), [this, cat, ids, list](int index) {
            list->addRow(wrapSelectable(buildCard(cat, ids.at(index), list), ids.at(index), list));
        });
    } else if (m_columns >= 2) {
        auto *grid = new QGridLayout;
        grid->setHorizontalSpacing(kContentsGridGap);
        grid->setVerticalSpacing(kContentsGridGap);
        // Equal stretch keeps the columns equally wide whatever their cards contain.
        for (int c = 0; c < m_columns; ++c)
            grid->setColumnStretch(c, 1);
        column->addLayout(grid);
        column->addStretch(1);
        // Copied, because later batches must be placed with the column count this grid was started
        // with, even if m_columns has changed by then.
        const int columns = m_columns;
        rows->reset(int(shown.size()), [this, cat, shown, grid, inner, columns](int index) {
            // Cells are filled row by row: with two columns, index 5 goes to row 5 / 2 = 2 and
            // column 5 % 2 = 1. The top alignment keeps a short card at its own height beside a
            // taller one.
            const QString &id = shown.at(index).id;
            grid->addWidget(wrapSelectable(buildCard(cat, id, inner), id, inner), index / columns,
                            index % columns, Qt::AlignTop);
        });
    } else {
        // The stretch has to be there before the first card, since each card is inserted at
        // count() - 1. With a folder bar and two cards in place the count is 4, and the next card
        // goes to position 3, just before the stretch.
        column->addStretch(1);
        rows->reset(int(shown.size()), [this, cat, shown, column, inner](int index) {
            const QString &id = shown.at(index).id;
            // Above the closing stretch.
            column->insertWidget(column->count() - 1, wrapSelectable(buildCard(cat, id, inner), id, inner));
        });
    }
    return scroll;
}

// Chooses between three notices for a list without cards: nothing matches, still loading, or
// offline. The choice depends on the store's flags and on the whole category's count, not on the
// filtered list that turned out empty.
QWidget *ContentsScreen::buildEmpty(const std::optional<QString> &status, QWidget *parent)
{
    const Cat cat = m_model.cat();
    const ContentState *store = storeOf(this, cat);
    const qsizetype total = rowCount(cat);
    // Records that exist but are filtered out give the plain "empty" notice, as does a store that
    // has loaded once and has none. A store that is not bound ends here too, so the pointer may be
    // used freely below.
    if (total > 0 || (store && store->loadedOnce()) || !store) {
        auto *empty = new EmptyState(AppIcon::Inbox, parent);
        empty->setObjectName(QStringLiteral("contentsEmpty"));
        empty->title()->setTextFormat(Qt::PlainText);
        empty->setTitle(QStringLiteral("Kontent mavjud emas"));
        empty->setLine(emptyMessage(m_model.query(), QString::fromUtf8(info(cat).noun), status));
        // The line is made from the text the user typed into the search field. As plain text,
        // something like <b> is shown as typed and not taken as formatting.
        for (QLabel *label : empty->findChildren<QLabel *>())
            label->setTextFormat(Qt::PlainText);
        return empty;
    }
    // A new try after a failed one shows its progress too, not the old failure.
    if (store->isLoading() || !store->hasError()) {
        // Also reached before the first load has begun, when the store is neither loading nor
        // failed, so the page opens with placeholders and not with an error.
        auto *loading = new QWidget(parent);
        loading->setObjectName(QStringLiteral("contentsLoading"));
        auto *column = new QVBoxLayout(loading);
        column->setContentsMargins(0, 8, 0, 0);
        column->setSpacing(kContentsRowGap);
        auto *line = new QHBoxLayout;
        line->addWidget(new ProgressRing(18, AppAccent::violet, loading));
        auto *text =
            new TextLabel(tr2(this, QStringLiteral("Yuklanmoqda..."), QStringLiteral("Loading...")), loading);
        AppTextStyles::apply(text, TextStyleName::Body2);
        line->addWidget(text);
        line->addStretch(1);
        column->addLayout(line);
        auto *hint = new TextLabel(tr2(this, QStringLiteral("Yangilash uchun pastga swipe qiling"),
                                       QStringLiteral("Swipe down to refresh")),
                                   loading);
        AppTextStyles::apply(hint, TextStyleName::Caption);
        setTextTone(hint, TextTone::Hint);
        column->addWidget(hint);
        for (int i = 0; i < kPlaceholderCount; ++i)
            column->addWidget(new ContentsPlaceholder(loading));
        column->addStretch(1);
        return loading;
    }
    auto *offline = new EmptyState(AppIcon::WifiOff, parent);
    offline->setObjectName(QStringLiteral("contentsOffline"));
    offline->setTitle(QStringLiteral("Internetga ulang"));
    offline->setLine(QStringLiteral("Ma'lumotlarni yuklash uchun pastga swipe qiling"));
    return offline;
}

// Outside multi-select the card is returned as it is. In multi-select it moves into a holder
// together with its check mark, and the holder is what goes into the list, so callers must add the
// returned widget and not the card.
QWidget *ContentsScreen::wrapSelectable(ContentCard *card, const QString &id, QWidget *parent)
{
    if (!m_model.multiSelect())
        return card;
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    card->setParent(holder);
    layout->addWidget(card);
    auto *mark = new CheckMark(m_model.selection().contains(id), holder);
    // The mark is not part of the holder's layout: it is placed by hand over the card's corner and
    // raised so that the card does not cover it.
    mark->move(6, 6);
    mark->raise();
    return holder;
}

// Looks the record up again by id, because rows carry too little to draw a card. If the id is no
// longer there, a card with default data and no actions is still returned, so each row has its
// widget. The category's store must be bound, which holds for ids that came from rowsFor().
ContentCard *ContentsScreen::buildCard(Cat cat, const QString &id, QWidget *parent)
{
    QPointer<ContentsScreen> self(this);
    CardActions actions;
    CardData data;
    const bool multi = m_model.multiSelect();
    // sheet, results and preview each return a callback that owns copies of its values. It must
    // not capture the record pointer, which leads into the store's list and may be stale when the
    // user taps.
    auto sheet = [self, cat, id](QString emoji, QString title, QString status, bool isFree) {
        return [=] {
            if (self)
                self->showActionMenu(cat, emoji, id, title, status, isFree);
        };
    };
    auto results = [self, id](QColor color, QString emoji, QString title, int count, QString kind) {
        return [=] {
            if (self)
                self->showNatijalar(color, emoji, id, title, count, kind);
        };
    };
    auto preview = [self](PreviewItem item) {
        return [self, item] {
            if (self)
                self->push(new ContentPreviewScreen(item));
        };
    };
    switch (cat) {
    case Cat::kurslar:
        if (const Course *r = findIn(bound<CourseState>()->courses(), id)) {
            data = courseCard(*r);
            // The actions are filled by position: opening the card, the action menu, the results,
            // and a last one that stays empty here. A new action in between would shift the
            // others.
            actions = {preview(*r),
                       sheet(r->imageEmoji, r->name, statusOf(*r), r->isFree),
                       results(AppAccent::violet, r->imageEmoji, r->name, 30, QStringLiteral("Kurs")),
                       {}};
        }
        break;
    case Cat::darslar:
        if (const Lesson *r = findIn(bound<LessonState>()->lessons(), id)) {
            data = lessonCard(*r);
            actions = {preview(*r),
                       sheet(r->emoji, r->name, r->status, r->isFree),
                       results(AppAccent::green, r->emoji, r->name, 20, QStringLiteral("Alohida dars")),
                       {}};
        }
        break;
    case Cat::masalalar:
        if (const TestToplam *r = findIn(bound<TestToplamState>()->items(), id)) {
            data = masalalarCard(*r);
            // The whole record is copied for the callback, which may run long after the list it
            // came from has changed.
            const TestToplam item = *r;
            actions = {preview(*r),
                       sheet(r->emoji, r->name, r->status, r->isFree),
                       [self, item] {
                           if (self && self->api())
                               self->push(
                                   new VideoWatchersScreen(item.id, item.name, item.emoji, *self->api()));
                       },
                       {}};
        }
        break;
    case Cat::testlar:
        if (const TestItem *r = findIn(bound<TestState>()->tests(), id)) {
            data = testCard(*r);
            actions = {preview(*r),
                       sheet(QStringLiteral("📋"), r->title, r->status, r->isFree),
                       results(AppAccent::amber, QStringLiteral("📋"), r->title,
                               clampedQuestionCount(r->questionCount), QStringLiteral("Test")),
                       {}};
        }
        break;
    case Cat::jonli:
        if (const JonliTest *r = findIn(bound<JonliTestState>()->items(), id)) {
            data = jonliCard(*r);
            const JonliTest test = *r;
            actions = {preview(*r),
                       sheet(r->emoji, r->title, r->status, r->isFree),
                       results(AppAccent::red, r->emoji, r->title, clampedQuestionCount(r->questionCount),
                               QStringLiteral("Jonli test")),
                       {}};
            // Live tests get the monitoring action while they are published; with another status
            // the card is built without it.
            if (r->status == QLatin1String("published"))
                actions.monitor = [self, test] {
                    if (self && self->api())
                        self->push(new LiveMonitoringScreen(test, *self->api()));
                };
        }
        break;
    case Cat::maqolalar:
        if (const Article *r = findIn(bound<ArticleState>()->items(), id)) {
            data = articleCard(*r);
            const Article article = *r;
            // Opening an article and its third action both lead to the editor, which receives its
            // own copy of the article.
            auto edit = [self, article] {
                if (self)
                    self->push(new MaqolaQoshishScreen(article));
            };
            actions = {edit, sheet(QStringLiteral("📝"), r->title, r->status, true), edit, {}};
        }
        break;
    case Cat::reklama:
        if (const Reklama *r = findIn(bound<ReklamaState>()->items(), id)) {
            data = adCard(*r, api() ? api()->baseUrl() : QString());
            actions = {preview(*r), sheet(r->emoji, r->name, r->status, true), preview(*r), {}};
        }
        break;
    case Cat::kitoblar:
        if (const PdfBook *r = findIn(bound<PdfBookState>()->items(), id)) {
            data = bookCard(*r);
            // Books have the action menu alone; the empty actions leave the card without a preview
            // and without results.
            actions = {{}, sheet(QStringLiteral("📖"), r->title, r->status, r->isFree()), {}, {}};
        }
        break;
    }
    // In multi-select the first two actions both toggle the selection and the rest are removed,
    // the monitoring action included, so no gesture can open another screen while cards are being
    // picked.
    if (multi) {
        auto select = [self, id] {
            if (self)
                self->toggleSelect(id);
        };
        actions = {select, select, {}, {}};
    }
    auto *card = new ContentCard(data, actions, parent);
    card->setProperty("contentId", id);
    return card;
}

// Finds cards at any depth, so those inside multi-select holders are included. Cards are built in
// batches, so rows further down that have not been scrolled to are missing from the result.
QList<ContentCard *> ContentsScreen::cards() const
{
    QWidget *content = m_model.openFolder() ? m_folderContent.data() : m_bodyContent.data();
    if (!content)
        return {};
    return content->findChildren<ContentCard *>();
}

// The tab goes back to the first one before refresh(), so the new category is drawn once with the
// right filter. The folders are asked for after the redraw, which uses what is already known.
void ContentsScreen::selectCategory(Cat cat)
{
    m_model.selectCat(cat);
    m_tab = 0;
    refresh();
    loadFoldersForCat();
}

// The selection is cleared because it may hold cards that the new tab does not show, and these
// must not be deleted unseen. Choosing a status also ends the shared view.
void ContentsScreen::selectStatusTab(int index)
{
    m_tab = index;
    m_model.clearSelection();
    m_model.setSharedMode(false);
    refresh();
}

// The view is switched before the rows are requested, so the user sees the change at once and not
// when the load ends.
void ContentsScreen::openSharedMode()
{
    m_model.setSharedMode(true);
    m_model.clearSelection();
    refresh();
    loadSharedTests();
}

void ContentsScreen::setPaidOnly(bool on)
{
    // Ends the round trip from rebuildHeader(), which sets the switch and so triggers this method
    // again with a value the model already has.
    if (m_model.paidOnly() == on)
        return;
    m_model.setPaidOnly(on);
    refresh();
}

// Needs the full rebuild of refresh(), since each card gets a holder, a check mark and other
// actions.
void ContentsScreen::enterMultiSelect()
{
    m_model.enterMultiSelect();
    refresh();
}

void ContentsScreen::exitMultiSelect()
{
    m_model.exitMultiSelect();
    refresh();
}

void ContentsScreen::toggleSelect(const QString &id)
{
    m_model.toggleSelect(id);
    refresh();
}

// Reloads the eight stores and then the folders. The redraws in between come from the stores' own
// change handlers; this method just waits and reports the end.
Task<> ContentsScreen::refreshAll()
{
    QPointer<ContentsScreen> self(this);
    std::vector<Task<>> loads;
    auto start = [&loads](ContentState *store) {
        if (store)
            loads.push_back(store->load());
    };
    // Each load() is called before the first one is awaited, so a slow store does not hold back
    // the call to the next. Stores that are not bound are skipped.
    start(bound<CourseState>());
    start(bound<LessonState>());
    start(bound<TestToplamState>());
    start(bound<TestState>());
    start(bound<JonliTestState>());
    start(bound<ArticleState>());
    start(bound<ReklamaState>());
    start(bound<PdfBookState>());
    for (Task<> &load : loads)
        co_await std::move(load);
    // The page may have been closed during the loads, and reloadFolders() is a call on this
    // object, so the check must come first.
    if (!isStillShown(self))
        co_return;
    co_await reloadFolders();
    if (!isStillShown(self))
        co_return;
    toast(QStringLiteral("Ma'lumotlar yangilandi"));
}

// The list is taken by value because the coroutine goes on after its caller has returned; a
// reference could outlive the list in the card view. The drop is sent as the complete new order of
// ids, not as a single move.
Task<> ContentsScreen::onReorderPublished(Cat cat, QStringList ids, int from, int to)
{
    QPointer<ContentsScreen> self(this);
    if (m_model.reordering())
        co_return;
    const QStringList ordered = reordered(ids, from, to);
    // Fetched before the reordering flag is set: returning without a service after that point
    // would leave dragging switched off.
    ApiService *client = api();
    if (!client)
        co_return;
    // Dragging waits for this reorder and its reload, so a second drop never races the first.
    m_model.setReordering(true);
    refresh();
    // The reload stands after this block and not in the handler, since C++ allows no co_await
    // inside a catch. It therefore runs after success and after failure alike.
    try {
        co_await client->reorderPublishedContents(ordered);
    } catch (...) {
        // The reload shows the order the backend keeps.
    }
    if (!isStillShown(self)) {
        // The page can be hidden and still exist. The flag is cleared then as well, or dragging
        // would stay blocked when the page is shown again.
        if (self)
            self->m_model.setReordering(false);
        co_return;
    }
    // storeOf() adds the const for callers that just read flags; the store itself is not const, so
    // removing it to start a load is allowed.
    if (ContentState *store = const_cast<ContentState *>(storeOf(this, cat)))
        co_await store->load();
    // Existence is enough for clearing the flag, while the redraw below also needs the page to be
    // on show. That redraw is what makes the list draggable again, as a rebuild during the load
    // still saw the flag set.
    if (!self)
        co_return;
    m_model.setReordering(false);
    if (isStillShown(self))
        refresh();
}

// Serves both the icon in the bar and the wide red button. Category and ids are fixed before the
// dialog opens, so what gets deleted is what the user was asked about, even if the view changes
// while the dialog is up.
Task<> ContentsScreen::confirmDeleteSelected()
{
    QPointer<ContentsScreen> self(this);
    const Cat cat = m_model.cat();
    // Only ids still in the current list are deleted and counted.
    const QStringList ids = m_model.selectionIn(rowsFor(cat));
    const int n = static_cast<int>(ids.size());
    if (n == 0)
        co_return;
    const bool yes = co_await showConfirmDialog(
        this, QStringLiteral("O'chirishni tasdiqlang"),
        QString::number(n) + QStringLiteral(" ta kontent o'chirilsa qayta tiklab bo'lmaydi. Davom etasizmi?"),
        tr2(this, QStringLiteral("Yo'q"), QStringLiteral("No")), QStringLiteral("Ha, o'chir"), true);
    if (!yes || !isStillShown(self))
        co_return;
    // Multi-select ends before the deletes start, so the records being deleted cannot be selected
    // a second time.
    exitMultiSelect();
    std::vector<Task<std::optional<QString>>> deletes;
    // storeDelete() is called for each id before the first result is awaited. A task yields an
    // error text on failure and an empty optional on success.
    for (const QString &id : ids)
        deletes.push_back(storeDelete(cat, id));
    int deleted = 0;
    std::optional<QString> failure;
    for (Task<std::optional<QString>> &task : deletes) {
        const std::optional<QString> error = co_await std::move(task);
        // The first error is kept and later ones are dropped, while the successes are still
        // counted, so one failure does not stop the rest from being awaited.
        if (error)
            failure = failure ? failure : error;
        else
            ++deleted;
    }
    if (!isStillShown(self))
        co_return;
    // One bar: a later one would replace it.
    QString text =
        deleted > 0 ? QString::number(deleted) + QStringLiteral(" ta kontent o'chirildi") : QString();
    // With three ids and one failing with "X" the bar reads "2 ta kontent o'chirildi. Xato: X". If
    // all fail, the text is still empty here, so the separator is left out and it begins with
    // "Xato: ".
    if (failure)
        text += (text.isEmpty() ? QString() : QStringLiteral(". ")) + QStringLiteral("Xato: ") + *failure;
    showSnackBar(this, text, SnackKind::Error);
}
