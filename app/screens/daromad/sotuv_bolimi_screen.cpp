/*
 * Lists paid contents from six stores as cards under category tabs, once for those on sale and
 * once for those already sold, and opens a sales screen from a card. refresh() gathers the
 * candidates of the categories and hands the same lists to two SalesCategoryTabs, which filter
 * them and rebuild cards only when the listed items differ. The sold IDs come from a separate
 * request; its reply refilters the candidates already kept, so stores and request may finish in
 * either order. A category index from 0 to 5 ties together the labels, pages, grids and store
 * lists.
 */
#include "screens/daromad/sotuv_bolimi_screen.h"

#include "screens/daromad/sales_cards.h"
#include "screens/daromad/sales_screen.h"
#include "services/api_service.h"
#include "state/course_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/pdf_book_state.h"
#include "state/test_state.h"
#include "state/test_toplam_state.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/underline_tab_bar.h"

#include "async/task.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr QMargins kSotuvBolimiListMargins{16, 16, 16, 16};
constexpr int kSotuvBolimiGridGap = 12;
constexpr int kSotuvBolimiListGap = 10;
constexpr double kSotuvBolimiEmojiSize = 22;
constexpr double kSotuvBolimiTitleSize = 15;
constexpr int kSotuvBolimiChevron = 20;
constexpr int kSotuvBolimiSpinner = 32;
constexpr double kSotuvBolimiEmptySize = 14;

// A tab's label and the text shown when nothing in it passes the filter, both decoded as UTF-8. A
// row's position is its category index, so it must match the list refresh() fills under that
// number.
struct SotuvBolimiCategory {
    const char *label;
    const char *empty;
};

// In tab order; the labels are those of the sale kinds.
constexpr std::array<SotuvBolimiCategory, SalesCategoryTabs::kCategoryCount> kSotuvBolimiCategories{{
    {"Kurslar", "Pulli kurs yo'q"},
    {"Alohida darslar", "Pulli alohida dars yo'q"},
    {"Testlar ishlanishi", "Pulli testlar ishlanishi yo'q"},
    {"Testlar", "Pulli test yo'q"},
    {"Jonli testlar", "Pulli jonli test yo'q"},
    {"Kitoblar", "Pulli kitob yo'q"},
}};

// The title takes the spare width and is elided, so a long one does not push the chevron out of
// the card.
QWidget *itemCard(const SaleItem &item, const std::function<void(const SaleItem &)> &onOpen)
{
    auto *card = new sales::BorderedCard;
    card->setObjectName(QStringLiteral("saleItemCard"));
    card->setProperty("contentId", item.id);
    card->setText(item.title);
    card->setAccessibleName(item.title);
    QLabel *emoji = makeLabel(item.emoji, kSotuvBolimiEmojiSize, 400, TextTone::Primary, card);
    emoji->setObjectName(QStringLiteral("itemEmoji"));
    card->row()->addWidget(emoji);
    auto *title = new sales::ElidedLabel(card);
    title->setObjectName(QStringLiteral("itemTitle"));
    title->setFont(AppFonts::poppins(kSotuvBolimiTitleSize, 600));
    setTextTone(title, TextTone::Primary);
    title->setText(item.title);
    card->row()->addWidget(title, 1);
    card->row()->addWidget(new IconView(AppIcon::ChevronRight, kSotuvBolimiChevron, TextTone::Hint, card));
    // The children let the mouse through, so a press on the emoji or title reaches the card and
    // counts as a click. The loop has to come after the last child is added.
    for (QWidget *child : card->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The item and the callback are captured by value, because the references passed in may be
    // gone when the card is clicked.
    QObject::connect(card, &QAbstractButton::clicked, card, [onOpen, item] {
        if (onOpen)
            onOpen(item);
    });
    return card;
}

QWidget *sotuvBolimiCentred(QWidget *child)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->addStretch();
    column->addWidget(child, 0, Qt::AlignHCenter);
    column->addStretch();
    return holder;
}

// The tabs keep their natural width and full labels; when they do not fit, scroll buttons appear
// instead of shortened texts.
UnderlineTabBar *categoryTabBar(QWidget *parent)
{
    auto *tabs = new UnderlineTabBar(parent);
    tabs->setExpanding(false);
    tabs->setUsesScrollButtons(true);
    tabs->setElideMode(Qt::ElideNone);
    return tabs;
}

} // namespace

// Each category gets its own two-page stack, page 0 with the empty text and page 1 with the grid,
// and these stacks are the pages behind the tabs. Passing no set turns the sold filter off, which
// is not the same as passing an empty set.
SalesCategoryTabs::SalesCategoryTabs(std::optional<QSet<QString>> soldIds, QWidget *parent)
    : QWidget(parent), m_soldIds(std::move(soldIds))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_tabs = categoryTabBar(this);
    m_tabs->setObjectName(QStringLiteral("categoryTabs"));
    m_pages = new QStackedWidget(this);
    for (int i = 0; i < kCategoryCount; ++i) {
        const SotuvBolimiCategory &category = kSotuvBolimiCategories[std::size_t(i)];
        m_tabs->addTab(QString::fromUtf8(category.label));
        auto *state = new QStackedWidget;
        QLabel *empty =
            makeLabel(QString::fromUtf8(category.empty), kSotuvBolimiEmptySize, 500, TextTone::Secondary);
        empty->setObjectName(QStringLiteral("categoryEmpty"));
        // The empty text must be the first page. rebuild() returns early while a category has had
        // no items, so the page shown at the start has to be right without it.
        state->addWidget(sotuvBolimiCentred(empty));
        auto *grid = new sales::CardGrid({kCellWidth, kSotuvBolimiListMargins, kSotuvBolimiGridGap,
                                          kSotuvBolimiGridGap, kSotuvBolimiListGap});
        grid->setObjectName(QStringLiteral("categoryGrid"));
        state->addWidget(grid);
        m_pages->addWidget(state);
        m_states[std::size_t(i)] = state;
        m_grids[std::size_t(i)] = grid;
        m_empty[std::size_t(i)] = empty;
    }
    m_tabs->setAccessibleName(QStringLiteral("Kategoriyalar"));
    column->addWidget(m_tabs);
    column->addWidget(m_pages, 1);
    // The tab bar and the stack were filled in the same loop, so the tab index can go straight to
    // the stack as a page index.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
}

// A content is listed when it is paid, its status is exactly "published" and, if there is a sold
// set, its ID is in it.
bool SalesCategoryTabs::passes(const QString &id, bool isFree, const QString &status) const
{
    if (isFree)
        return false;
    if (status != QLatin1String("published"))
        return false;
    // No set lets each ID through; an empty set lets none through, which is how the sold side
    // starts.
    return !m_soldIds || m_soldIds->contains(id);
}

// Keeps the unfiltered list, so setSoldIds() can filter again without asking the stores. The
// category is used as an array index unchecked and must be 0 to 5.
void SalesCategoryTabs::setCandidates(int category, const QList<Candidate> &candidates)
{
    m_candidates[std::size_t(category)] = candidates;
    rebuild(category);
}

// From here on the sold filter applies, even if the widget was made without a set.
void SalesCategoryTabs::setSoldIds(QSet<QString> soldIds)
{
    m_soldIds = std::move(soldIds);
    for (int i = 0; i < kCategoryCount; ++i)
        rebuild(i);
}

// Filters the kept candidates in their order and compares the result with what is listed now. A
// changed title, emoji or order counts as a difference and replaces the cards of the whole
// category.
void SalesCategoryTabs::rebuild(int category)
{
    const std::size_t at = std::size_t(category);
    QList<SaleItem> items;
    for (const Candidate &candidate : m_candidates[at])
        if (passes(candidate.item.id, candidate.isFree, candidate.status))
            items << candidate.item;
    // A store notification that changed nothing here keeps the cards (and the focus on them).
    if (items == m_items[at])
        return;
    m_items[at] = items;
    QList<QWidget *> cards;
    // The card calls back through this widget, which reads onOpen at the moment of the click, so
    // onOpen may be set or changed after the cards were made.
    for (const SaleItem &item : items)
        cards << itemCard(item, [this](const SaleItem &opened) {
            if (onOpen)
                onOpen(opened);
        });
    m_grids[at]->setCards(cards);
    m_states[at]->setCurrentIndex(items.isEmpty() ? 0 : 1);
}

// The six category tabs exist twice, under the two outer tabs. The sold side sits one level
// deeper, in a stack that shows a spinner until the IDs arrive.
SotuvBolimiScreen::SotuvBolimiScreen(ApiService &api, QWidget *parent)
    : Page({.body = Body::Fill,
            .maxWidth = QWIDGETSIZE_MAX,
            .padding = QMargins(),
            .appBar = true,
            .backArrow = true},
           parent),
      api(api)
{
    setObjectName(QStringLiteral("SotuvBolimiScreen"));
    appBar()->setTitle(QStringLiteral("Sotuv bo'limi"));
    m_outer = new UnderlineTabBar(this);
    m_outer->setObjectName(QStringLiteral("salesTabs"));
    m_outer->setAccessibleName(QStringLiteral("Sotuv bo'limi"));
    m_outer->addTab(QStringLiteral("Sotuvdagi kontentlar"));
    m_outer->addTab(QStringLiteral("Sotilgan kontentlar"));
    setHeader(m_outer);

    m_body = new QStackedWidget(this);
    // No set here: contents on sale are listed whether or not they were sold before.
    m_onSale = new SalesCategoryTabs(std::nullopt);
    m_onSale->setObjectName(QStringLiteral("onSaleTabs"));
    m_onSale->onOpen = [this](const SaleItem &item) { open(item, true); };
    m_body->addWidget(m_onSale);
    m_soldState = new QStackedWidget;
    auto *spinner = new ProgressRing(kSotuvBolimiSpinner, AppAccent::violet);
    spinner->setObjectName(QStringLiteral("soldLoading"));
    m_soldState->addWidget(sotuvBolimiCentred(spinner));
    // Starts with an empty set, so candidates that come from the stores before the IDs are kept
    // but not listed.
    m_sold = new SalesCategoryTabs(QSet<QString>());
    m_sold->setObjectName(QStringLiteral("soldTabs"));
    m_sold->onOpen = [this](const SaleItem &item) { open(item, false); };
    m_soldState->addWidget(m_sold);
    m_body->addWidget(m_soldState);
    column()->addWidget(m_body, 1);
    connect(m_outer, &QTabBar::currentChanged, m_body, &QStackedWidget::setCurrentIndex);

    // The stores are bound after both category widgets exist, because refresh() uses them without
    // a null test.
    bindStore<CourseState>(&SotuvBolimiScreen::refresh);
    bindStore<LessonState>(&SotuvBolimiScreen::refresh);
    bindStore<TestToplamState>(&SotuvBolimiScreen::refresh);
    bindStore<TestState>(&SotuvBolimiScreen::refresh);
    bindStore<JonliTestState>(&SotuvBolimiScreen::refresh);
    bindStore<PdfBookState>(&SotuvBolimiScreen::refresh);
    loadSales();
}

// Builds the six lists anew each time. A store that is not bound leaves its list empty, and the
// category then shows its empty text.
void SotuvBolimiScreen::refresh()
{
    using Candidate = SalesCategoryTabs::Candidate;
    std::array<QList<Candidate>, SalesCategoryTabs::kCategoryCount> lists;
    // A course's status goes through courseStatusName(), because the filter compares status as
    // text.
    if (const CourseState *store = bound<CourseState>())
        for (const Course &c : store->courses())
            lists[0] << Candidate{
                {c.id, QStringLiteral("kurs"), c.name, c.imageEmoji}, c.isFree, courseStatusName(c.status)};
    if (const LessonState *store = bound<LessonState>())
        for (const Lesson &l : store->lessons())
            lists[1] << Candidate{{l.id, QStringLiteral("dars"), l.name, l.emoji}, l.isFree, l.status};
    if (const TestToplamState *store = bound<TestToplamState>())
        for (const TestToplam &t : store->items())
            lists[2] << Candidate{{t.id, QStringLiteral("masala"), t.name, t.emoji}, t.isFree, t.status};
    // Tests get one fixed emoji for the whole category, as do the books below.
    if (const TestState *store = bound<TestState>())
        for (const TestItem &t : store->tests())
            lists[3] << Candidate{
                {t.id, QStringLiteral("test"), t.title, QStringLiteral("📋")}, t.isFree, t.status};
    if (const JonliTestState *store = bound<JonliTestState>())
        for (const JonliTest &j : store->items())
            lists[4] << Candidate{{j.id, QStringLiteral("jonli"), j.title, j.emoji}, j.isFree, j.status};
    if (const PdfBookState *store = bound<PdfBookState>())
        for (const PdfBook &b : store->items())
            lists[5] << Candidate{
                {b.id, QStringLiteral("book"), b.title, QStringLiteral("📖")}, b.isFree(), b.status};
    // Both sides get the same candidates; only the sold side then narrows them by ID.
    for (int i = 0; i < SalesCategoryTabs::kCategoryCount; ++i) {
        m_onSale->setCandidates(i, lists[std::size_t(i)]);
        m_sold->setCandidates(i, lists[std::size_t(i)]);
    }
}

// Shows the spinner, asks for the sold IDs and leaves the spinner whether or not the request
// succeeded.
void SotuvBolimiScreen::loadSales()
{
    m_loading = true;
    m_soldState->setCurrentIndex(0);
    // The lambda captures nothing and takes the screen and the client as parameters, because
    // parameters are copied into the coroutine's frame while captures would die with the temporary
    // lambda. The QPointer turns null if the screen is destroyed during the wait.
    [](QPointer<SotuvBolimiScreen> self, ApiService *client) -> Task<> {
        std::optional<QStringList> ids;
        try {
            ids = co_await client->getSoldContentIds();
        } catch (...) {
            // No message: the sold tab shows its empty texts.
        }
        if (!self)
            co_return;
        // Turning the list into a set drops repeated IDs. After a failure the set stays as it was,
        // empty on the first load, so no sold content is listed.
        if (ids)
            self->m_soldIds = QSet<QString>(ids->begin(), ids->end());
        self->m_loading = false;
        // The cards are rebuilt before the page is switched, so the sold tabs are already filled
        // when the spinner goes.
        self->m_sold->setSoldIds(self->m_soldIds);
        self->m_soldState->setCurrentIndex(1);
        // Emitted after a failed request too, so it means the loading is over, not that IDs were
        // received.
        emit self->soldIdsLoaded();
    }(this, &api);
}

// The sales screen gets exactly one of its two views: with sell true it shows the form, with sell
// false the buyers. Opened from here it therefore has no tabs of its own. Without a navigator the
// click does nothing.
void SotuvBolimiScreen::open(const SaleItem &item, bool sell)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new SalesScreen(item.id, item.title, item.emoji, api, sell, !sell));
}
