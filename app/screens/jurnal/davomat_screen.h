#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <optional>
#include <utility>

class GradientButton;
class IconButton;
class QLabel;
class QScrollArea;
class QStackedLayout;

// The attendance grid of one group: pupils by lesson days, a mark per cell, saved with a
// notification to the parents, exported as a workbook or a PDF.
class DavomatScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kNameWidth = 170;
    static constexpr int kDateWidth = 56;
    static constexpr int kRowHeight = 52;
    static constexpr int kHeaderHeight = 56;

    explicit DavomatScreen(Guruh guruh, QWidget *parent = nullptr);
    // The group as shown: the store's copy, or the one it was opened with.
    const Guruh &guruh() const { return m_current; }
    // The days whose marks changed since the last successful save, in the order first changed.
    const QStringList &changedDates() const { return m_changed; }
    bool isSaving() const { return m_saving; }
    bool isExporting() const { return m_exporting; }

    // The weekday under a day column: "Dush" … "Yak", empty for a text that is no date.
    static QString weekdayName(const QString &day);

protected:
    bool mayLeave() override;
    void retranslate() override;

private:
    void refresh();
    void rebuild();
    Task<> onCellTap(QString studentId, QString date, QString mark);
    Task<> addDateColumn();
    Task<> save(QString guruhId);
    Task<> exportRange();
    Task<> askToLeave();
    void updateSaveBar();
    // Builds the day columns in sight (and a few beside them) that are not built yet.
    void buildShownColumns();

    Guruh m_opened;
    Guruh m_current;
    QStringList m_changed;
    QSet<QString> m_markedWhileSaving;
    bool m_saving = false;
    bool m_exporting = false;
    bool m_leaving = false;
    bool m_asking = false;
    IconButton *m_download = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_saveBar = nullptr;
    GradientButton *m_saveButton = nullptr;
    QScrollArea *m_dates = nullptr;
    QWidget *m_grid = nullptr;
    QList<bool> m_builtColumns;
};

// The sheet "Belgini tanlang": presence and task, each chosen or cleared; (presence, task) on
// "OK", none when dismissed.
Task<std::optional<std::pair<QString, QString>>> pickDavomatMark(QPointer<QWidget> anchor, QString presence,
                                                                 QString task);
