#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// One look of the program: theme, language and window size, and where its pictures go.
struct ShotVariant {
    bool dark = false;
    QString language;
    QSize size;
    QString folder;
    // "light_uz_wide": the end of every file name of this look.
    QString suffix;

    // Writes `window` as "<name>_<suffix>.png"; answers whether it was written.
    bool save(QWidget *window, const QString &name) const;
};

// A family of screens renders itself for one look and answers how many pictures failed.
using ShotSet = std::function<int(const ShotVariant &)>;

struct ShotRegistry {
    static std::vector<std::pair<const char *, ShotSet>> &entries()
    {
        static std::vector<std::pair<const char *, ShotSet>> list;
        return list;
    }
};

struct ShotRegistration {
    ShotRegistration(const char *name, ShotSet set)
    {
        ShotRegistry::entries().emplace_back(name, std::move(set));
    }
};

// Each file of screens registers its set once: TOVREL_REGISTER_SHOTS(journal, renderJournal);
#define TOVREL_REGISTER_SHOTS(Name, Function) static const ShotRegistration tovrelShots##Name(#Name, Function)
