/*
 * Reads promo codes and their uses from JSON and words the content types for display.
 * PromoCode::fromJson hands PromoUsage::fromJson over as the reader for the "usages" list.
 * Changing the status yields a new value, leaving the original as it was.
 */
#include "models/promo_code.h"

#include "models/record_json.h"

using json::Json;

PromoUsage PromoUsage::fromJson(const Json &object)
{
    json::requireObject(object, "usages");
    PromoUsage usage;
    usage.userName = json::optionalText(object, "userName");
    json::nullableText(object, "userId"); // a text or null; not kept
    usage.usedAt = record::requiredDate(object, "usedAt");
    return usage;
}

PromoCode PromoCode::fromJson(const Json &object)
{
    json::requireObject(object, "promoCode");
    PromoCode promo;
    promo.id = json::requiredText(object, "id");
    promo.code = json::requiredText(object, "code");
    json::numberAsReal(object, "discountPercent"); // required, any number
    promo.discountPercent = json::truncatedNumber(object, "discountPercent");
    const Json *kinds = json::find(object, "contentTypes");
    // A missing key has no value to point to, so a null Json stands in for it; a value of the
    // wrong kind is passed on itself.
    if (!kinds || !kinds->is_array())
        json::requireList(kinds ? *kinds : Json(), "contentTypes");
    promo.contentTypes = record::textList(object, "contentTypes");
    // This fallback and the one for the status repeat the struct's initial values, so change them
    // together.
    promo.targetType = json::optionalText(object, "targetType", QStringLiteral("all"));
    promo.targetSubscriberId = json::nullableText(object, "targetSubscriberId");
    promo.createdAt = record::requiredDate(object, "createdAt");
    promo.status = json::optionalText(object, "status", QStringLiteral("active"));
    promo.usages = record::objectList(object, "usages", &PromoUsage::fromJson);
    return promo;
}

// Takes the text unchecked; isActive() and its siblings match exact spellings.
PromoCode PromoCode::withStatus(const QString &newStatus) const
{
    PromoCode copy = *this;
    copy.status = newStatus;
    return copy;
}

// Keeps the stored order and repeats, and shows an unknown kind as it is: "kurs", "test", "x" give
// "Kurslar, Testlar, x". An empty list gives an empty text.
QString PromoCode::contentTypesLabel() const
{
    QStringList labels;
    for (const QString &kind : contentTypes) {
        if (kind == QLatin1String("kurs"))
            labels << QStringLiteral("Kurslar");
        else if (kind == QLatin1String("dars"))
            labels << QStringLiteral("Alohida darslar");
        else if (kind == QLatin1String("masala"))
            labels << QStringLiteral("Masalalar");
        else if (kind == QLatin1String("test"))
            labels << QStringLiteral("Testlar");
        else if (kind == QLatin1String("jonli"))
            labels << QStringLiteral("Jonli testlar");
        else
            labels << kind;
    }
    return labels.join(QStringLiteral(", "));
}
