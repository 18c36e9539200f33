/*
 * Converts an assignment, which ties one piece of content to a group and a list of its pupils with
 * a deadline, between JSON and Vazifa, and gives the label and emoji for its content type. The
 * content is referred to by type, id and name and is not embedded. Both display methods branch on
 * the same contentType text that fromJson stores unchanged.
 */
#include "models/vazifa.h"

#include "models/client_id.h"
#include "models/record_json.h"

#include <QDateTime>

using json::Json;

Vazifa Vazifa::fromJson(const Json &object)
{
    json::requireObject(object, "vazifa");
    Vazifa v;
    v.id = json::requiredText(object, "id");
    v.guruhId = json::requiredText(object, "guruhId");
    v.contentType = json::requiredText(object, "contentType");
    v.contentId = json::requiredText(object, "contentId");
    v.contentName = json::requiredText(object, "contentName");
    v.deadline = record::requiredDate(object, "deadline");
    // Checked ahead of textList so that a missing or non-array value goes to requireList. A
    // missing key is passed on as a null Json, because the pointer cannot be dereferenced then.
    const Json *ids = json::find(object, "studentIds");
    if (!ids || !ids->is_array())
        json::requireList(ids ? *ids : Json(), "studentIds");
    v.studentIds = record::textList(object, "studentIds");
    // Taken from its own key and not derived from the length of studentIds.
    v.studentCount = json::strictInt(object, "studentCount");
    v.izoh = json::nullableText(object, "izoh");
    v.createdAt = record::requiredDate(object, "createdAt");
    v.subject = json::optionalText(object, "subject");
    return v;
}

Json Vazifa::toJson() const
{
    Json object = Json::object();
    object["id"] = record::text(id);
    object["guruhId"] = record::text(guruhId);
    object["contentType"] = record::text(contentType);
    object["contentId"] = record::text(contentId);
    object["contentName"] = record::text(contentName);
    object["deadline"] = record::dateJson(deadline);
    object["studentIds"] = record::textListJson(studentIds);
    object["studentCount"] = studentCount;
    object["izoh"] = record::optionalText(izoh);
    object["createdAt"] = record::dateJson(createdAt);
    object["subject"] = record::text(subject);
    return object;
}

// Gives a copy under another id, with the deadline, pupils and creation date unchanged.
Vazifa Vazifa::withId(const QString &newId) const
{
    Vazifa copy = *this;
    copy.id = newId;
    return copy;
}

QString Vazifa::newId()
{
    return clientMadeId("v_");
}

// Matches the code exactly, including case: "dars" gives "Alohida dars". An unknown code is
// returned as it is, so "Dars" or a new type shows its raw text.
QString Vazifa::contentTypeLabel() const
{
    if (contentType == QLatin1String("kurs"))
        return QStringLiteral("Kurs");
    if (contentType == QLatin1String("dars"))
        return QStringLiteral("Alohida dars");
    if (contentType == QLatin1String("test"))
        return QStringLiteral("Test");
    if (contentType == QLatin1String("jonli"))
        return QStringLiteral("Jonli test");
    if (contentType == QLatin1String("masala"))
        return QStringLiteral("Testlar ishlanishi");
    if (contentType == QLatin1String("maqola"))
        return QStringLiteral("Maqola yoki post");
    if (contentType == QLatin1String("reklama"))
        return QStringLiteral("Reklama");
    return contentType;
}

// Knows the same seven codes as contentTypeLabel, so a new content type needs a branch in both.
// Anything else gets the pushpin.
QString Vazifa::contentTypeEmoji() const
{
    if (contentType == QLatin1String("kurs"))
        return QStringLiteral("📚");
    if (contentType == QLatin1String("dars"))
        return QStringLiteral("📗");
    if (contentType == QLatin1String("test"))
        return QStringLiteral("📋");
    if (contentType == QLatin1String("jonli"))
        return QStringLiteral("🎯");
    if (contentType == QLatin1String("masala"))
        return QStringLiteral("📐");
    if (contentType == QLatin1String("maqola"))
        return QStringLiteral("📝");
    if (contentType == QLatin1String("reklama"))
        return QStringLiteral("📣");
    return QStringLiteral("📌");
}
