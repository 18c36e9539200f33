/*
 * Reads and writes lesson video records as JSON and finds the YouTube id inside a typed link. A
 * link passes through splitUri, which cuts it into host, path and query, then decode, which
 * resolves percent escapes, and youtubeVideoId picks the id from the parts; thumbnailUrl builds on
 * that id. A link that cannot be split or holds no id gives an empty string. The fromJson and
 * toJson functions pair up through literal key names, so a key renamed on one side must be renamed
 * on the other.
 */
#include "models/video_lesson.h"

#include "models/client_id.h"
#include "models/record_json.h"
#include "services/media_hosts.h"

namespace {

// Gives 0 to 15 for a hex digit of either case, and -1 for anything else so that decode can reject
// the escape; 'b' gives 98 - 97 + 10 = 11.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Percent-decoding as UTF-8; a broken escape makes the whole link unusable.
std::optional<QString> decode(QStringView text, bool plusIsSpace)
{
    // Text with nothing to decode skips the byte buffer and comes back unchanged.
    if (!text.contains(QLatin1Char('%')) && !(plusIsSpace && text.contains(QLatin1Char('+'))))
        return text.toString();
    // Escapes are gathered as bytes and read as UTF-8 only at the end, because one character may
    // need several of them: "%C3%A9" is two bytes but one letter.
    QByteArray bytes;
    qsizetype runStart = 0;
    // Copies the plain text waiting since runStart. It must run before runStart moves on, or that
    // text would be lost.
    const auto flush = [&](qsizetype end) { bytes.append(text.sliced(runStart, end - runStart).toUtf8()); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('%')) {
            // Two characters must follow the percent sign: in "a%4" i is 1 and the size is 3, so 1
            // + 2 >= 3 rejects the link.
            if (i + 2 >= text.size())
                return std::nullopt;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return std::nullopt;
            flush(i);
            bytes.append(char(high * 16 + low));
            // Together with the loop's own step this passes both digits, and the next plain run
            // starts right after them. For "%2F" the byte added is 2 * 16 + 15 = 47, a slash.
            i += 2;
            runStart = i + 1;
        } else if (plusIsSpace && c == QLatin1Char('+')) {
            flush(i);
            bytes.append(' ');
            runStart = i + 1;
        }
    }
    // Adds the plain text after the last escape.
    flush(text.size());
    return QString::fromUtf8(bytes);
}

// The host is an own string because it is decoded and lowercased. The path and query are still
// encoded views into the text given to splitUri, so that text must outlive them.
struct UriParts {
    QString host;
    QStringView path;
    std::optional<QStringView> query;
};

// Digits, plus, minus and dot are accepted only after the first character, so "h2" passes and "2h"
// does not.
bool isSchemeChar(QChar c, bool first)
{
    const char16_t u = c.unicode();
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first)
        return letter;
    return letter || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

// The percent sign is accepted because splitUri checks the host before decoding it. The colon is
// not, since the port has been cut off by then.
bool isHostChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') ||
           QStringView(u"-._~!$&'()*+,;=%").contains(c);
}

// Generic URI syntax: [scheme ":"] ["//" authority] path ["?" query] ["#" fragment].
std::optional<UriParts> splitUri(QStringView text)
{
    UriParts parts;
    // The fragment goes first, so that a colon, slash or question mark inside it is not taken for
    // a delimiter.
    qsizetype end = text.indexOf(QLatin1Char('#'));
    QStringView rest = end < 0 ? text : text.first(end);
    const qsizetype colon = rest.indexOf(QLatin1Char(':'));
    const qsizetype firstDelimiter = [&] {
        qsizetype best = rest.size();
        for (QChar d : {QLatin1Char('/'), QLatin1Char('?')}) {
            const qsizetype at = rest.indexOf(d);
            if (at >= 0 && at < best)
                best = at;
        }
        return best;
    }();
    if (colon >= 0 && colon < firstDelimiter) {
        if (colon == 0)
            return std::nullopt;
        for (qsizetype i = 0; i < colon; ++i)
            if (!isSchemeChar(rest[i], i == 0))
                return std::nullopt;
        rest = rest.sliced(colon + 1);
    }
    // Cut before the authority is read, so a slash inside the query cannot be taken for the end of
    // the host.
    const qsizetype question = rest.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        parts.query = rest.sliced(question + 1);
        rest = rest.first(question);
    }
    if (rest.startsWith(u"//")) {
        rest = rest.sliced(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('/'));
        QStringView authority = slash < 0 ? rest : rest.first(slash);
        rest = slash < 0 ? QStringView() : rest.sliced(slash);
        // Drops user information; the last "@" counts, so an earlier one stays part of what is
        // dropped.
        const qsizetype at = authority.lastIndexOf(QLatin1Char('@'));
        if (at >= 0)
            authority = authority.sliced(at + 1);
        QStringView host = authority;
        if (authority.startsWith(QLatin1Char('['))) {
            const qsizetype close = authority.indexOf(QLatin1Char(']'));
            if (close < 0)
                return std::nullopt;
            // A bracketed host keeps its brackets and its inner colons, which is why it is handled
            // apart from the search for the port colon. Only a port may follow the closing
            // bracket.
            host = authority.first(close + 1);
            authority = authority.sliced(close + 1);
            if (!authority.isEmpty() && !authority.startsWith(QLatin1Char(':')))
                return std::nullopt;
        } else {
            const qsizetype portColon = authority.indexOf(QLatin1Char(':'));
            if (portColon >= 0) {
                host = authority.first(portColon);
                authority = authority.sliced(portColon);
            } else {
                authority = {};
            }
            for (QChar c : host)
                if (!isHostChar(c))
                    return std::nullopt;
        }
        // Here authority is empty or begins with the port's colon, hence the start at 1; a colon
        // with no digits passes. isDigit also accepts digits of other scripts, so the 127 limit
        // narrows it to 0 to 9.
        for (qsizetype i = 1; i < authority.size(); ++i)
            if (!authority[i].isDigit() || authority[i].unicode() > 127)
                return std::nullopt;
        const std::optional<QString> decodedHost = decode(host, false);
        if (!decodedHost)
            return std::nullopt;
        parts.host = decodedHost->toLower();
    }
    parts.path = rest;
    return parts;
}

} // namespace

QString youtubeVideoId(const QString &link, const QString &shortHost)
{
    const std::optional<UriParts> uri = splitUri(link);
    if (!uri)
        return {};
    if (uri->host.contains(shortHost.toLower())) {
        QStringView path = uri->path;
        if (path.startsWith(QLatin1Char('/')))
            path = path.sliced(1);
        if (path.isEmpty())
            return {};
        const qsizetype slash = path.indexOf(QLatin1Char('/'));
        return decode(slash < 0 ? path : path.first(slash), false).value_or(QString());
    }
    // Only the video site's own pages carry the id in "v"; an uploaded file's "?v=3" is a version.
    // A link typed without its scheme names the host in its first segment.
    QString host = uri->host;
    // For "youtube.com/watch?v=abc" splitUri finds no host and the path is "youtube.com/watch",
    // whose first section is the host.
    if (host.isEmpty())
        host = uri->path.toString().section(QLatin1Char('/'), 0, 0).toLower();
    // The leading dot in the suffix lets "m.youtube.com" through but keeps "notyoutube.com" out.
    const bool videoSite =
        host == QLatin1String("youtube.com") || host.endsWith(QLatin1String(".youtube.com"));
    if (!videoSite || !uri->query)
        return {};
    // The last "v" wins, as in the usual reading of a query into a map.
    QString result;
    for (QStringView pair : uri->query->split(QLatin1Char('&'))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        // Skips a pair without an equals sign (-1) or without a name (0).
        if (equals <= 0)
            continue;
        const std::optional<QString> key = decode(pair.first(equals), true);
        if (!key || *key != QLatin1String("v"))
            continue;
        const std::optional<QString> value = decode(pair.sliced(equals + 1), true);
        // A broken value ends the search without an id, even after an earlier good "v", whereas a
        // broken key only skips its own pair.
        if (!value)
            return {};
        result = *value;
    }
    return result;
}

VideoChapter VideoChapter::fromJson(const json::Json &object)
{
    record::requireRecord(object, "chapter");
    return {json::requiredText(object, "time"), json::requiredText(object, "title")};
}

json::Json VideoChapter::toJson() const
{
    json::Json o = json::Json::object();
    o["time"] = record::text(time);
    o["title"] = record::text(title);
    return o;
}

PreviewSegments PreviewSegments::fromJson(const json::Json &object)
{
    record::requireRecord(object, "previewSegments");
    PreviewSegments s;
    s.start1 = json::truncatedNumber(object, "start1");
    s.end1 = json::truncatedNumber(object, "end1");
    s.start2 = json::truncatedNumber(object, "start2");
    s.end2 = json::truncatedNumber(object, "end2");
    s.start3 = json::truncatedNumber(object, "start3");
    s.end3 = json::truncatedNumber(object, "end3");
    s.start4 = json::truncatedNumber(object, "start4");
    s.end4 = json::truncatedNumber(object, "end4");
    return s;
}

json::Json PreviewSegments::toJson() const
{
    json::Json o = json::Json::object();
    o["start1"] = start1;
    o["end1"] = end1;
    o["start2"] = start2;
    o["end2"] = end2;
    o["start3"] = start3;
    o["end3"] = end3;
    o["start4"] = start4;
    o["end4"] = end4;
    return o;
}

VideoLesson VideoLesson::fromJson(const json::Json &object)
{
    record::requireRecord(object, "video");
    VideoLesson video;
    video.id = json::requiredText(object, "id");
    video.youtubeUrl = json::requiredText(object, "youtubeUrl");
    video.description = json::optionalText(object, "description");
    video.videoDescription = json::optionalText(object, "videoDescription");
    video.hashtags = record::textList(object, "hashtags");
    video.chapters = record::objectList(object, "chapters", &VideoChapter::fromJson);
    // Set only when the key is present, so an unknown length stays distinct from a length of 0.
    if (json::isPresent(object, "durationSeconds"))
        video.durationSeconds = json::truncatedNumber(object, "durationSeconds");
    video.previewSegments = record::optionalObject(object, "previewSegments", &PreviewSegments::fromJson);
    video.isUploadedFile = json::flag(object, "isUploadedFile");
    video.coverImage = json::optionalText(object, "coverImage");
    return video;
}

json::Json VideoLesson::toJson() const
{
    json::Json o = json::Json::object();
    o["id"] = record::text(id);
    o["youtubeUrl"] = record::text(youtubeUrl);
    o["description"] = record::text(description);
    o["videoDescription"] = record::text(videoDescription);
    o["hashtags"] = record::textListJson(hashtags);
    o["chapters"] = record::listJson(chapters);
    // The length, preview ranges and cover are left out when unset, while the other fields are
    // written even when empty.
    if (durationSeconds)
        o["durationSeconds"] = *durationSeconds;
    if (previewSegments)
        o["previewSegments"] = previewSegments->toJson();
    o["isUploadedFile"] = isUploadedFile;
    if (!coverImage.isEmpty())
        o["coverImage"] = record::text(coverImage);
    return o;
}

// Worked out from youtubeUrl on each call and not stored, so it follows a changed link.
QString VideoLesson::videoId() const
{
    return youtubeVideoId(youtubeUrl, MediaHosts::current().youtubeShortHost);
}

QString VideoLesson::thumbnailUrl() const
{
    const QString id = videoId();
    // Without an id the address would name no video, so callers get an empty string to test for.
    if (id.isEmpty())
        return {};
    return QStringLiteral("https://") + MediaHosts::current().youtubeThumbnailHost + QStringLiteral("/vi/") +
           id + QStringLiteral("/hqdefault.jpg");
}

QString VideoLesson::newId()
{
    return clientMadeId("v_");
}

QString VideoLesson::newSolutionId()
{
    return clientMadeId("vid_");
}
