#pragma once

#include "models/course.h"

#include <QString>

// Forms the keys under which a wizard's tests travel between its structure step and the question
// composer, and keeps what is stored under them honest. A key is made from the entry's own id,
// never its position, and carries the content it belongs to: two contents, or two entries of one,
// never share a key, and removing an entry moves no test onto its neighbour.
class HandOverKeys {
public:
    explicit HandOverKeys(QString scope) : m_scope(std::move(scope)) {}

    const QString &scope() const { return m_scope; }
    // A topic's own test.
    QString topicTest(const QString &topicId) const;
    // A subtopic's test: its topic's and its own id.
    QString subtopicTest(const QString &topicId, const QString &subtopicId) const;

    // Forgets everything stored under `key`: its questions, shuffle flags, time and the
    // composer's draft. A new entry calls this so that it starts empty whatever ran before.
    static void clear(const QString &key);
    // Puts a stored test under `key`, replacing whatever the key held, the composer's draft too.
    static void seed(const QString &key, const CourseTest &test);
    // The test composed under `key`, titled `title` with the given passing score; none while no
    // question is stored there.
    static std::optional<CourseTest> testOf(const QString &key, const QString &title, double passingScore);

private:
    QString m_scope;
};
