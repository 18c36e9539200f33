#include "screens/stand_ins/stand_ins.h"

#include "widgets/app_bar.h"

ReklamaEditScreen::ReklamaEditScreen(Reklama ad, QWidget *parent)
    : StandInPage(QStringLiteral("ReklamaEditScreen"), ad.name, parent), ad(std::move(ad))
{
}

MarkazReklamaScreen::MarkazReklamaScreen(bool isSchool, QWidget *parent)
    : StandInPage(QStringLiteral("MarkazReklamaScreen"),
                  isSchool ? QStringLiteral("Maktab reklamasi") : QStringLiteral("O'quv markaz reklamasi"),
                  parent),
      isSchool(isSchool)
{
}

#define TOVREL_STAND_IN(Name, Title)                                                                         \
    Name::Name(QWidget *parent) : StandInPage(QStringLiteral(#Name), QStringLiteral(Title), parent)          \
    {                                                                                                        \
    }

TOVREL_STAND_IN(OnlaynOlimpiadaOtkazishScreen, "Onlayn olimpiada o'tkazish")
TOVREL_STAND_IN(UygaVazifaBerishScreen, "Uyga vazifa berish")

#undef TOVREL_STAND_IN

ArifmetikaOlympiadMonitorScreen::ArifmetikaOlympiadMonitorScreen(QString assignmentId, QWidget *parent)
    : StandInPage(QStringLiteral("ArifmetikaOlympiadMonitorScreen"), QStringLiteral("Olimpiada"), parent),
      m_assignmentId(std::move(assignmentId))
{
}

