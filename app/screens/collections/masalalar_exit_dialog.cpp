/*
 * Fills in the exit question's texts and place values, then gives them with the screen and the
 * save callback to runExitDialog and waits for it to finish.
 */
#include "screens/collections/masalalar_exit_dialog.h"

Task<> handleMasalalarBackPress(QPointer<QWidget> screen, ExitSave onSave)
{
    ExitDialogTexts texts;
    texts.title = QStringLiteral("Testlar ishlanishi saqlansinmi?");
    texts.text = QStringLiteral("Kiritilgan ma'lumotlar yo'qolmasligi uchun saqlashingiz mumkin.");
    // MasalalarScreen::saveOnExit compares the place with "archive" and files anything else as a
    // draft, so a changed value here must be changed there too.
    texts.draftValue = QStringLiteral("draft");
    texts.archiveValue = QStringLiteral("archive");
    texts.draftSubtitle = QStringLiteral("Keyinroq tahrirlash uchun");
    texts.archiveSubtitle = QStringLiteral("Arxivga saqlanadi");
    texts.savedDraft = QStringLiteral("Testlar ishlanishi qoralamaga saqlandi");
    texts.savedArchive = QStringLiteral("Testlar ishlanishi arxivga saqlandi");
    texts.errorPrefix = QStringLiteral("Xato: ");
    texts.leaveUnlessYes = true;
    co_await runExitDialog(screen, texts, std::move(onSave));
}
