/*
 * Reads the sales history: listFromJson checks the list and each element, then fromJson fills one
 * Sale, keeping the order of the reply.
 */
#include "models/sale.h"

#include "models/record_json.h"

Sale Sale::fromJson(const json::Json &object)
{
    Sale sale;
    sale.id = json::textFormOf(object, "id");
    sale.contentId = json::textFormOf(object, "contentId");
    sale.contentTitle = json::optionalText(object, "contentTitle");
    sale.contentType = json::optionalText(object, "contentType");
    sale.amount = record::real(object, "amount", 0);
    // A malformed date leaves the field empty, so one bad date does not fail the whole list.
    sale.createdAt = record::lenientDate(object, "createdAt");
    sale.buyerName = json::optionalText(object, "buyerName");
    return sale;
}

QList<Sale> Sale::listFromJson(const json::Json &list)
{
    QList<Sale> sales;
    for (const json::Json &element : json::requireList(list, "sales"))
        sales.append(fromJson(json::requireObject(element, "sale")));
    return sales;
}
