/*
 * Shows one row per available language in a bottom sheet and suspends the caller until the sheet
 * closes. A click puts the language in force before it closes the sheet, so code after the await
 * already reads the new one.
 */
#include "l10n/language_picker.h"

#include "l10n/app_localizations.h"
#include "l10n/locale_controller.h"

#include "widgets/bottom_sheet.h"
#include <QLabel>

Task<> showLanguagePicker(QWidget *context)
{
    auto *sheet = new BottomSheet(context, AppLocalizations::of(context).chooseLanguage());
    sheet->setObjectName(QStringLiteral("LanguagePicker"));
    sheet->title()->setObjectName(QStringLiteral("languagePickerTitle"));
    for (const LocaleOption &option : LocaleController::options()) {
        // Each row asks the controller when it paints, so the current one follows every change.
        auto *row = new SheetOptionRow(option.flag, option.label, [code = option.locale] {
            return LocaleController::instance().locale() == code;
        });
        row->setObjectName(QStringLiteral("languageRow_") + option.locale);
        // With the row as context object the connection ends with it, so the controller, which
        // outlives the sheet, does not call a deleted row.
        QObject::connect(&LocaleController::instance(), &LocaleController::changed, row,
                         [row] { row->update(); });
        sheet->addRow(row);
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, code = option.locale] {
            LocaleController::instance().setLocale(code);
            sheet->close();
        });
    }
    co_await sheet->exec();
}
