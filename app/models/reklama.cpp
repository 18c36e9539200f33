/*
 * Reads, writes and edits advertisement records. fromJson starts from a Reklama with its default
 * values and overwrites them from the object; toJson writes each field under the key it was read
 * from. copyWith applies a ReklamaChanges to a copy and leaves the original untouched.
 */
#include "models/reklama.h"

#include "models/record_json.h"

namespace {

// Json() is null, so an absent number keeps its key in the output.
json::Json optionalInt(const std::optional<qint64> &value)
{
    return value ? json::Json(*value) : json::Json();
}

} // namespace

Reklama Reklama::fromJson(const json::Json &object)
{
    record::requireRecord(object, "advertisement");
    Reklama ad;
    ad.id = json::optionalText(object, "id");
    // The current value is passed as the fallback, so the default declared in the struct survives
    // a missing key. Status and emoji work the same way, which keeps these defaults in one place.
    ad.name = json::optionalText(object, "name", ad.name);
    ad.subtitle = json::optionalText(object, "subtitle");
    ad.status = json::optionalText(object, "status", ad.status);
    ad.emoji = json::optionalText(object, "emoji", ad.emoji);
    // A missing or malformed date becomes the moment of reading, so reading the same object twice
    // can give records that do not compare equal.
    ad.createdAt = record::lenientDate(object, "createdAt").value_or(DateTime::now());
    // Without a usable date this stays empty; unlike createdAt it gets no substitute.
    ad.scheduledAt = record::lenientDate(object, "scheduledAt");
    ad.contentId = json::nullableText(object, "contentId");
    ad.contentType = json::nullableText(object, "contentType");
    ad.audience = json::nullableText(object, "audience");
    ad.reklamaType = json::nullableText(object, "reklamaType");
    ad.bookImagePath = json::nullableText(object, "bookImagePath");
    ad.address = json::nullableText(object, "address");
    ad.phone = json::nullableText(object, "phone");
    ad.telegram = json::nullableText(object, "telegram");
    // The JSON key differs from the field name; toJson must use the same "referalCode" spelling or
    // the value is lost on the way back.
    ad.promoCode = json::nullableText(object, "referalCode");
    ad.discountPercent = json::optionalTruncatedNumber(object, "discountPercent");
    ad.muddatKun = json::optionalTruncatedNumber(object, "muddatKun");
    ad.subject = json::optionalText(object, "subject");
    ad.bookPdfKey = json::nullableText(object, "bookPdfKey");
    ad.bookPdfPageCount = json::optionalTruncatedNumber(object, "bookPdfPageCount");
    ad.bookVideoUrl = json::nullableText(object, "bookVideoUrl");
    ad.bookVideoIsUploadedFile = json::flag(object, "bookVideoIsUploadedFile");
    if (const json::Json *keys = record::present(object, "centerImageKeys")) {
        json::requireList(*keys, "centerImageKeys");
        // Elements go through textForm and need not be texts, unlike in record::textList, which
        // throws for them.
        for (const json::Json &key : *keys)
            ad.centerImageKeys.append(json::textForm(key));
    }
    ad.centerVideoUrl = json::nullableText(object, "centerVideoUrl");
    ad.centerVideoIsUploadedFile = json::flag(object, "centerVideoIsUploadedFile");
    return ad;
}

json::Json Reklama::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["name"] = record::text(name);
    o["subtitle"] = record::text(subtitle);
    o["status"] = record::text(status);
    o["emoji"] = record::text(emoji);
    o["createdAt"] = record::dateJson(createdAt);
    o["scheduledAt"] = record::dateJson(scheduledAt);
    o["contentId"] = record::optionalText(contentId);
    o["contentType"] = record::optionalText(contentType);
    o["audience"] = record::optionalText(audience);
    o["reklamaType"] = record::optionalText(reklamaType);
    o["bookImagePath"] = record::optionalText(bookImagePath);
    o["address"] = record::optionalText(address);
    o["phone"] = record::optionalText(phone);
    o["telegram"] = record::optionalText(telegram);
    o["referalCode"] = record::optionalText(promoCode);
    o["discountPercent"] = optionalInt(discountPercent);
    o["muddatKun"] = optionalInt(muddatKun);
    o["subject"] = record::text(subject);
    o["bookPdfKey"] = record::optionalText(bookPdfKey);
    o["bookPdfPageCount"] = optionalInt(bookPdfPageCount);
    o["bookVideoUrl"] = record::optionalText(bookVideoUrl);
    o["bookVideoIsUploadedFile"] = bookVideoIsUploadedFile;
    o["centerImageKeys"] = record::textListJson(centerImageKeys);
    o["centerVideoUrl"] = record::optionalText(centerVideoUrl);
    o["centerVideoIsUploadedFile"] = centerVideoIsUploadedFile;
    return o;
}

// Only fields that have a counterpart in ReklamaChanges can differ in the copy; emoji, createdAt,
// contentId, contentType and reklamaType are carried over along with the media fields. A new field
// needs a member there and a line here.
Reklama Reklama::copyWith(const ReklamaChanges &c) const
{
    Reklama copy = *this;
    record::take(copy.id, c.id);
    record::take(copy.name, c.name);
    record::take(copy.subtitle, c.subtitle);
    record::take(copy.status, c.status);
    // take() can only set a value, so removing a date needs the separate flag. With both a date
    // and clearScheduledAt given, the result has no date.
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    // An unset change keeps the old value. A given empty text does replace it, but the field then
    // holds an empty text and not none.
    record::take(copy.audience, c.audience);
    record::take(copy.address, c.address);
    record::take(copy.phone, c.phone);
    record::take(copy.telegram, c.telegram);
    record::take(copy.promoCode, c.promoCode);
    record::take(copy.discountPercent, c.discountPercent);
    record::take(copy.muddatKun, c.muddatKun);
    record::take(copy.subject, c.subject);
    return copy;
}
