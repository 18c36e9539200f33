#pragma once

#include "models/question.h"
#include "models/test_toplam.h"
#include "models/video_lesson.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// One video solution of a problem collection as its preview shows it.
struct MavzuVideoData {
    QString label;
    std::optional<VideoLesson> video;

    // The teacher's own collection: one entry per topic, with its own video, else the first
    // subtopic video, else none.
    static QList<MavzuVideoData> ofOwnTopics(const QList<ToplamMavzu> &topics);
    // Another teacher's collection: an entry per topic that has a video, then one per subtopic
    // that has one, labelled "topic — subtopic".
    static QList<MavzuVideoData> ofSharedTopics(const QList<ToplamMavzu> &topics);

    bool operator==(const MavzuVideoData &) const = default;
};

struct TestShuffle {
    bool q = false; // shuffle the questions
    bool v = false; // shuffle the answer variants
};

struct TestGlobalTime {
    bool enabled = false;
    QString text; // the overall time as typed
};

// Hands editor data from one screen of a flow to the next. Process-wide and in memory only;
// entries live until replaced. UI thread only.
class ContentDataStore {
public:
    ContentDataStore() = delete;

    static QHash<QString, QList<Question>> &testQuestions();
    static QHash<QString, QList<Question>> &lessonTestQuestions();
    static QHash<QString, VideoLesson> &lessonVideos();
    static QHash<QString, QList<MavzuVideoData>> &toplamMavzular();
    static QHash<QString, TestShuffle> &testShuffle();
    static QHash<QString, TestGlobalTime> &testGlobalTime();
    static QHash<QString, QString> &liveTestTitles();

    static void saveTestQuestions(const QString &key, const QList<Question> &questions);
    static void saveLessonTestQuestions(const QString &key, const QList<Question> &questions);
    static void saveLessonVideo(const QString &key, const VideoLesson &video);
    static void saveMavzular(const QString &key, const QList<MavzuVideoData> &mavzular);
    static void saveTestShuffle(const QString &key, bool shuffleQuestions, bool shuffleVariants);
    static void saveTestGlobalTime(const QString &key, bool enabled, const QString &text);

    static bool testShuffleQ(const QString &key);
    static bool testShuffleV(const QString &key);
    static bool testGlobalTimeEnabled(const QString &key);
    static QString testGlobalTimeText(const QString &key);
};
