#pragma once

#include "journal_support.h"

#include "state/notification_state.h"
#include "state/teacher_state.h"
#include "tovrel_engine.h"
#include "utils/platform_channel.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

// Two JSON values equal, with both shown when they are not.
#define PUPILS_COMPARE_JSON(actual, expected)                                                                \
    QVERIFY2((actual) == (expected), ((actual).dump() + " != " + Json(expected).dump()).c_str())

namespace journal {

// An engine whose URL launcher records each address and answers by its scheme: "open", "refuse"
// (false) or "fail" (a launcher error). Schemes not listed open.
struct SchemeLauncher {
    SchemeLauncher()
    {
        TovrelEngineProperties properties{};
        engine = TovrelEngineCreate(&properties);
        platform::setEngine(engine);
        TovrelPluginRegistrarSetMethodHandler(TovrelEngineGetPluginRegistrar(engine, "UrlLauncherPlugin"),
                                              "tovrel/url_launcher", &SchemeLauncher::handle, this);
    }
    ~SchemeLauncher()
    {
        platform::setEngine(nullptr);
        TovrelEngineDestroy(engine);
    }
    static void handle(const char *, const char *arguments, TovrelMethodReplyRef reply, void *data)
    {
        auto *self = static_cast<SchemeLauncher *>(data);
        const QString url =
            QJsonDocument::fromJson(QByteArray(arguments)).object().value(QStringLiteral("url")).toString();
        self->opened << url;
        const QString answer =
            self->answers.value(url.section(QLatin1Char(':'), 0, 0), QStringLiteral("open"));
        if (answer == QLatin1String("fail"))
            TovrelMethodReplyError(reply, "no activity");
        else
            TovrelMethodReplySuccess(reply, answer == QLatin1String("open") ? "true" : "false");
    }
    TovrelEngineRef engine = nullptr;
    QStringList opened;
    QMap<QString, QString> answers;
};

inline Json contactPupil(const char *id, const char *first, const char *last, Json contacts)
{
    Json p = pupil(id, first, last, "2025-03-05T10:00:00.000Z", true);
    for (auto it = contacts.begin(); it != contacts.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// 7-A with an app user and an offline pupil with contacts, 8-B with one pupil, 9-C empty.
inline Json pupilGroups()
{
    Json first{{"createdAt", "2026-01-10T09:00:00.000"}};
    first["students"] = Json::array(
        {pupil("s1", "ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"),
         contactPupil("s2", "Bobur", "Aliyev",
                      Json{{"phone", " +998 (90) 123-45-67 "}, {"fatherTelegramUsername", "@otasi_b"}})});
    Json second{{"createdAt", "2026-01-11T09:00:00.000"}};
    second["students"] =
        Json::array({pupil("s9", "Vali", "G'aniyev", "2024-02-01T00:00:00.000Z", false, "U9")});
    return Json::array({groupRow("g1", "7-A", first), groupRow("g2", "8-B", second),
                        groupRow("g3", "9-C", Json{{"createdAt", "2026-01-12T09:00:00.000"}})});
}

// The requests of one method to one route, oldest first.
inline QList<FakeBackend::Request> requestsTo(const FakeBackend &backend, const char *method,
                                              const QString &route)
{
    QList<FakeBackend::Request> found;
    for (const FakeBackend::Request &r : backend.requests())
        if (r.method == QLatin1String(method) && r.route == route)
            found << r;
    return found;
}

// The journal harness with the teacher's subscribers and the notifications in the nest too.
struct PupilHarness : Harness {
    explicit PupilHarness(std::function<void(FakeBackend &)> routes = {}, QSize size = QSize(1280, 800))
        : Harness(std::move(routes), std::nullopt, size)
    {
        teacher = std::make_unique<TeacherState>();
        notifications = std::make_unique<NotificationState>(*fixture.api);
        nest->provide(teacher.get());
        nest->provide(notifications.get());
    }
    std::unique_ptr<TeacherState> teacher;
    std::unique_ptr<NotificationState> notifications;
};

// The pupils' ids of a group as the store holds it.
inline QStringList pupilIds(const Harness &h, const char *guruhId)
{
    QStringList ids;
    if (const std::optional<Guruh> g = h.guruh->find(QString::fromLatin1(guruhId)))
        for (const Subscriber &s : g->students)
            ids << s.id;
    return ids;
}

// The pupil ids a PATCH of a group carried.
inline QStringList patchedIds(const FakeBackend::Request &request)
{
    QStringList ids;
    const Json body = request.json();
    for (const Json &s : body["data"]["students"])
        ids << QString::fromStdString(s["id"].get<std::string>());
    return ids;
}

template <typename T = QAbstractButton> T *inLayer(ModalLayer *layer, const char *name)
{
    return layer ? layer->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

} // namespace journal
