#pragma once

#include "tovrel_engine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Shared by the plug-ins: argument decoding and the answers every handler gives.
namespace tovrel::plugin {

inline QJsonObject arguments(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

inline void replyJson(TovrelMethodReplyRef reply, const QJsonValue &value)
{
    // A bare value is wrapped so the document writer accepts it, then unwrapped.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    const QByteArray inner = wrapped.mid(1, wrapped.size() - 2);
    TovrelMethodReplySuccess(reply, inner.constData());
}

inline void replyUnsupported(TovrelMethodReplyRef reply, const char *method)
{
    const QByteArray message = "unsupported method: " + QByteArray(method);
    TovrelMethodReplyError(reply, message.constData());
}

} // namespace tovrel::plugin
