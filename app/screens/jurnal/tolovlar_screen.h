/*
 * Declares a page that works on its own copy of one group and gives outside code read access to
 * its state through getters. Loading, the reminder, the export and the warnings run as private
 * tasks, with flags that tell which of them is busy.
 */
#pragma once

#include "models/guruh.h"
#include "models/journal_payment.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QList>
#include <QPointer>

class AppSwitch;
class IconButton;
class ModalLayer;
class OutlineButton;
class ProgressRing;
class QLabel;

// The receipts recorded for one group's pupils and the group's money matters: a new receipt, the
// automatic payment reminder, the debtor warnings and the debt report.
class TolovlarScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;

    explicit TolovlarScreen(Guruh guruh, QWidget *parent = nullptr);
    const Guruh &guruh() const { return m_guruh; }

    bool isLoading() const { return m_loading; }
    const QList<JournalPayment> &payments() const { return m_payments; }
    bool autoReminder() const { return m_autoReminder; }
    bool isExporting() const { return m_exporting; }
    bool isWarning() const { return m_warning; }

protected:
    void retranslate() override;

private:
    void refresh();
    Task<> load();
    Task<> loadAutoReminder();
    Task<> showAutoReminderSheet();
    Task<> setAutoReminder(bool on);
    Task<> openCreate();
    Task<> exportDebtReport();
    Task<> openWarnDebtors();
    void rebuildList();
    void showReminderFlag();

    Guruh m_guruh;
    // Starts true, so isLoading() already reports loading before any load has run.
    bool m_loading = true;
    QList<JournalPayment> m_payments;
    bool m_autoReminder = false;
    int m_reminderChanges = 0;
    bool m_exporting = false;
    bool m_warning = false;
    quint64 m_loadSerial = 0;

    IconButton *m_reminder = nullptr;
    IconButton *m_warn = nullptr;
    IconButton *m_export = nullptr;
    OutlineButton *m_create = nullptr;
    QWidget *m_list = nullptr;
    // These three pointers turn null by themselves when the dialog, its switch or its label is
    // destroyed, so a task that resumes later can test them first.
    QPointer<ModalLayer> m_reminderDialog;
    QPointer<AppSwitch> m_reminderSwitch;
    QPointer<QLabel> m_reminderState;
};
