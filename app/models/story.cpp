/*
 * Builds a story from a content row whose details may sit in a nested "data" object or in the row
 * itself, and writes it back as one flat object. Since the flat form has no "data", fromJson can
 * read toJson's output again.
 */
#include "models/story.h"

#include "models/client_id.h"
#include "models/record_json.h"

namespace {

// The first of two places that holds a text.
std::optional<QString> firstText(const json::Json &first, const json::Json &second, const char *key)
{
    if (auto text = json::nullableText(first, key))
        return text;
    return json::nullableText(second, key);
}

} // namespace

Story Story::fromJson(const json::Json &row, const std::optional<QString> &id,
                      const std::optional<QString> &subjectKey)
{
    record::requireRecord(row, "story");
    const json::Json *data = record::present(row, "data");
    if (data)
        json::requireObject(*data, "data");
    else
        data = &row;

    Story story;
    // A given id replaces the row's own, which is then not read at all.
    story.id = id ? *id : json::optionalText(row, "id");
    // For the title the row comes first, for the URLs below "data" does. With title "A" in the row
    // and "B" in "data", the story gets "A".
    story.title = firstText(row, *data, "title").value_or(QString());
    story.emoji = json::optionalText(*data, "emoji");
    story.mediaType = json::nullableText(*data, "mediaType");
    story.imageBase64 = json::nullableText(*data, "imageBase64");
    story.videoUrl = firstText(*data, row, "videoUrl");
    story.coverUrl = firstText(*data, row, "coverUrl");
    story.createdAt = record::lenientDate(row, "createdAt").value_or(DateTime::now());
    story.views = json::isPresent(*data, "views") ? json::truncatedNumber(*data, "views")
                                                  : json::truncatedNumber(row, "views");
    // subjectKey is only a fallback; a subject in "data" wins over it.
    story.subject = json::optionalText(*data, "subject", subjectKey.value_or(QString()));
    return story;
}

json::Json Story::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["title"] = record::text(title);
    o["emoji"] = record::text(emoji);
    o["mediaType"] = record::optionalText(mediaType);
    // These three keys are left out when absent, whereas mediaType is written as null.
    if (imageBase64)
        o["imageBase64"] = record::text(*imageBase64);
    if (videoUrl)
        o["videoUrl"] = record::text(*videoUrl);
    if (coverUrl)
        o["coverUrl"] = record::text(*coverUrl);
    o["createdAt"] = record::dateJson(createdAt);
    o["views"] = views;
    o["subject"] = record::text(subject);
    return o;
}

Story Story::copyWith(const QString &newId, const QString &newSubject) const
{
    Story copy = *this;
    copy.id = newId;
    copy.subject = newSubject;
    return copy;
}

QString Story::newId()
{
    return clientMadeId("s_");
}
