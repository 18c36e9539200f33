/*
 * Reads the buyers of a content from a backend reply, one row at a time through the single-object
 * reader.
 */
#include "models/content_buyer.h"

#include "models/record_json.h"

ContentBuyer ContentBuyer::fromJson(const json::Json &object)
{
    record::requireRecord(object, "buyer");
    ContentBuyer buyer;
    buyer.studentName = json::nullableTextForm(object, "studentName");
    buyer.studentDisplayId = json::nullableTextForm(object, "studentDisplayId");
    buyer.soldAt = json::nullableTextForm(object, "soldAt");
    return buyer;
}

QList<ContentBuyer> ContentBuyer::listFromJson(const json::Json &reply)
{
    QList<ContentBuyer> buyers;
    // Tested before requireList, so a null reply means no buyers and gives an empty list.
    if (reply.is_null())
        return buyers;
    for (const json::Json &row : json::requireList(reply, "buyers"))
        buyers << fromJson(row);
    return buyers;
}
