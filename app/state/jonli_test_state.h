/*
 * Live-test flavour of the shared content list: it supplies the row reader and wraps create, save
 * and delete in calls that take a JonliTest.
 */
#pragma once

#include "models/jonli_test.h"
#include "state/content_state.h"

// The teacher's live tests.
class JonliTestState : public ContentListState<JonliTest> {
    Q_OBJECT
public:
    JonliTestState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    // Returned by value, so a caller's list stays as it was when the state changes later.
    QList<JonliTest> items() const { return m_items; }

    Task<std::optional<QString>> addJonliTest(JonliTest test);
    Task<std::optional<QString>> updateJonliTest(JonliTest test);
    Task<std::optional<QString>> updateJonliTestStatus(QString id, QString status,
                                                       std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteJonliTest(QString id);

protected:
    RowReader rowReader() const override;
};
