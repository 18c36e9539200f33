/*
 * Turns the engine's callback-style method calls into awaitable ones and builds the link, SMS and
 * share requests on top of them. A call encodes its arguments as JSON, hands the engine a pointer
 * to a pending object, waits for that object's signal and decodes the reply. The engine has to be
 * set first, otherwise a call throws. Links and SMS addresses are checked before anything is sent,
 * and a refused one answers false without a call.
 */
#include "utils/platform_channel.h"

#include "async/awaiters.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

namespace {

TovrelEngineRef g_engine = nullptr;

// Carries one channel answer from the C callback back into the awaiting coroutine.
class PendingCall : public QObject {
    Q_OBJECT
public:
    bool ok = false;
    QString payload;
    void finish(bool success, const char *text)
    {
        // Both fields are filled before the signal, since its receivers go on to read them.
        ok = success;
        payload = QString::fromUtf8(text ? text : "");
        emit finished();
    }
signals:
    void finished();
};

void onResult(bool ok, const char *payload, void *data)
{
    // The same pointer that invoke() passed as the last argument; the object must still exist when
    // the engine answers.
    auto *call = static_cast<PendingCall *>(data);
    call->finish(ok, payload);
}

QByteArray encode(const QVariant &value)
{
    // A JSON document holds only an array or an object at its top, so a bare value is wrapped in
    // an array and the brackets are cut off again: true becomes [true], then true. An empty
    // variant is sent as null.
    const QByteArray wrapped =
        QJsonDocument(QJsonArray{QJsonValue::fromVariant(value)}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QVariant decode(const QString &text)
{
    // The reverse wrapping. An empty or malformed reply leaves no first element and gives an
    // invalid variant, which toBool() reads as false.
    const QJsonDocument document = QJsonDocument::fromJson(("[" + text + "]").toUtf8());
    return document.array().at(0).toVariant();
}

} // namespace

#include "platform_channel.moc"

namespace platform {

void setEngine(TovrelEngineRef engine)
{
    g_engine = engine;
}

TovrelEngineRef engine()
{
    return g_engine;
}

Task<QVariant> invoke(QString channel, QString method, QVariant arguments)
{
    if (!g_engine)
        throw PlatformChannelError(QStringLiteral("no engine for channel ") + channel);
    // Held in the coroutine frame, so it stays alive while the call is suspended and the engine
    // has its raw pointer.
    auto call = std::make_unique<PendingCall>();
    // The engine may answer before the invoke function returns. The signal would then be over
    // before anyone waits for it, and the wait would not end; the flag lets the code skip it.
    bool answered = false;
    QObject::connect(call.get(), &PendingCall::finished, [&answered] { answered = true; });
    TovrelEngineInvokeMethod(g_engine, channel.toUtf8().constData(), method.toUtf8().constData(),
                             encode(arguments).constData(), onResult, call.get());
    if (!answered)
        co_await async::signal(call.get(), &PendingCall::finished);
    // On failure the payload is the error text, not JSON, so it is not decoded.
    if (!call->ok)
        throw PlatformChannelError(call->payload);
    co_return decode(call->payload);
}

const QStringList &linkSchemes()
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("tg")};
    return schemes;
}

Task<bool> launchUrl(QString url)
{
    // Strict mode reports a malformed link as invalid instead of repairing it.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || scheme.isEmpty() || !linkSchemes().contains(scheme))
        co_return false;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("url"), parsed.toString(QUrl::FullyEncoded));
    const QVariant opened =
        co_await invoke(QStringLiteral("tovrel/url_launcher"), QStringLiteral("launch"), arguments);
    co_return opened.toBool();
}

Task<> share(QString text, QString subject)
{
    QVariantMap arguments;
    arguments.insert(QStringLiteral("text"), text);
    arguments.insert(QStringLiteral("subject"), subject);
    co_await invoke(QStringLiteral("tovrel/share"), QStringLiteral("share"), arguments);
}

QString smsNumber(const QString &number)
{
    const QString trimmed = number.trimmed();
    QString digits;
    if (trimmed.startsWith(QLatin1Char('+')))
        digits += QLatin1Char('+');
    // Only ASCII digits pass, and a plus sign counts only at the start: "+12 (3) 4-5" gives
    // "+12345".
    for (const QChar c : trimmed)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

Task<bool> launchSms(QString scheme, QString number)
{
    const QString digits = smsNumber(number);
    // The size test finds a number without digits: an empty one has size 0, a lone "+" has size 1,
    // and both are refused.
    if ((scheme != QLatin1String("sms") && scheme != QLatin1String("smsto")) ||
        digits.size() == (digits.startsWith(QLatin1Char('+')) ? 1 : 0))
        co_return false;
    QVariantMap arguments;
    // Goes to the launcher directly, because launchUrl() would refuse these schemes: they are not
    // in linkSchemes().
    arguments.insert(QStringLiteral("url"), scheme + QLatin1Char(':') + digits);
    const QVariant opened =
        co_await invoke(QStringLiteral("tovrel/url_launcher"), QStringLiteral("launch"), arguments);
    co_return opened.toBool();
}

} // namespace platform
