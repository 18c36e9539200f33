#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QPointer>
#include <QString>

#include <optional>

class OutlineButton;
class ParentLinkTile;
class ProgressRing;
class QAbstractButton;
class QLabel;
class StatusChip;

// One group's ties to the parents' Telegram bot: the parents' group chat, each pupil's parent
// link and the subject part of the debt-warning letter. Everything lives on the backend.
class GuruhSozlamalariScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    // The parent status is asked again this often after a link was handed out, this many times.
    static constexpr int kPollMs = 3000;
    static constexpr int kPollTries = 20;

    explicit GuruhSozlamalariScreen(Guruh guruh, QWidget *parent = nullptr);
    const Guruh &guruh() const { return m_guruh; }

    std::optional<QString> groupCode() const { return m_groupCode; }
    bool groupLinked() const { return m_groupLinked; }
    bool botEnabled() const { return m_botEnabled; }
    const QString &subjectText() const { return m_subjectText; }
    QList<ParentLinkTile *> tiles() const { return m_tiles; }
    // Shortens the poll for tests.
    static void setPollIntervalForTests(int milliseconds);
    static int pollInterval();

protected:
    void retranslate() override;

private:
    void refresh();
    Task<> loadGroupStatus();
    Task<> loadWarningTemplate();
    void copyGroupCode();
    Task<> openParentsBot();
    Task<> editWarningSubject();
    void showGroupStatus();
    void showTemplate();

    Guruh m_guruh;
    bool m_statusLoading = true;
    std::optional<QString> m_groupCode;
    bool m_groupLinked = false;
    bool m_botEnabled = true;
    bool m_subjectLoading = true;
    QString m_subjectText;

    QWidget *m_statusBody = nullptr;
    ProgressRing *m_statusRing = nullptr;
    StatusChip *m_groupChip = nullptr;
    QAbstractButton *m_codeBox = nullptr;
    QLabel *m_instruction = nullptr;
    OutlineButton *m_botButton = nullptr;
    QLabel *m_botOff = nullptr;
    QWidget *m_templateBody = nullptr;
    ProgressRing *m_templateRing = nullptr;
    QLabel *m_preview = nullptr;
    OutlineButton *m_editSubject = nullptr;
    QList<ParentLinkTile *> m_tiles;
    QList<QLabel *> m_titles;
};

// One pupil's parent: linked or not, the parent's name and phone, a one-time link to hand out.
class ParentLinkTile : public QWidget {
    Q_OBJECT
public:
    ParentLinkTile(QString studentId, QString fullName, QString userCode, QWidget *parent = nullptr);

    const QString &studentId() const { return m_studentId; }
    bool isLoading() const { return m_loading; }
    bool parentLinked() const { return m_linked; }
    std::optional<QString> parentFullName() const { return m_parentName; }
    std::optional<QString> parentPhone() const { return m_parentPhone; }
    bool isGenerating() const { return m_generating; }
    bool isPolling() const { return m_polling; }
    int pollsMade() const { return m_polls; }

    Task<> load();
    void retranslate();

private:
    Task<> generateCode();
    Task<> showLinkSheet(QString link);
    Task<> editParentInfo();
    Task<> poll();
    void showState();
    QWidget *page() const;

    QString m_studentId;
    QString m_fullName;
    QString m_userCode;
    bool m_loading = true;
    bool m_linked = false;
    std::optional<QString> m_parentName;
    std::optional<QString> m_parentPhone;
    bool m_generating = false;
    bool m_polling = false;
    int m_polls = 0;

    QLabel *m_parentLine = nullptr;
    ProgressRing *m_ring = nullptr;
    StatusChip *m_chip = nullptr;
    QAbstractButton *m_edit = nullptr;
    QAbstractButton *m_copyId = nullptr;
    QAbstractButton *m_generate = nullptr;
    ProgressRing *m_generateRing = nullptr;
};
