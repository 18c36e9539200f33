#pragma once

#include "screens/courses/arifmetika_set_form.h"

// The first step of an olympiad: its name and what the pupils will solve. The main button stores
// the set and opens the assign screen in olympiad mode.
class OnlaynOlimpiadaOtkazishScreen : public ArifmetikaSetFormScreen {
    Q_OBJECT
public:
    explicit OnlaynOlimpiadaOtkazishScreen(QWidget *parent = nullptr);

    Task<> startOlympiad() { return submit(); }
};
