#pragma once

#include "screens/profil/profil_parts.h"

#include "async/task.h"
#include "services/json.h"

#include <QPointer>
#include <QSet>

class ApiService;
class Preferences;
class ProfilState;
class ProgressRing;
class QVBoxLayout;
class TelegramLinker;
class TelegramTile;

namespace profile {

// "dd.MM.yyyy | HH:mm" of an ISO-8601 instant in local time; "" for no value or one that does not
// parse. Any JSON value is read as its text.
QString sessionTime(const json::Json &value);
// "Telefon (APK)", "Kompyuter (Desktop)" or "Veb-brauzer".
QString sessionLabel(const QString &platform);
// "Android qurilma" … "Noma'lum qurilma".
QString deviceLabel(const QString &platform);

} // namespace profile

// A small pressable pill with a text, e.g. the red "Chiqarish".
class ChipAction : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 26;
    ChipAction(const QString &text, const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

// The sign-in sessions, one per platform; another platform's session can be ended after a
// confirmation.
class SessionsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRingSize = 22;

    SessionsSection(QWidget *anchor, ApiService *api, QWidget *parent = nullptr);
    Task<> load();
    Task<> revoke(QString platform);

    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error; }
    QAbstractButton *retryButton() const { return m_retry; }
    // Per card in order: the label, the status line and the end part ("Chiqarish", "—", "" or
    // "…" while the end runs).
    QStringList labels() const;
    QStringList statuses() const;
    QStringList endParts() const;
    // The "Chiqarish" chip of that platform's card, or null.
    QAbstractButton *revokeButton(const QString &platform) const;
    bool isRevoking(const QString &platform) const { return m_revoking.contains(platform); }

private:
    void rebuild();
    Task<> confirmRevoke(QString platform);

    QPointer<QWidget> m_anchor;
    QPointer<ApiService> m_api;
    bool m_loading = true;
    bool m_error = false;
    json::Json m_sessions = json::Json::array();
    // Each platform's end runs on its own, with its own ring.
    QSet<QString> m_revoking;
    quint64 m_loadSerial = 0;
    ProgressRing *m_ring = nullptr;
    QWidget *m_errorRow = nullptr;
    QAbstractButton *m_retry = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
};

// The devices registered for push notifications. The first is shown as this one; the others can
// be removed at once, and a removal the backend refuses puts that device back where it was.
class DevicesSection : public QWidget {
    Q_OBJECT
public:
    DevicesSection(ApiService *api, QWidget *parent = nullptr);
    Task<> load();
    Task<> revoke(QString id);

    bool isLoading() const { return m_loading; }
    // Per card shown, in order: the label and the time line.
    QStringList labels() const;
    QStringList times() const;
    QStringList ids() const;
    QAbstractButton *removeButton(const QString &id) const;
    QLabel *emptyLabel() const { return m_empty; }

private:
    void rebuild();

    QPointer<ApiService> m_api;
    bool m_loading = true;
    // The list as loaded; the removals under way are hidden from it.
    json::Json m_devices = json::Json::array();
    QSet<QString> m_removing;
    ProgressRing *m_ring = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
};

// "Xavfsizlik": the Telegram bot tile, the app-lock tile, the devices and the sessions. Built anew
// at each opening, so each opening loads afresh.
class SecuritySheet : public ProfilSheet {
    Q_OBJECT
public:
    SecuritySheet(QWidget *anchor, ApiService *api, ProfilState *state, TelegramLinker *linker);

    TelegramTile *telegramTile() const { return m_telegram; }
    SecListTile *pinTile() const { return m_pinTile; }
    SessionsSection *sessions() const { return m_sessions; }
    DevicesSection *devices() const { return m_devices; }
    QVBoxLayout *column() const { return m_column; }

private:
    void openPinScreen();

    QPointer<QWidget> m_anchor;
    QPointer<ApiService> m_api;
    QVBoxLayout *m_column = nullptr;
    TelegramTile *m_telegram = nullptr;
    SecListTile *m_pinTile = nullptr;
    bool m_hasPin = false;
    SessionsSection *m_sessions = nullptr;
    DevicesSection *m_devices = nullptr;
};
