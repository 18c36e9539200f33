#pragma once

#include "models/article.h"
#include "models/reklama.h"
#include "screens/stand_ins/stand_in_page.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

class ApiService;
struct Story;

// Screens other flows build; until they land, each is a plain page with its title, with the
// constructor its callers use, so that replacing one changes no caller.

class ReklamaEditScreen : public StandInPage {
    Q_OBJECT
public:
    explicit ReklamaEditScreen(Reklama ad, QWidget *parent = nullptr);
    Reklama ad;
};

// The article editor: a new article without one, else the article to edit.
class MaqolaQoshishScreen : public StandInPage {
    Q_OBJECT
public:
    explicit MaqolaQoshishScreen(std::optional<Article> article = std::nullopt, QWidget *parent = nullptr);
    std::optional<Article> article;
};

class SalesScreen : public StandInPage {
    Q_OBJECT
public:
    SalesScreen(QString contentId, QString title, QString emoji, ApiService &api, bool showSell,
                bool showBuyers, QWidget *parent = nullptr);
    QString contentId;
    bool showSell;
    bool showBuyers;
};

// The sales section of the income tab: selling paid contents to pupils and their buyers.
class SotuvBolimiScreen : public StandInPage {
    Q_OBJECT
public:
    explicit SotuvBolimiScreen(ApiService &api, QWidget *parent = nullptr);
    ApiService &api;
};

// The screens the dashboard opens whose flows are not built yet; each is one line here, and the
// flow's own screen takes the line's place.
#define TOVREL_STAND_IN(Name)                                                                                \
    class Name : public StandInPage {                                                                        \
    public:                                                                                                  \
        explicit Name(QWidget *parent = nullptr);                                                            \
    }

TOVREL_STAND_IN(TestTekshirishScreen);
TOVREL_STAND_IN(ReklamaJoylashScreen);
TOVREL_STAND_IN(PdfImportScreen);
TOVREL_STAND_IN(MisollarIshlashScreen);
TOVREL_STAND_IN(MisollarGeneratsiyaQilishScreen);
TOVREL_STAND_IN(KitobTayyorlashScreen);
TOVREL_STAND_IN(OnlaynOlimpiadaOtkazishScreen);
TOVREL_STAND_IN(UygaVazifaBerishScreen);
TOVREL_STAND_IN(GamesListScreen);
TOVREL_STAND_IN(SubscribersScreen);

#undef TOVREL_STAND_IN

class ArifmetikaOlympiadMonitorScreen : public StandInPage {
public:
    explicit ArifmetikaOlympiadMonitorScreen(QString assignmentId, QWidget *parent = nullptr);
    const QString &assignmentId() const { return m_assignmentId; }

private:
    QString m_assignmentId;
};

class AllStoriesScreen : public StandInPage {
public:
    explicit AllStoriesScreen(QList<Story> stories, QWidget *parent = nullptr);
};
