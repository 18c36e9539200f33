/*
 * Shows one of six tab screens in a stack and keeps the two navigation bars in step with it. A
 * click on a bar button and a push message both end in selectTab, which stores the index in
 * m_current and calls refresh to build the tab if needed, raise it and mark the buttons. The Tab
 * enum, kMainTabs, tabKeys, the switch in made and the size of m_tabs rest on one tab order, so a
 * new tab has to be added to each of them at the same place.
 */
#include "screens/main_screen.h"

#include "l10n/app_localizations.h"
#include "screens/assistant/assistant_screen.h"
#include "screens/bildirishnomalar/bildirishnomalar_screen.h"
#include "screens/daromad/daromad_screen.h"
#include "screens/home/home_screen.h"
#include "screens/jurnal/jurnal_screen.h"
#include "screens/profil/profil_screen.h"
#include "services/push_service.h"
#include "theme/app_theme.h"
#include "utils/responsive.h"
#include "widgets/nav_bar.h"
#include "widgets/navigator.h"

#include <QStackedWidget>

namespace {

struct TabInfo {
    AppIcon icon;
    const char *uz;
    const char *en;
};

const TabInfo kMainTabs[] = {
    {AppIcon::Home, "Bosh sahifa", "Home"},        {AppIcon::Book, "Jurnal", "Journal"},
    {AppIcon::Coin, "Daromad", "Income"},          {AppIcon::Bell, "Bildirishnomalar", "Notifications"},
    {AppIcon::Sparkles, "Assistent", "Assistent"}, {AppIcon::Person, "Profil", "Profile"},
};

constexpr int kTabCount = static_cast<int>(std::size(kMainTabs));

} // namespace

const QStringList &MainScreen::tabKeys()
{
    static const QStringList keys{QStringLiteral("home"),      QStringLiteral("journal"),
                                  QStringLiteral("income"),    QStringLiteral("notifications"),
                                  QStringLiteral("assistant"), QStringLiteral("profile")};
    return keys;
}

QString MainScreen::navLabel(const QWidget *context, const QString &key)
{
    // An unknown key gives -1 from indexOf and comes back as an empty label; a known one gives the
    // row of kMainTabs, so "income" is 2 and reads Daromad or Income.
    const int index = static_cast<int>(tabKeys().indexOf(key));
    if (index < 0)
        return QString();
    return tr2(context, QString::fromUtf8(kMainTabs[index].uz), QString::fromUtf8(kMainTabs[index].en));
}

MainScreen::MainScreen(QWidget *parent) : Page({.body = Body::Fill, .padding = QMargins()}, parent)
{
    setObjectName(QStringLiteral("MainScreen"));

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("mainTabs"));
    // A tab is made when it is first shown: each one reads lists of thousands of rows, and a
    // hidden one would rebuild at every change of them. Until then an empty widget holds its place.
    for (int i = 0; i < kTabCount; ++i)
        m_stack->addWidget(new QWidget);
    made(Home);

    m_sidebar = new Sidebar(this);
    m_divider = new VerticalDivider(this);
    m_bottomBar = new BottomBar(this);
    QList<NavButton *> bottom;
    for (int i = 0; i < kTabCount; ++i) {
        auto *side = new SidebarItem(kMainTabs[i].icon, m_sidebar);
        m_sidebar->add(side);
        auto *item = new BottomNavItem(kMainTabs[i].icon, m_bottomBar);
        m_bottomBar->add(item);
        for (NavButton *button : {static_cast<NavButton *>(side), static_cast<NavButton *>(item)}) {
            button->setObjectName(QStringLiteral("nav_") + tabKeys().at(i));
            button->setProperty("tabIndex", i);
            connect(button, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        }
        m_buttons << side;
        bottom << item;
    }
    m_buttons << bottom;
    m_sidebar->finish();
    retranslate();
    refresh();

    // A tapped push message picks the tab, also one tapped before this screen existed.
    PushTapData &taps = PushService::instance().pushTapData;
    const auto takeTap = [this] {
        PushTapData &data = PushService::instance().pushTapData;
        if (const auto message = data.value()) {
            const QVariantMap copy = *message;
            // The message is copied out and cleared before the tab is picked, so the signal and
            // the call after the first frame cannot both act on one tap.
            data.reset();
            openPushMessage(copy);
        }
    };
    connect(&taps, &PushTapData::changed, this, takeTap);
    Navigator::afterFrame(this, takeTap);
}

QWidget *MainScreen::tab(int index) const
{
    return index >= 0 && index < kTabCount ? made(index) : nullptr;
}

QWidget *MainScreen::made(int index) const
{
    // A tab already built is returned as it is, which lets tab and refresh call this freely.
    if (QWidget *existing = m_tabs[static_cast<std::size_t>(index)])
        return existing;
    QWidget *tab = nullptr;
    switch (index) {
    case Home:
        tab = new HomeScreen;
        break;
    case Journal:
        tab = new JurnalScreen;
        break;
    case Income:
        tab = new DaromadScreen;
        break;
    case Notifications:
        tab = new BildirishnomalarScreen;
        break;
    case Assistant:
        tab = new AssistantScreen;
        break;
    default:
        tab = new ProfilScreen;
        break;
    }
    QWidget *holder = m_stack->widget(index);
    // Read before the stack changes: inserting the tab moves the placeholder to index + 1, and
    // removing a shown placeholder makes the stack pick another page. If tab 4 is built while 0
    // shows, nothing needs restoring; if the shown place is the one being filled, setCurrentIndex
    // brings it back.
    const bool current = m_stack->currentIndex() == index;
    m_stack->insertWidget(index, tab);
    m_stack->removeWidget(holder);
    delete holder;
    if (current)
        m_stack->setCurrentIndex(index);
    m_tabs[static_cast<std::size_t>(index)] = tab;
    return tab;
}

void MainScreen::selectTab(int index)
{
    if (index < 0 || index >= m_stack->count())
        return;
    // The signal is sent after refresh, so listeners find the new tab in place; picking the
    // current tab again refreshes but stays silent.
    const bool changed = index != m_current;
    m_current = index;
    refresh();
    if (changed)
        emit currentIndexChanged(index);
}

void MainScreen::openPushMessage(const QVariantMap &data)
{
    const QVariant route = data.value(QStringLiteral("route"));
    const QString text = route.isValid() && !route.isNull() ? route.toString() : QString();
    selectTab(text == QLatin1String("sotuvlar") ? Income : Notifications);
}

void MainScreen::refresh()
{
    // Built before it is raised, so the user does not get to see the empty placeholder.
    made(m_current);
    m_stack->setCurrentIndex(m_current);
    for (NavButton *button : m_buttons)
        button->setSelected(button->property("tabIndex").toInt() == m_current);
}

void MainScreen::retranslate()
{
    for (int i = 0; i < m_buttons.size(); ++i) {
        // The list holds twelve buttons for six keys: 7 % 6 is 1, so the second bottom button gets
        // the journal label. Only the first six, those of the sidebar, get a tooltip.
        const QString label = navLabel(this, tabKeys().at(i % kTabCount));
        m_buttons[i]->setLabel(label);
        if (i < kTabCount)
            m_buttons[i]->setToolTip(label);
    }
}

void MainScreen::resizeEvent(QResizeEvent *event)
{
    Page::resizeEvent(event);
    placeChildren();
}

void MainScreen::placeChildren()
{
    m_wide = isDesktopWidth(this);
    m_sidebar->setVisible(m_wide);
    m_divider->setVisible(m_wide);
    m_bottomBar->setVisible(!m_wide);
    if (m_wide) {
        m_sidebar->setGeometry(0, 0, Sidebar::kWidth, height());
        m_divider->setGeometry(Sidebar::kWidth, 0, 1, height());
        // The extra 1 is the divider's column; max keeps the width from going negative when the
        // window is narrower than the sidebar.
        m_stack->setGeometry(Sidebar::kWidth + 1, 0, std::max(0, width() - Sidebar::kWidth - 1), height());
    } else {
        // The page runs on under the floating bar, so content scrolls behind it.
        m_stack->setGeometry(rect());
        m_bottomBar->setGeometry(BottomBar::geometryIn(size()));
        m_bottomBar->raise();
    }
}
