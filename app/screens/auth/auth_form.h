#pragma once

#include <QMargins>
#include <QString>

class AppTextField;
class GradientBand;
class IconButton;
class QLabel;
class QWidget;

// What the sign-in and sign-up screens share: the column, the header band and the phone and
// password fields.
namespace auth_form {

constexpr int kMaxWidth = 480;
constexpr int kFormPadding = 24;

struct Band {
    GradientBand *band = nullptr;
    QLabel *title = nullptr;
    QLabel *subtitle = nullptr;
};

// The brand band: the emblem on its tile, a white title and a white subtitle, centred.
Band buildBand(QWidget *parent, const QString &emblem, double titleSize, const QMargins &padding);

// A phone field that offers the country prefix on its first tap and asks for the dial pad.
AppTextField *phoneField(QWidget *parent);

// The eye that shows and hides the password, set as the field's trailing control.
IconButton *addPasswordEye(AppTextField *field);
// Shows the password hidden or in the clear, with the eye's icon and name to match.
void showPassword(AppTextField *field, IconButton *eye, bool hidden);

} // namespace auth_form
