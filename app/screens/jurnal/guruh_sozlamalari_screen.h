#pragma once

#include "models/guruh.h"
#include "screens/stand_ins/stand_in_page.h"

#include <optional>

// The group's page of this tool; it reads the group it was opened with.
class GuruhSozlamalariScreen : public StandInPage {
    Q_OBJECT
public:
    explicit GuruhSozlamalariScreen(Guruh guruh, QWidget *parent = nullptr);
    const Guruh &guruh() const { return m_guruh; }

private:
    Guruh m_guruh;
};
