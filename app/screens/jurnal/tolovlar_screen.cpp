#include "screens/jurnal/tolovlar_screen.h"

TolovlarScreen::TolovlarScreen(Guruh guruh, QWidget *parent)
    : StandInPage(QStringLiteral("TolovlarScreen"), QStringLiteral("To'lovlar"), parent),
      m_guruh(std::move(guruh))
{
}
