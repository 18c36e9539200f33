#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"

OflaynOquvchiQoshishScreen::OflaynOquvchiQoshishScreen(QString guruhId, std::optional<Subscriber> subscriber,
                                                       QWidget *parent)
    : StandInPage(QStringLiteral("OflaynOquvchiQoshishScreen"), QStringLiteral("Oflayn o'quvchilar qo'shish"),
                  parent),
      m_guruhId(std::move(guruhId)), m_subscriber(std::move(subscriber))
{
}
