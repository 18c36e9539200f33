#pragma once

#include "screens/courses/arifmetika_set_form.h"

// Arithmetic homework: its name and the exercises. The main button stores the set and opens the
// assign screen for a group or some of its pupils.
class UygaVazifaBerishScreen : public ArifmetikaSetFormScreen {
    Q_OBJECT
public:
    explicit UygaVazifaBerishScreen(QWidget *parent = nullptr);

    Task<> assign() { return submit(); }
};
