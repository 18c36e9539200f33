/*
 * Builds the sheets that open over the profile: two edit forms, a warnings view and two list
 * sheets. The forms share ProfilEditSheet, which stacks labelled fields in a scrolling column and,
 * on Save, closes the sheet and then calls the subclass's save(). That gathers the field texts
 * into one struct, hands it to ProfilState, and leaves a coroutine to report the outcome over the
 * anchor, since the sheet is already closed by then. The warnings view draws its count at once and
 * fills in the cards when the API has answered. The list sheets are built, opened and returned by
 * free functions.
 */
#include "screens/profil/profil_sheets.h"

#include "l10n/app_localizations.h"
#include "screens/auth/offer_agreement.h"
#include "services/api_service.h"
#include "state/profil_state.h"
#include "theme/app_theme.h"
#include "widgets/form_controls.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr double kProfilSheetsLabelSize = 13;
constexpr double kProfilSheetsFieldText = 14;
constexpr int kFieldPaddingX = 14;
constexpr double kProfilSheetsFieldBorder = 1.5;
constexpr int kProfilSheetsLabelGap = 6;
constexpr int kProfilSheetsFieldGap = 14;
constexpr int kSaveGap = 18;
constexpr int kProfilSheetsRingSize = 26;
constexpr int kProfilSheetsCardRadius = 14;
constexpr QMargins kProfilSheetsCardPadding{14, 12, 14, 12};
constexpr double kProfilSheetsCardTint = 0.08;
constexpr double kProfilSheetsCardBorder = 1.2;
constexpr int kProfilSheetsCardIcon = 20;
constexpr double kCardText = 13;
constexpr double kCardDate = 11;
constexpr int kCardLines = 3;
constexpr double kProfilSheetsCountSize = 13;
constexpr double kProfilSheetsNoteSize = 12;
constexpr int kProfilSheetsNoteIcon = 18;
constexpr int kSegmentGap = 6;
constexpr double kProfilSheetsChipText = 11;

// The filled frame of a field: the soft accent, and a brand border while the focus is inside.
class ProfilSheetsFieldFrame : public QWidget {
public:
    explicit ProfilSheetsFieldFrame(QWidget *parent) : QWidget(parent) {}
    // The field has to be watched from outside because focus events go to the line edit and not to
    // the frame around it. A field that is never passed here gets no focus border.
    void watch(QWidget *field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both events set the flag from the event type, so a focus-out clears what the focus-in
        // set. update() is needed because the focus change repaints the edit, not this frame.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            m_focused = event->type() == QEvent::FocusIn;
            update();
        }
        // The event is passed on unconsumed, so the line edit still gets its focus change and
        // shows its cursor.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_focused ? QPen(AppAccent::violet, kProfilSheetsFieldBorder) : Qt::NoPen);
        painter.setBrush(appColors(this).accentSoft);
        // The rectangle is pulled in by 1 px because a pen is centred on its path: half of the 1.5
        // px border, 0.75 px, falls outside the path and would be cut off at the widget's edge
        // without the inset.
        const int radius = ProfilEditSheet::kFieldRadius;
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), radius, radius);
    }

private:
    bool m_focused = false;
};

// A card with a faint fill and a border of one colour.
class ProfilSheetsTintBox : public QWidget {
public:
    ProfilSheetsTintBox(const QColor &color, bool border, QWidget *parent)
        : QWidget(parent), m_color(color), m_border(border)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_border ? QPen(m_color, kProfilSheetsCardBorder) : Qt::NoPen);
        // With a border the tint is halved, since the outline already sets the card apart: 0.08 /
        // 2 = 0.04 opacity with a border, 0.08 without.
        painter.setBrush(
            AppAccent::withOpacity(m_color, m_border ? kProfilSheetsCardTint / 2 : kProfilSheetsCardTint));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kProfilSheetsCardRadius,
                                kProfilSheetsCardRadius);
    }

private:
    QColor m_color;
    bool m_border;
};

// One piece of the warning bar. Its colour is settled at construction and cannot change, so a
// different count needs new segments. The height is fixed while the width expands, which lets the
// row share its width among the pieces.
class Segment : public QWidget {
public:
    Segment(bool red, QWidget *parent) : QWidget(parent), red(red)
    {
        setFixedHeight(WarningSheet::kSegmentHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    const bool red;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(red ? AppAccent::red : appColors(this).divider);
        // A radius of half the height makes both ends full half circles, whatever the segment's
        // height.
        painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    }
};

// A template, so the sheet keeps its own type and any class with exec() will do. The callers
// return the pointer after this, so exec() must leave the sheet object alive.
template <typename Sheet> void open(Sheet *sheet)
{
    sheet->exec();
}

} // namespace

// ---- ProfilEditSheet

ProfilEditSheet::ProfilEditSheet(QWidget *anchor, const QString &title) : ProfilSheet(anchor, title)
{
    auto *holder = new QWidget;
    // addLabel() and addField() append to this column, so a subclass can add rows only after this
    // constructor has run. The holder sits in a scroll area, while Save is added to the body below
    // it and stays in view however many fields there are.
    m_fields = new QVBoxLayout(holder);
    m_fields->setContentsMargins(0, 0, 0, 0);
    m_fields->setSpacing(0);
    auto *scroll = new profile::FitScrollArea(holder, card());
    scroll->setObjectName(QStringLiteral("profilSheetScroll"));
    body()->addWidget(scroll, 1);

    m_save = new GradientButton(card());
    m_save->setObjectName(QStringLiteral("profilSheetSave"));
    const QString label = tr2(anchor, QStringLiteral("Saqlash"), QStringLiteral("Save"));
    m_save->setText(label);
    m_save->setAccessibleName(label);
    // kSaveGap counts the sheet's ordinary gap as part of the distance, so only the remainder is
    // added here. It must not be smaller than ProfilSheet::kGap, or the spacer would turn
    // negative.
    body()->addSpacing(kSaveGap - ProfilSheet::kGap);
    body()->addWidget(m_save);
    connect(m_save, &QAbstractButton::clicked, this, [this] {
        // A second click that arrives after the sheet has closed is dropped here, so the same form
        // is not saved twice.
        if (isClosed())
            return;
        // save() reads the line edits after close(), so close() must not destroy the widgets
        // before this handler returns. save() is reached from a click and not from the
        // constructor, so the subclass's version runs.
        close();
        save();
    });
}

void ProfilEditSheet::addLabel(const QString &text, AppSwitch *toggle)
{
    // The gap goes above each label except the first: an empty column has count() 0, so the first
    // row starts flush with the top. Fields need no gap of their own, as the next label brings it.
    if (m_fields->count() > 0)
        m_fields->addSpacing(kProfilSheetsFieldGap);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(makeLabel(text, kProfilSheetsLabelSize, 700, TextTone::Primary), 1);
    if (toggle) {
        // The switch shows no text of its own, so it borrows the label's for screen readers.
        toggle->setAccessibleName(text);
        row->addWidget(toggle);
    }
    m_fields->addLayout(row);
    m_fields->addSpacing(kProfilSheetsLabelGap);
}

// Returns the bare line edit so that the subclass can read it in save(); the frame around it owns
// it. The prefix is a separate label, which means text() never contains it, and a caller that
// wants it in the saved value has to put it back. The hint shows only while the field is empty.
QLineEdit *ProfilEditSheet::addField(const QString &value, const QString &hint, const QString &prefix)
{
    auto *frame = new ProfilSheetsFieldFrame(card());
    frame->setFixedHeight(kFieldHeight);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(kFieldPaddingX, 0, kFieldPaddingX, 0);
    row->setSpacing(2);
    if (!prefix.isEmpty())
        row->addWidget(makeLabel(prefix, kProfilSheetsFieldText, 500, TextTone::Hint, frame));
    auto *edit = new QLineEdit(frame);
    edit->setFrame(false);
    edit->setFont(AppFonts::poppins(kProfilSheetsFieldText));
    edit->setPlaceholderText(hint);
    edit->setText(value);
    // The frame paints the focus border itself, so the native macOS focus ring would be a second
    // one.
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // The edit's base colour is made transparent so that the frame's rounded fill shows through;
    // otherwise the edit would paint its own rectangle over it.
    QPalette clear = edit->palette();
    clear.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(clear);
    frame->watch(edit);
    row->addWidget(edit, 1);
    m_fields->addWidget(frame);
    return edit;
}

// ---- BioSheet

BioSheet::BioSheet(QWidget *anchor, ProfilState &state)
    : ProfilEditSheet(anchor, QStringLiteral("Men haqimda")), m_anchor(anchor), m_state(&state)
{
    setObjectName(QStringLiteral("profilBioSheet"));
    // The order of this table is a contract with save(), which picks the edits by index: 0 is the
    // profession and 4 the additional information. A row that is added or moved here needs the
    // same change there.
    const struct {
        const char *label;
        const char *hint;
        QString value;
    } rows[] = {
        {"Kasbi", "Kimyogar, matematikchi...", state.profession()},
        {"Yutuqlari", "Mukofotlar, yutuqlar", state.achievements()},
        {"Ma'lumoti", "Magistr, doktor...", state.education()},
        {"Ish joyi", "Muassasa nomi", state.workplace()},
        {"Qo'shimcha", "Qo'shimcha ma'lumot", state.additionalInfo()},
    };
    for (const auto &row : rows) {
        addLabel(QString::fromUtf8(row.label));
        QLineEdit *edit = addField(row.value, QString::fromUtf8(row.hint));
        edit->setAccessibleName(QString::fromUtf8(row.label));
        m_edits << edit;
    }
}

void BioSheet::save()
{
    // With no state left to write to, the sheet simply ends: it is already closed, and no message
    // is shown.
    if (!m_state)
        return;
    ProfilState::Bio bio;
    // Spaces at both ends are dropped. A field the user has emptied is sent as empty text, not
    // left out, so the struct always carries all five values.
    bio.profession = m_edits.at(0)->text().trimmed();
    bio.achievements = m_edits.at(1)->text().trimmed();
    bio.education = m_edits.at(2)->text().trimmed();
    bio.workplace = m_edits.at(3)->text().trimmed();
    bio.additionalInfo = m_edits.at(4)->text().trimmed();
    // The lambda captures nothing on purpose. A coroutine copies its parameters into its own
    // frame, whereas captures stay in the lambda object, which is gone at the end of this
    // statement. Passing the anchor and the task as parameters lets the wait outlast both this
    // call and the sheet. The anchor is a QPointer, so it reads as null if that widget is
    // destroyed before the answer comes.
    [](QPointer<QWidget> anchor, Task<std::optional<QString>> saving) -> Task<> {
        const std::optional<QString> error = co_await std::move(saving);
        // A value means failure and holds the text to show; an empty optional means the save went
        // through.
        if (error)
            profile::errorSnack(anchor, *error);
        else
            profile::snack(anchor, QStringLiteral("Men haqimda ma'lumotlari saqlandi ✅"));
    }(m_anchor, m_state->updateBio(bio));
}

// ---- ContactSheet

ContactSheet::ContactSheet(QWidget *anchor, ProfilState &state)
    : ProfilEditSheet(anchor, QStringLiteral("Aloqa ma'lumotlari")), m_anchor(anchor), m_state(&state),
      m_phoneVisible(state.phoneVisible()), m_telegramVisible(state.telegramVisible())
{
    setObjectName(QStringLiteral("profilContactSheet"));
    m_phoneSwitch = new AppSwitch(card());
    m_phoneSwitch->setObjectName(QStringLiteral("contactPhoneSwitch"));
    // The stored value is put on the switch before its signal is connected further down, so
    // filling in the form cannot run the visibility rule.
    m_phoneSwitch->showValue(m_phoneVisible);
    addLabel(QStringLiteral("Telefon raqam"), m_phoneSwitch);
    m_phone = addField(state.phone(), QStringLiteral("+998 90 123 45 67"));
    m_phone->setAccessibleName(QStringLiteral("Telefon raqam"));
    // Only a hint for on-screen keyboards. It does not check what is typed, and save() just trims
    // the text.
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);

    m_telegramSwitch = new AppSwitch(card());
    m_telegramSwitch->setObjectName(QStringLiteral("contactTelegramSwitch"));
    m_telegramSwitch->showValue(m_telegramVisible);
    addLabel(QStringLiteral("Telegram username"), m_telegramSwitch);
    // The link prefix is drawn beside the field, so the stored value is first put through
    // telegramUsernameOnly() and the edit holds what belongs after the prefix. save() goes the
    // other way through telegramValue().
    m_telegram =
        addField(profile::telegramUsernameOnly(state.telegram()), QString(), profile::telegramLinkPrefix());
    m_telegram->setAccessibleName(QStringLiteral("Telegram username"));

    addLabel(QStringLiteral("Telegram kanal"));
    m_channel = addField(state.channel(), QStringLiteral("@kanalUsername"));
    m_channel->setAccessibleName(QStringLiteral("Telegram kanal"));
    addLabel(QStringLiteral("Instagram (ixtiyoriy)"));
    m_instagram = addField(state.instagram(), QStringLiteral("@instaUsername"));
    m_instagram->setAccessibleName(QStringLiteral("Instagram (ixtiyoriy)"));

    // Connected last because each handler updates both switches, so both must exist before either
    // can be toggled.
    connect(m_phoneSwitch, &QAbstractButton::toggled, this, &ContactSheet::setPhoneVisible);
    connect(m_telegramSwitch, &QAbstractButton::toggled, this, &ContactSheet::setTelegramVisible);
}

// Keeps at least one of the two contacts visible after a toggle. With the phone on and Telegram
// off, switching the phone off sets m_telegramVisible to true, so the pair goes from on/off to
// off/on. With both on, switching one off leaves the other alone.
void ContactSheet::setPhoneVisible(bool on)
{
    m_phoneVisible = on;
    if (!on && !m_telegramVisible)
        m_telegramVisible = true;
    // Both switches are set again from the members, since the rule may have changed the one the
    // user did not touch.
    m_phoneSwitch->showValue(m_phoneVisible);
    m_telegramSwitch->showValue(m_telegramVisible);
}

// The mirror image of setPhoneVisible(): switching Telegram off while the phone is hidden brings
// the phone back. A change to the rule has to be made in both.
void ContactSheet::setTelegramVisible(bool on)
{
    m_telegramVisible = on;
    if (!on && !m_phoneVisible)
        m_phoneVisible = true;
    m_phoneSwitch->showValue(m_phoneVisible);
    m_telegramSwitch->showValue(m_telegramVisible);
}

void ContactSheet::save()
{
    if (!m_state)
        return;
    ProfilState::Contact contact;
    // The one text that is not just trimmed: the field holds no link prefix, so the helper turns
    // what was typed into the value to store.
    contact.telegram = profile::telegramValue(m_telegram->text());
    contact.phone = m_phone->text().trimmed();
    contact.channel = m_channel->text().trimmed();
    contact.instagram = m_instagram->text().trimmed();
    contact.phoneVisible = m_phoneVisible;
    contact.telegramVisible = m_telegramVisible;
    // The same pattern as in BioSheet::save(): no captures, so the coroutine depends only on its
    // own copies of the anchor and the task.
    [](QPointer<QWidget> anchor, Task<std::optional<QString>> saving) -> Task<> {
        const std::optional<QString> error = co_await std::move(saving);
        if (error)
            profile::errorSnack(anchor, *error);
        else
            profile::snack(anchor, QStringLiteral("Aloqa ma'lumotlari saqlandi ✅"));
    }(m_anchor, m_state->updateContact(contact));
}

// ---- WarningSheet

WarningSheet::WarningSheet(QWidget *anchor, ApiService *api, qint64 count)
    : ProfilSheet(anchor, QStringLiteral("Ogohlantirishlar")), m_count(count)
{
    setObjectName(QStringLiteral("profilWarningSheet"));
    // The badge sits at the right of the title.
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    // The title must leave the card layout before it joins the new row, since a widget belongs to
    // one layout at a time. The row is then inserted at a fixed index, which ties this code to the
    // order in which ProfilSheet fills its card layout.
    cardLayout()->removeWidget(title());
    head->addWidget(title(), 1);
    QLabel *badge = profile::redBadge(QString::number(count), card());
    badge->setObjectName(QStringLiteral("warningBadge"));
    head->addWidget(badge);
    cardLayout()->insertLayout(2, head);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(kSegmentGap);
    for (int i = 0; i < kSegments; ++i) {
        // Segments are red from the left for as long as i is below the count: a count of 2 gives
        // red, red, then the divider colour. A count above kSegments turns them all red, while the
        // badge and the line below still show the real number.
        auto *segment = new Segment(i < count, card());
        m_segments << segment;
        bar->addWidget(segment);
    }
    body()->addLayout(bar);
    m_countLine = makeLabel(QString::number(count) + QStringLiteral("/3 ogohlantirish"),
                            kProfilSheetsCountSize, 600, TextTone::Red, card());
    m_countLine->setObjectName(QStringLiteral("warningCountLine"));
    body()->addWidget(m_countLine);

    m_ring = new ProgressRing(kProfilSheetsRingSize, AppAccent::red, card());
    body()->addWidget(m_ring, 0, Qt::AlignHCenter);
    m_empty =
        makeLabel(QStringLiteral("Hozircha ogohlantirish yo'q"), kCardText, 500, TextTone::Secondary, card());
    m_empty->setObjectName(QStringLiteral("warningEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    // The empty line and the list both start hidden behind the ring; load() hides the ring and
    // shows exactly one of them.
    m_empty->hide();
    body()->addWidget(m_empty);

    // The frame takes the cards' height; the platform blocks an account at three warnings.
    m_list = new QWidget(card());
    m_listColumn = new QVBoxLayout(m_list);
    m_listColumn->setContentsMargins(0, 0, 0, 0);
    m_listColumn->setSpacing(ProfilSheet::kGap);
    m_list->hide();
    body()->addWidget(m_list);

    auto *note = new ProfilSheetsTintBox(AppAccent::blue, false, card());
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(kProfilSheetsCardPadding);
    noteRow->setSpacing(10);
    auto *info = new IconView(AppIcon::Info, kProfilSheetsNoteIcon, TextTone::Primary, note);
    info->setColor(AppAccent::blue);
    noteRow->addWidget(info, 0, Qt::AlignTop);
    QLabel *noteText =
        makeLabel(QStringLiteral("3 ta ogohlantirish to'plansangiz hisobingiz vaqtincha bloklanadi."),
                  kProfilSheetsNoteSize, 400, TextTone::Secondary, note);
    noteText->setWordWrap(true);
    noteRow->addWidget(noteText, 1);
    body()->addWidget(note);
    // Comes last because load() touches the ring, the empty line and the list. With a null api it
    // has nothing to wait for, so those widgets must already exist.
    load(api);
}

QList<bool> WarningSheet::segments() const
{
    QList<bool> red;
    // The member list holds plain QWidget pointers, as Segment is local to this source. The cast
    // is valid because the constructor puts nothing but Segments in it.
    for (QWidget *segment : m_segments)
        red << static_cast<Segment *>(segment)->red;
    return red;
}

// Empty until load() has added cards. The texts are complete even where a card cuts them off on
// screen, because the height limit there does not alter the label's text. Index i here and in
// cardDates() is the same warning.
QStringList WarningSheet::cardTexts() const
{
    QStringList texts;
    for (QLabel *label : m_texts)
        texts << label->text();
    return texts;
}

QStringList WarningSheet::cardDates() const
{
    QStringList dates;
    for (QLabel *label : m_dates)
        dates << label->text();
    return dates;
}

Task<> WarningSheet::load(ApiService *api)
{
    // The user may close the sheet while the request is running. The QPointer is taken before the
    // wait and lives in the coroutine's frame, so it can be tested afterwards without touching a
    // sheet that may be gone.
    QPointer<WarningSheet> self(this);
    json::Json rows = json::Json::array();
    bool ok = false;
    if (api) {
        try {
            rows = co_await api->getMyWarnings();
            // An answer that is not an array counts as no answer. An exception leaves ok false,
            // and so does a null api, so all three take the same path below.
            ok = rows.is_array();
        } catch (...) {
        }
    }
    // Nothing before this test may use a member, as the object may have been destroyed during the
    // wait.
    if (!self)
        co_return;
    m_loading = false;
    m_ring->hide();
    // A failed request and an empty list end in the same way: the empty line is shown and the list
    // stays hidden.
    if (!ok || rows.empty()) {
        m_empty->show();
        co_return;
    }
    for (const json::Json &row : rows) {
        auto *card = new ProfilSheetsTintBox(AppAccent::red, false, m_list);
        auto *column = new QVBoxLayout(card);
        column->setContentsMargins(kProfilSheetsCardPadding);
        column->setSpacing(6);
        auto *line = new QHBoxLayout;
        line->setSpacing(10);
        auto *icon = new IconView(AppIcon::WarningAmber, kProfilSheetsCardIcon, TextTone::Red, card);
        line->addWidget(icon, 0, Qt::AlignTop);
        QLabel *text = makeLabel(profile::warningText(row), kCardText, 500, TextTone::Primary, card);
        text->setWordWrap(true);
        // Caps the text at three lines with 2 px to spare: at a line spacing of 20 px that is 20 *
        // 3 + 2 = 62 px. Shorter texts take only the height they need, and longer ones are cut at
        // the limit.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * kCardLines + 2);
        line->addWidget(text, 1);
        column->addLayout(line);
        QLabel *date = makeLabel(profile::warningDate(row), kCardDate, 400, TextTone::Hint, card);
        column->addWidget(date);
        m_texts << text;
        m_dates << date;
        m_listColumn->addWidget(card);
    }
    m_list->show();
    // The card is placed for its new height once the rows' layouts have settled.
    for (QWidget *widget = m_list; widget && widget != this; widget = widget->parentWidget()) {
        if (widget->layout())
            widget->layout()->invalidate();
        widget->updateGeometry();
    }
    // A zero timer runs on the next pass of the event loop, after this function has returned. The
    // sheet is the timer's context, so the call is dropped if the sheet is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->setCardMaxWidth(kContentWidth + kPadding.left() + kPadding.right());
    });
}

// ---- the list sheets

namespace profile {

ProfilSheet *showDocsSheet(QWidget *anchor)
{
    auto *sheet = new ProfilSheet(anchor, QStringLiteral("Hujjatlar va qoidalar"));
    sheet->setObjectName(QStringLiteral("profilDocsSheet"));
    const struct {
        QString title;
        AppIcon icon;
    } rows[] = {
        {tr2(anchor, QStringLiteral("Oferta shartlari"), QStringLiteral("Offer agreement")), kGavelIcon},
        {QStringLiteral("Ustozlar shartnomasi"), AppIcon::Document},
        {QStringLiteral("Maxfiylik siyosati"), kPrivacyIcon},
        {QStringLiteral("Platforma qoidalari"), kGavelIcon},
        {QStringLiteral("Yordam markazi"), kHelpIcon},
    };
    bool first = true;
    // The click handler goes to the first row by position, not by title, so the offer has to stay
    // at the top of the table.
    for (const auto &row : rows) {
        auto *tile =
            new SecListTile(row.icon, AppAccent::violet, row.title, QString(), nullptr, sheet->card());
        sheet->body()->addWidget(tile);
        if (first) {
            tile->setObjectName(QStringLiteral("docsOffer"));
            // The anchor is held weakly because the sheet does not own it and it may go first. The
            // sheet is the connection's context, which ends the connection along with it.
            QPointer<QWidget> context(anchor);
            QObject::connect(tile, &QAbstractButton::clicked, sheet, [context] {
                if (context)
                    showOfferAgreementSheet(context);
            });
        }
        first = false;
    }
    open(sheet);
    return sheet;
}

ProfilSheet *showBlockedSheet(QWidget *anchor)
{
    auto *sheet = new ProfilSheet(anchor, QStringLiteral("Bloklangan kontentlar"));
    sheet->setObjectName(QStringLiteral("profilBlockedSheet"));
    // The bordered look of the tint box, so its red fill is drawn at half strength.
    auto *card = new ProfilSheetsTintBox(AppAccent::red, true, sheet->card());
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kProfilSheetsCardPadding);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(10);
    auto *icon = new IconView(AppIcon::Block, kProfilSheetsCardIcon, TextTone::Red, card);
    line->addWidget(icon);
    line->addWidget(
        makeLabel(QStringLiteral("Kimyo asoslari (eski)"), kCardText, 600, TextTone::Primary, card), 1);
    QLabel *chip = profile::greenBadge(QStringLiteral("Kurs"), card);
    // Replaces the font that greenBadge() gave the chip, so it has to come after the badge is
    // made.
    chip->setFont(AppFonts::poppins(kProfilSheetsChipText, 600));
    line->addWidget(chip);
    column->addLayout(line);
    // Both detail lines are set one size above the date on a warning card: 11 + 1 = 12.
    column->addWidget(makeLabel(QStringLiteral("Sabab: Mualliflik huquqi shikoyati"), kCardDate + 1, 500,
                                TextTone::Red, card));
    column->addWidget(
        makeLabel(QStringLiteral("Sana: 01.05.2026"), kCardDate + 1, 400, TextTone::Secondary, card));
    sheet->body()->addWidget(card);
    open(sheet);
    return sheet;
}

} // namespace profile
