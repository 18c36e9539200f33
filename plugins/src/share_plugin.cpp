#include "plugin_support.h"
#include "tovrel_plugins.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

// "share" {text, subject}: a desktop has no share sheet, so the text goes to the clipboard,
// from where the teacher pastes it wherever it is meant to go.
void handle(const char *method, const char *argumentsJson, TovrelMethodReplyRef reply, void *)
{
    if (qstrcmp(method, "share") != 0)
        return tovrel::plugin::replyUnsupported(reply, method);
    const QString text = tovrel::plugin::arguments(argumentsJson).value(QStringLiteral("text")).toString();
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    tovrel::plugin::replyJson(reply, true);
}

} // namespace

void SharePluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/share", handle, nullptr);
}
