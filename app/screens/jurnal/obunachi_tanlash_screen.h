#pragma once

#include "models/guruh.h"

#include "screens/stand_ins/stand_in_page.h"
#include <QList>

#include <optional>

// Adds some of the teacher's subscribers to a group; those already in it are left out.
class ObunachiTanlashScreen : public StandInPage {
    Q_OBJECT
public:
    ObunachiTanlashScreen(QString guruhId, QList<Subscriber> existingStudents, QWidget *parent = nullptr);
    const QString &guruhId() const { return m_guruhId; }
    const QList<Subscriber> &existingStudents() const { return m_existing; }

private:
    QString m_guruhId;
    QList<Subscriber> m_existing;
};
