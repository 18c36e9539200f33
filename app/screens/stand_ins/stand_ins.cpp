/*
 * Defines placeholder screens that hand an object name and a title to StandInPage; two also keep
 * their constructor argument as a public member.
 */
#include "screens/stand_ins/stand_ins.h"

#include "widgets/app_bar.h"

// The base is initialised before the member, so ad.name is read while the parameter is still
// whole; only then is it moved from.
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

// #Name turns the class name into the object name, and Title must be a string literal because
// QStringLiteral accepts nothing else.
#define TOVREL_STAND_IN(Name, Title)                                                                         \
    Name::Name(QWidget *parent) : StandInPage(QStringLiteral(#Name), QStringLiteral(Title), parent)          \
    {                                                                                                        \
    }

TOVREL_STAND_IN(TestTekshirishScreen, "Test tekshirish")
TOVREL_STAND_IN(PdfImportScreen, "PDF qo'shish")
TOVREL_STAND_IN(MisollarGeneratsiyaQilishScreen, "Misollar generatsiya qilish")
TOVREL_STAND_IN(KitobTayyorlashScreen, "Kitob tayyorlash")
TOVREL_STAND_IN(GamesListScreen, "O'yinlar")

#undef TOVREL_STAND_IN
