/*
 * Answers "launch" by handing the link to the desktop's own opener and replies with a bare JSON
 * true or false.
 */
#include "plugin_support.h"
#include "tovrel_plugins.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

// "launch" {url} answers whether the system could open the link.
void handle(const char *method, const char *argumentsJson, TovrelMethodReplyRef reply, void *)
{
    if (qstrcmp(method, "launch") != 0)
        return tovrel::plugin::replyUnsupported(reply, method);
    const QUrl url(tovrel::plugin::arguments(argumentsJson).value(QStringLiteral("url")).toString());
    // "page.html" parses as a valid relative URL, so the scheme test turns it away; a missing
    // "url" already fails isValid().
    const bool opened = url.isValid() && !url.scheme().isEmpty() && QDesktopServices::openUrl(url);
    tovrel::plugin::replyJson(reply, opened);
}

} // namespace

void UrlLauncherPluginRegisterWithRegistrar(TovrelPluginRegistrarRef registrar)
{
    TovrelPluginRegistrarSetMethodHandler(registrar, "tovrel/url_launcher", handle, nullptr);
}
