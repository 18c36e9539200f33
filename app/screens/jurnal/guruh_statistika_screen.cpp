#include "screens/jurnal/guruh_statistika_screen.h"

GuruhStatistikaScreen::GuruhStatistikaScreen(Guruh guruh, QWidget *parent)
    : StandInPage(QStringLiteral("GuruhStatistikaScreen"), QStringLiteral("Statistika"), parent),
      m_guruh(std::move(guruh))
{
}
