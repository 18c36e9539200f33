/*
 * Exercises the static ContentDataStore and the two ways of building MavzuVideoData from a list of
 * topics. The store is reached through static functions, so a case has no instance of its own to
 * start from and what it saves can outlast it. The cases therefore keep to separate keys, and the
 * key "never" is looked up but not saved by any of them.
 */
#include "data/content_data_store.h"
#include "model_test_util.h"
#include "support/test_main.h"

using namespace model_test;

class ContentDataStoreTest : public QObject {
    Q_OBJECT

private slots:
    void readersDefaultForUnknownKeys();
    void savesReplace();
    void mavzularOfOwnAndSharedCollections();
};

void ContentDataStoreTest::readersDefaultForUnknownKeys()
{
    QVERIFY(!ContentDataStore::testShuffleQ(QStringLiteral("never")));
    QVERIFY(!ContentDataStore::testShuffleV(QStringLiteral("never")));
    QVERIFY(!ContentDataStore::testGlobalTimeEnabled(QStringLiteral("never")));
    // A null and an empty QString compare equal, so either one passes as the default.
    QCOMPARE(ContentDataStore::testGlobalTimeText(QStringLiteral("never")), QString());
    QVERIFY(!ContentDataStore::lessonVideos().contains(QStringLiteral("never")));
    QVERIFY(ContentDataStore::testQuestions().value(QStringLiteral("never")).isEmpty());
}

void ContentDataStoreTest::savesReplace()
{
    // The text is kept even when the limit is switched off: enabled is false, yet "45" reads back.
    ContentDataStore::saveTestGlobalTime(QStringLiteral("test_1"), false, QStringLiteral("45"));
    QVERIFY(!ContentDataStore::testGlobalTimeEnabled(QStringLiteral("test_1")));
    QCOMPARE(ContentDataStore::testGlobalTimeText(QStringLiteral("test_1")), QStringLiteral("45"));
    // The two flags get different values, so a mix-up between them would show.
    ContentDataStore::saveTestShuffle(QStringLiteral("test_1"), true, false);
    QVERIFY(ContentDataStore::testShuffleQ(QStringLiteral("test_1")));
    QVERIFY(!ContentDataStore::testShuffleV(QStringLiteral("test_1")));

    Question first;
    first.id = QStringLiteral("1");
    Question second;
    second.id = QStringLiteral("2");
    ContentDataStore::saveTestQuestions(QStringLiteral("test_1"), {first, second});
    // The second save replaces the list instead of adding to it: {first, second} followed by
    // {second} leaves just {second}.
    ContentDataStore::saveTestQuestions(QStringLiteral("test_1"), {second});
    QCOMPARE(ContentDataStore::testQuestions().value(QStringLiteral("test_1")), QList<Question>({second}));
    ContentDataStore::saveLessonTestQuestions(QStringLiteral("lesson_1"), {first});
    QCOMPARE(ContentDataStore::lessonTestQuestions().value(QStringLiteral("lesson_1")).size(), 1);
    VideoLesson video;
    video.id = QStringLiteral("v_1");
    ContentDataStore::saveLessonVideo(QStringLiteral("lesson_1"), video);
    QCOMPARE(ContentDataStore::lessonVideos().value(QStringLiteral("lesson_1")).id, QStringLiteral("v_1"));
    // The title is inserted straight into the map that the accessor hands out, and the next call
    // must see it, so the accessor has to give access to the stored map and not to a copy.
    ContentDataStore::liveTestTitles().insert(QStringLiteral("jt_1"), QStringLiteral("Jonli"));
    QCOMPARE(ContentDataStore::liveTestTitles().value(QStringLiteral("jt_1")), QStringLiteral("Jonli"));
}

void ContentDataStoreTest::mavzularOfOwnAndSharedCollections()
{
    const TestToplam item =
        TestToplam::fromJson(j(R"({"id":"m","name":"n","emoji":"e","status":"draft","topicCount":3,
        "createdAt":"2024-01-01","topics":[
          {"name":"A","video":{"id":"va","youtubeUrl":"u"},"mavzuchalar":[{"name":"a1","video":{"id":"va1","youtubeUrl":"u"}}]},
          {"name":"B","hasMavzucha":true,"mavzuchalar":[{"name":"b1"},{"name":"b2","video":{"id":"vb2","youtubeUrl":"u"}}]},
          {"name":"C"}]})"));
    const QList<MavzuVideoData> own = MavzuVideoData::ofOwnTopics(item.topics);
    // Own topics give one entry per topic, with or without a video. A shows its own va, B has none
    // and takes vb2 from its child b2, and C stays without one.
    QCOMPARE(own.size(), 3);
    QCOMPARE(own[0].video->id, QStringLiteral("va"));
    QCOMPARE(own[1].label, QStringLiteral("B"));
    QCOMPARE(own[1].video->id, QStringLiteral("vb2"));
    QVERIFY(!own[2].video);
    const QList<MavzuVideoData> shared = MavzuVideoData::ofSharedTopics(item.topics);
    QStringList labels;
    for (const MavzuVideoData &entry : shared)
        labels << entry.label;
    // Shared topics give one entry per video instead. A yields two, its own and the one of a1, B
    // yields only b2, and C drops out. A child's label joins both names.
    QCOMPARE(labels, QStringList({"A", "A — a1", "B — b2"}));
    QVERIFY(MavzuVideoData::ofSharedTopics(
                TestToplam::fromJson(j(R"({"id":"m","name":"n","emoji":"e","status":"d",
        "topicCount":1,"createdAt":"2024-01-01","topics":[{"name":"A","mavzuchalar":[{"name":"x"}]}]})"))
                    .topics)
                .isEmpty());
    ContentDataStore::saveMavzular(QStringLiteral("m"), shared);
    QCOMPARE(ContentDataStore::toplamMavzular().value(QStringLiteral("m")), shared);
}

TOVREL_REGISTER_TEST(ContentDataStoreTest);
#include "content_data_store_test.moc"
