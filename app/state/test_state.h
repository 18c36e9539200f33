#pragma once

#include "models/test_item.h"
#include "state/content_state.h"

// The teacher's standalone tests, and the tests other teachers shared with this one.
class TestState : public ContentListState<TestItem> {
    Q_OBJECT
public:
    TestState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    QList<TestItem> tests() const { return m_items; }
    QList<TestItem> sharedTests() const { return m_shared; }
    // An own test first, else a shared one.
    std::optional<TestItem> findById(const QString &id) const;
    // Fills the shared tests from the rows of getSharedTests, whatever their type.
    void setSharedTests(const Json &rows);

    Task<std::optional<QString>> addTest(TestItem test);
    Task<std::optional<QString>> updateTest(TestItem test);
    Task<std::optional<QString>> updateTestStatus(QString id, QString status,
                                                  std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteTest(QString id);

protected:
    RowReader rowReader() const override;

private:
    Json testData(const TestItem &test) const;

    QList<TestItem> m_shared;
};
