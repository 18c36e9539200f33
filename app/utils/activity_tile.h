#pragma once

#include <QDateTime>
#include <QString>

// "dd.MM.yyyy | HH:mm" of the value's own calendar fields, without converting between local
// time and UTC.
QString formatDate(const QDateTime &dateTime);
