/*
 * Lets a stored advertisement be changed and sends the result to ReklamaState. The constructor
 * fills the controls from m_ad. From then on the texts live in the controls, while the audience
 * and the days live in m_audience and m_muddatKun, from which refresh() sets the chips. A press on
 * the save button runs validate(), then updated(), then runSave(), which waits for the store and
 * either closes the screen or shows the error. The kind of the record decides which extra fields
 * are shown, demanded and written.
 */
#include "screens/reklama/reklama_edit_screen.h"

#include "l10n/app_localizations.h"
#include "screens/reklama/ad_flow.h"
#include "screens/reklama/ad_form.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/shared/screen_presence.h"
#include "state/reklama_state.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

constexpr int kReklamaEditChipHeight = 46;
constexpr int kReklamaEditSaveHeight = 54;
// Side of the progress ring and of the save icon alike, so one can take the place of the other
// without moving the text.
constexpr int kReklamaEditRing = 20;
// The highest discount allowed, itself included. It is 64-bit like the parsed value it is compared
// with.
constexpr qint64 kMaxDiscount = 100;
const QColor kReklamaEditPurple = AppAccent::purple;

QLabel *reklamaEditFieldLabel(const QString &text, QWidget *parent)
{
    return makeLabel(text, 14, QFont::Bold, TextTone::Primary, parent);
}

// Every field made here carries the same edit icon, and the hint and the object name tell them
// apart.
AppTextField *field(const QString &hint, const QString &name, QWidget *parent)
{
    auto *f = new AppTextField(AppIcon::Edit, parent);
    f->setObjectName(name);
    f->setHint(hint);
    return f;
}

// The kind's badge: the record's emoji and the kind's name on a light purple fill.
class KindBadge : public QWidget {
public:
    KindBadge(const QString &emoji, const QString &text, QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 8, 16, 8);
        row->setSpacing(8);
        row->addWidget(makeLabel(emoji, 18, QFont::Normal, TextTone::Primary, this));
        QLabel *label = makeLabel(text, 14, QFont::DemiBold, TextTone::Primary, this);
        label->setObjectName(QStringLiteral("editKindBadge"));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, kReklamaEditPurple);
        label->setPalette(palette);
        row->addWidget(label);
        // Maximum keeps the badge from growing past the width of its content, so the fill ends
        // right after the text.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(kReklamaEditPurple, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

// One audience chip: purple when it holds the current value.
class AudienceChip : public QAbstractButton {
public:
    AudienceChip(const QString &value, const QString &label, QWidget *parent)
        : QAbstractButton(parent), value(value)
    {
        // A checkable button toggles itself on a click, so a second press on the chosen chip would
        // clear it. chooseAudience() ends in refresh(), which sets every chip from m_audience
        // again and so keeps it checked.
        setCheckable(true);
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kReklamaEditChipHeight);
    }
    // The audience this chip stands for. refresh() compares it with m_audience, so the label can
    // change freely.
    const QString value;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // The border is centred on the edge of the box. At 1.5 wide it reaches 0.75 outwards, and
        // the inset of 1 keeps it inside the widget.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(isChecked() ? QPen(kReklamaEditPurple, 1.5) : QPen(colors.divider, 1));
        painter.setBrush(isChecked() ? AppAccent::withOpacity(kReklamaEditPurple, 0.14) : colors.card);
        painter.drawRoundedRect(box, 12, 12);
        painter.setPen(isChecked() ? kReklamaEditPurple : colors.textPrimary);
        painter.setFont(AppFonts::poppins(13, isChecked() ? QFont::Bold : QFont::Medium));
        painter.drawText(box, Qt::AlignCenter, text());
    }
};

} // namespace

// The save button: a save icon and "Saqlash", or a white ring and "Saqlanmoqda..." while saving.
class ReklamaEditScreen::SaveButton : public QAbstractButton {
public:
    explicit SaveButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedHeight(kReklamaEditSaveHeight);
        setCursor(Qt::PointingHandCursor);
        // The ring has to exist before setSaving(false) below, which shows, hides and moves it.
        m_ring = new ProgressRing(kReklamaEditRing, AppAccent::white, this);
        m_ring->hide();
        setSaving(false);
    }
    // The single switch between the two looks of the button. It changes the enabled state, the
    // text, the spoken name and the ring together, so they cannot disagree.
    void setSaving(bool saving)
    {
        m_saving = saving;
        // A disabled button sends no clicks, which stops a second save at the button, and save()
        // tests for it again.
        setEnabled(!saving);
        setText(saving ? QStringLiteral("Saqlanmoqda...") : QStringLiteral("Saqlash"));
        setAccessibleName(text());
        m_ring->setVisible(saving);
        // Comes after setText(), because the place of the ring depends on the width of the new
        // text.
        placeRing();
        update();
    }

protected:
    // The ring is a child widget with a fixed position, so it has to be moved whenever the size of
    // the button changes.
    void resizeEvent(QResizeEvent *) override { placeRing(); }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient fill(QPointF(0, 0), QPointF(width(), height()));
        fill.setColorAt(0, kReklamaEditPurple);
        fill.setColorAt(1, AppAccent::violet);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // Only the background is dimmed while saving. The opacity goes back to 1 before the icon
        // and the text are drawn.
        if (!isEnabled())
            painter.setOpacity(0.8);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
        painter.setOpacity(1);
        const QFont font = AppFonts::poppins(15, QFont::Bold);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        // Centres the icon, a gap of 10 and the text as one group. With a width of 300 and a text
        // of 90, the group takes 120, so the icon starts at 90 and the text at 120.
        const int left = (width() - (kReklamaEditRing + 10 + textWidth)) / 2;
        // While saving, the ring widget covers this place, so the icon is left out.
        if (!m_saving)
            paintIcon(painter, AppIcon::Save,
                      QRectF(left, (height() - kReklamaEditRing) / 2.0, kReklamaEditRing, kReklamaEditRing),
                      AppAccent::white);
        painter.setPen(AppAccent::white);
        painter.setFont(font);
        // The box is 2 wider than the measured text, so that a small rounding difference does not
        // cut the last letter.
        painter.drawText(QRectF(left + kReklamaEditRing + 10, 0, textWidth + 2, height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    // Repeats the sum of paintEvent(), so that the ring lands where the icon was. The font, the
    // gap and the size must be changed in both places.
    void placeRing()
    {
        const QFont font = AppFonts::poppins(15, QFont::Bold);
        const int textWidth = QFontMetrics(font).horizontalAdvance(text());
        m_ring->move((width() - (kReklamaEditRing + 10 + textWidth)) / 2, (height() - kReklamaEditRing) / 2);
    }
    ProgressRing *m_ring = nullptr;
    bool m_saving = false;
};

// The record is moved into m_ad, so the body reads m_ad and no longer the parameter. The chips and
// the save button have to be made before retranslate() at the end, which runs refresh() over them.
ReklamaEditScreen::ReklamaEditScreen(Reklama ad, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = 760, .appBar = true, .backArrow = true}, parent),
      m_ad(std::move(ad))
{
    setObjectName(QStringLiteral("ReklamaEditScreen"));
    // Working copies of the two values chosen by chips. m_ad keeps the stored ones.
    m_audience = m_ad.audience;
    m_muddatKun = m_ad.muddatKun;
    QVBoxLayout *col = column();
    col->setSpacing(10);

    col->addWidget(new KindBadge(m_ad.emoji, badgeText(), this), 0, Qt::AlignLeft);

    col->addWidget(reklamaEditFieldLabel(QStringLiteral("Nomi"), this));
    m_name = field(QStringLiteral("Nom kiriting"), QStringLiteral("editNameField"), this);
    m_name->edit()->setText(m_ad.name);
    m_name->edit()->setAccessibleName(QStringLiteral("Nomi"));
    col->addWidget(m_name);

    col->addWidget(reklamaEditFieldLabel(QStringLiteral("Tavsif"), this));
    m_subtitle = new TextController(m_ad.subtitle, this);
    m_subtitleField = new QuillRichField(m_subtitle,
                                         tr2(this, QStringLiteral("Reklama tavsifini yozing..."),
                                             QStringLiteral("Write the advertisement description...")),
                                         QuillRichField::kDefaultHeight, this);
    m_subtitleField->setObjectName(QStringLiteral("editSubtitleField"));
    m_subtitleField->editor()->setAccessibleName(QStringLiteral("Tavsif"));
    col->addWidget(m_subtitleField);

    // Every controller is made, so that the record reads the same whatever the kind shows.
    m_address = field(QStringLiteral("Manzilni kiriting"), QStringLiteral("editAddressField"), this);
    m_address->edit()->setText(m_ad.address.value_or(QString()));
    m_phone = field(QStringLiteral("+998 90 123 45 67"), QStringLiteral("editPhoneField"), this);
    m_phone->edit()->setText(m_ad.phone.value_or(QString()));
    m_phone->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9+ ]*")), m_phone->edit()));
    m_phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_telegram = field(reklama::telegramPrefix() + QStringLiteral("username"),
                       QStringLiteral("editTelegramField"), this);
    const QString telegram = m_ad.telegram.value_or(QString());
    // A record without Telegram starts with the bare prefix, so the teacher only adds the name.
    m_telegram->edit()->setText(telegram.isEmpty() ? reklama::telegramPrefix() : telegram);
    m_promo = field(QStringLiteral("Masalan: KIMYO20"), QStringLiteral("editPromoField"), this);
    m_promo->edit()->setText(m_ad.promoCode.value_or(QString()));
    m_promo->edit()->setInputMethodHints(Qt::ImhUppercaseOnly);
    m_discount = field(QStringLiteral("Masalan: 20"), QStringLiteral("editDiscountField"), this);
    // No discount shows as an empty field, not as 0, which is a discount of its own.
    m_discount->edit()->setText(m_ad.discountPercent ? QString::number(*m_ad.discountPercent) : QString());
    // Only asks for a number keyboard. Other text can still get in, so validate() checks the
    // value.
    m_discount->edit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    const QList<std::pair<QString, AppTextField *>> extras{
        {QStringLiteral("Manzil"), m_address},
        {QStringLiteral("Telefon raqam"), m_phone},
        {QStringLiteral("Telegram username"), m_telegram},
        {QStringLiteral("Promo kod (ixtiyoriy)"), m_promo},
        {QStringLiteral("Chegirma % (ixtiyoriy)"), m_discount},
    };
    for (const auto &[label, control] : extras) {
        // Promo code and discount belong to "kontent", and address, phone and Telegram to a centre
        // or a school. A "kitob" record shows none of the five.
        const bool shown =
            control == m_promo || control == m_discount ? kind() == QLatin1String("kontent") : isCentre();
        control->edit()->setAccessibleName(label);
        if (!shown) {
            // The control is in no layout but is still a child of the screen. Without hide() it
            // would appear loose in the top corner.
            control->hide();
            continue;
        }
        col->addWidget(reklamaEditFieldLabel(label, this));
        col->addWidget(control);
    }

    col->addWidget(reklamaEditFieldLabel(QStringLiteral("Kimlarga ko'rinadi?"), this));
    auto *audienceRow = new QHBoxLayout;
    audienceRow->setSpacing(10);
    const QList<std::pair<QString, QString>> audiences{
        {reklama::kSubscribers, QStringLiteral("⭐ Faqat obunachilar")},
        {reklama::kAll, QStringLiteral("👥 Hammaga")},
    };
    for (const auto &[value, label] : audiences) {
        auto *chip = new AudienceChip(value, label, this);
        chip->setObjectName(QStringLiteral("editAudience_") + value);
        // The value is captured by copy, since the list it comes from is gone by the time of a
        // click.
        connect(chip, &QAbstractButton::clicked, this, [this, value] { chooseAudience(value); });
        audienceRow->addWidget(chip, 1);
        m_audienceChips.append(chip);
    }
    col->addLayout(audienceRow);

    col->addWidget(reklamaEditFieldLabel(QStringLiteral("Reklama muddati (kun)"), this));
    auto *daysRow = new QHBoxLayout;
    daysRow->setSpacing(10);
    // The chips are appended in order from 1, so the chip at index i stands for i + 1 days, and
    // refresh() counts on that. A stored length beyond the last chip checks none of them, but
    // stays in m_muddatKun and is saved unless another is pressed.
    for (int days = 1; days <= kMaxDayChip; ++days) {
        auto *chip = new reklama::DayChip(days, kReklamaEditPurple, this);
        chip->setObjectName(QStringLiteral("editDay_") + QString::number(days));
        connect(chip, &QAbstractButton::clicked, this, [this, days] { chooseDays(days); });
        daysRow->addWidget(chip, 1);
        m_dayChips.append(chip);
    }
    col->addLayout(daysRow);

    m_saveButton = new SaveButton(this);
    m_saveButton->setObjectName(QStringLiteral("editSaveButton"));
    connect(m_saveButton, &QAbstractButton::clicked, this, &ReklamaEditScreen::save);
    col->addSpacing(8);
    col->addWidget(m_saveButton);
    col->addStretch(1);

    bindStore<ReklamaState>();
    retranslate();
}

ReklamaEditScreen::~ReklamaEditScreen() = default;

// A record without a type is treated as "kontent", here and wherever the kind is asked for.
QString ReklamaEditScreen::kind() const
{
    return m_ad.reklamaType.value_or(QStringLiteral("kontent"));
}

// Compares the optional itself, so a record without a type is not a centre, which agrees with the
// default of kind().
bool ReklamaEditScreen::isCentre() const
{
    return m_ad.reklamaType == QLatin1String("markaz") || m_ad.reklamaType == QLatin1String("maktab");
}

QString ReklamaEditScreen::badgeText() const
{
    const QString k = kind();
    if (k == QLatin1String("kontent"))
        return QStringLiteral("Kontent reklamasi");
    if (k == QLatin1String("kitob"))
        return QStringLiteral("Kitob reklamasi");
    // Reached by "markaz" and "maktab" alike, so a school carries the same badge as a centre.
    return QStringLiteral("O'quv markaz reklamasi");
}

void ReklamaEditScreen::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("Reklamani tahrirlash"), QStringLiteral("Edit advertisement")));
    refresh();
}

// Sets the chips and the save button from the members, never the other way round. It leaves the
// texts alone, so it can run while the teacher is typing.
void ReklamaEditScreen::refresh()
{
    for (QAbstractButton *chip : m_audienceChips)
        chip->setChecked(static_cast<AudienceChip *>(chip)->value == m_audience);
    // Index 0 is the chip of 1 day, hence the + 1. An empty m_muddatKun equals no number, so all
    // the chips are cleared.
    for (int i = 0; i < m_dayChips.size(); ++i)
        m_dayChips.at(i)->setChecked(m_muddatKun == i + 1);
    m_saveButton->setSaving(m_saving);
}

void ReklamaEditScreen::snack(const QString &text)
{
    showSnackBar(this, text, SnackKind::Error, kSnackMs);
}

void ReklamaEditScreen::chooseAudience(const QString &audience)
{
    m_audience = audience;
    refresh();
}

void ReklamaEditScreen::chooseDays(int days)
{
    m_muddatKun = days;
    refresh();
}

// Returns the first problem in the order of the form, or none when the record can be saved.
// Address and phone are demanded only of a centre or a school, whose fields are on the screen. For
// other kinds the message would name a field that is hidden.
std::optional<QString> ReklamaEditScreen::validate() const
{
    if (m_name->edit()->text().trimmed().isEmpty())
        return QStringLiteral("Nomni kiriting");
    if (m_subtitle->text().trimmed().isEmpty())
        return QStringLiteral("Tavsifni kiriting");
    if (isCentre() && m_address->edit()->text().trimmed().isEmpty())
        return QStringLiteral("Manzilni kiriting");
    if (isCentre() && m_phone->edit()->text().trimmed().isEmpty())
        return QStringLiteral("Telefon raqamni kiriting");
    if (!m_audience)
        return QStringLiteral("Kimlarga ko'rinishini tanlang");
    if (!m_muddatKun)
        return QStringLiteral("Reklama muddatini tanlang");
    // A discount that is typed must be a whole percent; an empty one clears it.
    if (kind() == QLatin1String("kontent")) {
        const QString discount = m_discount->edit()->text().trimmed();
        bool ok = false;
        const qint64 value = discount.toLongLong(&ok);
        // An empty text also clears ok, so it is let through by name. "0" and "100" pass, while
        // "101", "-5" and "12.5" are refused, the last because it is not a whole number.
        if (!discount.isEmpty() && (!ok || value < 0 || value > kMaxDiscount))
            return QStringLiteral("Chegirma 0–100 oralig'ida bo'lsin");
    }
    return std::nullopt;
}

// Builds the record to send without touching m_ad, so a failed save can be tried again from the
// same start. It expects validate() to have passed.
Reklama ReklamaEditScreen::updated() const
{
    Reklama record = m_ad.copyWith({
        .name = m_name->edit()->text().trimmed(),
        .subtitle = m_subtitle->text().trimmed(),
        .audience = m_audience,
        .muddatKun = m_muddatKun,
    });
    // The fields the kind shows are saved as they stand, an emptied one as none.
    if (isCentre()) {
        // Written only for a centre or a school, so that the hidden fields of another kind do not
        // overwrite what its record holds.
        record.address = m_address->edit()->text().trimmed();
        record.phone = m_phone->edit()->text().trimmed();
        record.telegram = reklama::telegramLink(m_telegram->edit()->text());
    }
    if (kind() == QLatin1String("kontent")) {
        // Codes are saved in capitals whatever was typed: " kimyo20 " becomes "KIMYO20". The input
        // hint on the field only suggests capitals to a keyboard.
        const QString promo = m_promo->edit()->text().trimmed().toUpper();
        record.promoCode = promo.isEmpty() ? std::nullopt : std::optional<QString>(promo);
        bool ok = false;
        const qint64 discount = m_discount->edit()->text().trimmed().toLongLong(&ok);
        // After validate() the only text that still fails to parse is an empty one, so none here
        // means that the discount was cleared.
        record.discountPercent = ok ? std::optional<qint64>(discount) : std::nullopt;
    }
    return record;
}

// Turns away a press while a save or other work is running, then stops at the first problem. The
// record is built only from a form that passed.
void ReklamaEditScreen::save()
{
    if (m_saving || isBusy())
        return;
    if (const std::optional<QString> problem = validate()) {
        snack(*problem);
        return;
    }
    (void)runSave(updated());
}

// The record is taken by value, because the coroutine goes on after save() has returned and must
// own what it sends.
Task<> ReklamaEditScreen::runSave(Reklama record)
{
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    // No hold means that the screen could not be claimed for this work, so nothing is sent.
    if (!hold)
        co_return;
    auto *store = bound<ReklamaState>();
    if (!store)
        co_return;
    QPointer<ReklamaEditScreen> self(this);
    // Raised only after both early exits, so that neither of them can leave the button stuck in
    // its saving look.
    m_saving = true;
    refresh();
    Task<std::optional<QString>> saving = store->updateItem(m_ad.id, std::move(record));
    // An empty result means success, and a text is the reason for the failure.
    const std::optional<QString> error = co_await std::move(saving);
    // The teacher may leave during the wait, and the screen may then be gone, so no member is used
    // before this check.
    if (!isStillShown(self))
        co_return;
    m_saving = false;
    // Given back before the message and the pop, so that the screen is no longer busy when it
    // closes.
    hold.release();
    refresh();
    // After a failure the screen stays open with everything typed, and the button works again for
    // another try.
    if (error) {
        snack(QStringLiteral("Xato: ") + *error);
        co_return;
    }
    // Shown before the pop, while this screen can still be used to place the message and choose
    // its language.
    showSnackBar(this,
                 tr2(this, QStringLiteral("Reklama yangilandi"), QStringLiteral("Advertisement updated")),
                 SnackKind::Success, kSnackMs);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
}
