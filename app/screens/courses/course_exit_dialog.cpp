/*
 * Fills in the course wording and the two answer values for the shared exit dialog, then hands it
 * the caller's save callback and waits for the dialog's task to finish.
 */
#include "screens/courses/course_exit_dialog.h"

Task<> handleCourseBackPress(QPointer<QWidget> screen, ExitSave onSave)
{
    ExitDialogTexts texts;
    texts.title = QStringLiteral("Kurs saqlansinmi?");
    texts.text = QStringLiteral("Kurs yaratish tugallanmagan. Saqlab qo'yishni xohlaysizmi?");
    texts.draftValue = QStringLiteral("draft");
    texts.archiveValue = QStringLiteral("archive");
    texts.savedDraft = QStringLiteral("Kurs qoralamaga saqlandi");
    texts.savedArchive = QStringLiteral("Kurs arxivga saqlandi");
    // A dialog closed without an answer keeps the step.
    texts.leaveUnlessYes = false;
    co_await runExitDialog(screen, texts, std::move(onSave));
}
