#include "screens/jurnal/davomat_screen.h"

DavomatScreen::DavomatScreen(Guruh guruh, QWidget *parent)
    : StandInPage(QStringLiteral("DavomatScreen"), QStringLiteral("Davomat"), parent),
      m_guruh(std::move(guruh))
{
}
