#pragma once

#include "async/task.h"
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// Where teachers pay: the platform takes no payments itself, so payments are agreed with an
// administrator in Telegram. The settings come from the configuration; the root installs them.
namespace PaymentContact {

struct Settings {
    QString userName;                            // without "@"
    QString linkPrefix = QStringLiteral("t.me"); // the host of the chat links
    // A user name Telegram could have, and a plain host name: nothing else makes a link.
    bool isConfigured() const;
};

void configure(const Settings &settings);
const Settings &settings();
// The text the dialog shows when no administrator is configured, in the language of `context`.
void setNotConfiguredText(std::function<QString(const QWidget *)> text);
QString notConfiguredText(const QWidget *context);

} // namespace PaymentContact

// The administrator's chat with `text` ready to send; without a text there is no query. Empty
// when no administrator is configured.
QUrl paymentContactUri(const QString &text);

// The dialog that sends the teacher to the administrator's chat; completes when it closed. The
// send button closes it only when the chat could be opened.
Task<> showPaymentContactDialog(QWidget *context, QString text);
