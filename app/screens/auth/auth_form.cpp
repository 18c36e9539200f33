/*
 * Builds the header band and the input fields of an auth page, leaving their texts and part of
 * their behaviour to the caller. The password eye takes two calls: addPasswordEye once to create
 * it, then showPassword whenever the hidden flag changes. Nothing is remembered here between
 * calls; the screen keeps the flag and the returned pointers.
 */
#include "screens/auth/auth_form.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "widgets/form_controls.h"
#include "widgets/gradient_band.h"

#include <QLabel>
#include <QVBoxLayout>

namespace auth_form {

namespace {

constexpr int kAuthFormBandRadius = 36;
constexpr int kAuthFormEmblemGap = 14;
constexpr double kAuthFormSubtitleSize = 14;
constexpr int kEyeIcon = 20;
const QString kPhonePrefix = QStringLiteral("+998");

} // namespace

// Title and subtitle come back with font and tone but no text, which the caller sets. The emblem
// is not part of the returned Band.
Band buildBand(QWidget *parent, const QString &emblem, double titleSize, const QMargins &padding)
{
    Band band;
    band.band = new GradientBand(kAuthFormBandRadius, 0, parent);
    band.band->setPadding(padding);
    QVBoxLayout *column = band.band->column();
    column->setSpacing(0);
    column->addWidget(new EmblemTile(emblem, band.band), 0, Qt::AlignHCenter);
    column->addSpacing(kAuthFormEmblemGap);
    band.title = new TextLabel(band.band);
    band.title->setFont(AppFonts::poppins(titleSize, 800));
    setTextTone(band.title, TextTone::White);
    column->addWidget(band.title, 0, Qt::AlignHCenter);
    band.subtitle = new TextLabel(band.band);
    band.subtitle->setFont(AppFonts::poppins(kAuthFormSubtitleSize, 500));
    setTextTone(band.subtitle, TextTone::White);
    column->addWidget(band.subtitle, 0, Qt::AlignHCenter);
    return band;
}

AppTextField *phoneField(QWidget *parent)
{
    auto *field = new AppTextField(AppIcon::Phone, parent);
    field->setObjectName(QStringLiteral("phoneField"));
    field->setHint(QStringLiteral("+998 XX XXX XX XX"));
    field->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    field->onTap = [field] {
        QLineEdit *edit = field->edit();
        // Only an empty field is filled, so a later tap leaves a typed number alone. The cursor
        // lands after the four characters of the prefix.
        if (!edit->text().isEmpty())
            return;
        edit->setText(kPhonePrefix);
        edit->setCursorPosition(static_cast<int>(kPhonePrefix.size()));
    };
    return field;
}

// The field starts out masked. No click is connected and no accessible name set here: the caller
// connects the click and gets the name from showPassword.
IconButton *addPasswordEye(AppTextField *field)
{
    field->edit()->setEchoMode(QLineEdit::Password);
    auto *eye = new IconButton(AppIcon::Eye, kEyeIcon, field);
    field->setTrailing(eye);
    return eye;
}

void showPassword(AppTextField *field, IconButton *eye, bool hidden)
{
    field->edit()->setEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
    eye->setIcon(hidden ? AppIcon::Eye : AppIcon::EyeOff);
    // The name tells what the next press does, not the present state: a masked password gives
    // "Show password".
    eye->setAccessibleName(
        hidden ? tr2(field, QStringLiteral("Parolni ko'rsatish"), QStringLiteral("Show password"))
               : tr2(field, QStringLiteral("Parolni yashirish"), QStringLiteral("Hide password")));
}

} // namespace auth_form
