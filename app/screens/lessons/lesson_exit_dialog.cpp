/*
 * Asks what to do with unsaved lesson input by filling the wizard's exit dialog with the lesson's
 * texts and waiting for it to finish. The caller gets no result back, since the task carries no
 * value; saving goes through `onSave`.
 */
#include "screens/lessons/lesson_exit_dialog.h"

Task<> handleLessonBackPress(QPointer<QWidget> screen, ExitSave onSave)
{
    // Esc closes the question and keeps the step: a key meant to step back must not throw the
    // input away.
    const ExitDialogTexts texts{.title = QStringLiteral("Alohida dars saqlansinmi?"),
                                .text = QStringLiteral("Kiritilgan ma'lumotlar saqlanmasa yo'qoladi."),
                                .draftValue = QStringLiteral("draft"),
                                .archiveValue = QStringLiteral("archived"),
                                .draftSubtitle = QStringLiteral("Keyinroq tahrirlash uchun saqlash"),
                                .archiveSubtitle = QStringLiteral("Arxiv bo'limiga saqlash"),
                                .savedDraft = QStringLiteral("Alohida dars qoralamaga saqlandi"),
                                .savedArchive = QStringLiteral("Alohida dars arxivga saqlandi"),
                                .errorPrefix = QStringLiteral("Xato: "),
                                .leaveUnlessYes = false,
                                .titleIcon = true,
                                .escapeCloses = true};
    // Awaited here so that `texts`, a local of this coroutine, stays alive while the dialog runs.
    co_await runExitDialog(screen, texts, std::move(onSave));
}
