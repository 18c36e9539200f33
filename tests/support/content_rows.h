/*
 * Builds JSON rows of teacher content for tests, one function per kind, each with the fields of
 * that kind. A builder fills the `data` object from its arguments and the shared settings, then
 * wrap puts id, type, title, status and folder around it. Books and stories also get fields on the
 * outer row after wrapping. ofKind picks a builder by number, so a loop from 0 to kKinds - 1
 * yields every kind.
 */
#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Rows of GET "/contents/my" for every kind of content, as the stores read them.
namespace content_rows {

using Json = nlohmann::ordered_json;

// Settings shared by the builders; a kind that has no use for one leaves it out.
struct Common {
    std::string status = "draft";
    // `price` is not tied to `isFree`: a paid row needs both set, since most builders write the
    // two as given.
    bool isFree = true;
    double price = 0;
    std::string createdAt = "2025-03-05T10:00:00.000";
    // Empty means the kind's own emoji; kinds without an emoji field ignore it.
    std::string emoji;
    // A null is written into the row as a null value, so the key is present rather than missing.
    Json folderId = nullptr;
    Json scheduledAt = nullptr;
};

inline Json wrap(const std::string &id, const char *type, const std::string &title, const Common &c,
                 Json data)
{
    // The ordered JSON type keeps keys in the order they are added, so rows come out the same each
    // time.
    Json row = Json::object();
    row["id"] = id;
    row["type"] = type;
    row["title"] = title;
    row["status"] = c.status;
    row["folderId"] = c.folderId;
    // `data` was taken by value, so moving it leaves the builder's own object untouched.
    row["data"] = std::move(data);
    return row;
}

inline Json course(const std::string &id, const std::string &name, Common c = {},
                   std::string duration = "2 oy")
{
    // A list of pairs that each start with a string becomes a JSON object. Empty lists need
    // Json::array(), because a bare {} would give null.
    Json d = {{"id", id},
              {"name", name},
              {"imageEmoji", c.emoji.empty() ? "📚" : c.emoji},
              {"description", ""},
              {"hashtags", Json::array()},
              {"price", c.price},
              {"isFree", c.isFree},
              {"duration", duration},
              {"status", c.status},
              {"isSpecial", false},
              {"sections", Json::array()},
              {"createdAt", c.createdAt},
              {"scheduledAt", c.scheduledAt}};
    return wrap(id, "course", name, c, d);
}

inline Json lesson(const std::string &id, const std::string &name, Common c = {})
{
    // Unlike a course, the lesson's data holds no id; only the outer row has it.
    Json d = {{"name", name},
              {"emoji", c.emoji.empty() ? "📗" : c.emoji},
              {"price", c.price},
              {"isFree", c.isFree},
              {"status", c.status},
              {"createdAt", c.createdAt},
              {"topics", Json::array()},
              {"scheduledAt", c.scheduledAt}};
    return wrap(id, "lesson", name, c, d);
}

inline Json toplam(const std::string &id, const std::string &name, Common c = {}, int topics = 3)
{
    // `topicCount` is set apart from `topics`, which stays empty: by default the row claims 3
    // topics and lists none.
    Json d = {{"id", id},
              {"name", name},
              {"emoji", c.emoji.empty() ? "📐" : c.emoji},
              {"description", ""},
              {"coverImage", ""},
              {"status", c.status},
              {"topicCount", topics},
              {"createdAt", c.createdAt},
              {"topics", Json::array()},
              {"subtype", "toplam"},
              {"price", c.price},
              {"isFree", c.isFree},
              {"scheduledAt", c.scheduledAt}};
    // The row type is "test", the same as for a single test; only `subtype` ("toplam" or "item")
    // tells them apart.
    return wrap(id, "test", name, c, d);
}

inline Json test(const std::string &id, const std::string &title, Common c = {}, int questionCount = 0)
{
    // Here too the count is free of the list: 10 questions may be claimed while `questions` is
    // empty.
    Json d = {{"id", id},
              {"title", title},
              {"status", c.status},
              {"price", c.price},
              {"isFree", c.isFree},
              {"questionCount", questionCount},
              {"createdAt", c.createdAt},
              {"scheduledAt", c.scheduledAt},
              {"subtype", "item"},
              {"questions", Json::array()}};
    return wrap(id, "test", title, c, d);
}

inline Json jonli(const std::string &id, const std::string &title, Common c = {})
{
    // The start and end are fixed, 90 minutes apart, and do not follow `createdAt`. The status is
    // on the outer row only.
    Json d = {{"title", title},
              {"emoji", c.emoji.empty() ? "🎯" : c.emoji},
              {"startAt", "2025-03-05T10:00:00.000"},
              {"endAt", "2025-03-05T11:30:00.000"},
              {"createdAt", c.createdAt},
              {"isFree", c.isFree},
              {"price", c.price},
              {"questionCount", 12},
              {"scheduledAt", c.scheduledAt}};
    return wrap(id, "live_test", title, c, d);
}

inline Json article(const std::string &id, const std::string &title, Common c = {}, int images = 0)
{
    // There is one text block at the start, so `images` = 2 gives three blocks. The inner Json
    // makes that block an object inside the array.
    Json blocks = Json::array({Json{{"type", "text"}, {"value", "Matn"}}});
    for (int i = 0; i < images; ++i)
        blocks.push_back(Json{{"type", "image"}, {"value", ""}});
    Json d = {
        {"title", title}, {"blocks", blocks}, {"createdAt", c.createdAt}, {"scheduledAt", c.scheduledAt}};
    return wrap(id, "article", title, c, d);
}

inline Json advert(const std::string &id, const std::string &name, Common c = {}, Json type = nullptr,
                   Json audience = nullptr, std::string subtitle = "")
{
    // `type` and `audience` are JSON values, so a caller can pass a string or leave them null.
    Json d = {{"name", name},
              {"emoji", c.emoji.empty() ? "📣" : c.emoji},
              {"subtitle", subtitle},
              {"status", c.status},
              {"createdAt", c.createdAt},
              {"audience", audience},
              {"reklamaType", type},
              {"address", "Toshkent, Chilonzor 5"},
              {"phone", "90 123 45 67"},
              {"scheduledAt", c.scheduledAt}};
    return wrap(id, "advertisement", name, c, d);
}

inline Json book(const std::string &id, const std::string &title, Common c = {}, int pages = 120)
{
    // A book keeps its creation time and price on the outer row; its data holds only the file key
    // and page count.
    Json row = wrap(id, "book", title, c, Json{{"pdfKey", "k"}, {"pageCount", pages}});
    row["createdAt"] = c.createdAt;
    // A free book has no `price` key at all, whereas the other priced kinds write the price either
    // way.
    if (!c.isFree)
        row["price"] = c.price;
    return row;
}

// The kinds a library holds, in the order `ofKind` makes them.
inline constexpr int kKinds = 9;

// A row of kind `kind` (0 to kKinds - 1: course, lesson, test, collection, live test,
// advertisement, article, book, story), so one list holds every kind the stores read.
inline Json ofKind(int kind, const std::string &id, const std::string &title, const Common &c, int views = 0)
{
    // The numbers follow the order given above, and a new kind needs a case here as well as a
    // higher kKinds.
    switch (kind) {
    case 0:
        return course(id, title, c);
    case 1:
        return lesson(id, title, c);
    case 2:
        return test(id, title, c, 10);
    case 3:
        return toplam(id, title, c, 3);
    case 4:
        return jonli(id, title, c);
    case 5:
        return advert(id, title, c, nullptr, "all", "Chegirma");
    case 6:
        return article(id, title, c, 0);
    case 7:
        return book(id, title, c);
    // Any number outside 0 to 7 ends up here, so a kind that is too large or negative also gives a
    // story.
    default: {
        // Only a story uses `views`; for the other kinds the argument has no effect.
        Json story =
            wrap(id, "story", title, c, Json{{"emoji", "📷"}, {"mediaType", "image"}, {"views", views}});
        // As with a book, the creation time goes on the outer row and not into the data.
        story["createdAt"] = c.createdAt;
        return story;
    }
    }
}

} // namespace content_rows
