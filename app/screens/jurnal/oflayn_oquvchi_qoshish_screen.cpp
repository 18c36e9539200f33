/*
 * A two-tab form that creates or edits a pupil entered by hand, with the pupil's own details on
 * one tab and the parents' contacts on the other. The inputs of both tabs sit in one list,
 * m_fields, whose order ties together the filling of the form, the check for names and the values
 * sent. The joined date is kept apart in m_joinedAt and changes through the date picker. Saving
 * checks the names, locks the button and passes copies of the values to a coroutine, which can
 * finish its work on the backend and in the groups store after the form has closed. Each step that
 * touches the form after a wait first checks that it still exists.
 */
#include "screens/jurnal/oflayn_oquvchi_qoshish_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/guruh_look.h"
#include "screens/jurnal/student_tile.h"
#include "services/api_service.h"
#include "state/guruh_state.h"
#include "theme/app_theme.h"
#include "utils/day_text.h"
#include "utils/responsive.h"
#include "widgets/app_bar.h"
#include "widgets/date_pickers.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"
#include "widgets/underline_tab_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kOflaynOquvchiQoshishAvatar = 84;
constexpr int kOflaynOquvchiQoshishCardRadius = 16;
constexpr int kOflaynOquvchiQoshishRowIcon = 20;
constexpr int kOflaynOquvchiQoshishRowHeight = 64;
constexpr int kOflaynOquvchiQoshishNoteRadius = 12;
constexpr double kOflaynOquvchiQoshishNoteTint = 0.08;
// The usual limits of the date picker. joinedAtRange moves them outwards when a stored date lies
// beyond them.
const QDate kFirstPickable{2020, 1, 1};
const QDate kLastPickable{2100, 1, 1};
const QString kPhoneHint = QStringLiteral("90 123 45 67");

// A card in the card colour with a thin divider border.
class FormCard : public QWidget {
public:
    explicit FormCard(QWidget *parent) : QWidget(parent)
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(4, 4, 4, 4);
        m_column->setSpacing(0);
    }
    // A divider goes in before a row unless the card is still empty, so there is none above the
    // first row or below the last: five rows get four dividers. The divider widget reserves one
    // pixel of height, and the card's paintEvent finds it by its object name and draws the line.
    void add(QWidget *row)
    {
        if (m_column->count() > 0) {
            auto *line = new QWidget(this);
            line->setFixedHeight(1);
            line->setAutoFillBackground(false);
            line->setObjectName(QStringLiteral("rowDivider"));
            m_column->addWidget(line);
        }
        m_column->addWidget(row);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).card);
        // Half a pixel of inset puts the one-pixel border on pixel centres, which keeps it crisp
        // and inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5),
                                kOflaynOquvchiQoshishCardRadius, kOflaynOquvchiQoshishCardRadius);
        painter.setPen(Qt::NoPen);
        painter.setBrush(appColors(this).divider);
        // The lines are drawn after the card's ground, which would cover them otherwise. They are
        // inset by 16 on both sides: in a card 400 wide the divider spans 4 to 396 and the line
        // runs from 20 to 380.
        for (const QWidget *line : findChildren<QWidget *>(QStringLiteral("rowDivider")))
            painter.drawRect(QRect(line->x() + 16, line->y(), line->width() - 32, 1));
    }

private:
    QVBoxLayout *m_column = nullptr;
};

// One input of a card: an icon, the label over the input, a fixed prefix before it when given.
QLineEdit *oflaynOquvchiQoshishFieldRow(FormCard *card, AppIcon icon, const QString &label,
                                        const QString &hint, const QString &prefix, bool phone,
                                        const QString &name)
{
    auto *row = new QWidget(card);
    row->setMinimumHeight(kOflaynOquvchiQoshishRowHeight);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(14, 8, 14, 8);
    line->setSpacing(14);
    auto *iconView = new IconView(icon, kOflaynOquvchiQoshishRowIcon, TextTone::Accent, row);
    iconView->setColor(AppAccent::violet);
    line->addWidget(iconView);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *caption = new TextLabel(label, row);
    AppTextStyles::apply(caption, TextStyleName::Caption);
    setTextTone(caption, TextTone::Hint);
    texts->addWidget(caption);
    auto *input = new QHBoxLayout;
    input->setSpacing(2);
    if (!prefix.isEmpty()) {
        auto *fixed = new TextLabel(prefix, row);
        fixed->setObjectName(QStringLiteral("fieldPrefix"));
        fixed->setFont(AppFonts::poppins(15, 600));
        setTextTone(fixed, TextTone::Secondary);
        input->addWidget(fixed);
    }
    auto *edit = new QLineEdit(row);
    edit->setObjectName(name);
    edit->setFrame(false);
    edit->setFont(AppFonts::poppins(15, 500));
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(label);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Only the ground is set, so the text keeps following the theme's palette.
    QPalette palette;
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
    edit->setTextMargins(0, 0, 0, 0);
    // The hint steers on-screen keyboards towards a dial pad. It does not check the text, which
    // goes to the backend as typed apart from trimming.
    if (phone)
        edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    input->addWidget(edit, 1);
    texts->addLayout(input);
    line->addLayout(texts, 1);
    card->add(row);
    return edit;
}

// The joined-date row: the date and a chevron; a tap opens the picker.
class DateRow : public QAbstractButton {
public:
    explicit DateRow(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("joinedAtRow"));
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(kOflaynOquvchiQoshishRowHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(QStringLiteral("Darsga keldi"));
    }
    QSize sizeHint() const override { return QSize(200, kOflaynOquvchiQoshishRowHeight); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        if (underMouse() || isDown()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.accentSoft);
            painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 12, 12);
        }
        paintIcon(painter, AppIcon::PupilCalendar,
                  QRectF(14, (height() - kOflaynOquvchiQoshishRowIcon) / 2.0, kOflaynOquvchiQoshishRowIcon,
                         kOflaynOquvchiQoshishRowIcon),
                  AppAccent::violet, true);
        // The texts begin after the icon, at 14 + 20 + 14 = 48, and end 52 before the right edge,
        // which leaves 18 in front of the chevron that starts 34 before it.
        const QRectF texts(14 + kOflaynOquvchiQoshishRowIcon + 14, 8,
                           width() - kOflaynOquvchiQoshishRowIcon - 80, height() - 16);
        painter.setPen(colors.textHint);
        painter.setFont(AppFonts::poppins(12));
        painter.drawText(texts, Qt::AlignTop | Qt::AlignLeft, QStringLiteral("Darsga keldi"));
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(15, 500));
        painter.drawText(texts, Qt::AlignBottom | Qt::AlignLeft, text());
        paintIcon(painter, AppIcon::ChevronRight, QRectF(width() - 34, (height() - 20) / 2.0, 20, 20),
                  colors.textHint, true);
    }
};

QLabel *sectionHeading(const QString &emoji, const QString &text, QWidget *parent)
{
    auto *label = new TextLabel(emoji + QStringLiteral("  ") + text, parent);
    label->setFont(AppFonts::poppins(15, 700));
    label->setContentsMargins(4, 8, 0, 0);
    return label;
}

// A tab's scrolling body, its column centred at the form's width.
QScrollArea *tabBody(QWidget *content)
{
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    auto *centre =
        new ResponsiveCenter(content, OflaynOquvchiQoshishScreen::kMaxWidth, QMargins(20, 16, 20, 24));
    centre->setAutoFillBackground(false);
    scroll->setWidget(centre);
    return scroll;
}

// A note on a faint brand tint with an information icon.
class Note : public QWidget {
public:
    Note(const QString &text, QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("offlineNote"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        auto *icon = new IconView(AppIcon::PupilInfo, 20, TextTone::Accent, this);
        icon->setColor(AppAccent::violet);
        row->addWidget(icon, 0, Qt::AlignTop);
        auto *label = new TextLabel(text, this);
        label->setWordWrap(true);
        AppTextStyles::apply(label, TextStyleName::Body2);
        row->addWidget(label, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kOflaynOquvchiQoshishNoteTint));
        painter.drawRoundedRect(QRectF(rect()), kOflaynOquvchiQoshishNoteRadius,
                                kOflaynOquvchiQoshishNoteRadius);
    }
};

// Day first, for reading: 5 February 2026 becomes "05.02.2026". isoDate gives the form that is
// sent.
QString oflaynOquvchiQoshishShownDate(const DateTime &value)
{
    return twoDigits(value.day()) + QLatin1Char('.') + twoDigits(value.month()) + QLatin1Char('.') +
           QString::number(value.year());
}

} // namespace

// A given subscriber opens the form for editing and its absence opens it for a new pupil. The page
// itself gets a very large width limit and no padding, so the tabs can fill it, while tabBody and
// the footer centre their content at kMaxWidth.
OflaynOquvchiQoshishScreen::OflaynOquvchiQoshishScreen(QString guruhId, std::optional<Subscriber> subscriber,
                                                       QWidget *parent)
    : Page({.body = Body::Fill,
            .maxWidth = 4000,
            .padding = QMargins(0, 0, 0, 0),
            .appBar = true,
            .backArrow = true},
           parent),
      m_guruhId(std::move(guruhId)), m_subscriber(std::move(subscriber))
{
    setObjectName(QStringLiteral("OflaynOquvchiQoshishScreen"));
    appBar()->setTitle(isEditing() ? QStringLiteral("Tahrirlash")
                                   : QStringLiteral("Oflayn o'quvchi qo'shish"));
    // Editing keeps the stored moment whole, with its time and zone, and a new pupil starts at the
    // present local time. It is set this early because showJoinedAt reads it at the end of the
    // constructor.
    m_joinedAt = isEditing() ? m_subscriber->joinedAt : DateTime::now().toLocal();

    m_tabs = new UnderlineTabBar(this);
    m_tabs->setObjectName(QStringLiteral("offlineTabs"));
    m_tabs->addTab(QStringLiteral("O'quvchi"));
    m_tabs->addTab(QStringLiteral("Ota-ona"));
    m_tabs->setAccessibleName(QStringLiteral("O'quvchi / Ota-ona"));
    setHeader(m_tabs);

    m_pages = new QStackedWidget(this);
    column()->addWidget(m_pages, 1);

    auto *pupil = new QWidget;
    pupil->setObjectName(QStringLiteral("pupilTab"));
    auto *pupilColumn = new QVBoxLayout(pupil);
    pupilColumn->setContentsMargins(0, 0, 0, 0);
    pupilColumn->setSpacing(12);
    // The avatar starts from an empty subscriber; its text is set further down and then follows
    // the first name.
    m_avatar = new PupilAvatar(Subscriber{}, kOflaynOquvchiQoshishAvatar, pupil);
    m_avatar->setObjectName(QStringLiteral("offlineAvatar"));
    pupilColumn->addWidget(m_avatar, 0, Qt::AlignHCenter);
    pupilColumn->addWidget(
        sectionHeading(QStringLiteral("🧑🎓"), QStringLiteral("O'quvchi ma'lumotlari"), pupil));
    auto *pupilCard = new FormCard(pupil);
    // The order of these appends is a contract: 0 first name, 1 last name, 2 phone, 3 telegram,
    // then 4 and 5 for the father's phone and telegram, 6 and 7 for the mother's. The initial
    // values below and save() rely on these positions, so a new field has to be added in those
    // places too.
    m_fields << oflaynOquvchiQoshishFieldRow(pupilCard, AppIcon::Person, QStringLiteral("Ism"),
                                             QStringLiteral("Ism"), QString(), false,
                                             QStringLiteral("fieldFirstName"));
    m_fields << oflaynOquvchiQoshishFieldRow(pupilCard, AppIcon::Person, QStringLiteral("Familiya"),
                                             QStringLiteral("Familiya"), QString(), false,
                                             QStringLiteral("fieldLastName"));
    m_fields << oflaynOquvchiQoshishFieldRow(pupilCard, AppIcon::Phone, QStringLiteral("Telefon"), kPhoneHint,
                                             QString(), true, QStringLiteral("fieldPhone"));
    m_fields << oflaynOquvchiQoshishFieldRow(pupilCard, AppIcon::Telegram, QStringLiteral("Telegram"),
                                             QStringLiteral("username"), QStringLiteral("@"), false,
                                             QStringLiteral("fieldTelegram"));
    auto *dateRow = new DateRow(pupilCard);
    pupilCard->add(dateRow);
    pupilColumn->addWidget(pupilCard);
    pupilColumn->addWidget(
        new Note(QStringLiteral(
                     "Bu o'quvchi mobil ilovaga kirmaydi — faqat jurnal va davomat uchun qo'lda qo'shiladi."),
                 pupil));
    pupilColumn->addStretch();
    m_pages->addWidget(tabBody(pupil));

    auto *parents = new QWidget;
    parents->setObjectName(QStringLiteral("parentsTab"));
    auto *parentsColumn = new QVBoxLayout(parents);
    parentsColumn->setContentsMargins(0, 0, 0, 0);
    parentsColumn->setSpacing(12);
    // The father comes first and the phone before the telegram, which yields indexes 4 to 7 in the
    // order described above. The key goes into the object names, as in "fieldFatherPhone".
    const struct {
        const char *emoji;
        const char *heading;
        const char *key;
    } people[] = {{"👨", "Otasi", "Father"}, {"👩", "Onasi", "Mother"}};
    for (const auto &person : people) {
        parentsColumn->addWidget(
            sectionHeading(QString::fromUtf8(person.emoji), QString::fromUtf8(person.heading), parents));
        auto *card = new FormCard(parents);
        m_fields << oflaynOquvchiQoshishFieldRow(
            card, AppIcon::Phone, QStringLiteral("Telefon"), kPhoneHint, QString(), true,
            QStringLiteral("field%1Phone").arg(QLatin1String(person.key)));
        m_fields << oflaynOquvchiQoshishFieldRow(
            card, AppIcon::Telegram, QStringLiteral("Telegram"), QStringLiteral("username"),
            QStringLiteral("@"), false, QStringLiteral("field%1Telegram").arg(QLatin1String(person.key)));
        parentsColumn->addWidget(card);
    }
    parentsColumn->addStretch();
    m_pages->addWidget(tabBody(parents));
    // The tab's index is used directly as the page's index, so tabs and pages have to be added in
    // the same order.
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    m_saveButton = new GradientButton(this);
    m_saveButton->setObjectName(QStringLiteral("offlineSave"));
    m_saveButton->setText(tr2(this, QStringLiteral("Saqlash"), QStringLiteral("Save")));
    m_saveButton->setAccessibleName(m_saveButton->text());
    setFooter(new ResponsiveCenter(m_saveButton, kMaxWidth, QMargins(0, 0, 0, 0)), QMargins(20, 8, 20, 16));
    connect(m_saveButton, &QAbstractButton::clicked, this, &OflaynOquvchiQoshishScreen::save);

    // Connected before the fields are filled, so that setting a stored first name also updates the
    // avatar.
    connect(m_fields[0], &QLineEdit::textChanged, m_avatar, [this](const QString &text) {
        m_avatar->setText(nameInitial(text.trimmed(), QStringLiteral("👤")));
    });
    // Covers the start with an empty first name, when textChanged has not been emitted and the
    // handler above has not run.
    m_avatar->setText(QStringLiteral("👤"));
    if (isEditing()) {
        const Subscriber &s = *m_subscriber;
        // One value for each entry of m_fields, in the same order. The loop below is bounded by
        // m_fields and not by this array, so the two have to grow together.
        const QString values[] = {s.firstName,   s.lastName,
                                  s.phone,       s.telegramUsername,
                                  s.fatherPhone, s.fatherTelegramUsername,
                                  s.motherPhone, s.motherTelegramUsername};
        for (int i = 0; i < m_fields.size(); ++i)
            m_fields[i]->setText(values[i]);
    }
    // showJoinedAt writes through this pointer, so it is set before that call.
    m_dateRow = dateRow;
    connect(dateRow, &QAbstractButton::clicked, this, &OflaynOquvchiQoshishScreen::pickJoinedAt);
    showJoinedAt();
    bindStore<GuruhState>();
}

// Gives year, month and day in the order the backend fields take, so 5 February 2026 becomes
// "2026-02-05". Time and zone are left out.
QString OflaynOquvchiQoshishScreen::isoDate(const DateTime &value)
{
    const int year = value.year();
    // The sign is split off because padding would count it as part of the four places: the year -5
    // becomes "-0005" this way, not "-005".
    const QString digits = QStringLiteral("%1").arg(std::abs(year), 4, 10, QLatin1Char('0'));
    return (year < 0 ? QStringLiteral("-") : QString()) + digits + QLatin1Char('-') +
           twoDigits(value.month()) + QLatin1Char('-') + twoDigits(value.day());
}

// Widens the usual limits just enough to hold the date already stored, so the picker can open on
// it. An initial date of 1 March 2015 gives a range from that day to 1 January 2100, while one in
// 2026 leaves both limits as they are.
std::pair<QDate, QDate> OflaynOquvchiQoshishScreen::joinedAtRange(const QDate &initial)
{
    // An invalid QDate sorts before the valid ones, so std::min would pick it as the lower limit
    // without this check.
    if (!initial.isValid())
        return {kFirstPickable, kLastPickable};
    return {std::min(kFirstPickable, initial), std::max(kLastPickable, initial)};
}

// Copies m_joinedAt into the row's text and accessible name. Code that changes the date has to
// call it, since the row does not read the member itself.
void OflaynOquvchiQoshishScreen::showJoinedAt()
{
    const QString text = oflaynOquvchiQoshishShownDate(m_joinedAt);
    m_dateRow->setText(text);
    m_dateRow->setAccessibleName(QStringLiteral("Darsga keldi: ") + text);
    m_dateRow->update();
}

// The coroutine takes the screen as a QPointer parameter and captures nothing, because the lambda
// object is gone while the picker is still open.
void OflaynOquvchiQoshishScreen::pickJoinedAt()
{
    [](QPointer<OflaynOquvchiQoshishScreen> self) -> Task<> {
        const QDate initial(self->m_joinedAt.year(), self->m_joinedAt.month(), self->m_joinedAt.day());
        const std::pair<QDate, QDate> range = joinedAtRange(initial);
        // When the stored parts form no valid date the picker opens on today, but initial stays
        // invalid. Confirming today then still counts as a change below.
        const std::optional<QDate> chosen = co_await showDatePicker(
            self.data(), QStringLiteral("Darsga kelgan kunni tanlang"),
            initial.isValid() ? initial : QDate::currentDate(), range.first, range.second);
        // Either the screen was closed while the picker was open or the picker was left without a
        // choice. The screen is tested first, as nothing of it may be read otherwise.
        if (!self || !chosen)
            co_return;
        const QDate date = *chosen;
        if (date == initial)
            co_return; // the time and zone of an untouched date stay as they were
        // The new value is built from the date's parts alone, so the time of day held before is
        // dropped once another day is chosen.
        self->m_joinedAt = DateTime::local(date.year(), date.month(), date.day());
        self->showJoinedAt();
    }(QPointer<OflaynOquvchiQoshishScreen>(this));
}

// Runs its checks in order and marks the form as saving only when they have passed, so an early
// return cannot leave the button busy.
void OflaynOquvchiQoshishScreen::save()
{
    // A second press during a running save would send the request again, and for a new pupil that
    // could create the pupil twice.
    if (m_saving)
        return;
    // Trimmed texts in the order of m_fields. A name made of spaces becomes empty here and fails
    // the next check.
    QStringList texts;
    for (QLineEdit *field : std::as_const(m_fields))
        texts << field->text().trimmed();
    if (texts[0].isEmpty() || texts[1].isEmpty()) {
        showSnackBar(this, QStringLiteral("O'quvchining ismi va familiyasini kiriting"), AppAccent::red,
                     kLongSnackMs);
        // Save can be pressed from the parents' tab, so the form turns to the tab that holds the
        // missing name.
        m_tabs->setCurrentIndex(0);
        return;
    }
    GuruhState *store = bound<GuruhState>();
    if (!store)
        return;
    m_saving = true;
    m_saveButton->setBusy(true);
    // The members are filled by position, so this list has to follow the declaration order of
    // OfflineSubscriberFields as well as that of m_fields.
    ApiService::OfflineSubscriberFields fields{texts[0], texts[1], texts[2], texts[3],           texts[4],
                                               texts[5], texts[6], texts[7], isoDate(m_joinedAt)};
    // The message is translated here because tr2 needs a widget, and the coroutine may outlive
    // this one.
    const QString failed = tr2(this, QStringLiteral("Saqlashda xatolik yuz berdi"),
                               QStringLiteral("An error occurred while saving"));
    // The id of the edited pupil doubles as the switch between the two requests: without a value a
    // new pupil is created. It is copied along with the group's id, so the coroutine does not
    // reach back into the form for either.
    runSave(QPointer<OflaynOquvchiQoshishScreen>(this), QPointer<GuruhState>(store), &store->api, m_guruhId,
            isEditing() ? std::optional<QString>(m_subscriber->id) : std::nullopt, std::move(fields), failed);
}

// Works from its parameters, which are copied into the coroutine frame and stay valid across the
// waits. The form and the store are held as QPointers, because either may be destroyed while a
// request runs. It first settles the data and then, if the form is still there, the screen.
Task<> OflaynOquvchiQoshishScreen::runSave(QPointer<OflaynOquvchiQoshishScreen> self,
                                           QPointer<GuruhState> store, ApiService *api, QString guruhId,
                                           std::optional<QString> editedId,
                                           ApiService::OfflineSubscriberFields fields, QString failed)
{
    bool ok = true;
    // Kept apart from ok, since the pupil can be created while the group refuses it. It stays
    // empty when a pupil is edited.
    GuruhState::Saved groupError;
    try {
        if (editedId) {
            co_await api->updateOfflineSubscriber(*editedId, fields);
            // The groups hold a copy of the pupil; the store outlives the form, so it takes the
            // new details even when the form was closed meanwhile.
            if (store)
                co_await store->load();
        } else {
            const json::Json reply = co_await api->createOfflineSubscriber(fields);
            // The pupil is read back from the reply and not put together from the form, because
            // the group needs the id that the backend assigned.
            const Subscriber created = Subscriber::fromJson(reply);
            // The pupil exists on the backend now: it joins the group whether or not the form is
            // still open.
            QList<Subscriber> added;
            added.append(created);
            if (store)
                groupError = co_await store->addStudents(guruhId, added);
        }
    } catch (...) {
        // Covers a failed request as well as a reply that cannot be read. The flag carries the
        // outcome out of the handler, so one check of the form below serves both results.
        ok = false;
    }
    // With the form gone there is no button to release and no screen to close, and the store has
    // already been dealt with above.
    if (!self)
        co_return;
    if (!ok) {
        // Unlocks the form with its inputs untouched, so the teacher can press save again. After a
        // success the flag stays set, because the form closes.
        self->m_saving = false;
        self->m_saveButton->setBusy(false);
        showSnackBar(self, failed, AppAccent::red, kLongSnackMs);
        co_return;
    }
    // The pupil exists now, so the form closes either way; the class screen hears whether the
    // group took it.
    QPointer<QWidget> window(self->window());
    if (Navigator *navigator = Navigator::of(self))
        navigator->popScreen(self, true);
    // Reached with an error only after a new pupil was created but not taken into the group; an
    // edit ends without a snack.
    if (groupError && window)
        showSnackBar(window, QStringLiteral("Xato: ") + *groupError, AppAccent::red, kLongSnackMs);
}
