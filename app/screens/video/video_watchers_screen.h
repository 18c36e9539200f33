#pragma once

#include "async/task.h"
#include "models/video_watcher.h"
#include "widgets/page.h"

#include <QColor>
#include <QList>
#include <QString>

class ApiService;
class QGridLayout;
class QLabel;

// Who watched the videos of one content and how much of each, as the backend reports it. It only
// reads. A reload (the app bar's button or F5) asks again; a failed load offers one more try.
class VideoWatchersScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 3;
    static constexpr double kCellWidth = 340;
    static constexpr int kMaxContent = 1100;
    static constexpr int kPadding = 16;
    static constexpr int kWideGap = 12;
    static constexpr int kNarrowGap = 10;
    // Below this a row is red, below kGoodPercent amber, from there green.
    static constexpr qint64 kLowPercent = 40;
    static constexpr qint64 kGoodPercent = 80;

    VideoWatchersScreen(QString contentId, QString title, QString emoji, ApiService &api,
                        QWidget *parent = nullptr);

    static QColor stateColor(qint64 percent);
    // The columns of the wide layout for the cards' available width.
    static int columnsFor(double available);

    // Asks for the watchers again; the body shows the progress indicator meanwhile.
    Task<> load();

    bool isLoading() const { return m_loading; }
    const QString &errorText() const { return m_error; }
    const QList<VideoWatcher> &rows() const { return m_rows; }
    QList<QWidget *> cards() const;
    int columns() const { return m_columns; }
    // Which body shows now: "loading", "error", "empty" or "list".
    QString shownBody() const;

    QString contentId;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void layoutCards();
    int availableWidth() const;

    ApiService &m_api;
    bool m_loading = true;
    bool m_requesting = false;
    QString m_error;
    QList<VideoWatcher> m_rows;
    QWidget *m_spinner = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_cards = nullptr;
    QGridLayout *m_grid = nullptr;
    int m_columns = 0;
    bool m_wide = false;
};
