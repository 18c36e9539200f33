/*
 * Declares a page that keeps one content record and offers a separate build method for each of the
 * six model types it can hold. The record is a std::variant, so code that works on it picks the
 * alternative first and then deals with a concrete type. The banner, header, section title, video
 * and question helpers are shared parts declared beside those builders.
 */
#pragma once

#include "models/course.h"
#include "models/jonli_test.h"
#include "models/lesson.h"
#include "models/reklama.h"
#include "models/test_item.h"
#include "models/test_toplam.h"
#include "widgets/page.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

class QVBoxLayout;

// A content shown read-only as pupils see it.
using PreviewItem = std::variant<Course, Lesson, TestItem, TestToplam, JonliTest, Reklama>;

class ContentPreviewScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    static constexpr int kNumberSize = 32;
    static constexpr double kEmojiSize = 40;

    explicit ContentPreviewScreen(PreviewItem item, QWidget *parent = nullptr);
    static QString titleFor(const PreviewItem &item);
    // The page has its own value instead of a pointer into a store's list, so a reload of that
    // list cannot leave it dangling.
    PreviewItem item;

private:
    void buildBanner();
    void buildHeader(const QString &emoji, const QString &title, const QString &description,
                     const std::optional<std::pair<QString, QColor>> &price, const QStringList &chips);
    void addSectionTitle(const QString &text, int count = 0);
    void addEmptyHint(const QString &text, const char *name);
    void addVideoOrHint(const std::optional<VideoLesson> &video, const QString &hint);
    void addQuestionsOrHint(const QList<Question> &questions, const QString &hint);

    void buildCourse(const Course &course);
    void buildLesson(const Lesson &lesson);
    void buildTest(const TestItem &test);
    void buildLiveTest(const JonliTest &live);
    void buildAdvertisement(const Reklama &ad);
    // A problem collection: its head and one numbered card per video solution.
    void buildCollection(const TestToplam &collection);
};
