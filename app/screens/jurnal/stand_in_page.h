#pragma once

#include "widgets/page.h"

#include <QString>

class EmptyState;

// A journal tool page whose content comes later: the title bar with its back arrow and a note.
// Each tool keeps its own class and constructor, so the class screen opens it as it will.
class StandInPage : public Page {
    Q_OBJECT
public:
    StandInPage(const QString &name, const QString &title, QWidget *parent = nullptr);

private:
    EmptyState *m_note = nullptr;
};
