#pragma once

#include "models/guruh.h"
#include "services/json.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QList>
#include <QString>

class QGridLayout;

// The group's closed months: one card per archive, each downloadable as a workbook or a PDF.
class DavomatArxivScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 340;
    static constexpr int kGap = 12;

    explicit DavomatArxivScreen(Guruh guruh, QWidget *parent = nullptr);
    const Guruh &guruh() const { return m_guruh; }
    bool isLoading() const { return m_loading; }
    bool isExporting() const { return m_exporting; }
    qsizetype rowCount() const { return m_rows.size(); }

    // "DD.MM.YYYY — DD.MM.YYYY" when both ends read as dates, else "—".
    static QString periodText(const json::Json &row);

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    Task<> load();
    Task<> downloadArchive(QString archiveId, QString period);
    Task<> runDownload(QString archiveId, QString period);
    void rebuild();

    Guruh m_guruh;
    bool m_loading = true;
    bool m_exporting = false;
    QList<json::Json> m_rows;
    quint64 m_loadSerial = 0;
    int m_columns = 0;
    QWidget *m_body = nullptr;
};
