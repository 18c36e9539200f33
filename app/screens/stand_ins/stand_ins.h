#pragma once

#include "models/article.h"
#include "models/course.h"
#include "models/jonli_test.h"
#include "models/lesson.h"
#include "models/reklama.h"
#include "models/test_item.h"
#include "models/test_toplam.h"
#include "widgets/page.h"

#include <optional>
#include <variant>

class ApiService;

// Screens other flows build; until they land, each is a plain page with its title, with the
// constructor its callers use, so that replacing one changes no caller.
class StandInPage : public Page {
    Q_OBJECT
public:
    StandInPage(const QString &objectName, const QString &title, QWidget *parent = nullptr);
};

class CourseEditScreen : public StandInPage {
    Q_OBJECT
public:
    explicit CourseEditScreen(Course course, QWidget *parent = nullptr);
    Course course;
};

class LessonEditScreen : public StandInPage {
    Q_OBJECT
public:
    explicit LessonEditScreen(Lesson lesson, QWidget *parent = nullptr);
    Lesson lesson;
};

class TestToplamEditScreen : public StandInPage {
    Q_OBJECT
public:
    explicit TestToplamEditScreen(TestToplam item, QWidget *parent = nullptr);
    TestToplam item;
};

class TestEditHubScreen : public StandInPage {
    Q_OBJECT
public:
    explicit TestEditHubScreen(QString testId, QWidget *parent = nullptr);
    QString testId;
};

class JonliTestEditScreen : public StandInPage {
    Q_OBJECT
public:
    explicit JonliTestEditScreen(JonliTest test, QWidget *parent = nullptr);
    JonliTest test;
};

class ReklamaEditScreen : public StandInPage {
    Q_OBJECT
public:
    explicit ReklamaEditScreen(Reklama ad, QWidget *parent = nullptr);
    Reklama ad;
};

// The article editor: a new article without one, else the article to edit.
class MaqolaQoshishScreen : public StandInPage {
    Q_OBJECT
public:
    explicit MaqolaQoshishScreen(std::optional<Article> article = std::nullopt, QWidget *parent = nullptr);
    std::optional<Article> article;
};

class LiveMonitoringScreen : public StandInPage {
    Q_OBJECT
public:
    LiveMonitoringScreen(JonliTest test, ApiService &api, QWidget *parent = nullptr);
    JonliTest test;
};

class VideoWatchersScreen : public StandInPage {
    Q_OBJECT
public:
    VideoWatchersScreen(QString contentId, QString title, QString emoji, ApiService &api,
                        QWidget *parent = nullptr);
    QString contentId;
};

class SalesScreen : public StandInPage {
    Q_OBJECT
public:
    SalesScreen(QString contentId, QString title, QString emoji, ApiService &api, bool showSell,
                bool showBuyers, QWidget *parent = nullptr);
    QString contentId;
    bool showSell;
    bool showBuyers;
};

// The homework form with a group and a content chosen.
class VazifaBerish : public StandInPage {
    Q_OBJECT
public:
    struct Preselected {
        QString kind;
        QString id;
        QString title;
        QString emoji;
    };
    VazifaBerish(QString guruhId, Preselected content, QWidget *parent = nullptr);
    QString guruhId;
    Preselected content;
};

// A content shown read-only as pupils see it.
using PreviewItem = std::variant<Course, Lesson, TestItem, TestToplam, JonliTest, Reklama>;
class ContentPreviewScreen : public StandInPage {
    Q_OBJECT
public:
    explicit ContentPreviewScreen(PreviewItem item, QWidget *parent = nullptr);
    static QString titleFor(const PreviewItem &item);
    PreviewItem item;
};
