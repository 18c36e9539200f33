#pragma once

#include "screens/stand_ins/stand_in_page.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

// Screens other flows build; until they land, each is a plain page with its title, with the
// constructor its callers use, so that replacing one changes no caller.

// The screens the dashboard opens whose flows are not built yet; each is one line here, and the
// flow's own screen takes the line's place.
#define TOVREL_STAND_IN(Name)                                                                                \
    class Name : public StandInPage {                                                                        \
    public:                                                                                                  \
        explicit Name(QWidget *parent = nullptr);                                                            \
    }

TOVREL_STAND_IN(OnlaynOlimpiadaOtkazishScreen);
TOVREL_STAND_IN(UygaVazifaBerishScreen);

#undef TOVREL_STAND_IN

class ArifmetikaOlympiadMonitorScreen : public StandInPage {
public:
    explicit ArifmetikaOlympiadMonitorScreen(QString assignmentId, QWidget *parent = nullptr);
    const QString &assignmentId() const { return m_assignmentId; }

private:
    QString m_assignmentId;
};

