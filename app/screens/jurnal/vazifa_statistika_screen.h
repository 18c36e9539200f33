#pragma once

#include "models/vazifa.h"
#include "screens/stand_ins/stand_in_page.h"

#include <optional>

// Who completed a homework, who is on it and who missed it.
class VazifaStatistikaScreen : public StandInPage {
    Q_OBJECT
public:
    explicit VazifaStatistikaScreen(Vazifa vazifa, QWidget *parent = nullptr);
    const Vazifa &vazifa() const { return m_vazifa; }

private:
    Vazifa m_vazifa;
};
