#pragma once

#include "models/misollar_formula_state.h"
#include "services/json.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

namespace arith_test {

// A row of a table whose cases each compute a text to compare.
using Scenario = std::function<QString()>;

inline QString unitsText(const FormulaUnitMap &units)
{
    return json::dump(units.toJson());
}

inline QString listText(const QList<int> &values)
{
    QStringList parts;
    for (int value : values)
        parts << QString::number(value);
    return parts.join(QLatin1Char(','));
}

inline FormulaUnitMap onlyFamily(const QString &key, const QList<int> &units)
{
    FormulaUnitMap map;
    map[key] = units;
    return map;
}

} // namespace arith_test

Q_DECLARE_METATYPE(arith_test::Scenario)
