#pragma once

#include "async/task.h"
#include "models/jonli_test.h"
#include "state/live_monitor.h"
#include "widgets/page.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariantAnimation>

class ApiService;
class DialogAction;
class GradientButton;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace live_monitor {
class ParticipantCard;
class StudentDetailSheet;
} // namespace live_monitor

// The teacher's view of one live test while pupils take it: the counts, the working pupils, the
// ready ones and the leaderboard, with the start and end of the live session. Its clock and
// one-second tick come from HomeClock, so a test moves time by hand.
class LiveMonitoringScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    static constexpr int kSnackMs = 4000;
    enum Tab { Monitoring, Tayyor, Reyting };

    LiveMonitoringScreen(JonliTest test, ApiService &api, QWidget *parent = nullptr,
                         LiveChannelOptions channel = {});
    ~LiveMonitoringScreen() override;

    const JonliTest test;

    LiveMonitor &monitor() const { return *m_monitor; }
    const LiveMonitorModel &model() const { return m_monitor->model; }
    const Observable<int> &tick() const { return m_tick; }

    // What the screen shows now, for tests and the pictures.
    QTabBar *tabBar() const { return m_tabs; }
    void selectTab(Tab tab);
    bool isConnectedDotGreen() const;
    QWidget *endAction() const;
    bool showsStartBanner() const;
    bool showsEndedBanner() const;
    GradientButton *startButton() const { return m_startButton; }
    QString errorText() const;
    bool isLoading() const;
    // The four counts of the stats bar, in order.
    QStringList statCounts() const;
    // The cards of the Monitoring tab in slot order.
    QList<live_monitor::ParticipantCard *> cards() const;
    // The names in the Tayyor tab, each with its ready time after " " when shown.
    QStringList readyRows() const;
    // The Reyting tab's rows, their texts joined by " | ".
    QStringList leaderboardRows() const;
    // The text a tab shows while it is empty; empty while it lists pupils.
    QString emptyText(Tab tab) const;
    // Whether the lists still wait for their rebuild, or for the rows of a class that arrived at
    // once: those are built a slice per turn of the loop.
    bool isBuilding() const;
    // The detail sheet open now, if any.
    live_monitor::StudentDetailSheet *detailSheet() const;

    // The flows the screen's controls run.
    Task<> startTest();
    Task<> endTest();
    Task<> openStudentDetail(LiveParticipant record);

protected:
    void retranslate() override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildBody();
    void closeMonitor();
    // Deletes up to `count` pupils' rows of the three lists.
    void dropRows(int count);
    qsizetype rowCount() const;
    void showSnack(const QString &text);
    void refreshLoading();
    void refreshCounts();
    void refreshStatus();
    void refreshConnected();
    void refreshPupils();
    void refreshLeaderboard();
    // Keeps the building timer running while a list has pupils without rows.
    void buildRest();
    void placeCards(bool animated);
    // The viewport's rectangle in the cards' host.
    QRect cardsView() const;
    void parkCardsAwayFromView();
    void readClock();
    void elideSubtitle();

    ApiService &m_api;
    LiveMonitor *m_monitor = nullptr;
    // Takes a leaving class's rows apart a slice at a time.
    QTimer *m_dropping = nullptr;
    Observable<int> m_tick{0};
    // The monitor's clock as read at the last tick or rebuild, in milliseconds since the epoch.
    qint64 m_nowMs = 0;
    bool m_starting = false;
    // Whose detail is being fetched, and the card tapped last: only its sheet opens.
    QSet<QString> m_detailRunning;
    QString m_latestDetail;
    bool m_ending = false;

    QWidget *m_dot = nullptr;
    QWidget *m_endButton = nullptr;
    QStackedWidget *m_body = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_statsBar = nullptr;
    QList<QLabel *> m_statCounts;
    QList<QLabel *> m_statLabels;
    QWidget *m_startBanner = nullptr;
    GradientButton *m_startButton = nullptr;
    QWidget *m_endedBanner = nullptr;
    QLabel *m_startLabel = nullptr;
    QLabel *m_endedLabel = nullptr;
    QTabBar *m_tabs = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_monitoringPage = nullptr;
    QScrollArea *m_cardsScroll = nullptr;
    QWidget *m_cardsHost = nullptr;
    QLabel *m_monitoringEmpty = nullptr;
    QHash<QString, live_monitor::ParticipantCard *> m_cards;
    QStringList m_cardOrder;
    // Where each card was last sent; a card not in it is new to the list.
    QHash<QString, int> m_cardSlots;
    QHash<QString, QPointer<QVariantAnimation>> m_slides;
    QHash<QString, QWidget *> m_readyRows;
    QWidget *m_readyList = nullptr;
    QLabel *m_readyEmpty = nullptr;
    QWidget *m_readyPage = nullptr;
    // Leaderboard rows by pupil id (a repeated id gets a key of its own).
    QHash<QString, QWidget *> m_boardRows;
    QWidget *m_boardList = nullptr;
    QLabel *m_boardEmpty = nullptr;
    QWidget *m_boardPage = nullptr;
    QPointer<QWidget> m_sheetLayer;
    live_monitor::StudentDetailSheet *m_sheet = nullptr;
    int m_swipeStartX = -1;
    // A class answering at once sends hundreds of events in one read: the lists are rebuilt once
    // the loop turns, for all of them.
    bool m_pupilsDue = false;
    bool m_boardDue = false;
    // Builds the rows a list could not build in its turn, a slice per tick.
    QTimer *m_building = nullptr;
    bool m_pupilsUnbuilt = false;
    bool m_boardUnbuilt = false;
};
