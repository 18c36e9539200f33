#include "support/test_main.h"

#include "video_support.h"

#include "screens/video/video_watchers_screen.h"
#include "support/held_reply.h"
#include "support/settled.h"
#include "widgets/app_bar.h"
#include "widgets/progress_line.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QLabel>

using namespace video;

namespace {

const QString kRoute = QStringLiteral("/video-progress-teacher/watchers/m1");

struct WatchersStage {
    explicit WatchersStage(QSize size = QSize(1280, 800)) : fixture(QStringLiteral("token-1"))
    {
        new ThemeScope(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        navigator->push(new QWidget);
        window.resize(size);
        window.show();
    }
    VideoWatchersScreen *open()
    {
        screen = new VideoWatchersScreen(QStringLiteral("m1"), QStringLiteral("Kasrlar to'plami"),
                                         QStringLiteral("🧮"), *fixture.api);
        navigator->push(screen);
        return screen;
    }
    QString percentOf(int card) const
    {
        return screen->cards().at(card)->findChild<QLabel *>(QStringLiteral("watcherPercent"))->text();
    }
    ApiFixture fixture;
    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<VideoWatchersScreen> screen;
};

} // namespace

class WatchersTest : public QObject {
    Q_OBJECT
private slots:
    void rowsShowTheirNumbersAndColours()
    {
        WatchersStage stage;
        stage.fixture.backend.onJson("GET", kRoute, 200,
                                     Json::array({{{"studentName", "Ali"}, {"watchedPercent", 39.9}},
                                                  {{"studentName", "Vali"}, {"watchedPercent", 40}},
                                                  {{"studentName", "Sami"}, {"watchedPercent", 79}},
                                                  {{"studentName", "Lola"}, {"watchedPercent", 80}},
                                                  {{"watchedPercent", 120}},
                                                  {{"studentName", 7}},
                                                  {{"studentName", "Zuhra"}, {"watchedPercent", "ko'p"}},
                                                  {{"studentName", "Nodir"}, {"watchedPercent", -5}}}));
        VideoWatchersScreen *screen = stage.open();
        QCOMPARE(screen->shownBody(), QStringLiteral("loading"));
        QTRY_COMPARE(screen->shownBody(), QStringLiteral("list"));
        QCOMPARE(stage.fixture.backend.requests().first().header("Authorization"),
                 QStringLiteral("Bearer token-1"));
        struct Row {
            const char *name;
            const char *percent;
            QColor color;
            double fill;
        };
        const Row expected[] = {
            {"Ali", "39%", AppAccent::red, 0.39},        {"Vali", "40%", AppAccent::amber, 0.40},
            {"Sami", "79%", AppAccent::amber, 0.79},     {"Lola", "80%", AppAccent::green, 0.80},
            {"Noma'lum", "120%", AppAccent::green, 1.0}, {"7", "0%", AppAccent::red, 0.0},
            {"Zuhra", "0%", AppAccent::red, 0.0},        {"Nodir", "-5%", AppAccent::red, 0.0},
        };
        QCOMPARE(screen->cards().size(), 8);
        for (int i = 0; i < 8; ++i) {
            QWidget *card = screen->cards().at(i);
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("watcherName"))->text(),
                     QString::fromUtf8(expected[i].name));
            QCOMPARE(stage.percentOf(i), QString::fromUtf8(expected[i].percent));
            auto *bar = card->findChild<ProgressLine *>();
            QCOMPARE(bar->color(), expected[i].color);
            QCOMPARE(bar->fraction(), expected[i].fill);
            QCOMPARE(card->findChild<QLabel *>(QStringLiteral("watcherPercent"))
                         ->palette()
                         .color(QPalette::WindowText),
                     expected[i].color);
        }
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("Video ko'rganlar"));
    }

    void columnsByWidth_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<int>("columns");
        QTest::newRow("1100") << 1100.0 << 3;
        QTest::newRow("1019") << 1019.0 << 2;
        QTest::newRow("680") << 680.0 << 2;
        QTest::newRow("679") << 679.0 << 1;
        QTest::newRow("100") << 100.0 << 1;
    }
    void columnsByWidth()
    {
        QFETCH(double, available);
        QFETCH(int, columns);
        QCOMPARE(VideoWatchersScreen::columnsFor(available), columns);
    }

    // At 719 a list with 10 between cards; from 720 the grid with 12.
    void listOrGridByWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("gap");
        QTest::newRow("719") << 719 << 1 << 10;
        QTest::newRow("720") << 720 << 2 << 12;
        QTest::newRow("1280") << 1280 << 3 << 12;
    }
    void listOrGridByWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(int, gap);
        WatchersStage stage(QSize(width, 700));
        Json rows = Json::array();
        for (int i = 0; i < 5; ++i)
            rows.push_back({{"studentName", "O'quvchi " + std::to_string(i)}, {"watchedPercent", i * 20}});
        stage.fixture.backend.onJson("GET", kRoute, 200, rows);
        VideoWatchersScreen *screen = stage.open();
        QTRY_COMPARE(screen->cards().size(), 5);
        QTRY_COMPARE(screen->columns(), columns);
        auto *grid = screen->cards().first()->parentWidget()->findChild<QGridLayout *>();
        QVERIFY(grid);
        QCOMPARE(grid->verticalSpacing(), gap);
        // Filled row by row, in the order of the reply.
        int row = 0, column = 0, span = 0;
        grid->getItemPosition(grid->indexOf(screen->cards().at(1)), &row, &column, &span, &span);
        QCOMPARE(row * columns + column, 1);
        QCOMPARE(screen->cards().at(4)->findChild<QLabel *>(QStringLiteral("watcherName"))->text(),
                 QStringLiteral("O'quvchi 4"));
    }

    void emptyAndFailedLoads()
    {
        WatchersStage stage;
        stage.fixture.backend.onJson("GET", kRoute, 500, Json{{"message", "ichki xato"}});
        VideoWatchersScreen *screen = stage.open();
        QTRY_COMPARE(screen->shownBody(), QStringLiteral("error"));
        QCOMPARE(screen->errorText(), QStringLiteral("Yuklab bo'lmadi"));
        auto *retry = screen->findChild<QAbstractButton *>(QStringLiteral("retryButton"));
        QCOMPARE(retry->text(), QStringLiteral("Qayta urinish"));

        stage.fixture.backend.onText("GET", kRoute, 200, "", "application/json");
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(screen->shownBody(), QStringLiteral("empty"));
        QVERIFY(screen->findChild<QLabel *>(QStringLiteral("emptyText"))->isVisible());

        // A reply of another shape is a failure too.
        stage.fixture.backend.onJson("GET", kRoute, 200, Json{{"rows", Json::array()}});
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(screen->shownBody(), QStringLiteral("error"));
        stage.fixture.backend.onJson("GET", kRoute, 200,
                                     Json::array({{{"studentName", "Ali"}, {"watchedPercent", 50}}}));
        QTest::mouseClick(screen->findChild<QAbstractButton *>(QStringLiteral("reloadButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(screen->shownBody(), QStringLiteral("list"));
        QCOMPARE(stage.fixture.backend.requestCount(), 4);
    }

    void aReplyAfterClosingIsDropped()
    {
        WatchersStage stage;
        auto held = std::make_shared<ReplyGate>();
        stage.fixture.backend.on("GET", kRoute,
                                 heldReply(held, 200, Json::array({{{"studentName", "Ali"}}})));
        VideoWatchersScreen *screen = stage.open();
        // A second reload while the first runs asks nothing more.
        QTest::keyClick(screen, Qt::Key_F5);
        stage.navigator->popScreen(screen);
        QTRY_VERIFY(!stage.screen);
        held->open();
        QVERIFY(networkIdle(*stage.fixture.api));
        QCOMPARE(stage.fixture.backend.requestCount(), 1);
    }
};

TOVREL_REGISTER_TEST(WatchersTest);
#include "watchers_test.moc"
