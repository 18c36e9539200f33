/*
 * Reads the selected subject key from the preferences once, an absent entry becoming an empty
 * string, and clears it in memory and in storage together before notifying.
 */
#include "state/subject_state.h"

#include "services/preferences.h"

namespace {
const QString kSelectedKey = QStringLiteral("selected_subject");
}

SubjectState::SubjectState(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences),
      m_selected(preferences.getString(kSelectedKey).value_or(QString()))
{
}

void SubjectState::clear()
{
    m_selected.clear();
    m_preferences.remove(kSelectedKey);
    emit changed();
}
