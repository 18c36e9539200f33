#include "screens/jurnal/obunachi_tanlash_screen.h"

ObunachiTanlashScreen::ObunachiTanlashScreen(QString guruhId, QList<Subscriber> existingStudents,
                                             QWidget *parent)
    : StandInPage(QStringLiteral("ObunachiTanlashScreen"),
                  QStringLiteral("Obunachilardan o'quvchilar qo'shish"), parent),
      m_guruhId(std::move(guruhId)), m_existing(std::move(existingStudents))
{
}
