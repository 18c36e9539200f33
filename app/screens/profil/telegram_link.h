#pragma once

#include "screens/profil/profil_parts.h"

#include "async/task.h"

#include <QPointer>

#include <chrono>

class IconButton;
class ProfilState;

namespace profile {

// Links from the backend open only as https or Telegram's own scheme.
bool isOpenableLink(const QString &url);
// A Telegram handle from the environment variable, else the key of settings.ini, else the
// fallback; without a leading "@".
QString configuredHandle(const char *variable, const QString &key, const QString &fallback);

} // namespace profile

// The Telegram linking of the profile tab: ask the backend for a link, open it, then poll until
// the link is confirmed. One flow at a time; it outlives the security sheet and ends with the tab.
class TelegramLinker : public QObject {
    Q_OBJECT
public:
    static constexpr int kPolls = 20;
    // Tests shorten it.
    static inline std::chrono::milliseconds pollInterval{3000};

    TelegramLinker(QWidget *tab, ProfilState *state);

    bool isRunning() const { return m_running; }
    int pollsDone() const { return m_polls; }
    // Does nothing while a flow runs.
    Task<> link();
    Task<> unlink();

private:
    QPointer<QWidget> m_tab;
    QPointer<ProfilState> m_state;
    bool m_running = false;
    int m_polls = 0;
};

// The "Telegram bot ulash" tile of the security sheet: "Ulanmagan" starts linking; "Ulangan" has
// a menu with "Qayta ulash" and "Uzish". Rebuilt whenever the store notifies.
class TelegramTile : public QWidget {
    Q_OBJECT
public:
    TelegramTile(ProfilState *state, TelegramLinker *linker, QWidget *parent = nullptr);
    SecListTile *tile() const { return m_tile; }
    // Null while not linked.
    IconButton *menuButton() const { return m_menu; }
    bool showsLinked() const { return m_linked; }
    // The menu of the linked tile, over the sheet.
    ProfilSheet *openMenu();

private:
    void rebuild();

    QPointer<ProfilState> m_state;
    QPointer<TelegramLinker> m_linker;
    SecListTile *m_tile = nullptr;
    IconButton *m_menu = nullptr;
    bool m_linked = false;
};

// A card at the tab's foot that opens a Telegram link; the desktop card first asks the backend's
// public app links for the download address.
class TelegramLinkCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 18;

    TelegramLinkCard(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle,
                     const QString &handle, const QString &link, bool lookUp, QWidget *parent = nullptr);
    // Where the card's press goes; the base URL of the backend for the look-up.
    void setBaseUrl(const QString &baseUrl) { m_baseUrl = baseUrl; }
    Task<QString> resolveUrl() const;
    Task<> open();
    const QString &link() const { return m_link; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    QString m_link;
    bool m_lookUp;
    QString m_baseUrl;
};
