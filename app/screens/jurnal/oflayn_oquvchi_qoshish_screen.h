#pragma once

#include "models/guruh.h"
#include "services/api_service.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QPointer>

#include <QDate>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

class GradientButton;
class GuruhState;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabBar;

// The form of a pupil without the app: added to a group, or edited. Closes with true once saved.
class OflaynOquvchiQoshishScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;

    // Without a pupil the form adds one to the group; with one it edits that pupil.
    explicit OflaynOquvchiQoshishScreen(QString guruhId, std::optional<Subscriber> subscriber = std::nullopt,
                                        QWidget *parent = nullptr);
    const QString &guruhId() const { return m_guruhId; }
    bool isEditing() const { return m_subscriber.has_value(); }
    const DateTime &joinedAt() const { return m_joinedAt; }
    bool isSaving() const { return m_saving; }
    QTabBar *tabBar() const { return m_tabs; }
    GradientButton *saveButton() const { return m_saveButton; }
    // The joined-date row; its text is the date as shown.
    QAbstractButton *dateRow() const { return m_dateRow; }
    // The eight inputs: names, the pupil's phone and Telegram, the father's, the mother's.
    const QList<QLineEdit *> &fields() const { return m_fields; }

    // "2026-03-05": the parts the value holds, the year four digits at least.
    static QString isoDate(const DateTime &value);
    // The picker's first and last date: 1 January 2020 to 1 January 2100, widened to hold `initial`.
    static std::pair<QDate, QDate> joinedAtRange(const QDate &initial);

    void pickJoinedAt();
    void save();

private:
    void showJoinedAt();
    static Task<> runSave(QPointer<OflaynOquvchiQoshishScreen> self, QPointer<GuruhState> store,
                          ApiService *api, QString guruhId, std::optional<QString> editedId,
                          ApiService::OfflineSubscriberFields fields, QString failed);

    QString m_guruhId;
    std::optional<Subscriber> m_subscriber;
    DateTime m_joinedAt;
    bool m_saving = false;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_avatar = nullptr;
    QAbstractButton *m_dateRow = nullptr;
    GradientButton *m_saveButton = nullptr;
    QList<QLineEdit *> m_fields;
};
