#pragma once

#include "models/arifmetika_olympiad.h"
#include "widgets/page.h"

#include "async/task.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class GradientButton;

// Gives a stored arithmetic set to a journal group or some of its pupils as homework, or runs it
// as an olympiad, where a group is optional since pupils join through a link. An olympiad then
// opens its monitor in this screen's place; homework closes the screen.
class ArifmetikaAssignScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 720;
    static constexpr int kSnackMs = 4000;
    static constexpr int kDueDays = 365;

    ArifmetikaAssignScreen(QString setId, QString title, bool isOlympiad, QWidget *parent = nullptr);

    Task<> loadGroups();
    Task<> selectGroup(QString groupId);
    void toggleStudent(const QString &studentId);
    // Chooses every pupil of the group, or none when all are chosen already.
    void toggleAll();
    Task<> pickDueDate();
    void chooseOutputType(const QString &key);
    Task<> assign();

    const QString &setId() const { return m_setId; }
    bool isOlympiad() const { return m_isOlympiad; }
    const QList<ArifmetikaGroupRow> &groups() const { return m_groups; }
    const std::optional<QString> &chosenGroup() const { return m_groupId; }
    const QList<ArifmetikaPupilRow> &pupils() const { return m_pupils; }
    QStringList chosenPupils() const;
    bool isLoadingGroups() const { return m_loadingGroups; }
    bool isLoadingPupils() const { return m_loadingPupils; }
    // Pupil lists asked for whose replies have not come back, for whichever group.
    int pupilRequestsRunning() const { return m_pupilRequests; }
    const std::optional<QDate> &dueDate() const { return m_dueDate; }
    const QString &outputType() const { return m_outputType; }

    // "5.3.2026": day, month and year without leading zeros.
    static QString dueText(const QDate &date);

private:
    void refresh();
    QWidget *outputTypeOption(const QString &key, const QString &title, const QString &subtitle);
    QWidget *groupCard(const ArifmetikaGroupRow &group);
    bool allChosen() const;

    QString m_setId;
    QString m_title;
    bool m_isOlympiad;
    QList<ArifmetikaGroupRow> m_groups;
    bool m_loadingGroups = true;
    std::optional<QString> m_groupId;
    QList<ArifmetikaPupilRow> m_pupils;
    QStringList m_chosen;
    bool m_loadingPupils = false;
    // Each choice of a group is numbered; a pupil list for an earlier choice is dropped.
    quint64 m_groupChoice = 0;
    int m_pupilRequests = 0;
    std::optional<QDate> m_dueDate;
    QString m_outputType = QStringLiteral("single_number");
    bool m_submitting = false;
    QWidget *m_content = nullptr;
};
