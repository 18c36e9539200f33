/*
 * Registers the bundled print faces with Qt and, on a system without Times New Roman, substitutes
 * the first family found for that name, so callers ask for one family name everywhere.
 */
#include "theme/print_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace {

const QString kTimes = QStringLiteral("Times New Roman");

QString registerBundledFace()
{
    QString found;
    const QDir folder(QStringLiteral(":/fonts/print"));
    for (const QString &name : folder.entryList({QStringLiteral("*.ttf")}, QDir::Files)) {
        // Registration goes on after a family is found, since each file has to be added by itself;
        // a negative id marks a file that Qt could not load.
        const int id = QFontDatabase::addApplicationFont(folder.filePath(name));
        if (id >= 0 && found.isEmpty() && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            found = QFontDatabase::applicationFontFamilies(id).first();
    }
    return found;
}

} // namespace

namespace printfonts {

void load()
{
    // The initialiser of a function static runs once, and other threads that arrive meanwhile wait
    // until it has finished.
    static const bool loaded = [] {
        const QString bundled = registerBundledFace();
        // Windows has the face itself; elsewhere the name leads to the bundled copy.
        if (!bundled.isEmpty() && !QFontDatabase::hasFamily(kTimes))
            QFont::insertSubstitution(kTimes, bundled);
        return true;
    }();
    (void)loaded;
}

const QString &family()
{
    load();
    return kTimes;
}

} // namespace printfonts
