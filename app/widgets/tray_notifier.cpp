/*
 * Keeps one tray icon and the payload of the latest message, which a click hands to the tap
 * handler. Until initialize has succeeded, show does nothing.
 */
#include "widgets/tray_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

#include <stdexcept>

TrayNotifier::TrayNotifier() = default;

TrayNotifier::~TrayNotifier()
{
    // The icon has no parent, so it is deleted here, which also ends the click connection that
    // captures this.
    delete m_icon.data();
}

Task<> TrayNotifier::initialize(TapHandler onTap)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        throw std::runtime_error("the system offers no tray notifications");
    m_onTap = std::move(onTap);
    m_icon = new QSystemTrayIcon(QApplication::windowIcon());
    QObject::connect(m_icon, &QSystemTrayIcon::messageClicked, m_icon, [this] {
        if (m_onTap)
            m_onTap(m_lastPayload);
    });
    m_icon->show();
    co_return;
}

void TrayNotifier::show(int, const QString &title, const QString &body, const QString &payload)
{
    if (!m_icon)
        return;
    m_lastPayload = payload;
    m_icon->showMessage(title, body, QSystemTrayIcon::Information);
}
