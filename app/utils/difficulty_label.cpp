/*
 * A plain switch turns the level into fixed Uzbek text: 3 gives "O'rtacha", while 0 or 6 reaches
 * the default.
 */
#include "utils/difficulty_label.h"

QString difficultyLabel(int level)
{
    switch (level) {
    case 1:
        return QStringLiteral("Eng oson");
    case 2:
        return QStringLiteral("Oson");
    case 3:
        return QStringLiteral("O'rtacha");
    case 4:
        return QStringLiteral("Qiyin");
    case 5:
        return QStringLiteral("Eng qiyin");
    default:
        return QString();
    }
}
