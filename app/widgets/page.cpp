/*
 * Builds the widget skeleton of a page, keeps its bindings to stores current while the tree around
 * it changes, and decides when the page may be left. The constructor lays out the bar and the body
 * and then watches the ancestors; a later change of parent among them goes through `eventFilter`
 * to a new search for the nest and a rebind. A store's notification arrives in `queueRefresh`,
 * which runs the refresh at once or leaves it to `closeRefreshBurst`. Back arrow, keys and mouse
 * meet in `goBack`, where the busy state taken through `holdBusy` has its say.
 */
#include "widgets/page.h"

#include "utils/responsive.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/nav_bar.h"
#include "widgets/navigator.h"
#include "widgets/scroll_bar.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Climbs from the widget itself to the root, looking only at nests that are direct children of
// each step, so a nest inside a sibling's subtree is not found. A nest without the type does not
// end the climb; where two have it, the nearer one wins.
QObject *lookUp(const QWidget *widget, const std::type_info &type)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nest = w->findChild<ProviderNest *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (QObject *found = nest->findObject(type))
                return found;
        }
    }
    return nullptr;
}

} // namespace

Page::Page(const Options &options, QWidget *parent) : QWidget(parent), m_options(options)
{
    accessible::install();
    setThemeRole(this, options.role);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_outer->setSpacing(0);
    if (options.appBar) {
        m_appBar = new AppBar(options.backArrow, this);
        m_outer->addWidget(m_appBar);
        connect(m_appBar, &AppBar::backRequested, this, &Page::goBack);
    }

    m_columnWidget = new QWidget;
    m_columnWidget->setObjectName(QStringLiteral("pageColumn"));
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    switch (options.body) {
    case Body::Column:
        m_center = new ResponsiveCenter(m_columnWidget, options.maxWidth, options.padding, this);
        m_outer->addWidget(m_center);
        // Takes the height left over, which holds the column at the top; a footer is added after
        // it and so lands at the foot.
        m_outer->addStretch();
        break;
    case Body::Scroll:
        m_scroll = new QScrollArea(this);
        m_scroll->setWidgetResizable(true);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setVerticalScrollBar(new ThemedScrollBar(m_scroll));
        m_scroll->viewport()->setAutoFillBackground(false);
        m_center = new ResponsiveCenter(m_columnWidget, options.maxWidth, options.padding);
        m_scroll->setWidget(m_center);
        // Must follow `setWidget`, which turns the background fill on for the widget it is given.
        m_center->setAutoFillBackground(false);
        m_outer->addWidget(m_scroll, 1);
        break;
    case Body::Fill: {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(options.padding);
        row->addStretch(0);
        m_columnWidget->setParent(this);
        // The maximum counts the padding: 1100 with 20 at either side leaves 1060 for the column.
        // The floor of 0 covers padding wider than the maximum.
        m_columnWidget->setMaximumWidth(
            std::max(0, options.maxWidth - options.padding.left() - options.padding.right()));
        row->addWidget(m_columnWidget, 1);
        row->addStretch(0);
        m_outer->addLayout(row, 1);
        break;
    }
    }
    watchAncestors();
}

Page::~Page()
{
    // Done while the members still live: Qt would drop these connections only in the QObject
    // destructor, and a store notifying before that would reach refresh lists already destroyed.
    for (Binding &binding : m_bindings)
        disconnect(binding.connection);
}

void Page::setHeader(QWidget *header)
{
    m_outer->insertWidget(m_appBar ? 1 : 0, header);
}

void Page::setFooter(QWidget *footer, const QMargins &padding)
{
    m_footer = new ResponsiveCenter(footer, m_options.maxWidth, padding, this);
    m_outer->addWidget(m_footer);
    placeTabBarRoom();
}

void Page::goBack()
{
    // A leave while a save runs would ask for a second save or drop the one running, unless the
    // save goes on without the page: then the page just goes, with nothing to ask.
    if (m_busy ? !m_mayLeaveWhileBusy : !mayLeave())
        return;
    // `popScreen` acts only while this page is the top route, so a second back before the deferred
    // deletion does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}

Page::BusyHold &Page::BusyHold::operator=(BusyHold &&other) noexcept
{
    if (this != &other) {
        // The hold being overwritten ends its own page's busy state first; the self check keeps a
        // self-move from doing that.
        release();
        m_page = std::exchange(other.m_page, nullptr);
    }
    return *this;
}

void Page::BusyHold::release()
{
    if (Page *page = m_page.data())
        page->setBusy(false);
    // Makes a second release, such as the destructor's, a no-op; otherwise it could end the busy
    // state of a later hold.
    m_page = nullptr;
}

Page::BusyHold Page::holdBusy(WhileBusy leaving)
{
    // The empty hold has no page, so its release leaves the running hold's busy state and leaving
    // rule alone.
    if (m_busy)
        return BusyHold();
    m_mayLeaveWhileBusy = leaving == WhileBusy::MayLeave;
    setBusy(true);
    return BusyHold(this);
}

void Page::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    // The ring is made the first time the page is busy, then kept and only shown or hidden.
    if (busy && !m_busyRing) {
        m_busyRing = new ProgressRing(kBusyRing, AppAccent::violet,
                                      m_appBar ? static_cast<QWidget *>(m_appBar) : this);
        m_busyRing->setObjectName(QStringLiteral("pageBusy"));
        if (m_appBar)
            m_appBar->addAction(m_busyRing);
    }
    if (m_busyRing) {
        m_busyRing->setVisible(busy);
        placeBusyRing();
    }
    emit busyChanged(busy);
}

// Without an app bar the ring floats at the page's top right corner.
void Page::placeBusyRing()
{
    if (!m_busyRing || m_appBar)
        return;
    // No layout manages this position, so every resize sets it again. At a width of 400 the ring
    // sits at x = 400 - 22 - 10 = 368, y = 10.
    m_busyRing->move(width() - kBusyRing - kDefaultPadding / 2, kDefaultPadding / 2);
    m_busyRing->raise();
}

void Page::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void Page::keyPressEvent(QKeyEvent *event)
{
    const bool back = event->key() == Qt::Key_Escape ||
                      (event->key() == Qt::Key_Left && event->modifiers() == Qt::AltModifier);
    if (back && m_options.backArrow) {
        // The event stays accepted even when `goBack` declines, so no enclosing widget acts on the
        // same key.
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Page::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton && m_options.backArrow) {
        goBack();
        return;
    }
    QWidget::mousePressEvent(event);
}

void Page::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeTabBarRoom();
    placeBusyRing();
}

void Page::placeTabBarRoom()
{
    if (!m_options.tabBarRoom)
        return;
    // On wide windows the bar is a sidebar and takes no room at the foot.
    const int room = isDesktopWidth(this) ? 0 : BottomBar::kRoom;
    // A scroll body without a footer gets the room as bottom padding, 20 + 92 = 112 by default on
    // a narrow window, so content passes beneath the bar yet scrolls clear of it. Otherwise the
    // whole layout ends above the bar.
    if (m_scroll && !m_footer) {
        QMargins padding = m_options.padding;
        padding.setBottom(padding.bottom() + room);
        m_center->setPadding(padding);
    } else {
        m_outer->setContentsMargins(0, 0, 0, room);
    }
}

void Page::addBinding(const std::type_info &type, std::function<QMetaObject::Connection(QObject *)> attach,
                      std::function<void(QObject *)> once, Refresh refresh)
{
    // Keeping the address is fine, as a `type_info` lives as long as the program. The rebind
    // serves a page already under its nest; bindings whose store is unchanged are skipped.
    m_bindings.push_back({&type, std::move(attach), std::move(once), std::move(refresh), {}, {}});
    rebind();
}

void Page::queueRefresh(const QByteArray &key, const QObject *store)
{
    // A refresh runs at once for the first store that notifies in a turn of the loop, and again
    // for that same store, so a change is on the page when it returns; other stores notifying in
    // that turn are one more refresh after it.
    openRefreshBurst();
    const auto ran = m_refreshedAtOnce.constFind(key);
    // Say A and B share a refresh: A notifies and it runs, B notifies and it is queued. If A
    // notifies again it does not run at once, since the queued run will show that change too.
    if (ran == m_refreshedAtOnce.cend() || (ran.value() == store && !m_queuedRefreshes.contains(key))) {
        m_refreshedAtOnce.insert(key, store);
        runRefreshes({key});
    } else if (!m_queuedRefreshes.contains(key)) {
        m_queuedRefreshes.append(key);
    }
}

void Page::openRefreshBurst()
{
    // Only the first notification of a burst posts the closing call; Qt drops that call if the
    // page is destroyed first.
    if (std::exchange(m_refreshBurstOpen, true))
        return;
    QMetaObject::invokeMethod(this, &Page::closeRefreshBurst, Qt::QueuedConnection);
}

void Page::closeRefreshBurst()
{
    m_refreshBurstOpen = false;
    m_refreshedAtOnce.clear();
    // A refresh may notify a store again; that starts a new turn rather than joining this one.
    runRefreshes(std::exchange(m_queuedRefreshes, {}));
}

void Page::runRefreshes(const QList<QByteArray> &keys)
{
    // A refresh may delete the page, so this is checked before `m_bindings` is touched for the
    // next key.
    const QPointer<Page> self(this);
    for (const QByteArray &key : keys) {
        if (!self)
            return;
        const auto binding = std::find_if(m_bindings.begin(), m_bindings.end(),
                                          [&key](const Binding &b) { return b.refresh.key == key; });
        if (binding != m_bindings.end() && binding->refresh.run)
            binding->refresh.run();
    }
}

bool Page::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        // Watching comes first, so the new ancestors are covered and the nest's `replaced` signal
        // is connected before the stores are looked up.
        watchAncestors();
        rebind();
    }
    return QWidget::eventFilter(watched, event);
}

// A page is often made before it is put into the tree, and its ancestors later still; every
// ancestor is watched, so the page learns when it comes to sit under the nest.
void Page::watchAncestors()
{
    for (QWidget *w = this; w; w = w->parentWidget()) {
        // Former ancestors stay on the list; an event from one costs only a rebind that finds
        // nothing changed. A destroyed widget's entry turns null, so a new widget at the same
        // address is still watched.
        const bool known = std::any_of(m_watched.begin(), m_watched.end(),
                                       [w](const QPointer<QWidget> &seen) { return seen == w; });
        if (!known) {
            w->installEventFilter(this);
            m_watched.emplace_back(w);
        }
    }
    findNest();
}

void Page::findNest()
{
    ProviderNest *nest = ProviderNest::nearest(this);
    if (nest == m_nest)
        return;
    // The former nest must no longer trigger a rebind of a page that has moved elsewhere.
    disconnect(m_nestConnection);
    m_nest = nest;
    if (nest)
        m_nestConnection = connect(nest, &ProviderNest::replaced, this, &Page::rebind);
}

void Page::rebind()
{
    QList<QByteArray> due;
    for (Binding &binding : m_bindings) {
        QObject *store = lookUp(this, *binding.type);
        // An unchanged store keeps its connection and causes no refresh, which makes it cheap to
        // call this often.
        if (store == binding.store.data())
            continue;
        disconnect(binding.connection);
        binding.connection = {};
        binding.store = store;
        // The binding stays without a store, and its refresh waits until a later rebind finds one.
        if (!store)
            continue;
        binding.connection = binding.attach(store);
        // Refreshes are only collected here, so each one runs after all bindings have moved on and
        // never sees a mix of old and new stores. Three stores bound to one refresh give one run.
        if (binding.refresh.run && !due.contains(binding.refresh.key))
            due.append(binding.refresh.key);
        if (binding.once) {
            // Moved out and cleared before the call, so neither a nested rebind nor a later store
            // runs it again. Bindings further down the list may still hold their former store at
            // this point.
            auto once = std::move(binding.once);
            binding.once = nullptr;
            once(store);
        }
    }
    // A refresh queued before is covered by the one run here.
    for (const QByteArray &key : std::as_const(due))
        m_queuedRefreshes.removeOne(key);
    // Stays last, because a refresh may delete the page and no member may be used after that.
    runRefreshes(due);
}
