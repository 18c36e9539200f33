#pragma once

#include "widgets/page.h"

#include <QString>

class EmptyState;

// A page whose flow comes later: the title bar with its back arrow and a note.
// Each keeps its own class and the constructor its callers use, so replacing one changes no caller.
class StandInPage : public Page {
    Q_OBJECT
public:
    StandInPage(const QString &name, const QString &title, QWidget *parent = nullptr);

private:
    EmptyState *m_note = nullptr;
};
