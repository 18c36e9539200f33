/*
 * Loads and edits a teacher's contents, journal classes, folders and shared tests, and keeps local
 * copies of the content and journal lists. Simultaneous calls for the content list join one
 * SharedContents, both for the network and for the cache, and are resumed together when it ends.
 * Long lists are parsed, copied, written and freed on a worker. m_cacheGeneration ties the pieces
 * together: clearLocalCaches raises it at sign-out, and work begun under an older number must not
 * fill or return the cache.
 */
#include "services/api_service.h"

#include "services/preferences.h"
#include "state/row_reader.h"

#include "async/awaiters.h"
#include <QPointer>

#include <coroutine>
#include <vector>

namespace {

// The list and the time of the journal are separate entries, so clearLocalCaches has to remove
// each key named here.
const QString kContentsCache = QStringLiteral("cache_my_contents");
const QString kJournalCache = QStringLiteral("cache_journal_classes");
const QString kJournalCacheAt = QStringLiteral("cache_journal_at");

// A corrupt entry reads as none, never as an error.
template <typename Text> std::optional<json::Json> listFromText(const std::optional<Text> &text)
{
    // Missing text, text that is not JSON and JSON that is not an array all give nullopt, so a
    // caller needs one test and can then fetch the list anew.
    if (!text)
        return std::nullopt;
    try {
        json::Json value = json::parse(*text);
        if (!value.is_array())
            return std::nullopt;
        return value;
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

std::optional<json::Json> cachedList(const Preferences &preferences, const QString &key)
{
    return listFromText(preferences.getString(key));
}

} // namespace

// The one "/contents/my" request in flight; its waiters are resumed when it ends, with the list
// or with the error.
struct ApiService::SharedContents {
    bool done = false;
    std::shared_ptr<const Json> list; // none for a cache that is not there

    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    // What a caller awaits to join the request. It holds a share of its own, so the state outlives
    // the suspension even after the service has dropped its pointer. It returns nothing: the
    // caller reads error and list from the shared state afterwards.
    struct Wait {
        std::shared_ptr<SharedContents> shared;
        // A request that ended before the caller got here is not waited for; its waiters have
        // already been resumed, and a late one would hang.
        bool await_ready() const noexcept { return shared->done; }
        void await_suspend(std::coroutine_handle<> waiter) { shared->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    ~SharedContents()
    {
        // The last share may be this one: thousands of rows are taken apart on a worker.
        if (list && records::isHeavy(*list))
            async::dropOnWorker(std::move(list));
    }

    // Call once, after list or error is set, since the waiters read them as soon as they run. They
    // resume one after another in the order they joined, inside this call.
    void finish()
    {
        // Set before anyone is resumed, so that code run by a waiter that awaits this same state
        // goes straight on.
        done = true;
        // The handles move to a local vector first, because a resumed waiter runs arbitrary code
        // and must not disturb the vector being walked.
        const std::vector<std::coroutine_handle<>> woken = std::move(waiters);
        waiters.clear();
        for (const std::coroutine_handle<> waiter : woken)
            waiter.resume();
    }
};

// No body gives an empty array. Otherwise the value must be a list of objects, and the first item
// that is not one refuses it. The checked list is moved out, not copied.
ApiService::Json ApiService::expectObjectList(std::optional<Json> value, const char *what)
{
    if (!value)
        return Json::array();
    json::requireList(*value, what);
    for (const Json &item : *value)
        json::requireObject(item, what);
    return std::move(*value);
}

ApiService::Json ApiService::decodeJson(const Reply &reply)
{
    return json::parse(decodeBody(reply));
}

// A local time keeps its clock reading and gets no zone mark: 14:30 is written as 14:30:00.000.
// With a fixed offset of five hours ahead of UTC, 14:30 becomes 09:30:00.000Z.
QString ApiService::isoDateTime(const QDateTime &value)
{
    if (value.timeSpec() == Qt::LocalTime)
        return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // UTC, and any fixed offset or zone as the same instant in UTC.
    return value.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

Task<ApiService::Json> ApiService::createContent(QString title, QString type, QString status, Json data,
                                                 std::optional<QString> description,
                                                 std::optional<Json> price)
{
    Json body = Json::object();
    body["title"] = json::utf8(title);
    body["type"] = json::utf8(type);
    body["status"] = json::utf8(status);
    if (description)
        body["description"] = json::utf8(*description);
    // Presence is what counts: a price that is given but holds JSON null is sent as null, while
    // nullopt leaves the key out.
    if (price)
        body["price"] = *price;
    body["data"] = std::move(data);
    co_return expectObject(co_await post(QStringLiteral("/contents"), std::move(body)), "/contents");
}

Task<ApiService::Json> ApiService::updateContent(QString id, Json fields)
{
    co_return expectObject(co_await patch(QStringLiteral("/contents/") + segment(id), std::move(fields)),
                           "/contents/:id");
}

Task<> ApiService::deleteContent(QString id)
{
    co_await del(QStringLiteral("/contents/") + segment(id));
}

// Returns the list without copying it, read-only because other waiters hold the same object. The
// first caller starts the request and later ones join it until it ends.
Task<std::shared_ptr<const ApiService::Json>> ApiService::getMyContentsShared()
{
    std::shared_ptr<SharedContents> shared = m_pendingContents;
    if (!shared) {
        // Stored before anything is awaited, so a call made right after joins it.
        shared = std::make_shared<SharedContents>();
        // Storing has to come before the fetch starts: a fetch that ended at once would clear the
        // member first, and the finished state would then be stored and joined by later calls.
        m_pendingContents = shared;
        runContentsFetch(shared);
    }
    SharedContents::Wait wait{shared};
    co_await wait;
    // The one failure is raised again in each waiter, so every caller sees the error as if the
    // request were its own.
    if (shared->error)
        std::rethrow_exception(shared->error);
    std::shared_ptr<const Json> list = shared->list;
    co_return list;
}

Task<ApiService::Json> ApiService::getMyContents()
{
    std::shared_ptr<const Json> shared = co_await getMyContentsShared();
    // A copy for each waiter: the list itself stays shared with the others.
    if (records::isHeavy(*shared)) {
        // The share moves into the job, so if it is the last one the original rows are also freed
        // away from this thread.
        auto job = [shared = std::move(shared)] { return Json(*shared); };
        Task<Json> copying = async::onWorker(this, std::move(job));
        co_return co_await std::move(copying);
    }
    Json list = *shared;
    co_return list;
}

// Runs the request for everyone waiting on shared. Its task is not awaited, so both outcomes must
// end up in shared and finish must be reached, or the waiters would stay suspended.
Task<> ApiService::runContentsFetch(std::shared_ptr<SharedContents> shared)
{
    // Taken before the request, to be compared once the reply is in.
    const quint64 generation = m_cacheGeneration;
    try {
        Json list = expectList(co_await get(QStringLiteral("/contents/my")), "/contents/my");
        // A sign-out while the request was in flight: the reply belongs to the previous teacher.
        if (generation == m_cacheGeneration)
            co_await saveCachedList(kContentsCache, list);
        // The list is moved after the save, because saveCachedList works on a reference to it.
        // After a sign-out the save is skipped, but those who were waiting still get their reply.
        shared->list = std::make_shared<const Json>(std::move(list));
    } catch (...) {
        shared->error = std::current_exception();
    }
    // clearLocalCaches may have dropped this request and a new one may have taken its place; that
    // one must stay. Clearing comes before finish, so a resumed waiter that asks again starts a
    // new request.
    if (m_pendingContents == shared)
        m_pendingContents.reset();
    shared->finish();
}

// Gives a null pointer when there is no usable cache, so callers must test it. Unlike
// getMyContentsShared, it has no error to raise.
Task<std::shared_ptr<const ApiService::Json>> ApiService::readContentsCache()
{
    // Every content store reads this one list at start-up: one read serves them all.
    std::shared_ptr<SharedContents> shared = m_pendingContentsCache;
    if (!shared) {
        shared = std::make_shared<SharedContents>();
        m_pendingContentsCache = shared;
        runContentsCacheRead(shared);
    }
    SharedContents::Wait wait{shared};
    co_await wait;
    std::shared_ptr<const Json> list = shared->list;
    co_return list;
}

Task<> ApiService::runContentsCacheRead(std::shared_ptr<SharedContents> shared)
{
    std::optional<Json> list;
    try {
        list = co_await readCachedList(kContentsCache);
    } catch (...) {
        // A cache that cannot be read is as good as none.
    }
    if (list)
        shared->list = std::make_shared<const Json>(std::move(*list));
    // The same order as in runContentsFetch: let go of the member if it is still this read, then
    // wake the waiters.
    if (m_pendingContentsCache == shared)
        m_pendingContentsCache.reset();
    shared->finish();
}

// Reads and parses on the calling thread; readContentsCache is the form that can leave this work
// to a worker.
std::optional<ApiService::Json> ApiService::getContentsFromCache() const
{
    return cachedList(m_preferences, kContentsCache);
}

// A journal class is stored as an ordinary content of type "journal_class", published at once. Its
// name goes both into the title and into the data, and it starts with an empty list of students.
Task<ApiService::Json> ApiService::createJournalClass(QString name, QString subjectKey)
{
    Json data = Json::object();
    data["name"] = json::utf8(name);
    data["subject"] = json::utf8(subjectKey);
    data["students"] = Json::array();
    Json body = Json::object();
    body["title"] = json::utf8(name);
    body["type"] = "journal_class";
    body["status"] = "published";
    body["data"] = std::move(data);
    co_return expectObject(co_await post(QStringLiteral("/contents"), std::move(body)), "/contents");
}

Task<std::optional<ApiService::Json>> ApiService::updateJournalClass(QString id, Json group)
{
    Json body = Json::object();
    const Json *name = json::find(group, "name");
    // name points into group, so the title must be copied before group is moved into the body
    // below. A missing or null name gives an empty title.
    body["title"] = name && !name->is_null() ? *name : Json("");
    body["data"] = std::move(group);
    std::optional<Json> reply = co_await patch(QStringLiteral("/contents/") + segment(id), std::move(body));
    // A reply without a body is passed on as nullopt instead of being treated as an error.
    if (!reply)
        co_return std::nullopt;
    co_return expectObject(std::move(reply), "/contents/:id");
}

Task<ApiService::Json> ApiService::getJournalClasses()
{
    const quint64 generation = m_cacheGeneration;
    QPointer<ApiService> self(this);
    Json list = expectList(co_await get(QStringLiteral("/contents/my/journal")), "/contents/my/journal");
    if (generation == m_cacheGeneration) {
        co_await saveCachedList(kJournalCache, list);
        // Saving may suspend, so the service may be gone or the teacher signed out by now; both
        // are checked again before the time is written. The time follows the list, so it does not
        // run ahead of it.
        if (self && generation == m_cacheGeneration)
            m_preferences.setString(kJournalCacheAt, isoDateTime(QDateTime::currentDateTime()));
    }
    co_return list;
}

std::optional<ApiService::Json> ApiService::getJournalFromCache() const
{
    return cachedList(m_preferences, kJournalCache);
}

Task<std::optional<ApiService::Json>> ApiService::readJournalCache()
{
    return readCachedList(kJournalCache);
}

// A value kept in the settings is parsed at once; one with a file of its own is read and parsed on
// a worker. Gives nullopt if a sign-out comes in between.
Task<std::optional<ApiService::Json>> ApiService::readCachedList(QString key)
{
    const std::optional<QString> file = m_preferences.valueFile(key);
    if (!file)
        co_return cachedList(m_preferences, key);
    QPointer<ApiService> self(this);
    const quint64 generation = m_cacheGeneration;
    // The job takes a copy of the path and calls a static function, so the worker touches neither
    // the service nor its preferences.
    auto job = [path = *file] { return listFromText(Preferences::readValueBytes(path)); };
    Task<std::optional<Json>> reading = async::onWorker(this, std::move(job));
    std::optional<Json> list = co_await std::move(reading);
    // Signed out meanwhile: the file read was the previous teacher's.
    if (!self || generation != m_cacheGeneration) {
        // The unwanted list may be long, so it is freed on a worker as well.
        if (list)
            async::dropOnWorker(std::move(*list));
        co_return std::nullopt;
    }
    co_return list;
}

// Takes the list by reference to spare a copy, so the caller has to await this and leave the list
// unchanged until it ends.
Task<> ApiService::saveCachedList(QString key, const Json &list)
{
    // A list that stays in the INI file is written at once; one kept in a file of its own is
    // turned into text, written and synced to disk on a worker.
    if (records::weight(list, Preferences::kFileValueLength) < Preferences::kFileValueLength / 2) {
        m_preferences.setString(key, json::dump(list));
        co_return;
    }
    // A sign-out or a newer list meanwhile wins over it.
    ValueFileWrite write = m_preferences.writeLater(key);
    // The caller's frame holds the list, untouched, until this wait ends.
    auto job = [&list, write] {
        // Invalid UTF-8 is replaced rather than thrown on, so one bad text does not keep the whole
        // list out of the cache.
        const std::string text = list.dump(-1, ' ', false, Json::error_handler_t::replace);
        return write(QByteArray::fromStdString(text));
    };
    Task<bool> writing = async::onWorker(this, std::move(job));
    co_await std::move(writing);
}

// Gives the time getJournalClasses stored, or nullopt when there is none or it cannot be read.
std::optional<QDateTime> ApiService::getJournalCacheAt() const
{
    const std::optional<QString> text = m_preferences.getString(kJournalCacheAt);
    if (!text)
        return std::nullopt;
    QDateTime at = QDateTime::fromString(text->trimmed(), Qt::ISODateWithMs);
    // A second try for a text with a space between date and time, which is turned into the "T" of
    // the ISO form.
    if (!at.isValid())
        at = QDateTime::fromString(QString(text->trimmed()).replace(QLatin1Char(' '), QLatin1Char('T')),
                                   Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// Raising the number makes running reads and fetches fail their comparison. Dropping the pending
// pointers keeps the next teacher's calls from joining them, while those already waiting hold
// their own shares and are still resumed.
void ApiService::clearLocalCaches()
{
    ++m_cacheGeneration;
    m_pendingContents.reset();
    m_pendingContentsCache.reset();
    m_preferences.remove(kContentsCache);
    m_preferences.remove(kJournalCache);
    m_preferences.remove(kJournalCacheAt);
}

Task<ApiService::Json> ApiService::getContentFolders(QString category, QString status)
{
    const QString path =
        QStringLiteral("/content-folders") + query({{"category", category}, {"status", status}});
    co_return expectList(co_await get(path), "/content-folders");
}

Task<ApiService::Json> ApiService::createContentFolder(QString name, QString category, QString status)
{
    Json body = Json::object();
    body["name"] = json::utf8(name);
    body["category"] = json::utf8(category);
    body["status"] = json::utf8(status);
    co_return expectObject(co_await post(QStringLiteral("/content-folders"), std::move(body)),
                           "/content-folders");
}

Task<> ApiService::renameContentFolder(QString folderId, QString name)
{
    const Json body = json::object({{"name", json::utf8(name)}});
    co_await patch(QStringLiteral("/content-folders/") + segment(folderId), body);
}

Task<> ApiService::deleteContentFolder(QString folderId)
{
    co_await del(QStringLiteral("/content-folders/") + segment(folderId));
}

// nullopt takes the content out of its folder by sending an explicit null; the key is present in
// both cases.
Task<> ApiService::moveContentToFolder(QString contentId, std::optional<QString> folderId)
{
    Json body = Json::object();
    body["contentId"] = json::utf8(contentId);
    body["folderId"] = folderId ? Json(json::utf8(*folderId)) : Json(nullptr);
    co_await post(QStringLiteral("/content-folders/move"), std::move(body));
}

// The array keeps the order of orderedIds, and that order is the whole message.
Task<> ApiService::reorderPublishedContents(QStringList orderedIds)
{
    Json ids = Json::array();
    for (const QString &id : orderedIds)
        ids.push_back(json::utf8(id));
    Json body = Json::object();
    body["orderedIds"] = std::move(ids);
    co_await patch(QStringLiteral("/contents/reorder/published"), std::move(body));
}

// The content's id goes in the path and the receiver's short code in the body. unshareTest takes a
// share's id, not the content's.
Task<ApiService::Json> ApiService::shareTest(QString contentId, QString targetShortCode)
{
    const Json body = json::object({{"targetShortCode", json::utf8(targetShortCode)}});
    co_return expectObject(co_await post(QStringLiteral("/teacher/test-share/") + segment(contentId), body),
                           "/teacher/test-share/:id");
}

Task<> ApiService::unshareTest(QString shareId)
{
    co_await del(QStringLiteral("/teacher/test-share/") + segment(shareId));
}

Task<ApiService::Json> ApiService::getSharedTests()
{
    co_return expectObjectList(co_await get(QStringLiteral("/teacher/test-share/shared-with-me")),
                               "/teacher/test-share/shared-with-me");
}
