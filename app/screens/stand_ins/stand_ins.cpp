#include "screens/stand_ins/stand_ins.h"

#include "widgets/app_bar.h"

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

