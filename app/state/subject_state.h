#pragma once

#include <QObject>
#include <QString>

class Preferences;

// The selected subject key, kept under "selected_subject"; empty when none.
class SubjectState : public QObject {
    Q_OBJECT
public:
    explicit SubjectState(Preferences &preferences, QObject *parent = nullptr);

    const QString &selected() const { return m_selected; }
    void clear();

signals:
    void changed();

private:
    Preferences &m_preferences;
    QString m_selected;
};
