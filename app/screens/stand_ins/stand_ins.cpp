#include "screens/stand_ins/stand_ins.h"

#include "widgets/app_bar.h"

StandInPage::StandInPage(const QString &objectName, const QString &title, QWidget *parent)
    : Page({.appBar = true, .backArrow = true}, parent)
{
    setObjectName(objectName);
    appBar()->setTitle(title);
}

CourseEditScreen::CourseEditScreen(Course course, QWidget *parent)
    : StandInPage(QStringLiteral("CourseEditScreen"), course.name, parent), course(std::move(course))
{
}

LessonEditScreen::LessonEditScreen(Lesson lesson, QWidget *parent)
    : StandInPage(QStringLiteral("LessonEditScreen"), lesson.name, parent), lesson(std::move(lesson))
{
}

TestToplamEditScreen::TestToplamEditScreen(TestToplam item, QWidget *parent)
    : StandInPage(QStringLiteral("TestToplamEditScreen"), item.name, parent), item(std::move(item))
{
}

TestEditHubScreen::TestEditHubScreen(QString testId, QWidget *parent)
    : StandInPage(QStringLiteral("TestEditHubScreen"), QStringLiteral("Testni tahrirlash"), parent),
      testId(std::move(testId))
{
}

JonliTestEditScreen::JonliTestEditScreen(JonliTest test, QWidget *parent)
    : StandInPage(QStringLiteral("JonliTestEditScreen"), test.title, parent), test(std::move(test))
{
}

ReklamaEditScreen::ReklamaEditScreen(Reklama ad, QWidget *parent)
    : StandInPage(QStringLiteral("ReklamaEditScreen"), ad.name, parent), ad(std::move(ad))
{
}

MaqolaQoshishScreen::MaqolaQoshishScreen(std::optional<Article> article, QWidget *parent)
    : StandInPage(QStringLiteral("MaqolaQoshishScreen"), article ? article->title : QStringLiteral("Maqola"),
                  parent),
      article(std::move(article))
{
}

LiveMonitoringScreen::LiveMonitoringScreen(JonliTest test, ApiService &, QWidget *parent)
    : StandInPage(QStringLiteral("LiveMonitoringScreen"), test.title, parent), test(std::move(test))
{
}

VideoWatchersScreen::VideoWatchersScreen(QString contentId, QString, QString, ApiService &, QWidget *parent)
    : StandInPage(QStringLiteral("VideoWatchersScreen"), QStringLiteral("Video ko'rganlar"), parent),
      contentId(std::move(contentId))
{
}

SalesScreen::SalesScreen(QString contentId, QString, QString, ApiService &, bool showSell, bool showBuyers,
                         QWidget *parent)
    : StandInPage(QStringLiteral("SalesScreen"), QStringLiteral("Sotuv bo'limi"), parent),
      contentId(std::move(contentId)), showSell(showSell), showBuyers(showBuyers)
{
}

VazifaBerish::VazifaBerish(QString guruhId, Preselected content, QWidget *parent)
    : StandInPage(QStringLiteral("VazifaBerish"), QStringLiteral("Vazifa berish"), parent),
      guruhId(std::move(guruhId)), content(std::move(content))
{
}

QString ContentPreviewScreen::titleFor(const PreviewItem &item)
{
    static const char *const titles[] = {"Kurs ko'rinishi",       "Alohida dars ko'rinishi",
                                         "Test ko'rinishi",       "Testlar ishlanishi ko'rinishi",
                                         "Jonli test ko'rinishi", "Reklama ko'rinishi"};
    return QString::fromUtf8(titles[item.index()]);
}

ContentPreviewScreen::ContentPreviewScreen(PreviewItem item, QWidget *parent)
    : StandInPage(QStringLiteral("ContentPreviewScreen"), titleFor(item), parent), item(std::move(item))
{
}
