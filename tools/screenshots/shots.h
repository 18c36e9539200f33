#pragma once

#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class ModalLayer;
class QImage;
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

// Lets animations and replies finish before a picture is taken.
void settle(int ms = 300);
// The share of each pause that settle() takes (all of it by default): a look at the screens'
// labels needs no animation to end.
void setSettleShare(double share);
// Closes every open sheet and dialog of the window.
void closeLayers(QWidget *window);
// The open layer of that name, or none.
ModalLayer *openLayer(QWidget *window, const QString &name);
// Clicks the named button inside `within` and settles; answers whether there was one.
bool clickNamed(QWidget *within, const QString &name);
// A picture (a printed page, a workbook) shown in a window of the look's size and saved like a screen.
bool savePicture(const ShotVariant &look, const QImage &image, const QString &name);

struct Question;
struct VideoLesson;
// A question holding only its text, and a YouTube video under an id, for the wizards' pictures.
Question shotQuestion(const QString &text);
VideoLesson shotVideo(const QString &id);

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
