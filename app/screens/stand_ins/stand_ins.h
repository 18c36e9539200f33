#pragma once

#include "models/reklama.h"
#include "screens/stand_ins/stand_in_page.h"

#include <QList>
#include <QString>
#include <variant>

// Screens other flows build; until they land, each is a plain page with its title, with the
// constructor its callers use, so that replacing one changes no caller.

class ReklamaEditScreen : public StandInPage {
    Q_OBJECT
public:
    explicit ReklamaEditScreen(Reklama ad, QWidget *parent = nullptr);
    Reklama ad;
};

class MarkazReklamaScreen : public StandInPage {
    Q_OBJECT
public:
    explicit MarkazReklamaScreen(bool isSchool, QWidget *parent = nullptr);
    const bool isSchool;
};

// The screens the dashboard opens whose flows are not built yet; each is one line here, and the
// flow's own screen takes the line's place.
#define TOVREL_STAND_IN(Name)                                                                                \
    class Name : public StandInPage {                                                                        \
    public:                                                                                                  \
        explicit Name(QWidget *parent = nullptr);                                                            \
    }

TOVREL_STAND_IN(TestTekshirishScreen);
TOVREL_STAND_IN(PdfImportScreen);
TOVREL_STAND_IN(MisollarGeneratsiyaQilishScreen);
TOVREL_STAND_IN(KitobTayyorlashScreen);
TOVREL_STAND_IN(GamesListScreen);

#undef TOVREL_STAND_IN
