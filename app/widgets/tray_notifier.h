#pragma once

#include "services/push_provider.h"

#include <QPointer>

class QSystemTrayIcon;

// Local notifications as balloon messages of a system tray icon. A tray shows one message at a
// time and does not tell which one was clicked, so a click opens the last one shown.
class TrayNotifier : public LocalNotifier {
public:
    TrayNotifier();
    ~TrayNotifier() override;

    Task<> initialize(TapHandler onTap) override;
    void show(int id, const QString &title, const QString &body, const QString &payload) override;

private:
    QPointer<QSystemTrayIcon> m_icon;
    TapHandler m_onTap;
    QString m_lastPayload;
};
