/*
 * Reads two kinds of search reply: the list of matches, and the content of one collection. The
 * collection's id comes from the caller, not from the reply. Single text fields are read loosely
 * and end up empty when absent or of another kind, while lists and their elements have to pass the
 * require calls.
 */
#include "models/masala_search.h"

namespace {

// A text or a number as text; anything else, or nothing, as empty.
QString looseText(const json::Json &object, const char *key)
{
    const json::Json *value = json::find(object, key);
    if (!value || !(value->is_string() || value->is_number()))
        return QString();
    return json::textForm(*value);
}

} // namespace

MasalaMatch MasalaMatch::fromJson(const json::Json &object)
{
    return {looseText(object, "contentId"), looseText(object, "teacherName")};
}

QList<MasalaMatch> MasalaMatch::listFromJson(const json::Json &matches)
{
    QList<MasalaMatch> list;
    for (const json::Json &match : json::requireList(matches, "matches"))
        list << fromJson(json::requireObject(match, "match"));
    return list;
}

ForeignMasalaContent ForeignMasalaContent::fromJson(const QString &contentId, const json::Json &reply)
{
    QList<ToplamMavzu> topics;
    if (const json::Json *data = json::find(reply, "data")) {
        const json::Json *list = json::find(*data, "topics");
        // A missing or null list leaves the collection without videos; any other value must pass
        // requireList.
        if (list && !list->is_null())
            for (const json::Json &topic : json::requireList(*list, "topics"))
                topics << ToplamMavzu::fromJson(json::requireObject(topic, "topic"));
    }
    ForeignMasalaContent content;
    content.entries = MavzuVideoData::ofSharedTopics(topics);
    TestToplam &shown = content.display;
    shown.id = contentId;
    shown.name = looseText(reply, "title");
    shown.emoji = QStringLiteral("📐");
    shown.description = looseText(reply, "description");
    shown.status = QStringLiteral("published");
    // Counted from the entries built, not from the topics in the reply, so it agrees with the list
    // it is shown with.
    shown.topicCount = content.entries.size();
    shown.createdAt = DateTime::now();
    return content;
}
