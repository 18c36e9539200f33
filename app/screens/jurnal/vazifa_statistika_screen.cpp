#include "screens/jurnal/vazifa_statistika_screen.h"

VazifaStatistikaScreen::VazifaStatistikaScreen(Vazifa vazifa, QWidget *parent)
    : StandInPage(QStringLiteral("VazifaStatistikaScreen"), QStringLiteral("Vazifa statistikasi"), parent),
      m_vazifa(std::move(vazifa))
{
}
