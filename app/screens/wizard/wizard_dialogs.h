#pragma once

#include "async/task.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/modal_layer.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;

// The dialogs and sheets that the course and lesson wizards share; each takes the texts and
// values in which the two differ.

// A dialog with one field prefilled with `current`; the trimmed text on "Saqlash", an empty one
// included, or none when cancelled.
Task<std::optional<QString>> showRenameDialog(QPointer<QWidget> anchor, QString title, QString hint,
                                              QString current);

// The warning before a first video: only unlisted links may be used. True once acknowledged.
// `body` replaces the wizards' longer text.
Task<bool> showUnlistedWarning(QPointer<QWidget> anchor, QString title, QString body = {});

// What the exit question of an information step says and hands over.
struct ExitDialogTexts {
    QString title;
    QString text;
    QString draftValue;   // handed to the save for the draft tile
    QString archiveValue; // for the archive tile
    QString draftSubtitle;
    QString archiveSubtitle;
    QString savedDraft;   // announced once a draft save succeeded
    QString savedArchive; // once an archive save succeeded
    QString errorPrefix;  // put before a failed save's text
    // Every answer but "Ha" leaves for the first route; otherwise only "Yo'q" does.
    bool leaveUnlessYes = false;
    // A save icon in a tinted square before the title.
    bool titleIcon = false;
    // Esc closes the question without an answer (a click beside it never does).
    bool escapeCloses = false;
};

// The save an exit question starts: the store's error text, or none once saved; an empty text
// when the screen was busy with another save and started none.
using ExitSave = std::function<Task<std::optional<QString>>(QString saveType)>;

// Asks whether to keep an unfinished content and where, runs the save and waits for it: a saved
// content is announced and the wizard leaves for the first route; a failure is shown and the
// screen stays.
Task<> runExitDialog(QPointer<QWidget> screen, ExitDialogTexts texts, ExitSave save);

// What the save-type sheet reports: a status name ("published", "scheduled", "draft",
// "archived") and, for scheduling, the picked day.
struct SaveChoice {
    QString status;
    std::optional<QDate> day;
};

// One count in the save-type sheet's summary: its icon, "12 ta video" and the label's name.
struct SaveTypeCount {
    AppIcon icon;
    int count = 0;
    QString label;
    QString name;
};

// The last sheet of a wizard: the counts of videos and tests and four ways to save. It closes
// once a choice is made (a cancelled date picker keeps it open); none when it was dismissed. It
// is the save-type sheet of a new test with the counts above its buttons.
struct SaveTypeSheet {
    static constexpr int kRadius = 28;
    static constexpr int kButtonHeight = 52;
    static constexpr int kButtonGap = 10;

    static Task<std::optional<SaveChoice>> ask(QPointer<QWidget> anchor, int videoCount, int testCount);
    // A summary of other counts, side by side.
    static Task<std::optional<SaveChoice>> ask(QPointer<QWidget> anchor, QList<SaveTypeCount> counts);
};

// Where the twelve emoji around the trophy of a congratulation stand.
enum class CongratsOrbit { Course, Lesson };

// The congratulation after a wizard saved: a gradient card, a floating trophy among twelve
// emoji, the message and "Davom etish". Completes once the teacher continued or, left alone,
// four seconds after it opened, exactly once.
class CongratsDialog : public ModalLayer {
    Q_OBJECT
public:
    static constexpr int kAutoContinueMs = 4000;
    static constexpr int kScaleMs = 700;
    static constexpr int kFloatMs = 2000;
    static constexpr int kStageHeight = 120;
    static constexpr double kScrim = 0.87;

    CongratsDialog(QWidget *anchor, const QString &message, CongratsOrbit orbit);
    static Task<> show(QPointer<QWidget> anchor, QString message, CongratsOrbit orbit);

    // Emoji i's top-left corner on the stage, its size and opacity at float value v.
    struct Orbiter {
        QPointF at;
        double size = 0;
        double opacity = 1;
    };
    static Orbiter orbiter(CongratsOrbit orbit, int i, double v);
    static const QStringList &orbitEmoji();

    void continueNow();
    int continueCount() const { return m_continued; }

private:
    int m_continued = 0;
};
