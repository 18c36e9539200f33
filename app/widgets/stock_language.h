#pragma once

#include <QLocale>
#include <QString>

#include <functional>

// The language of Qt's stock pieces that the kit shows (the date pickers' calendars, the save
// dialog). The texts above the kit install it; the program's Uzbek until then.
namespace stock {

void setEnglish(std::function<bool()> english);
bool isEnglish();
// Uzbek in the Latin script, or English: month and day names come from Qt's own locale data.
QLocale locale();
QString pick(const QString &uzbek, const QString &english);

} // namespace stock
