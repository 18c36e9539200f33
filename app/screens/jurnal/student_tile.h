#pragma once

#include "models/subscriber.h"

#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

// A pupil as a round initial on the brand gradient; "?" without a first name.
class PupilAvatar : public QLabel {
    Q_OBJECT
public:
    PupilAvatar(const Subscriber &student, int size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// "Oflayn" for a pupil without the app, else "#" and the pupil's code.
QString pupilMark(const Subscriber &student);

// One pupil row of the class screen: the avatar, the full name over the joined date and the
// pupil's mark.
class StudentTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatar = 44;
    static constexpr int kRadius = 16;

    StudentTile(Subscriber student, QString guruhId, std::function<QString(const DateTime &)> fmtDate,
                QWidget *parent = nullptr);

    const Subscriber &student() const { return m_student; }
    const QString &guruhId() const { return m_guruhId; }
    QLabel *nameLabel() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Subscriber m_student;
    QString m_guruhId;
    QLabel *m_name = nullptr;
};
