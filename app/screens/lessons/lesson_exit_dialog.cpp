#include "screens/lessons/lesson_exit_dialog.h"

Task<> handleLessonBackPress(QPointer<QWidget> screen, ExitSave onSave)
{
    ExitDialogTexts texts;
    texts.title = QStringLiteral("Alohida dars saqlansinmi?");
    texts.text = QStringLiteral("Kiritilgan ma'lumotlar saqlanmasa yo'qoladi.");
    texts.draftValue = QStringLiteral("draft");
    texts.archiveValue = QStringLiteral("archived");
    texts.draftSubtitle = QStringLiteral("Keyinroq tahrirlash uchun saqlash");
    texts.archiveSubtitle = QStringLiteral("Arxiv bo'limiga saqlash");
    texts.savedDraft = QStringLiteral("Alohida dars qoralamaga saqlandi");
    texts.savedArchive = QStringLiteral("Alohida dars arxivga saqlandi");
    texts.errorPrefix = QStringLiteral("Xato: ");
    // Esc closes the question and keeps the step: a key meant to step back must not throw the
    // input away.
    texts.escapeCloses = true;
    texts.leaveUnlessYes = false;
    texts.titleIcon = true;
    co_await runExitDialog(screen, texts, std::move(onSave));
}
