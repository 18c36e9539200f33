#include "support/test_main.h"

#include "support/settled.h"
#include "widgets/lazy_rows.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A scroll area around a column of fixed-height rows, as the list screens have.
struct ScrolledList {
    explicit ScrolledList(int batch = LazyRows::kBatch)
    {
        area.resize(400, 300);
        area.setWidgetResizable(true);
        list = new QWidget;
        layout = new QVBoxLayout(list);
        area.setWidget(list);
        rows = new LazyRows(list, batch);
    }
    void fill(int count)
    {
        rows->reset(count, [this](int index) {
            auto *row = new QLabel(QString::number(index), list);
            row->setFixedHeight(kRow);
            layout->addWidget(row);
            built.append(index);
        });
    }
    int labels() const { return int(list->findChildren<QLabel *>().size()); }

    static constexpr int kRow = 40;
    QScrollArea area;
    QWidget *list = nullptr;
    QVBoxLayout *layout = nullptr;
    LazyRows *rows = nullptr;
    QList<int> built;
};

} // namespace

class LazyRowsTest : public QObject {
    Q_OBJECT
private slots:
    // A short list is built whole at once, as the screens built it before.
    void shortListIsBuiltAtOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("one batch") << LazyRows::kBatch;
    }
    void shortListIsBuiltAtOnce()
    {
        QFETCH(int, count);
        ScrolledList view;
        view.fill(count);
        QCOMPARE(view.labels(), count);
        QCOMPARE(view.rows->built(), count);
    }

    // Thousands of rows make one batch of widgets; scrolling to the end builds the next ones, in
    // order, each once. A list of heavy rows builds its own, smaller batch at a time.
    void longListGrowsAsItIsScrolled_data()
    {
        QTest::addColumn<int>("batch");
        QTest::newRow("the usual batch") << int(LazyRows::kBatch);
        QTest::newRow("a batch of twenty") << 20;
    }
    void longListGrowsAsItIsScrolled()
    {
        QFETCH(int, batch);
        ScrolledList view(batch);
        view.fill(5000);
        QCOMPARE(view.labels(), batch);
        view.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view.area));
        drainEvents();
        QCOMPARE(view.labels(), batch); // a screenful is far from the end
        for (int step = 0; step < 3; ++step) {
            const int before = view.labels();
            QScrollBar *bar = view.area.verticalScrollBar();
            // The rows of the last batch reach the scroll range once the layout has run.
            QTRY_VERIFY(bar->maximum() > bar->value());
            bar->setValue(bar->maximum());
            QTRY_VERIFY(view.labels() > before);
            QCOMPARE((view.labels() - before) % batch, 0);
        }
        QVERIFY(view.labels() < 5000);
        QList<int> expected;
        for (int i = 0; i < view.labels(); ++i)
            expected.append(i);
        QCOMPARE(view.built, expected);

        view.rows->buildAll();
        QCOMPARE(view.labels(), 5000);
    }

    // A new list replaces the old: what the old one had left to build is never built.
    void resetDropsTheRestOfTheOldList()
    {
        ScrolledList view;
        view.fill(5000);
        qDeleteAll(view.list->findChildren<QLabel *>());
        view.built.clear();
        view.fill(3);
        view.area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view.area));
        drainEvents();
        QCOMPARE(view.built, (QList<int>{0, 1, 2}));
        QCOMPARE(view.rows->count(), 3);
    }
};

TOVREL_REGISTER_TEST(LazyRowsTest);
#include "lazy_rows_test.moc"
