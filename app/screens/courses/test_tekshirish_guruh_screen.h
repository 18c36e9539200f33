#pragma once

#include "models/answer_key_summary.h"
#include "models/guruh.h"
#include "screens/jurnal/test_natijasi_screen.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QList>
#include <QString>

#include <optional>

class ApiService;
class AppTextField;
class GradientButton;
class ProgressRing;
class QAbstractButton;
class QLabel;
class QTabBar;
class QVBoxLayout;

// The stored results of one answer key. A key printed for one of the teacher's groups is checked
// pupil by pupil on two tabs; any other key sheet by sheet, by the number the backend read.
class TestTekshirishGuruhScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    enum Tab { Unchecked = 0, Checked = 1 };

    explicit TestTekshirishGuruhScreen(AnswerKeySummary key, QWidget *parent = nullptr);

    const AnswerKeySummary &answerKey() const { return m_key; }
    // The journal group the key names, when the teacher has it now.
    std::optional<Guruh> guruh() const;
    bool isGroupMode() const { return guruh().has_value(); }
    const std::optional<QList<StoredScanResult>> &results() const { return m_results; }
    const std::optional<QString> &error() const { return m_error; }
    const QString &query() const { return m_query; }

    AppTextField *searchField() const { return m_search; }
    QTabBar *tabBar() const { return m_tabs; }
    QAbstractButton *sendButton() const { return m_send; }
    GradientButton *floatingScanButton() const { return m_floatingScan; }
    GradientButton *emptyScanButton() const { return m_emptyScan; }
    // The rows shown now: the pupils of each tab, or the sheets.
    QList<QAbstractButton *> uncheckedRows() const { return m_uncheckedRows; }
    QList<QAbstractButton *> checkedRows() const { return m_checkedRows; }
    QList<QAbstractButton *> sheetRows() const { return m_sheetRows; }

    // The group's pupils the key was given to (all of them without a list), by lower-cased full
    // name, kept when their lower-cased full name holds the query.
    static QList<Subscriber> pupilsInScope(const Guruh &guruh, const std::optional<QStringList> &studentIds,
                                           const QString &query);
    // Every result, by sheet number (a missing one counts as 0), duplicates kept.
    static QList<StoredScanResult> sortedBySheet(QList<StoredScanResult> results);
    // What the journal's results screen opens with for the results stored now.
    TestNatijasiScreen::Args natijaArgs() const;

    Task<> load();
    // Opens the scanner for a pupil of the group, or for any sheet without one.
    Task<> scanPupil(QString studentId);
    Task<> scanSheets();
    // The detail of the pupil's result, or of one sheet's.
    Task<> showPupilResult(QString studentId);
    Task<> showSheetResult(StoredScanResult result);
    void sendResults();

signals:
    void loaded();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void rebuildRows();
    void setQuery(const QString &text);
    void placeFloatingScan();
    Task<> deleteResult(QString resultKey, QString confirmText);
    ApiService *api() const;

    AnswerKeySummary m_key;
    std::optional<QList<StoredScanResult>> m_results;
    std::optional<QString> m_error;
    QString m_query;
    quint64 m_loadSerial = 0;
    bool m_scanning = false;

    QTabBar *m_tabs = nullptr;
    QAbstractButton *m_send = nullptr;
    QLabel *m_errorLabel = nullptr;
    ProgressRing *m_progress = nullptr;
    QWidget *m_groupBody = nullptr;
    AppTextField *m_search = nullptr;
    QWidget *m_uncheckedPage = nullptr;
    QVBoxLayout *m_uncheckedLayout = nullptr;
    QLabel *m_uncheckedEmpty = nullptr;
    QWidget *m_checkedPage = nullptr;
    QVBoxLayout *m_checkedLayout = nullptr;
    QLabel *m_checkedEmpty = nullptr;
    QWidget *m_sheetBody = nullptr;
    QWidget *m_sheetEmpty = nullptr;
    QWidget *m_sheetList = nullptr;
    QVBoxLayout *m_sheetLayout = nullptr;
    GradientButton *m_emptyScan = nullptr;
    GradientButton *m_floatingScan = nullptr;
    QList<QAbstractButton *> m_uncheckedRows;
    QList<QAbstractButton *> m_checkedRows;
    QList<QAbstractButton *> m_sheetRows;
};
