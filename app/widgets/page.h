#pragma once

#include "theme/app_theme.h"
#include "widgets/providers.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <typeinfo>
#include <utility>
#include <vector>

class AppBar;
class ProgressRing;
class QScrollArea;
class QVBoxLayout;
class ResponsiveCenter;

// What every screen is: a page of the kit. The page owns the skeleton (theme role, optional app
// bar, optional scroll area, the centred column with its maximum width and padding, room for the
// floating tab bar) and the binding to the stores; the screen fills `column()` and holds its own
// state and behaviour.
class Page : public QWidget {
    Q_OBJECT
    // True while what the page shows is still on its way: the UI driver waits it out.
    Q_PROPERTY(bool settling READ isSettling)
public:
    // The widest column of a tab page, and its padding.
    static constexpr int kDefaultMaxWidth = 1100;
    static constexpr int kDefaultPadding = 20;
    // The ring that shows a running save.
    static constexpr int kBusyRing = 22;

    enum class Body {
        Column, // the column at the top, at its natural height
        Scroll, // the column in a vertical scroll area
        Fill,   // the column takes the whole height left
    };

    struct Options {
        Body body = Body::Column;
        int maxWidth = kDefaultMaxWidth;
        QMargins padding{kDefaultPadding, kDefaultPadding, kDefaultPadding, kDefaultPadding};
        // A tab under the floating tab bar of narrow windows: its foot stays clear of the bar.
        bool tabBarRoom = false;
        bool appBar = false;
        // The app bar's back arrow; it asks `mayLeave` and then pops the page.
        bool backArrow = false;
        ThemeRole role = ThemeRole::Page;
    };

    explicit Page(const Options &options, QWidget *parent = nullptr);
    ~Page() override;

    QVBoxLayout *column() const { return m_column; }
    QWidget *columnWidget() const { return m_columnWidget; }
    AppBar *appBar() const { return m_appBar; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // A full-width part above the body, e.g. a gradient band.
    void setHeader(QWidget *header);
    // A part below the body, centred like the column, e.g. the input row of a chat.
    void setFooter(QWidget *footer, const QMargins &padding);

    // The object of type Store this page is bound to; null until the page sits under the nest.
    template <typename Store> Store *bound() const
    {
        for (const Binding &binding : m_bindings) {
            if (*binding.type == typeid(Store))
                return static_cast<Store *>(binding.store.data());
        }
        return nullptr;
    }

    // Leaves the page as the back arrow does: asks `mayLeave`, then pops. While busy it does
    // nothing, unless the running work outlives the page: then it pops without asking.
    void goBack();

    // The page's one busy state for its saving work. While a hold is alive the page shows that it
    // is busy and leaves by the back arrow, Esc or the mouse do nothing; every save, create and
    // next path of the screen takes a hold first and does nothing when it gets none.
    class BusyHold {
    public:
        BusyHold() = default;
        BusyHold(BusyHold &&other) noexcept : m_page(std::exchange(other.m_page, nullptr)) {}
        BusyHold &operator=(BusyHold &&other) noexcept;
        BusyHold(const BusyHold &) = delete;
        BusyHold &operator=(const BusyHold &) = delete;
        ~BusyHold() { release(); }
        explicit operator bool() const { return m_page != nullptr; }
        // Ends the busy state before the hold goes, e.g. when a failed save lets the screen be used.
        void release();

    private:
        friend class Page;
        explicit BusyHold(Page *page) : m_page(page) {}
        QPointer<Page> m_page;
    };
    // Whether the back arrow may leave while the hold's work runs. An edit page's save carries on
    // after its page is gone; a wizard's next or creation would land on a page that is not there.
    enum class WhileBusy { StayOnPage, MayLeave };
    // A hold on the busy state, or an empty one while the page is busy already.
    [[nodiscard]] BusyHold holdBusy(WhileBusy leaving = WhileBusy::StayOnPage);
    bool isBusy() const { return m_busy; }
    virtual bool isSettling() const { return !m_queuedRefreshes.isEmpty(); }

signals:
    void busyChanged(bool busy);

protected:
    // The page's texts in the language in force; run on every language change.
    virtual void retranslate() {}
    // Asked before the page is left by the back arrow, Esc, Alt+Left or the mouse back button.
    virtual bool mayLeave() { return true; }

    // Binds the page to the store of type Store: `refresh` runs when the store is found, whenever
    // it notifies, and whenever the nest hands out a new one (a new per-subject set). A store that
    // was replaced is disconnected and never touched again.
    // Stores that notify together (a reply that fills several, a new per-subject set) do not run
    // a refresh once each: a re-bind runs each distinct refresh once, and within a turn of the
    // loop a refresh runs for the first store that notifies and once more, in a posted call, for
    // all the other stores.
    template <typename Store, typename Screen> void bindStore(void (Screen::*refresh)())
    {
        const QByteArray key(reinterpret_cast<const char *>(&refresh), sizeof refresh);
        Refresh run{key, [this, refresh] { (static_cast<Screen *>(this)->*refresh)(); }};
        addBinding(
            typeid(Store),
            [this, key](QObject *store) {
                QMetaObject::Connection connection;
                if constexpr (requires { &Store::changed; })
                    connection = connect(static_cast<Store *>(store), &Store::changed, this,
                                         [this, key, store] { queueRefresh(key, store); });
                return connection;
            },
            {}, std::move(run));
    }
    // Binds without a refresh: the page only reaches the object through `bound`.
    template <typename Store> void bindStore()
    {
        addBinding(typeid(Store), [](QObject *) { return QMetaObject::Connection(); });
    }
    // Runs `action` once, with the first object of type Store the page is bound to.
    template <typename Store> void whenBound(std::function<void(Store &)> action)
    {
        addBinding(
            typeid(Store), [](QObject *) { return QMetaObject::Connection(); },
            [action = std::move(action)](QObject *store) { action(*static_cast<Store *>(store)); });
    }

    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A screen's refresh, known by the bytes of its member pointer so that two bindings to one
    // refresh are one.
    struct Refresh {
        QByteArray key;
        std::function<void()> run;
    };
    struct Binding {
        const std::type_info *type;
        std::function<QMetaObject::Connection(QObject *)> attach;
        std::function<void(QObject *)> once;
        Refresh refresh;
        QPointer<QObject> store;
        QMetaObject::Connection connection;
    };

    void addBinding(const std::type_info &type, std::function<QMetaObject::Connection(QObject *)> attach,
                    std::function<void(QObject *)> once = {}, Refresh refresh = {});
    void queueRefresh(const QByteArray &key, const QObject *store);
    void openRefreshBurst();
    void closeRefreshBurst();
    void runRefreshes(const QList<QByteArray> &keys);
    void watchAncestors();
    void findNest();
    void rebind();
    void placeTabBarRoom();
    void setBusy(bool busy);
    void placeBusyRing();

    Options m_options;
    bool m_busy = false;
    bool m_mayLeaveWhileBusy = false;
    ProgressRing *m_busyRing = nullptr;
    AppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    ResponsiveCenter *m_center = nullptr;
    QWidget *m_columnWidget = nullptr;
    QVBoxLayout *m_column = nullptr;
    QVBoxLayout *m_outer = nullptr;
    QWidget *m_footer = nullptr;
    std::vector<Binding> m_bindings;
    // The refreshes run at once in this turn of the loop, with the store that asked for each,
    // and those that other stores asked for since.
    QHash<QByteArray, const QObject *> m_refreshedAtOnce;
    QList<QByteArray> m_queuedRefreshes;
    bool m_refreshBurstOpen = false;
    std::vector<QPointer<QWidget>> m_watched;
    QPointer<ProviderNest> m_nest;
    QMetaObject::Connection m_nestConnection;
};
