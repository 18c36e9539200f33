/*
 * Offers a sell form, the list of a content's buyers, or both under two tabs, and calls the API
 * service from coroutines that may outlive the screen. A view that is not offered is not built, so
 * its pointers stay null and the code that can run without it tests them. A sale goes from the
 * text field to the service and ends in an inline error or a snack bar; with both tabs it then
 * moves to the buyers and reloads them. A load writes the loading flag, the error and the list,
 * and showBuyersState() derives the visible page and the refresh button from these.
 */
#include "screens/daromad/sales_screen.h"

#include "l10n/app_localizations.h"
#include "models/date_time.h"
#include "screens/daromad/sales_cards.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/scroll_bar.h"
#include "widgets/snack_bar.h"
#include "widgets/underline_tab_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kFormWidth = 560;
constexpr QMargins kFormPadding{20, 24, 20, 24};
constexpr double kIdLabelSize = 15;
constexpr double kHelpSize = 13;
constexpr double kSalesErrorSize = 13;
constexpr int kSalesFieldGap = 12;
constexpr QMargins kSalesListMargins{16, 16, 16, 16};
constexpr int kSalesGridGap = 12;
constexpr int kSalesListGap = 10;
constexpr int kSalesSpinner = 32;
constexpr double kCartSize = 48;
constexpr double kNoBuyersSize = 14;
constexpr int kPersonIcon = 28;
constexpr double kSalesNameSize = 14;
constexpr double kSalesLineSize = 12;
constexpr int kSalesRefreshIcon = 22;
constexpr int kSaleSnackMs = 4000;

// The values are page indexes of the buyers stack and also index the names in buyersState(), so
// the order here, in buildBuyersView() and in that table must agree.
enum BuyersState { Loading, Failed, Empty, List };

// Equal stretches above and below keep the content in the vertical middle. The holder has no
// parent here; the stack that receives it becomes its owner.
QWidget *salesCentred(QWidget *child, QWidget *second = nullptr)
{
    auto *holder = new QWidget;
    auto *column = new QVBoxLayout(holder);
    column->addStretch();
    column->addWidget(child, 0, Qt::AlignHCenter);
    if (second)
        column->addWidget(second, 0, Qt::AlignHCenter);
    column->addStretch();
    return holder;
}

// A buyer without a name is shown as "Noma'lum", and one without a display ID keeps the "ID: "
// line with nothing after it, so each card has the same three labels.
QWidget *buyerCard(const ContentBuyer &buyer)
{
    auto *card = new SurfaceCard;
    card->setObjectName(QStringLiteral("buyerCard"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new IconView(AppIcon::Person, kPersonIcon, TextTone::Accent, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = makeLabel(buyer.studentName.value_or(QStringLiteral("Noma'lum")), kSalesNameSize, 700,
                             TextTone::Primary, card);
    name->setObjectName(QStringLiteral("buyerName"));
    name->setWordWrap(true);
    texts->addWidget(name);
    QLabel *id = makeLabel(QStringLiteral("ID: ") + buyer.studentDisplayId.value_or(QString()),
                           kSalesLineSize, 400, TextTone::Secondary, card);
    id->setObjectName(QStringLiteral("buyerId"));
    texts->addWidget(id);
    // A sale without a time keeps an empty line, so the cards of a row stay one height.
    QLabel *time = makeLabel(SalesScreen::fmtDate(buyer.soldAt.value_or(QString())), kSalesLineSize, 400,
                             TextTone::Hint, card);
    time->setObjectName(QStringLiteral("buyerTime"));
    // The height is taken from the label's own font, so the reserved line follows a change of the
    // text size.
    time->setMinimumHeight(time->fontMetrics().height());
    texts->addWidget(time);
    row->addLayout(texts, 1);
    card->column()->addLayout(row);
    card->setAccessibleName(name->text());
    return card;
}

} // namespace

// The views are added in tab order: with both flags set, page 0 is the sell form and page 1 the
// buyers, so a tab index serves as a page index. With one view the stack holds a single page and
// there is no tab bar.
SalesScreen::SalesScreen(QString contentId, QString title, QString emoji, ApiService &api, bool showSell,
                         bool showBuyers, QWidget *parent)
    : Page({.body = Body::Fill,
            .maxWidth = QWIDGETSIZE_MAX,
            .padding = QMargins(),
            .appBar = true,
            .backArrow = true},
           parent),
      contentId(std::move(contentId)), title(std::move(title)), emoji(std::move(emoji)), showSell(showSell),
      showBuyers(showBuyers), m_api(api)
{
    setObjectName(QStringLiteral("SalesScreen"));
    appBar()->setTitle(bothTabs()   ? QStringLiteral("Sotuv bo'limi")
                       : showBuyers ? QStringLiteral("Sotib olgan xaridorlar")
                                    : QStringLiteral("Sotish"));
    // The parameters of the same names were moved from in the initialiser list, so the members
    // must be read through this->.
    appBar()->setSubtitle(this->emoji + QStringLiteral("  ") + this->title);
    // Made whatever the flags are, because showBuyersState() and retranslate() use it without a
    // null test.
    m_refresh = new IconButton(AppIcon::Refresh, kSalesRefreshIcon, this);
    m_refresh->setObjectName(QStringLiteral("buyersRefresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { loadBuyers(); });
    appBar()->addAction(m_refresh);

    m_views = new QStackedWidget(this);
    // With both flags off the sell form is still built, so the stack always has a page.
    if (showSell || !showBuyers) {
        m_sellView = buildSellView();
        m_views->addWidget(m_sellView);
    }
    if (showBuyers) {
        m_buyersView = buildBuyersView();
        m_views->addWidget(m_buyersView);
    }
    if (bothTabs()) {
        m_tabs = new UnderlineTabBar(this);
        m_tabs->setObjectName(QStringLiteral("salesTabs"));
        m_tabs->setAccessibleName(QStringLiteral("Sotish / Sotib olgan xaridorlar"));
        m_tabs->addTab(QStringLiteral("Sotish"));
        m_tabs->addTab(QStringLiteral("Sotib olgan xaridorlar"));
        setHeader(m_tabs);
        // Connected after both tabs are in, because QTabBar reports a current change when its
        // first tab is added. The refresh button depends on the current tab, so a switch also
        // recomputes it.
        connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
            m_views->setCurrentIndex(index);
            showBuyersState();
        });
    }
    column()->addWidget(m_views, 1);
    // The ID label and the sell button get their texts only here, so this has to follow the
    // building of the views.
    retranslate();
    // A sell-only screen needs this call too: it hides the refresh button there, and no load
    // follows to do it.
    showBuyersState();
    if (showBuyers)
        loadBuyers();
}

// Sets the ID label, the field, the error label and the button together, so sell() can test
// m_input alone and then rely on the others.
QWidget *SalesScreen::buildSellView()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("sellView"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBar(new ThemedScrollBar(scroll));
    scroll->viewport()->setAutoFillBackground(false);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSalesFieldGap);
    m_idLabel = makeLabel(QString(), kIdLabelSize, 700, TextTone::Primary, form);
    m_idLabel->setObjectName(QStringLiteral("buyerIdLabel"));
    column->addWidget(m_idLabel);
    QLabel *help = makeLabel(QStringLiteral("O'quvchi profilida ko'rsatilgan ID raqamini kiriting."),
                             kHelpSize, 400, TextTone::Secondary, form);
    help->setObjectName(QStringLiteral("buyerIdHelp"));
    help->setWordWrap(true);
    column->addWidget(help);
    m_input = new AppTextField(AppIcon::Person, form);
    m_input->setObjectName(QStringLiteral("buyerIdField"));
    m_input->setHint(QStringLiteral("Masalan: 123456789"));
    m_input->edit()->setObjectName(QStringLiteral("buyerIdInput"));
    // The hints only steer an on-screen keyboard towards digits. Letters can still be entered, and
    // sell() sends whatever is left after trimming.
    m_input->edit()->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    column->addWidget(m_input);
    m_sellError = makeLabel(QString(), kSalesErrorSize, 500, TextTone::Red, form);
    m_sellError->setObjectName(QStringLiteral("sellError"));
    m_sellError->setWordWrap(true);
    m_sellError->hide();
    column->addWidget(m_sellError);
    column->addSpacing(4);
    m_sell = new GradientButton(form);
    m_sell->setObjectName(QStringLiteral("sellButton"));
    m_sell->setFill(AppAccent::green);
    connect(m_sell, &QAbstractButton::clicked, this, [this] { sell(); });
    column->addWidget(m_sell);
    column->addStretch();
    auto *center = new ResponsiveCenter(form, kFormWidth, kFormPadding);
    center->setAutoFillBackground(false);
    scroll->setWidget(center);
    return scroll;
}

QWidget *SalesScreen::buildBuyersView()
{
    m_buyersStates = new QStackedWidget;
    m_buyersStates->setObjectName(QStringLiteral("buyersView"));
    auto *spinner = new ProgressRing(kSalesSpinner, AppAccent::violet);
    spinner->setObjectName(QStringLiteral("buyersLoading"));
    // Pages go in by ascending index, since insertWidget() appends when the index is past the end;
    // another order would shift pages away from their enum values. Loading comes first and is
    // therefore the page shown at the start.
    m_buyersStates->insertWidget(Loading, salesCentred(spinner));
    m_buyersErrorLabel = makeLabel(QString(), kNoBuyersSize, 500, TextTone::Red);
    m_buyersErrorLabel->setObjectName(QStringLiteral("buyersError"));
    m_buyersStates->insertWidget(Failed, salesCentred(m_buyersErrorLabel));
    QLabel *cart = makeLabel(QStringLiteral("🛒"), kCartSize, 400, TextTone::Primary);
    QLabel *none =
        makeLabel(QStringLiteral("Hali hech kim sotib olmagan"), kNoBuyersSize, 500, TextTone::Secondary);
    none->setObjectName(QStringLiteral("noBuyers"));
    m_buyersStates->insertWidget(Empty, salesCentred(cart, none));
    // In order: a least cell width of 340, the margins, 12 between cards and 12 between rows in a
    // wide window, and 10 in the single column.
    m_grid =
        new sales::CardGrid({kCellWidth, kSalesListMargins, kSalesGridGap, kSalesGridGap, kSalesListGap});
    m_grid->setObjectName(QStringLiteral("buyersGrid"));
    m_buyersStates->insertWidget(List, m_grid);
    return m_buyersStates;
}

void SalesScreen::retranslate()
{
    // A buyers-only screen has no form, so the label and the button may be null here.
    if (m_idLabel)
        m_idLabel->setText(tr2(this, QStringLiteral("Xaridor ID si"), QStringLiteral("Buyer ID")));
    if (m_sell) {
        m_sell->setText(tr2(this, QStringLiteral("Sotish"), QStringLiteral("Sell")));
        m_sell->setAccessibleName(m_sell->text());
    }
    m_refresh->setAccessibleName(tr2(this, QStringLiteral("Yangilash"), QStringLiteral("Refresh")));
}

QLineEdit *SalesScreen::idInput() const
{
    return m_input ? m_input->edit() : nullptr;
}

QString SalesScreen::buyersState() const
{
    if (!m_buyersStates)
        return QString();
    static const char *const names[] = {"loading", "error", "empty", "list"};
    return QString::fromLatin1(names[m_buyersStates->currentIndex()]);
}

// The stored time is moved to the local zone before it is split. A local 5 March 2024, 9:07 gives
// "05.03.2024  09:07": day, month, hour and minute are padded to two digits, the year is not.
QString SalesScreen::fmtDate(const QString &text)
{
    const std::optional<DateTime> parsed = DateTime::parse(text);
    if (!parsed)
        return text;
    const DateTime local = parsed->toLocal();
    const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return two(local.day()) + QLatin1Char('.') + two(local.month()) + QLatin1Char('.') +
           QString::number(local.year()) + QStringLiteral("  ") + two(local.hour()) + QLatin1Char(':') +
           two(local.minute());
}

// Uses m_sell untested, which holds because sell() has already returned when there is no form.
void SalesScreen::setSelling(bool selling)
{
    m_selling = selling;
    m_sell->setBusy(selling);
    m_sell->setEnabled(!selling);
}

// The early exits, which are no form, a sale already running, an empty ID or no busy hold, send
// nothing and do not emit saleFinished(). That signal comes after a success or a failure alike, if
// the screen is still shown.
Task<> SalesScreen::sell()
{
    QPointer<SalesScreen> self(this);
    if (!m_input || m_selling)
        co_return;
    const QString code = m_input->edit()->text().trimmed();
    if (code.isEmpty()) {
        m_sellError->setText(QStringLiteral("Xaridor ID sini kiriting"));
        m_sellError->show();
        co_return;
    }
    // Taken before setSelling(true), so without a hold the button stays as it was.
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    if (!hold)
        co_return;
    setSelling(true);
    m_sellError->clear();
    m_sellError->hide();
    ApiService *client = &m_api;
    // Carries the error text out of the catch block, so both outcomes pass the same check and
    // unlocking before they part.
    std::optional<QString> failure;
    try {
        co_await client->sellContent(contentId, code);
    } catch (const std::exception &) {
        failure = errorText(std::current_exception());
    }
    // A reply after the screen closed changes nothing.
    if (!isStillShown(self))
        co_return;
    // The form is unlocked before the outcome is shown, so it can be used again after a failure as
    // well as after a success.
    hold.release();
    setSelling(false);
    if (failure) {
        QString message = *failure;
        // Drops everything up to the first "):". In a message such as "Error (400): Topilmadi" it
        // is found at 10, so the text from 12 on, trimmed, leaves "Topilmadi". A message without
        // it is shown whole.
        const qsizetype at = message.indexOf(QStringLiteral("):"));
        if (at >= 0)
            message = message.mid(at + 2).trimmed();
        m_sellError->setText(message);
        m_sellError->show();
        emit saleFinished();
        co_return;
    }
    // Only a success empties the field; after a failure the ID stays for another try.
    m_input->edit()->clear();
    showSnackBar(this, QStringLiteral("Kontent muvaffaqiyatli sotildi ✅"), AppAccent::green, kSaleSnackMs);
    if (bothTabs()) {
        // The tab change runs showBuyersState() on the old list, then the load puts up the spinner
        // and asks for the list again.
        m_tabs->setCurrentIndex(1);
        loadBuyers();
    }
    emit saleFinished();
}

Task<> SalesScreen::loadBuyers()
{
    QPointer<SalesScreen> self(this);
    if (!showBuyers)
        co_return;
    // Numbers this load so that overlapping ones settle on the latest. If load 2 starts while load
    // 1 waits, the first reply sees 2 instead of 1 and leaves without touching the loading flag,
    // so the spinner stays until the second reply.
    const int load = ++m_buyersLoad;
    m_buyersLoading = true;
    m_buyersError.reset();
    showBuyersState();
    ApiService *client = &m_api;
    // Stays empty when the request or the parsing throws, which keeps a failed load apart from a
    // reply with no buyers.
    std::optional<QList<ContentBuyer>> rows;
    try {
        const json::Json reply = co_await client->getContentBuyers(contentId);
        rows = ContentBuyer::listFromJson(reply);
    } catch (const std::exception &) {
    }
    // A closed screen, or a later load started meanwhile: this reply is not the one to show.
    if (!isStillShown(self) || self->m_buyersLoad != load)
        co_return;
    m_buyersLoading = false;
    if (rows) {
        // The list and its cards are replaced together. A failed load leaves both as they were,
        // hidden behind the error page.
        m_buyers = std::move(*rows);
        QList<QWidget *> cards;
        for (const ContentBuyer &buyer : std::as_const(m_buyers))
            cards << buyerCard(buyer);
        m_grid->setCards(cards);
    } else {
        m_buyersError = QStringLiteral("Yuklab bo'lmadi");
    }
    showBuyersState();
    emit buyersFinished();
}

// Loading outranks an error, and an error outranks the list, so buyers kept from an earlier load
// do not show through a failed reload.
void SalesScreen::showBuyersState()
{
    if (!m_buyersStates) {
        m_refresh->hide();
        return;
    }
    BuyersState state = List;
    if (m_buyersLoading)
        state = Loading;
    else if (m_buyersError)
        state = Failed;
    else if (m_buyers.isEmpty())
        state = Empty;
    if (m_buyersError)
        m_buyersErrorLabel->setText(*m_buyersError);
    m_buyersStates->setCurrentIndex(state);
    // m_tabs exists only with both views, so bothTabs() has to be tested first. With the buyers
    // view alone it counts as shown.
    const bool buyersShown = !bothTabs() || m_tabs->currentIndex() == 1;
    m_refresh->setVisible(state == List && buyersShown);
}

void SalesScreen::keyPressEvent(QKeyEvent *event)
{
    // F5 follows the button's visibility, so it reloads only while a filled buyers list is in
    // view; otherwise the key goes on to the page.
    if (event->key() == Qt::Key_F5 && m_refresh->isVisible()) {
        loadBuyers();
        return;
    }
    Page::keyPressEvent(event);
}
