#include "screens/jurnal/test_natijasi_screen.h"

TestNatijasiScreen::TestNatijasiScreen(Args args, QWidget *parent)
    : StandInPage(QStringLiteral("TestNatijasiScreen"), QStringLiteral("Test natijasini yuborish"), parent),
      m_args(std::move(args))
{
}
