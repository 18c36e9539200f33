/*
 * Turns homework, journal payment, attendance and messaging operations into single HTTP requests.
 * Each method builds an escaped path, a JSON body or both, and hands them to get, post, patch or
 * del, which throw when the server refuses. Replies that carry data pass through expectObject or
 * expectList, so a caller gets the promised JSON shape or an exception. Methods returning Task<>
 * drop the reply body but still await it, so a refusal reaches the caller. No state is kept here
 * between calls.
 */
#include "services/api_service.h"

namespace {

// Escapes the group id alone; the tail is appended as it stands, so it must be plain text that
// begins with its own slash. For the id "a/b" and "/debt-report" the result is
// "/journal-payments/group/a%2Fb/debt-report".
QString paymentsPath(const QString &groupId, const char *tail = "")
{
    return QStringLiteral("/journal-payments/group/") + ApiService::segment(groupId) + QLatin1String(tail);
}

} // namespace

// Parameters are taken by value because a coroutine can outlive the call expression that started
// it; a reference could dangle after the first suspension.
Task<ApiService::Json> ApiService::createHomework(QString guruhId, QString guruhName, QString contentId,
                                                  QString contentName, QString contentType,
                                                  QDateTime deadline, QStringList studentIds,
                                                  int studentCount, std::optional<QString> izoh)
{
    Json body = Json::object();
    body["guruhId"] = json::utf8(guruhId);
    body["guruhName"] = json::utf8(guruhName);
    body["contentId"] = json::utf8(contentId);
    body["contentName"] = json::utf8(contentName);
    body["contentType"] = json::utf8(contentType);
    // JSON has no date type, so the deadline travels as text.
    body["deadline"] = json::utf8(isoDateTime(deadline));
    body["studentIds"] = json::textList(studentIds);
    // Comes from the caller as given and is not counted from studentIds.
    body["studentCount"] = studentCount;
    // An absent note and an empty one are treated alike: the key is left out, so the server does
    // not receive an empty "izoh".
    if (izoh && !izoh->isEmpty())
        body["izoh"] = json::utf8(*izoh);
    // The second argument of expectObject is just a label for the error text; it plays no part in
    // routing.
    co_return expectObject(co_await post(QStringLiteral("/homework"), std::move(body)), "/homework");
}

Task<ApiService::Json> ApiService::getHomeworks()
{
    co_return expectList(co_await get(QStringLiteral("/homework")), "/homework");
}

// An empty success body is fine here, since the result is not passed to expectObject.
Task<> ApiService::deleteHomework(QString id)
{
    co_await del(QStringLiteral("/homework/") + segment(id));
}

// The label keeps ":id" as a placeholder, so an error names the route and not the single record.
Task<ApiService::Json> ApiService::getHomeworkStats(QString id)
{
    co_return expectObject(
        co_await get(QStringLiteral("/homework/") + segment(id) + QStringLiteral("/stats")),
        "/homework/:id/stats");
}

Task<ApiService::Json> ApiService::giveAssignmentStar(QString homeworkId, QString studentId)
{
    const QString path = QStringLiteral("/teacher/assignments/") + segment(homeworkId) +
                         QStringLiteral("/students/") + segment(studentId) + QStringLiteral("/give-star");
    // Both ids are in the path, but post needs a JSON value, so an empty object goes out as the
    // body.
    co_return expectObject(co_await post(path, Json::object()), "give-star");
}

Task<ApiService::Json> ApiService::warnAssignmentStudent(QString homeworkId, QString studentId,
                                                         QString message)
{
    const QString path = QStringLiteral("/teacher/assignments/") + segment(homeworkId) +
                         QStringLiteral("/students/") + segment(studentId) + QStringLiteral("/warn");
    // The message is sent even when empty; there is no check before the request.
    const Json body = json::object({{"message", json::utf8(message)}});
    co_return expectObject(co_await post(path, body), "warn");
}

// The three dates are passed on as the caller's text, with no check of format or order. Empty
// subjectName and note are left out of the body, while the other fields are sent whatever they
// hold.
Task<ApiService::Json> ApiService::createJournalPayment(QString groupId, QString guruhStudentId,
                                                        QString subjectName, double amount, QString paidDate,
                                                        QString validFrom, QString validUntil, QString note)
{
    Json body = Json::object();
    body["groupId"] = json::utf8(groupId);
    body["guruhStudentId"] = json::utf8(guruhStudentId);
    if (!subjectName.isEmpty())
        body["subjectName"] = json::utf8(subjectName);
    body["amount"] = amount; // a real: 5000 goes out as 5000.0
    body["paidDate"] = json::utf8(paidDate);
    body["validFrom"] = json::utf8(validFrom);
    body["validUntil"] = json::utf8(validUntil);
    if (!note.isEmpty())
        body["note"] = json::utf8(note);
    co_return expectObject(co_await post(QStringLiteral("/journal-payments"), std::move(body)),
                           "/journal-payments");
}

Task<ApiService::Json> ApiService::getJournalPayments(QString groupId)
{
    // A group without payments must answer with "[]". An empty body is not read as an empty list:
    // expectList throws TypeError for it.
    co_return expectList(co_await get(paymentsPath(groupId)), "/journal-payments/group/:id");
}

Task<ApiService::Json> ApiService::getJournalPaymentsDebtReport(QString groupId)
{
    co_return expectList(co_await get(paymentsPath(groupId, "/debt-report")), "debt-report");
}

// The two flags are independent, and both are sent even when false, so the server gets an explicit
// choice for each channel.
Task<ApiService::Json> ApiService::warnDebtors(QString groupId, QStringList guruhStudentIds, bool sendToGroup,
                                               bool sendToParent)
{
    Json body = Json::object();
    body["guruhStudentIds"] = json::textList(guruhStudentIds);
    body["sendToParent"] = sendToParent;
    body["sendToGroup"] = sendToGroup;
    co_return expectObject(co_await post(paymentsPath(groupId, "/warn-debtors"), std::move(body)),
                           "warn-debtors");
}

// Reads the same path and the same "enabled" key that setAutoReminderEnabled writes; change them
// together. False is handed over as the default value.
Task<bool> ApiService::getAutoReminderEnabled(QString groupId)
{
    const Json reply = expectObject(co_await get(paymentsPath(groupId, "/auto-reminder")), "auto-reminder");
    co_return json::flag(reply, "enabled", false);
}

Task<> ApiService::setAutoReminderEnabled(QString groupId, bool enabled)
{
    const Json body = json::object({{"enabled", enabled}});
    co_await patch(paymentsPath(groupId, "/auto-reminder"), body);
}

// Shares its path and the "subjectText" key with setWarningTemplate, so the two must stay in step.
Task<QString> ApiService::getWarningTemplate(QString groupId)
{
    const Json reply =
        expectObject(co_await get(paymentsPath(groupId, "/warning-template")), "warning-template");
    co_return json::optionalText(reply, "subjectText");
}

// Empty text is sent as it is, unlike the empty note that createJournalPayment leaves out.
Task<> ApiService::setWarningTemplate(QString groupId, QString subjectText)
{
    const Json body = json::object({{"subjectText", json::utf8(subjectText)}});
    co_await patch(paymentsPath(groupId, "/warning-template"), body);
}

Task<ApiService::Json> ApiService::getAttendanceArchives(QString groupId)
{
    co_return expectList(co_await get(QStringLiteral("/attendance-archives/group/") + segment(groupId)),
                         "/attendance-archives/group/:id");
}

// Takes the id of one archive, not of a group, and expects one object where getAttendanceArchives
// expects a list.
Task<ApiService::Json> ApiService::getAttendanceArchiveDetail(QString archiveId)
{
    co_return expectObject(co_await get(QStringLiteral("/attendance-archives/") + segment(archiveId)),
                           "/attendance-archives/:id");
}

Task<> ApiService::notifyAttendance(QString groupId, QStringList dates)
{
    Json body = Json::object();
    // The key is "guruhId" here while the payment and test result bodies use "groupId". These are
    // wire names, so they can't be unified on this side alone.
    body["guruhId"] = json::utf8(groupId);
    body["dates"] = json::textList(dates);
    co_await post(QStringLiteral("/attendance-telegram/notify"), std::move(body));
}

Task<ApiService::Json> ApiService::createParentLinkCode(QString guruhStudentId)
{
    const Json body = json::object({{"guruhStudentId", json::utf8(guruhStudentId)}});
    co_return expectObject(co_await post(QStringLiteral("/attendance-telegram/parent-link-code"), body),
                           "/attendance-telegram/parent-link-code");
}

// Name and phone both go out on each call, empty or not, so a caller changing one has to pass the
// other too.
Task<> ApiService::setParentInfo(QString guruhStudentId, QString parentFullName, QString parentPhone)
{
    Json body = Json::object();
    body["guruhStudentId"] = json::utf8(guruhStudentId);
    body["parentFullName"] = json::utf8(parentFullName);
    body["parentPhone"] = json::utf8(parentPhone);
    co_await post(QStringLiteral("/attendance-telegram/parent-info"), std::move(body));
}

Task<ApiService::Json> ApiService::getParentTelegramStatus(QString guruhStudentId)
{
    co_return expectObject(
        co_await get(QStringLiteral("/attendance-telegram/parent-status/") + segment(guruhStudentId)),
        "/attendance-telegram/parent-status/:id");
}

Task<ApiService::Json> ApiService::getGroupTelegramStatus(QString groupId)
{
    co_return expectObject(
        co_await get(QStringLiteral("/attendance-telegram/group-status/") + segment(groupId)),
        "/attendance-telegram/group-status/:id");
}

Task<> ApiService::sendStudentMessage(QString studentId, QString studentName, QString guruhId,
                                      QString message)
{
    Json body = Json::object();
    body["studentId"] = json::utf8(studentId);
    body["studentName"] = json::utf8(studentName);
    body["guruhId"] = json::utf8(guruhId);
    body["message"] = json::utf8(message);
    co_await post(QStringLiteral("/student-messages"), std::move(body));
}

// Both JSON values are moved into the body without a look at their shape, so the caller is
// responsible for their structure.
Task<> ApiService::sendTestResults(QString groupId, Json subjects, Json results)
{
    Json body = Json::object();
    body["groupId"] = json::utf8(groupId);
    body["subjects"] = std::move(subjects);
    body["results"] = std::move(results);
    co_await post(QStringLiteral("/test-results"), std::move(body));
}

Task<ApiService::Json> ApiService::getGroupStatistics(QString groupId)
{
    co_return expectObject(
        co_await get(QStringLiteral("/teacher/groups/") + segment(groupId) + QStringLiteral("/statistics")),
        "/teacher/groups/:id/statistics");
}
