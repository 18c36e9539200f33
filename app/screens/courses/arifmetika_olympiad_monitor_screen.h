#pragma once

#include "models/arifmetika_olympiad.h"
#include "services/json.h"
#include "widgets/page.h"

#include "async/task.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <optional>

class ApiService;
class GradientButton;
class IconButton;
class OutlineButton;
class ProgressRing;
class QAbstractAnimation;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;

// One pupil's line of the ranking, painted in one piece: a ranking of 500 pupils refreshed every
// few seconds keeps its widgets and repaints the lines that changed.
class OlympiadStudentRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 62;
    static constexpr int kRadius = 12;
    static constexpr double kNameSize = 14;
    static constexpr double kLineSize = 12;
    static constexpr double kCountSize = 13;

    explicit OlympiadStudentRow(QWidget *parent = nullptr);
    void setStudent(int position, const ArifmetikaMonitorStudent &student);

    // What the line shows now.
    QString positionText() const { return QString::number(m_position); }
    QString nameText() const { return m_student.studentName; }
    QString progressText() const;
    QString statusLabel() const;
    QColor statusColor() const;
    QString correctText() const;
    // Empty when the line shows no wrong answers.
    QString errorsText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_position = 0;
    ArifmetikaMonitorStudent m_student;
};

// The control room of one olympiad: the waiting room until the teacher starts it, then the live
// ranking; it asks for the olympiad's state every 4 seconds while it is open.
class ArifmetikaOlympiadMonitorScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kPollMs = 4000;
    static constexpr int kSnackMs = 4000;
    static constexpr int kMaxWidth = 760;
    static constexpr int kTrophySize = 72;
    static constexpr double kCounterSize = 40;
    static constexpr double kTileValueSize = 20;
    static const QColor kLiveRed;
    static const QString kLoadFailed;

    enum class View { Loading, Error, Nothing, Lobby, Results };

    explicit ArifmetikaOlympiadMonitorScreen(QString assignmentId, QWidget *parent = nullptr);
    const QString &assignmentId() const { return m_assignmentId; }

    // A load of the record; a silent one shows neither the loading view nor a failure.
    Task<> load(bool silent = false);
    Task<> start();
    Task<> finish();
    // Puts the invitation with the join link on the clipboard.
    void share();
    Task<> downloadPdf();

    const std::optional<ArifmetikaMonitor> &record() const { return m_record; }
    View view() const;
    bool isLoading() const { return m_loading; }
    bool isStarting() const { return m_starting; }
    bool isFinishing() const { return m_finishing; }
    bool isDownloading() const { return m_downloading; }
    // Loads sent whose replies have not come back.
    int runningLoads() const { return m_running; }
    // The rows of the ranking shown now, in order.
    QList<OlympiadStudentRow *> rows() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tick();
    void refresh();
    void refreshBar();
    QWidget *lobbyView();
    QWidget *resultsView();
    QWidget *statTile(QLabel *&value, const QString &label);
    void fillLobby(const ArifmetikaMonitor &record);
    void fillResults(const ArifmetikaMonitor &record);
    void snack(const QString &text);
    // A start or a finish: `running` while it is sent under the busy hold, then a fresh load, or
    // the reason it failed.
    Task<> send(ApiService *api, Task<json::Json> (ApiService::*request)(QString), bool &running);

    QString m_assignmentId;
    std::optional<ArifmetikaMonitor> m_record;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_starting = false;
    bool m_finishing = false;
    bool m_downloading = false;

    // Loads are numbered as they are sent. A reply older than one already shown, or sent before
    // the latest shown load (the one after a start, a finish or a refresh), is dropped: it may
    // describe the olympiad as it was before that change.
    quint64 m_sent = 0;
    quint64 m_applied = 0;
    quint64 m_latestShown = 0;
    int m_running = 0;
    QPointer<QAbstractAnimation> m_poll;

    IconButton *m_share = nullptr;
    QWidget *m_pdf = nullptr;
    IconButton *m_pdfButton = nullptr;
    ProgressRing *m_pdfRing = nullptr;
    IconButton *m_refresh = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_badgeDot = nullptr;
    QLabel *m_badgeWord = nullptr;

    QStackedWidget *m_views = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_lobby = nullptr;
    QLabel *m_counter = nullptr;
    OutlineButton *m_lobbyShare = nullptr;
    GradientButton *m_startButton = nullptr;
    QLabel *m_needOne = nullptr;
    QScrollArea *m_results = nullptr;
    QLabel *m_totalValue = nullptr;
    QLabel *m_finishedValue = nullptr;
    QLabel *m_chainsValue = nullptr;
    QLabel *m_maxLine = nullptr;
    OutlineButton *m_finishButton = nullptr;
    ProgressRing *m_finishRing = nullptr;
    QVBoxLayout *m_rowsColumn = nullptr;
    QList<OlympiadStudentRow *> m_rows;
};
