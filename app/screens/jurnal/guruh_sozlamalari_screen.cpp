#include "screens/jurnal/guruh_sozlamalari_screen.h"

GuruhSozlamalariScreen::GuruhSozlamalariScreen(Guruh guruh, QWidget *parent)
    : StandInPage(QStringLiteral("GuruhSozlamalariScreen"), QStringLiteral("Guruh sozlamalari"), parent),
      m_guruh(std::move(guruh))
{
}
