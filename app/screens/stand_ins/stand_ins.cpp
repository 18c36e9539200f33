#include "screens/stand_ins/stand_ins.h"

#include "models/story.h"
#include "widgets/app_bar.h"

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

SalesScreen::SalesScreen(QString contentId, QString, QString, ApiService &, bool showSell, bool showBuyers,
                         QWidget *parent)
    : StandInPage(QStringLiteral("SalesScreen"), QStringLiteral("Sotuv bo'limi"), parent),
      contentId(std::move(contentId)), showSell(showSell), showBuyers(showBuyers)
{
}

SotuvBolimiScreen::SotuvBolimiScreen(ApiService &api, QWidget *parent)
    : StandInPage(QStringLiteral("SotuvBolimiScreen"), QStringLiteral("Sotuv bo'limi"), parent), api(api)
{
}

#define TOVREL_STAND_IN(Name, Title)                                                                         \
    Name::Name(QWidget *parent) : StandInPage(QStringLiteral(#Name), QStringLiteral(Title), parent)          \
    {                                                                                                        \
    }

TOVREL_STAND_IN(TestTekshirishScreen, "Test tekshirish")
TOVREL_STAND_IN(ReklamaJoylashScreen, "Reklama joylash")
TOVREL_STAND_IN(PdfImportScreen, "PDF qo'shish")
TOVREL_STAND_IN(MisollarIshlashScreen, "Misollar ishlash")
TOVREL_STAND_IN(MisollarGeneratsiyaQilishScreen, "Misollar generatsiya qilish")
TOVREL_STAND_IN(KitobTayyorlashScreen, "Kitob tayyorlash")
TOVREL_STAND_IN(OnlaynOlimpiadaOtkazishScreen, "Onlayn olimpiada o'tkazish")
TOVREL_STAND_IN(UygaVazifaBerishScreen, "Uyga vazifa berish")
TOVREL_STAND_IN(GamesListScreen, "O'yinlar")
TOVREL_STAND_IN(SubscribersScreen, "Obunachilar")

#undef TOVREL_STAND_IN

ArifmetikaOlympiadMonitorScreen::ArifmetikaOlympiadMonitorScreen(QString assignmentId, QWidget *parent)
    : StandInPage(QStringLiteral("ArifmetikaOlympiadMonitorScreen"), QStringLiteral("Olimpiada"), parent),
      m_assignmentId(std::move(assignmentId))
{
}

AllStoriesScreen::AllStoriesScreen(QList<Story> stories, QWidget *parent)
    : StandInPage(QStringLiteral("AllStoriesScreen"), QStringLiteral("STORY"), parent)
{
    Q_UNUSED(stories);
}
