/*
 * Picks Uzbek or English by asking an installed function at each call, so a language change takes
 * effect at the next question without calling setEnglish() again.
 */
#include "widgets/stock_language.h"

namespace stock {

namespace {

std::function<bool()> &englishHook()
{
    static std::function<bool()> hook;
    return hook;
}

} // namespace

void setEnglish(std::function<bool()> english)
{
    englishHook() = std::move(english);
}

bool isEnglish()
{
    // An empty hook counts as not English.
    return englishHook() && englishHook()();
}

QLocale locale()
{
    return isEnglish() ? QLocale(QLocale::English, QLocale::UnitedStates)
                       : QLocale(QLocale::Uzbek, QLocale::LatinScript, QLocale::Uzbekistan);
}

QString pick(const QString &uzbek, const QString &english)
{
    return isEnglish() ? english : uzbek;
}

} // namespace stock
