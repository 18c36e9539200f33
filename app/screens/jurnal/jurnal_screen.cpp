/*
 * Shows the user's groups as a searchable grid of cards, with separate views for loading, offline
 * and no groups yet. The constructor builds the four views once, and showView() makes just one of
 * them visible. The groups belong to GuruhState: reload() asks the store to load, while refresh(),
 * which is bound to the store, reads its state, picks the view and filters by m_query. refresh()
 * passes the matches to rebuildCards(), whose row builder makes the cards and adds them to
 * m_cards, and placeCards() arranges them whenever the column count changes.
 */
#include "screens/jurnal/jurnal_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/guruh_actions.h"
#include "screens/jurnal/guruh_card.h"
#include "screens/jurnal/guruh_look.h"
#include "screens/jurnal/sinf_screen.h"
#include "state/guruh_state.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/lazy_rows.h"
#include "widgets/long_press.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include "async/task.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kJurnalSpacing = 14;
constexpr int kPlaceholderHeight = 80;
constexpr int kPlaceholderRadius = 18;
constexpr int kJurnalSpinner = 18;
constexpr int kJurnalNoticeRadius = 14;
constexpr double kJurnalNoticeTint = 0.12;
constexpr double kNoticeBorder = 0.4;
constexpr int kJurnalNoticeIcon = 20;
constexpr int kNoMatchIcon = 48;
constexpr int kJurnalActionIcon = 18;
constexpr int kCreateWidth = 220;

// A small text button in the brand colour with a leading icon.
class IconTextButton : public QAbstractButton {
public:
    IconTextButton(AppIcon icon, QWidget *parent) : QAbstractButton(parent), m_icon(icon)
    {
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // Measures with the same font that paintEvent() draws with; the two must change together.
        // The 26 extra pixels are 8 before the icon, 6 between icon and text and 12 after the
        // text, so a text 80 wide needs 80 + 18 + 26 = 124.
        const QFontMetrics metrics(AppFonts::poppins(14, 600));
        return QSize(metrics.horizontalAdvance(text()) + kJurnalActionIcon + 26, 36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isDown() || underMouse()) {
            painter.setPen(Qt::NoPen);
            // A pressed button gets twice the tint of a hovered one, and at rest there is no fill.
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, isDown() ? 0.16 : 0.08));
            painter.drawRoundedRect(QRectF(rect()), 10, 10);
        }
        const QRectF iconBox(8, (height() - kJurnalActionIcon) / 2.0, kJurnalActionIcon, kJurnalActionIcon);
        paintIcon(painter, m_icon, iconBox, AppAccent::violet, true);
        painter.setPen(AppAccent::violet);
        painter.setFont(AppFonts::poppins(14, 600));
        // The icon box ends at 8 + 18 = 26, so the text starts at 32.
        painter.drawText(rect().adjusted(int(iconBox.right()) + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }

private:
    AppIcon m_icon;
};

// A grey block where a group card will stand.
class JurnalPlaceholder : public QWidget {
public:
    explicit JurnalPlaceholder(QWidget *parent) : QWidget(parent) { setFixedHeight(kPlaceholderHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).accentSoft);
        painter.drawRoundedRect(QRectF(rect()), kPlaceholderRadius, kPlaceholderRadius);
    }
};

// The amber notice over a list that may be stale.
class Notice : public QWidget {
public:
    explicit Notice(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(AppAccent::withOpacity(AppAccent::amber, kNoticeBorder), 1));
        painter.setBrush(AppAccent::withOpacity(AppAccent::amber, kJurnalNoticeTint));
        // The half-pixel inset puts the centre line of the 1 pixel border inside the widget; on
        // the bare rectangle half of the border would be cut off.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kJurnalNoticeRadius,
                                kJurnalNoticeRadius);
    }
};

} // namespace

JurnalScreen::JurnalScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .tabBarRoom = true, .appBar = true}, parent)
{
    setObjectName(QStringLiteral("JurnalScreen"));
    column()->setSpacing(kJurnalSpacing);
    m_title = appBar()->title();
    m_title->setObjectName(QStringLiteral("jurnalTitle"));

    m_refresh = new IconButton(AppIcon::Refresh, 22, this);
    m_refresh->setObjectName(QStringLiteral("jurnalRefresh"));
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
    appBar()->addAction(m_refresh);
    connect(m_refresh, &QAbstractButton::clicked, this, &JurnalScreen::reload);
    auto *newGroup = new IconTextButton(AppIcon::Add, this);
    newGroup->setObjectName(QStringLiteral("jurnalNewGroup"));
    m_newGroup = newGroup;
    appBar()->addAction(m_newGroup);
    connect(m_newGroup, &QAbstractButton::clicked, this, &JurnalScreen::showAddGuruhDialog);

    // Loading.
    m_loading = new QWidget(this);
    m_loading->setObjectName(QStringLiteral("jurnalLoading"));
    auto *loading = new QVBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(kGap);
    auto *spinRow = new QHBoxLayout;
    spinRow->addStretch();
    spinRow->addWidget(new ProgressRing(kJurnalSpinner, AppAccent::violet, m_loading));
    m_loadingText = new TextLabel(m_loading);
    AppTextStyles::apply(m_loadingText, TextStyleName::Body2);
    spinRow->addWidget(m_loadingText);
    spinRow->addStretch();
    loading->addLayout(spinRow);
    m_loadingHint = new TextLabel(m_loading);
    m_loadingHint->setObjectName(QStringLiteral("jurnalLoadingHint"));
    m_loadingHint->setAlignment(Qt::AlignHCenter);
    AppTextStyles::apply(m_loadingHint, TextStyleName::Caption);
    loading->addWidget(m_loadingHint);
    for (int i = 0; i < kPlaceholders; ++i)
        loading->addWidget(new JurnalPlaceholder(m_loading));
    // The four views share this column and are never shown together, so their order in it does not
    // show.
    column()->addWidget(m_loading);

    // Offline.
    m_offline = new EmptyState(AppIcon::WifiOff, this);
    m_offline->setObjectName(QStringLiteral("jurnalOffline"));
    m_offline->setColor(AppAccent::amber);
    column()->addWidget(m_offline);

    // Empty.
    m_emptyView = new QWidget(this);
    m_emptyView->setObjectName(QStringLiteral("jurnalEmpty"));
    auto *empty = new QVBoxLayout(m_emptyView);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->addStretch();
    m_empty = new EmptyState(AppIcon::School, m_emptyView);
    empty->addWidget(m_empty);
    auto *create = new GradientButton(m_emptyView);
    create->setObjectName(QStringLiteral("jurnalCreateFirst"));
    create->setFixedWidth(kCreateWidth);
    m_createFirst = create;
    empty->addSpacing(kGap);
    empty->addWidget(create, 0, Qt::AlignHCenter);
    empty->addStretch();
    connect(create, &QAbstractButton::clicked, this, &JurnalScreen::showAddGuruhDialog);
    column()->addWidget(m_emptyView);

    // List.
    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("jurnalList"));
    auto *list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(kJurnalSpacing);
    m_notice = new Notice(m_list);
    m_notice->setObjectName(QStringLiteral("jurnalStaleNotice"));
    auto *notice = new QHBoxLayout(m_notice);
    notice->setContentsMargins(14, 12, 14, 12);
    notice->setSpacing(10);
    auto *cloud = new IconView(AppIcon::CloudOff, kJurnalNoticeIcon, TextTone::Primary, m_notice);
    cloud->setColor(AppAccent::amber);
    notice->addWidget(cloud, 0, Qt::AlignTop);
    m_noticeText = new TextLabel(m_notice);
    m_noticeText->setWordWrap(true);
    m_noticeText->setText(
        QStringLiteral("Internet bilan ulanishda muammo. Oxirgi saqlangan ma'lumotlar ko'rsatilmoqda."));
    AppTextStyles::apply(m_noticeText, TextStyleName::Body2);
    notice->addWidget(m_noticeText, 1);
    list->addWidget(m_notice);

    m_search = new AppTextField(AppIcon::Search, m_list);
    m_search->setObjectName(QStringLiteral("jurnalSearch"));
    m_search->setHint(QStringLiteral("Guruh qidirish..."));
    m_clear = new IconButton(AppIcon::Clear, 18, m_search);
    m_clear->setObjectName(QStringLiteral("jurnalSearchClear"));
    m_clear->setAccessibleName(tr2(this, QStringLiteral("Tozalash"), QStringLiteral("Clear")));
    m_search->setTrailing(m_clear);
    m_clear->hide();
    // Emptying the field emits textChanged, which runs setQuery(), so the filter and this button
    // are reset there and not here.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_search->edit()->clear(); });
    connect(m_search->edit(), &QLineEdit::textChanged, this, &JurnalScreen::setQuery);
    list->addWidget(m_search);

    m_count = new TextLabel(m_list);
    m_count->setObjectName(QStringLiteral("jurnalCount"));
    AppTextStyles::apply(m_count, TextStyleName::Caption);
    list->addWidget(m_count);

    m_noMatch = new QWidget(m_list);
    m_noMatch->setObjectName(QStringLiteral("jurnalNoMatch"));
    auto *noMatch = new QVBoxLayout(m_noMatch);
    noMatch->setContentsMargins(0, 32, 0, 32);
    noMatch->addWidget(new IconView(AppIcon::SearchOff, kNoMatchIcon, TextTone::Hint, m_noMatch), 0,
                       Qt::AlignHCenter);
    m_noMatchText = new TextLabel(m_noMatch);
    m_noMatchText->setObjectName(QStringLiteral("jurnalNoMatchText"));
    // The label repeats what the user typed, so it must not be read as markup.
    m_noMatchText->setTextFormat(Qt::PlainText);
    m_noMatchText->setWordWrap(true);
    m_noMatchText->setAlignment(Qt::AlignHCenter);
    AppTextStyles::apply(m_noMatchText, TextStyleName::Body2);
    noMatch->addWidget(m_noMatchText);
    list->addWidget(m_noMatch);

    m_grid = new QWidget(m_list);
    m_grid->setObjectName(QStringLiteral("jurnalCards"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(kGap);
    list->addWidget(m_grid);
    m_rows = new LazyRows(m_grid);
    // The column count depends on the grid's own width, which can change after the screen's
    // resizeEvent() has run, so the grid's resizes are watched too.
    m_grid->installEventFilter(this);
    column()->addWidget(m_list);
    column()->addStretch();

    retranslate();
    // Gives the screen a definite view until there is a store, since refresh() changes nothing
    // without one. Binding comes after all the widgets are made because refresh() uses many of
    // them.
    showView(View::Loading);
    bindStore<GuruhState>(&JurnalScreen::refresh);
    // After the tab's first frame, with the store of the set it first sits under.
    whenBound<GuruhState>([this](GuruhState &) {
        // The callback runs later, when the screen may already be gone, so it holds a guarded
        // pointer and not a bare `this`.
        QPointer<JurnalScreen> self(this);
        Navigator::afterFrame(this, [self] {
            if (self)
                self->reload();
        });
    });
}

QAbstractButton *JurnalScreen::refreshButton() const
{
    return m_refresh;
}

QString JurnalScreen::fmtDateTime(const DateTime &value)
{
    return formatDayMonthYear(value, MonthNames::journal(), true);
}

void JurnalScreen::retranslate()
{
    // The count and no-match lines are not set here, as refresh() writes them from the current
    // list and query.
    appBar()->setTitle(tr2(this, QStringLiteral("Jurnal"), QStringLiteral("Journal")));
    m_newGroup->setText(tr2(this, QStringLiteral("Yangi guruh"), QStringLiteral("New group")));
    m_newGroup->setAccessibleName(m_newGroup->text());
    // sizeHint() depends on the text, so the title bar has to ask for the width again.
    m_newGroup->updateGeometry();
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
    m_loadingText->setText(QStringLiteral("Jurnal yuklanmoqda..."));
    m_loadingHint->setText(tr2(this, QStringLiteral("Yangilash uchun pastga swipe qiling"),
                               QStringLiteral("Swipe down to refresh")));
    m_offline->setTitle(QStringLiteral("Internetga ulang va sahifani yangilang"));
    m_offline->setLine(QStringLiteral("Ma'lumotlarni yuklash uchun pastga swipe qiling"));
    m_empty->setTitle(tr2(this, QStringLiteral("Sizda hali guruhlar mavjud emas"),
                          QStringLiteral("You don't have any groups yet")));
    m_empty->setLine(QStringLiteral("Birinchi guruhni yarating"));
    m_createFirst->setText(QStringLiteral("+  Guruh yaratish"));
    m_createFirst->setAccessibleName(QStringLiteral("Guruh yaratish"));
}

// Only starts the load and returns nothing; the result is read from the store in refresh().
// Without a store it does nothing.
void JurnalScreen::reload()
{
    if (GuruhState *store = bound<GuruhState>())
        store->load();
}

void JurnalScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        reload();
        return;
    }
    Page::keyPressEvent(event);
}

void JurnalScreen::setQuery(const QString &text)
{
    // Kept in lower case and trimmed, the form refresh() compares with: " 7A " becomes "7a".
    // Blanks alone count as no query, so the whole list stays and the clear button is hidden.
    m_query = text.toLower().trimmed();
    m_clear->setVisible(!m_query.isEmpty());
    refresh();
}

void JurnalScreen::showView(View view)
{
    m_view = view;
    m_loading->setVisible(view == View::Loading);
    m_offline->setVisible(view == View::Offline);
    m_emptyView->setVisible(view == View::Empty);
    m_list->setVisible(view == View::List);
    // The offline and empty views stand centred in the full height.
    const int height = scrollArea() ? scrollArea()->viewport()->height() - 2 * kDefaultPadding : 0;
    // A view that is not shown goes back to a minimum of 0, so a height from an earlier call does
    // not linger.
    m_offline->setMinimumHeight(view == View::Offline ? std::max(0, height) : 0);
    m_emptyView->setMinimumHeight(view == View::Empty ? std::max(0, height) : 0);
}

void JurnalScreen::refresh()
{
    GuruhState *store = bound<GuruhState>();
    if (!store)
        return;
    const QList<Guruh> &items = store->items();
    // The order of the tests matters. Groups in hand win over an error, so a saved list is shown
    // even when loading failed. "No groups yet" appears only when the store confirms it. Otherwise
    // offline needs all three: an error, no load done and nothing from the cache. An error with
    // loadedOnce() true, for example, still gives the loading view.
    if (!items.isEmpty())
        showView(View::List);
    else if (store->isConfirmedEmpty())
        showView(View::Empty);
    else if (!store->hasError() || store->loadedOnce() || store->loadedFromCache())
        showView(View::Loading);
    else
        showView(View::Offline);
    if (m_view != View::List) {
        // Drops the cards, so none from an earlier list remain behind another view.
        rebuildCards({});
        return;
    }
    // Reached only with groups to show, so an error here means the list may be out of date and not
    // that it is missing.
    m_notice->setVisible(store->hasError());
    QList<Guruh> shown;
    for (const Guruh &guruh : items)
        if (m_query.isEmpty() || guruh.name.toLower().contains(m_query))
            shown.append(guruh);
    // Without a query the line counts all groups, for example "12 ta guruh"; with one it counts
    // the matches, for example "3 ta natija".
    m_count->setText(m_query.isEmpty() ? QString::number(items.size()) + QStringLiteral(" ta guruh")
                                       : QString::number(shown.size()) + QStringLiteral(" ta natija"));
    // The full list is not empty at this point, so nothing to show means that the query ruled out
    // every group.
    m_noMatch->setVisible(shown.isEmpty());
    m_noMatchText->setText(QLatin1Char('"') + m_query + QLatin1Char('"') +
                           QStringLiteral(" bo'yicha guruh topilmadi"));
    rebuildCards(shown);
}

void JurnalScreen::rebuildCards(const QList<Guruh> &shown)
{
    // A click or a long press on a card may still be under way when its replacement is due, so the
    // card is hidden at once and deleted after the event.
    for (GuruhCard *card : std::as_const(m_cards)) {
        m_gridLayout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    m_grid->setVisible(!shown.isEmpty());
    m_columns = 0; // forces placement
    // m_cards is empty here, so this call just works out m_columns and the column stretches. It
    // must come before reset(), because the row builder places cards by m_columns.
    placeCards();
    QPointer<JurnalScreen> self(this);
    // The builder owns a copy of the filtered list, as it may be called after the store's list has
    // changed. It has to be called with rising indexes from 0: placeCards() uses a card's position
    // in m_cards as its place in the grid, and that must equal the index given here.
    m_rows->reset(int(shown.size()), [this, self, shown](int index) {
        const Guruh &guruh = shown.at(index);
        auto *card = new GuruhCard(guruh, fmtDateTime(guruh.createdAt), m_grid);
        // The group is captured by value, so the click does not depend on the list it was read
        // from.
        connect(card, &QAbstractButton::clicked, this, [this, guruh] { openSinf(guruh); });
        auto *longPress = new LongPress(card);
        connect(longPress, &LongPress::triggered, this, [self, guruh] {
            if (self)
                showGuruhActions(self, guruh);
        });
        m_cards.append(card);
        const int columns = std::max(m_columns, 1);
        // Cards fill the grid row by row: with 2 columns, index 5 goes to row 2, column 1, both
        // counted from 0. The lower limit of 1 above prevents a division by zero.
        m_gridLayout->addWidget(card, index / columns, index % columns);
    });
}

void JurnalScreen::placeCards()
{
    // Before its first layout the grid may have no width yet, so the width of the page's column
    // stands in for it.
    const int width = m_grid->width() > 0 ? m_grid->width() : columnWidget()->width();
    const int columns = isDesktopWidth(this) ? responsiveColumnCount(2, width, kCardWidth) : 1;
    // Runs at every resize, so it stops here unless the number of columns really changes.
    // rebuildCards() sets m_columns to 0 to get past this.
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (GuruhCard *card : std::as_const(m_cards))
        m_gridLayout->removeWidget(card);
    // QGridLayout keeps its column count when cards leave. Going from 3 columns to 2, the third
    // would keep its stretch and take a share of the width while empty.
    for (int i = 0; i < m_gridLayout->columnCount(); ++i)
        m_gridLayout->setColumnStretch(i, 0);
    for (int i = 0; i < m_cards.size(); ++i)
        m_gridLayout->addWidget(m_cards[i], i / columns, i % columns);
    for (int i = 0; i < columns; ++i)
        m_gridLayout->setColumnStretch(i, 1);
}

bool JurnalScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is only observed; the event still goes to the base class, whose answer decides
    // whether the grid receives it.
    if (watched == m_grid && event->type() == QEvent::Resize)
        placeCards();
    return Page::eventFilter(watched, event);
}

void JurnalScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    // The view stays the same; the call works out again the minimum height of the offline and
    // empty views, which follows the viewport.
    showView(m_view);
    placeCards();
}

void JurnalScreen::openSinf(const Guruh &guruh)
{
    // The screen is created only when there is a navigator to take it, so none is left without an
    // owner.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new SinfScreen(guruh));
}

void JurnalScreen::showAddGuruhDialog()
{
    // The lambda captures nothing and takes the screen as a parameter. A parameter is copied into
    // the coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<JurnalScreen> self) -> Task<> {
        const std::optional<QString> name = co_await showGuruhNameDialog(
            self, tr2(self, QStringLiteral("Yangi guruh"), QStringLiteral("New group")), QString());
        // No name means there is nothing to create. The screen may also have gone while the dialog
        // was open, so it is checked before use.
        if (!name || !self)
            co_return;
        // Looked up after the dialog and not before it, so that the group goes to the store bound
        // at that moment.
        GuruhState *store = self->bound<GuruhState>();
        if (!store)
            co_return;
        const Outcome<Guruh> made = co_await store->addGuruh(*name);
        // The request is a second wait, so the screen has to be checked again.
        if (!self)
            co_return;
        // The value is read only on success and the error only on failure. A new group is opened
        // at once; this code does not add it to the list itself.
        if (made.ok())
            self->openSinf(*made.value);
        else
            showSnackBar(self, QStringLiteral("Xato: ") + *made.error, AppAccent::red, kErrorSnackMs);
    }(this);
}
