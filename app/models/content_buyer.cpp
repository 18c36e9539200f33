#include "models/content_buyer.h"

#include "models/record_json.h"

namespace {
std::optional<QString> textOf(const json::Json &object, const char *key)
{
    const json::Json *value = json::find(object, key);
    if (!value || value->is_null())
        return std::nullopt;
    return json::textForm(*value);
}
} // namespace

ContentBuyer ContentBuyer::fromJson(const json::Json &object)
{
    record::requireRecord(object, "buyer");
    ContentBuyer buyer;
    buyer.studentName = textOf(object, "studentName");
    buyer.studentDisplayId = textOf(object, "studentDisplayId");
    buyer.soldAt = textOf(object, "soldAt");
    return buyer;
}

QList<ContentBuyer> ContentBuyer::listFromJson(const json::Json &reply)
{
    QList<ContentBuyer> buyers;
    if (reply.is_null())
        return buyers;
    for (const json::Json &row : json::requireList(reply, "buyers"))
        buyers << fromJson(row);
    return buyers;
}
