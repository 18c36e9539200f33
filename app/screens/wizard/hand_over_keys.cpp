/*
 * Builds the keys of a wizard's tests from ids and the scope, and moves those tests in and out of
 * ContentDataStore, with seed writing, testOf reading and clear wiping a key.
 */
#include "screens/wizard/hand_over_keys.h"

#include "data/content_data_store.h"
#include "screens/tests/test_tuzish_screen.h"

QString HandOverKeys::topicTest(const QString &topicId) const
{
    // Topic "7" in the scope "c1" gives "test_7@c1".
    return QStringLiteral("test_%1@%2").arg(topicId, m_scope);
}

QString HandOverKeys::subtopicTest(const QString &topicId, const QString &subtopicId) const
{
    return QStringLiteral("test_%1_%2@%3").arg(topicId, subtopicId, m_scope);
}

void HandOverKeys::clear(const QString &key)
{
    ContentDataStore::testQuestions().remove(key);
    ContentDataStore::testShuffle().remove(key);
    ContentDataStore::testGlobalTime().remove(key);
    TestTuzishScreen::dropDraft(key);
}

void HandOverKeys::seed(const QString &key, const CourseTest &test)
{
    // Clearing comes first, so an old time or draft does not outlive the questions it belonged to.
    clear(key);
    ContentDataStore::saveTestQuestions(key, test.questions);
    TestTuzishScreen::reseedFromCourseTest(key, test);
}

std::optional<CourseTest> HandOverKeys::testOf(const QString &key, const QString &title, double passingScore)
{
    // value gives an empty list for an unknown key and adds no entry.
    const QList<Question> questions = ContentDataStore::testQuestions().value(key);
    if (questions.isEmpty())
        return std::nullopt;
    CourseTest test;
    test.id = key;
    test.title = title;
    test.questions = questions;
    test.passingScore = passingScore;
    test.shuffleQuestions = ContentDataStore::testShuffleQ(key);
    test.shuffleVariants = ContentDataStore::testShuffleV(key);
    return test;
}
