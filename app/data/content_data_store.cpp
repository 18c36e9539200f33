/*
 * Keeps editor data in one static hash per kind, each built on the first call of its accessor and
 * shared by later callers through the returned reference. The save methods go through those
 * accessors and replace whatever the key held, while the shuffle and time readers look a key up
 * without adding it. The two builders at the top flatten topics and their subtopics into labelled
 * video entries, the list type one of the hashes holds.
 */
#include "data/content_data_store.h"

QList<MavzuVideoData> MavzuVideoData::ofOwnTopics(const QList<ToplamMavzu> &topics)
{
    QList<MavzuVideoData> result;
    for (const ToplamMavzu &topic : topics) {
        std::optional<VideoLesson> video = topic.video;
        // Runs only while no video is found: a topic without its own, whose subtopics hold none,
        // v2 and v3, gets v2.
        for (qsizetype i = 0; !video && i < topic.mavzuchalar.size(); ++i)
            video = topic.mavzuchalar[i].video;
        // Appended even without a video, so entry i of the result belongs to topic i.
        result.append({topic.name, video});
    }
    return result;
}

QList<MavzuVideoData> MavzuVideoData::ofSharedTopics(const QList<ToplamMavzu> &topics)
{
    QList<MavzuVideoData> result;
    for (const ToplamMavzu &topic : topics) {
        if (topic.video)
            result.append({topic.name, topic.video});
        // Runs whether or not the topic had its own video; a topic with no video at any level adds
        // no entry.
        for (const ToplamMavzucha &subtopic : topic.mavzuchalar)
            if (subtopic.video)
                result.append({topic.name + QStringLiteral(" — ") + subtopic.name, subtopic.video});
    }
    return result;
}

QHash<QString, QList<Question>> &ContentDataStore::testQuestions()
{
    static QHash<QString, QList<Question>> map;
    return map;
}

QHash<QString, QList<Question>> &ContentDataStore::lessonTestQuestions()
{
    static QHash<QString, QList<Question>> map;
    return map;
}

QHash<QString, VideoLesson> &ContentDataStore::lessonVideos()
{
    static QHash<QString, VideoLesson> map;
    return map;
}

QHash<QString, QList<MavzuVideoData>> &ContentDataStore::toplamMavzular()
{
    static QHash<QString, QList<MavzuVideoData>> map;
    return map;
}

QHash<QString, TestShuffle> &ContentDataStore::testShuffle()
{
    static QHash<QString, TestShuffle> map;
    return map;
}

QHash<QString, TestGlobalTime> &ContentDataStore::testGlobalTime()
{
    static QHash<QString, TestGlobalTime> map;
    return map;
}

QHash<QString, QString> &ContentDataStore::liveTestTitles()
{
    // No save method covers this map; entries get in through the returned reference.
    static QHash<QString, QString> map;
    return map;
}

void ContentDataStore::saveTestQuestions(const QString &key, const QList<Question> &questions)
{
    testQuestions().insert(key, questions);
}

void ContentDataStore::saveLessonTestQuestions(const QString &key, const QList<Question> &questions)
{
    lessonTestQuestions().insert(key, questions);
}

void ContentDataStore::saveLessonVideo(const QString &key, const VideoLesson &video)
{
    lessonVideos().insert(key, video);
}

void ContentDataStore::saveMavzular(const QString &key, const QList<MavzuVideoData> &mavzular)
{
    toplamMavzular().insert(key, mavzular);
}

void ContentDataStore::saveTestShuffle(const QString &key, bool shuffleQuestions, bool shuffleVariants)
{
    testShuffle().insert(key, {shuffleQuestions, shuffleVariants});
}

void ContentDataStore::saveTestGlobalTime(const QString &key, bool enabled, const QString &text)
{
    testGlobalTime().insert(key, {enabled, text});
}

bool ContentDataStore::testShuffleQ(const QString &key)
{
    // An unknown key gives a default TestShuffle, hence false, and value() inserts nothing.
    return testShuffle().value(key).q;
}

bool ContentDataStore::testShuffleV(const QString &key)
{
    return testShuffle().value(key).v;
}

bool ContentDataStore::testGlobalTimeEnabled(const QString &key)
{
    return testGlobalTime().value(key).enabled;
}

QString ContentDataStore::testGlobalTimeText(const QString &key)
{
    return testGlobalTime().value(key).text;
}
