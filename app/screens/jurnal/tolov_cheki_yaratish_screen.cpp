/*
 * Shows a form for a pupil's payment receipt and stores it through the group store's API. Choosing
 * a pupil sets m_chosen and derives the validity period from the day the pupil joined; each date
 * can then be changed in a picker. The three dates live in members and the buttons just display
 * them, so a change to a date has to be followed by showDates(). The amount is regrouped while it
 * is typed. save() undoes the grouping, checks pupil and amount, waits for the request and closes
 * the page on success.
 */
#include "screens/jurnal/tolov_cheki_yaratish_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "services/api_service.h"
#include "state/guruh_state.h"
#include "state/profil_state.h"
#include "state/teacher_auth_state.h"
#include "theme/app_colors.h"
#include "utils/day_text.h"
#include "widgets/app_bar.h"
#include "widgets/card_controls.h"
#include "widgets/date_pickers.h"
#include "widgets/field_look.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kTolovChekiYaratishLabelWidth = 110;
constexpr int kTolovChekiYaratishIconTile = 34;
constexpr int kTolovChekiYaratishIconSize = 18;
constexpr double kTolovChekiYaratishIconTint = 0.12;
constexpr double kTolovChekiYaratishLabelSize = 13;
constexpr double kTolovChekiYaratishValueSize = 14;
constexpr double kTolovChekiYaratishSectionSize = 15;
constexpr int kNoteLines = 3;
constexpr int kTolovChekiYaratishRowHeight = 48;
// Usual limits of the date picker; pickDate() widens them when a row's date lies outside.
const QDate kTolovChekiYaratishFirstAllowed(2020, 1, 1);
const QDate kTolovChekiYaratishLastAllowed(2100, 1, 1);

// The icon of a row in a square tinted with the brand colour.
class RowIcon : public QWidget {
public:
    RowIcon(AppIcon icon, QWidget *parent) : QWidget(parent), m_icon(icon)
    {
        setFixedSize(kTolovChekiYaratishIconTile, kTolovChekiYaratishIconTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(AppAccent::violet, kTolovChekiYaratishIconTint));
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
        // Centres the icon in the tile: (34 - 18) / 2 leaves 8 pixels on each side.
        const double inset = (kTolovChekiYaratishIconTile - kTolovChekiYaratishIconSize) / 2.0;
        paintIcon(painter, m_icon,
                  QRectF(inset, inset, kTolovChekiYaratishIconSize, kTolovChekiYaratishIconSize),
                  AppAccent::violet, true);
    }

private:
    AppIcon m_icon;
};

// A date and a chevron; a press opens the picker.
class DateField : public QAbstractButton {
public:
    explicit DateField(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // 48 - 8 = 40 pixels, the height that sizeHint() reports as well.
        setFixedHeight(kTolovChekiYaratishRowHeight - 8);
    }
    QSize sizeHint() const override { return QSize(140, kTolovChekiYaratishRowHeight - 8); }

protected:
    // QAbstractButton leaves painting to its subclasses, so text and chevron are both drawn here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(kTolovChekiYaratishValueSize, 600));
        // The text area ends 18 + 4 = 22 pixels before the right edge, which keeps it clear of the
        // chevron.
        painter.drawText(rect().adjusted(0, 0, -kTolovChekiYaratishIconSize - 4, 0),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
        paintIcon(painter, AppIcon::ChevronRight,
                  QRectF(width() - kTolovChekiYaratishIconSize,
                         (height() - kTolovChekiYaratishIconSize) / 2.0, kTolovChekiYaratishIconSize,
                         kTolovChekiYaratishIconSize),
                  colors.textHint);
    }
};

QLabel *tolovChekiYaratishSectionTitle(const QString &emoji, const QString &title, QWidget *parent)
{
    auto *label = new TextLabel(emoji + QStringLiteral("  ") + title, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(kTolovChekiYaratishSectionSize, 700));
    return label;
}

// An icon square, a label in a fixed column and the control.
QWidget *rowShell(AppIcon icon, const QString &label, QWidget *control, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setMinimumHeight(kTolovChekiYaratishRowHeight);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(12);
    layout->addWidget(new RowIcon(icon, row), 0, Qt::AlignVCenter);
    auto *text = new TextLabel(label, row);
    text->setTextFormat(Qt::PlainText);
    // The fixed width lines up the controls of all rows; a longer label wraps instead of widening
    // its column.
    text->setFixedWidth(kTolovChekiYaratishLabelWidth);
    text->setWordWrap(true);
    text->setFont(AppFonts::poppins(kTolovChekiYaratishLabelSize, 500));
    setTextTone(text, TextTone::Secondary);
    layout->addWidget(text, 0, Qt::AlignVCenter);
    control->setParent(row);
    layout->addWidget(control, 1);
    // A name set by the caller wins: the amount field keeps "Summa" and does not become "Summa *".
    // The date buttons have none yet and take the label until showDates() adds the date.
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    return row;
}

QLabel *readonlyText(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    label->setObjectName(name);
    // Group and teacher names are data, so characters such as < must appear as they are and not be
    // read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(AppFonts::poppins(kTolovChekiYaratishValueSize, 600));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A borderless one-line field.
QLineEdit *editableInline(const QString &hint, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFrame(false);
    edit->setPlaceholderText(hint);
    edit->setFont(AppFonts::poppins(kTolovChekiYaratishValueSize));
    edit->setAccessibleName(hint);
    // palette() gives read access only, so a copy is changed and set back. The transparent Base
    // lets the card show through the field.
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    edit->setPalette(palette);
    return edit;
}

// A frame without a shape draws nothing itself; the line is the one-pixel widget's background,
// filled with its Window colour.
QWidget *tolovChekiYaratishDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, appColors(parent).divider);
    line->setPalette(palette);
    return line;
}

} // namespace

namespace ThousandsFormat {

// Rebuilds the text from its digits alone, so old spaces and letters vanish and formatting a
// formatted text changes nothing. Digits beyond the first kMaxDigits are dropped, and a text
// without digits gives an empty string.
QString format(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9') && digits.size() < kMaxDigits)
            digits.append(c);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A space goes before digit i when the number of digits from i on is a multiple of three.
        // In 1234567 that is i = 1 (6 left) and i = 4 (3 left), giving "1 234 567". The test i > 0
        // prevents a leading space in 300000.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped.append(QLatin1Char(' '));
        grouped.append(digits[i]);
    }
    return grouped;
}

} // namespace ThousandsFormat

// Keeps the day of the month, cut to the last day of the next one: 31 January 2024 gives min(31,
// 29), so 29 February 2024. 15 December 2024 gives 15 January 2025. An invalid date gives an
// invalid date.
QDate addOneMonth(const QDate &date)
{
    const int year = date.month() == 12 ? date.year() + 1 : date.year();
    const int month = date.month() == 12 ? 1 : date.month() + 1;
    const int last = QDate(year, month, 1).daysInMonth();
    return QDate(year, month, std::min(date.day(), last));
}

TolovChekiYaratishScreen::TolovChekiYaratishScreen(Guruh guruh, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_guruh(std::move(guruh))
{
    setObjectName(QStringLiteral("TolovChekiYaratishScreen"));
    const QDate today = QDate::currentDate();
    // Starting values while no pupil is chosen; applyJoinedAtDefault() later replaces the two
    // validity dates but not the payment day.
    m_paidDate = today;
    m_validFrom = today;
    m_validUntil = addOneMonth(today);

    column()->setSpacing(10);
    auto addSection = [this](const QString &emoji, const QString &title) {
        column()->addWidget(tolovChekiYaratishSectionTitle(emoji, title, columnWidget()));
        auto *card = new SurfaceCard(columnWidget());
        card->column()->setSpacing(2);
        column()->addWidget(card);
        column()->addSpacing(6);
        return card;
    };
    auto addRow = [](SurfaceCard *card, AppIcon icon, const QString &label, QWidget *control) {
        // A divider goes in front of each row except the first, so a card neither starts nor ends
        // with one.
        if (card->column()->count() > 0)
            card->column()->addWidget(tolovChekiYaratishDivider(card));
        card->column()->addWidget(rowShell(icon, label, control, card));
    };

    SurfaceCard *who = addSection(QStringLiteral("🧾"), QStringLiteral("O'quvchi va guruh"));
    m_student = new QComboBox(who);
    m_student->setObjectName(QStringLiteral("chekStudent"));
    m_student->setPlaceholderText(QStringLiteral("O'quvchini tanlang"));
    m_student->setAccessibleName(QStringLiteral("O'quvchi"));
    m_student->setFont(AppFonts::poppins(kTolovChekiYaratishValueSize));
    applyFieldLook(m_student);
    // Items follow the order of m_guruh.students, so a combo index is also a pupil index;
    // applyJoinedAtDefault() and m_chosen rely on that.
    for (const Subscriber &student : m_guruh.students)
        m_student->addItem(student.fullName(), student.id);
    // Nobody is selected to begin with: the placeholder shows, and save() asks for a pupil.
    m_student->setCurrentIndex(-1);
    addRow(who, AppIcon::Person, QStringLiteral("O'quvchi"), m_student);
    addRow(who, AppIcon::PupilGroup, QStringLiteral("Guruh"),
           readonlyText(m_guruh.name, QStringLiteral("chekGroup"), who));
    m_teacher = readonlyText(QString(), QStringLiteral("chekTeacher"), who);
    addRow(who, AppIcon::School, QStringLiteral("Ustoz"), m_teacher);
    m_subject = editableInline(QStringLiteral("Fan nomi"), QStringLiteral("chekSubject"), who);
    addRow(who, AppIcon::Book, QStringLiteral("Fan nomi"), m_subject);

    SurfaceCard *dates = addSection(QStringLiteral("📅"), QStringLiteral("Sanalar"));
    m_paidButton = new DateField(dates);
    m_paidButton->setObjectName(QStringLiteral("chekPaidDate"));
    addRow(dates, AppIcon::Calendar, QStringLiteral("To'lov kuni"), m_paidButton);
    m_fromButton = new DateField(dates);
    m_fromButton->setObjectName(QStringLiteral("chekValidFrom"));
    addRow(dates, AppIcon::DateRange, QStringLiteral("Amal: dan"), m_fromButton);
    m_untilButton = new DateField(dates);
    m_untilButton->setObjectName(QStringLiteral("chekValidUntil"));
    addRow(dates, AppIcon::DateRange, QStringLiteral("Amal: gacha"), m_untilButton);

    SurfaceCard *sum = addSection(QStringLiteral("💳"), QStringLiteral("Summa"));
    m_amount = editableInline(QStringLiteral("Masalan: 300 000"), QStringLiteral("chekAmount"), sum);
    m_amount->setAccessibleName(QStringLiteral("Summa"));
    // These hints steer on-screen keyboards; the textChanged handler below is what removes other
    // characters.
    m_amount->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhPreferNumbers | Qt::ImhNoPredictiveText);
    addRow(sum, AppIcon::Payments, QStringLiteral("Summa *"), m_amount);
    m_note = new QPlainTextEdit(sum);
    m_note->setObjectName(QStringLiteral("chekNote"));
    m_note->setPlaceholderText(QStringLiteral("Izoh (ixtiyoriy)"));
    m_note->setAccessibleName(QStringLiteral("Izoh"));
    m_note->setFrameShape(QFrame::NoFrame);
    m_note->setFont(AppFonts::poppins(kTolovChekiYaratishValueSize));
    // Otherwise Tab would insert a tab character and keep the keyboard focus in the note.
    m_note->setTabChangesFocus(true);
    // Room for three lines of this font plus 12 pixels: a line spacing of 20 gives 72.
    m_note->setFixedHeight(QFontMetrics(m_note->font()).lineSpacing() * kNoteLines + 12);
    QPalette notePalette = m_note->palette();
    notePalette.setColor(QPalette::Base, Qt::transparent);
    m_note->setPalette(notePalette);
    addRow(sum, AppIcon::EventNote, QStringLiteral("Izoh"), m_note);
    column()->addStretch();

    auto *bar = new QWidget(this);
    auto *barLayout = new QVBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_save = new GradientButton(bar);
    m_save->setObjectName(QStringLiteral("chekSave"));
    barLayout->addWidget(m_save);
    setFooter(bar, QMargins(kDefaultPadding, 8, kDefaultPadding, 16));

    // activated reports a choice made by the user and not setCurrentIndex(), which is why the
    // one-pupil case below calls applyJoinedAtDefault() itself.
    connect(m_student, &QComboBox::activated, this, [this](int index) { applyJoinedAtDefault(index); });
    connect(m_amount, &QLineEdit::textChanged, this, [this](const QString &text) {
        const QString grouped = ThousandsFormat::format(text);
        if (grouped != text) {
            // Without the blocker, setText() would fire textChanged again from inside this
            // handler.
            const QSignalBlocker blocker(m_amount);
            m_amount->setText(grouped);
        }
        // Regrouping shifts characters, as when "3000" becomes "3 000", so the cursor goes to the
        // end after each change, even one in the middle of the number.
        m_amount->setCursorPosition(int(m_amount->text().size()));
    });
    connect(m_paidButton, &QAbstractButton::clicked, this, [this] { pickDate(DateRow::Paid); });
    connect(m_fromButton, &QAbstractButton::clicked, this, [this] { pickDate(DateRow::From); });
    connect(m_untilButton, &QAbstractButton::clicked, this, [this] { pickDate(DateRow::Until); });
    connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });

    if (m_guruh.students.size() == 1) {
        m_student->setCurrentIndex(0);
        applyJoinedAtDefault(0);
    }
    bindStore<GuruhState>();
    bindStore<ProfilState>(&TolovChekiYaratishScreen::showTeacher);
    bindStore<TeacherAuthState>(&TolovChekiYaratishScreen::prefillSubject);
    retranslate();
    // Still needed after the one-pupil case above, because with no pupils or several of them
    // nothing has filled the buttons yet.
    showDates();
}

// An index outside the list means that nobody is chosen, which also covers a group without pupils.
std::optional<QString> TolovChekiYaratishScreen::chosenStudentId() const
{
    if (m_chosen < 0 || m_chosen >= m_guruh.students.size())
        return std::nullopt;
    return m_guruh.students[m_chosen].id;
}

void TolovChekiYaratishScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("To'lov cheki"), QStringLiteral("Payment receipt")));
    m_save->setText(tr2(this, QStringLiteral("Saqlash"), QStringLiteral("Save")));
    m_save->setAccessibleName(m_save->text());
}

// Runs on each choice, so picking a pupil again discards validity dates set by hand. Someone who
// joined on 31 January 2024 gets 31 January to 29 February 2024. The time of day in joinedAt is
// dropped, and an index outside the list changes nothing.
void TolovChekiYaratishScreen::applyJoinedAtDefault(int studentIndex)
{
    if (studentIndex < 0 || studentIndex >= m_guruh.students.size())
        return;
    m_chosen = studentIndex;
    const DateTime joined = m_guruh.students[studentIndex].joinedAt;
    m_validFrom = QDate(joined.year(), joined.month(), joined.day());
    m_validUntil = addOneMonth(m_validFrom);
    showDates();
}

// Without a profile the label is emptied, so no earlier name stays visible.
void TolovChekiYaratishScreen::showTeacher()
{
    const ProfilState *profile = bound<ProfilState>();
    m_teacher->setText(profile ? profile->fullName() : QString());
}

// Fills the field once. The flag is set before the teacher is looked up, so later calls return at
// the top and do not overwrite what the user typed.
void TolovChekiYaratishScreen::prefillSubject()
{
    if (m_subjectPrefilled)
        return;
    m_subjectPrefilled = true;
    const TeacherAuthState *auth = bound<TeacherAuthState>();
    if (auth && auth->teacher())
        m_subject->setText(auth->teacher()->specializationTitle);
}

void TolovChekiYaratishScreen::showDates()
{
    m_paidButton->setText(shownDayText(m_paidDate));
    m_fromButton->setText(shownDayText(m_validFrom));
    m_untilButton->setText(shownDayText(m_validUntil));
    // An explicit accessible name is read in place of the button's text, so it has to repeat the
    // date.
    m_paidButton->setAccessibleName(QStringLiteral("To'lov kuni: ") + m_paidButton->text());
    m_fromButton->setAccessibleName(QStringLiteral("Amal: dan: ") + m_fromButton->text());
    m_untilButton->setAccessibleName(QStringLiteral("Amal: gacha: ") + m_untilButton->text());
    m_paidButton->update();
    m_fromButton->update();
    m_untilButton->update();
}

// Serves all three buttons, told apart by row. The picked day goes into that row's date alone; the
// other two keep their values.
Task<> TolovChekiYaratishScreen::pickDate(DateRow row)
{
    QPointer<TolovChekiYaratishScreen> self(this);
    // Used just to read the current value before the wait; the member is selected again from row
    // once self is known to be alive.
    QDate &target = row == DateRow::Paid ? m_paidDate : row == DateRow::From ? m_validFrom : m_validUntil;
    const QDate initial = target;
    // The range always holds the row's own date, e.g. a pupil who joined before 2020.
    const std::optional<QDate> picked = co_await showDatePicker(
        this, QStringLiteral("Sanani tanlang"), initial, std::min(initial, kTolovChekiYaratishFirstAllowed),
        std::max(initial, kTolovChekiYaratishLastAllowed));
    // self is tested first, since a closed page has no dates to write. An empty result leaves the
    // date as it was.
    if (!self || !picked)
        co_return;
    (row == DateRow::Paid ? m_paidDate : row == DateRow::From ? m_validFrom : m_validUntil) = *picked;
    showDates();
}

Task<> TolovChekiYaratishScreen::save()
{
    // A second press while a request is waiting ends here.
    if (m_saving)
        co_return;
    QPointer<TolovChekiYaratishScreen> self(this);
    const std::optional<QString> student = chosenStudentId();
    if (!student) {
        showSnackBar(this, QStringLiteral("O'quvchini tanlang"), SnackKind::Info, kLongSnackMs);
        co_return;
    }
    QString amountText = m_amount->text().trimmed();
    amountText.remove(QLatin1Char(' '));
    bool ok = false;
    const double amount = amountText.toDouble(&ok);
    // A blank field fails the conversion and "0" fails the comparison; both lead to the same
    // message. In the form !(amount > 0) the test would also refuse a NaN.
    if (!ok || !(amount > 0)) {
        showSnackBar(this, QStringLiteral("Summani kiriting"), SnackKind::Info, kLongSnackMs);
        co_return;
    }
    // A missing store ends the call before m_saving is set, so the button does not stay busy.
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    m_saving = true;
    m_save->setBusy(true);
    // The outcome is kept in a flag so that a single check of self covers success and failure
    // before members are used.
    bool failed = false;
    try {
        // The dates go out as adjacent strings in the order paid, from, until; swapping them would
        // still compile.
        co_await store->api.createJournalPayment(m_guruh.id, *student, m_subject->text().trimmed(), amount,
                                                 isoDayText(m_paidDate), isoDayText(m_validFrom),
                                                 isoDayText(m_validUntil), m_note->toPlainText().trimmed());
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    // On success m_saving stays set and the button busy while the page closes, which keeps another
    // press from storing the receipt twice.
    if (!failed) {
        if (Navigator *navigator = Navigator::of(this))
            navigator->popScreen(this, true);
        co_return;
    }
    // After a failure the form becomes usable again with its entries kept, so the user can retry.
    m_saving = false;
    m_save->setBusy(false);
    showSnackBar(this,
                 tr2(this, QStringLiteral("Saqlashda xatolik yuz berdi"),
                     QStringLiteral("An error occurred while saving")),
                 AppAccent::red, kLongSnackMs);
}
