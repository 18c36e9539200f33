#pragma once

#include <QList>
#include <QString>

#include <optional>

// A specialisation a teacher can declare; `color` is 0xRRGGBB.
struct Specialization {
    QString category; // "subject" or "profession_it"
    QString key;
    QString title;
    QString emoji;
    quint32 color = 0;

    bool operator==(const Specialization &) const = default;
};

// A subject of the short catalogue the sign-in screen shows.
struct Subject {
    QString key;
    QString title;
    QString emoji;
    quint32 color = 0;

    bool operator==(const Subject &) const = default;
};

const QList<Specialization> &subjectSpecializations();
const QList<Specialization> &professionItSpecializations();
const QList<Subject> &allSubjects();

// Exact key match, the subject list first.
std::optional<Specialization> specializationByKey(const QString &key);
std::optional<Subject> subjectByKey(const QString &key);
