/*
 * Builds a page that collects subjects and each row's correct-answer counts, turns them into
 * scores, and sends them to the backend or shares them as text. A slot's index is also its column
 * in m_scoreGrid and its position in m_headers and in every row of m_cells, so these must grow
 * together. The input fields hold the entered values; after an edit refresh() recomputes headings,
 * scores, totals, notice and button from them. Rows, totals and the send button must exist before
 * the first slot is added and filled. send() validates again, then shares or sends.
 */
#include "screens/jurnal/test_natijasi_screen.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/journal_parts.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "state/teacher_auth_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/platform_channel.h"
#include "widgets/app_bar.h"
#include "widgets/card_controls.h"
#include "widgets/field_look.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Row and header heights are fixed because names and scores sit in two separate grids; a different
// height in one would shift the scores against the names.
constexpr int kTestNatijasiRowHeight = 66;
constexpr int kHeaderHeight = 34;
constexpr int kNameColumn = 170;
constexpr int kScoreColumn = 96;
constexpr int kInputWidth = 64;
constexpr int kInputHeight = 30;
constexpr int kTestNatijasiNumberWidth = 24;
constexpr double kTestNatijasiHeadingSize = 16;
constexpr double kTestNatijasiHintSize = 12;
constexpr double kCellSize = 13;

// The placeholder doubles as accessible name. A score cell replaces it later with one that names
// the row, since all score cells share a placeholder.
QLineEdit *input(const QString &placeholder, const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setFont(AppFonts::poppins(kCellSize));
    applyFieldLook(edit);
    return edit;
}

// The pattern also matches an empty text, so a field can be cleared. A validator restricts typing
// and pasting but not setText(), so prefilled numbers go in unchecked.
void testNatijasiDigitsOnly(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
}

// Blank text and numbers too large for an int both read as 0: "12" gives 12, "99999999999" gives
// 0. Code that must tell blank from 0 looks at the text itself, as send() and shareText() do.
int readInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// Name and question count decide whether the slot takes part; the points are optional. The count
// is tested as text, so "0" is filled while a blank is not.
bool TestNatijasiScreen::Slot::isFilled() const
{
    return !name->text().trimmed().isEmpty() && !count->text().trimmed().isEmpty();
}

// Accepts a comma as the decimal mark, so "2,5" gives 2.5. A blank, a lone "." or a value that
// overflows gives nullopt, and scoreFor() then counts one point per right answer.
std::optional<double> TestNatijasiScreen::Slot::ballPerQuestion() const
{
    const QString text = ball->text().trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

TestNatijasiScreen::TestNatijasiScreen(Args args, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_args(std::move(args))
{
    setObjectName(QStringLiteral("TestNatijasiScreen"));
    column()->setSpacing(10);

    auto *subjectsTitle = plainLabel(QStringLiteral("Fanlar"), QStringLiteral("natijaSubjectsTitle"),
                                     kTestNatijasiHeadingSize, 700, columnWidget());
    column()->addWidget(subjectsTitle);
    m_subjectsHint =
        plainLabel(QStringLiteral("Fan nomi va savollar soni majburiy. Bitta savolga ball ixtiyoriy — "
                                  "kiritilmasa, natija to'g'ri javoblar soni sifatida hisoblanadi."),
                   QStringLiteral("natijaSubjectsHint"), kTestNatijasiHintSize, 400, columnWidget());
    m_subjectsHint->setWordWrap(true);
    setTextTone(m_subjectsHint, TextTone::Secondary);
    column()->addWidget(m_subjectsHint);

    auto *subjects = new SurfaceCard(columnWidget());
    subjects->setObjectName(QStringLiteral("natijaSubjects"));
    m_subjectGrid = new QGridLayout;
    m_subjectGrid->setHorizontalSpacing(10);
    m_subjectGrid->setVerticalSpacing(8);
    m_subjectGrid->addWidget(
        plainLabel(QStringLiteral("Fan"), QStringLiteral("headFan"), kCellSize, 700, subjects), 0, 1);
    // Left empty here because its text depends on the language; retranslate() writes it at the end
    // of the constructor.
    m_countHeader = plainLabel(QString(), QStringLiteral("headCount"), kCellSize, 700, subjects);
    m_subjectGrid->addWidget(m_countHeader, 0, 2);
    m_subjectGrid->addWidget(
        plainLabel(QStringLiteral("1 ta ball"), QStringLiteral("headBall"), kCellSize, 700, subjects), 0, 3);
    m_subjectGrid->setColumnStretch(1, 3);
    m_subjectGrid->setColumnStretch(2, 1);
    m_subjectGrid->setColumnStretch(3, 1);
    // The grid must be in the card before the first slot is made: addSubjectSlot() asks it for its
    // parent widget to parent the new fields.
    subjects->column()->addLayout(m_subjectGrid);
    column()->addWidget(subjects);

    column()->addSpacing(8);
    column()->addWidget(plainLabel(QStringLiteral("O'quvchilar natijasi"),
                                   QStringLiteral("natijaResultsTitle"), kTestNatijasiHeadingSize, 700,
                                   columnWidget()));
    m_resultsHint = plainLabel(
        QStringLiteral("Har bir o'quvchi uchun shu fandan nechta savolga to'g'ri javob berganini kiriting."),
        QStringLiteral("natijaResultsHint"), kTestNatijasiHintSize, 400, columnWidget());
    m_resultsHint->setWordWrap(true);
    setTextTone(m_resultsHint, TextTone::Secondary);
    column()->addWidget(m_resultsHint);
    m_notice = plainLabel(QString(), QStringLiteral("natijaNotice"), kCellSize, 500, columnWidget());
    m_notice->setWordWrap(true);
    m_notice->setAlignment(Qt::AlignCenter);
    setTextTone(m_notice, TextTone::Secondary);
    column()->addWidget(m_notice);

    // The names stay put while the subject columns scroll sideways.
    m_results = new SurfaceCard(columnWidget());
    m_results->setObjectName(QStringLiteral("natijaResults"));
    auto *resultsRow = new QHBoxLayout;
    resultsRow->setSpacing(0);
    auto *names = new QGridLayout;
    // Neither grid has vertical spacing, and in both the heading is row 0 and pupil r is row r +
    // 1, so the two sides line up.
    names->setVerticalSpacing(0);
    auto *nameHead = plainLabel(isTitulMode() ? QStringLiteral("Titul") : QStringLiteral("F.I.Sh."),
                                QStringLiteral("headName"), kCellSize, 700, m_results);
    nameHead->setFixedHeight(kHeaderHeight);
    names->addWidget(nameHead, 0, 0);
    auto *scroll = new QScrollArea(m_results);
    scroll->setObjectName(QStringLiteral("natijaScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // A vertical bar here would let the scores slide away from the names beside them.
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *scores = new QWidget(scroll);
    setThemeRole(scores, ThemeRole::Transparent);
    m_scoreGrid = new QGridLayout(scores);
    m_scoreGrid->setContentsMargins(0, 0, 0, 0);
    m_scoreGrid->setVerticalSpacing(0);
    m_scoreGrid->setHorizontalSpacing(6);
    scroll->setWidget(scores);
    scroll->viewport()->setAutoFillBackground(false);
    setThemeRole(scroll, ThemeRole::Transparent);
    resultsRow->addLayout(names);
    resultsRow->addWidget(scroll, 1);
    static_cast<SurfaceCard *>(m_results)->column()->addLayout(resultsRow);
    column()->addWidget(m_results);
    column()->addStretch();

    // Must exist before any slot text is set, because that runs refresh(), which writes to this
    // button.
    m_send = new GradientButton(this);
    m_send->setObjectName(QStringLiteral("natijaSend"));
    m_send->setIdleFill(AppAccent::idleGrey);
    m_send->setIcon(isTitulMode() ? AppIcon::Share : AppIcon::Send);
    setFooter(m_send, QMargins(20, 8, 20, 16));
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(); });

    // The rows: a group's pupils in stored order, or the title numbers by their count, highest
    // first; equal counts keep the order they came in.
    if (m_args.guruh) {
        for (const Subscriber &pupil : m_args.guruh->students)
            m_rows.append({pupil.id, pupil.firstName + QLatin1Char(' ') + pupil.lastName});
    } else {
        // A copy is sorted, so m_args keeps its order. A number without a count sorts as 0. With
        // 12 at 7, 15 at 9 and 3 at 7 the rows become 15, 12, 3.
        QList<int> numbers = m_args.titulNumbers;
        std::stable_sort(numbers.begin(), numbers.end(), [this](int a, int b) {
            return m_args.correctCounts.value(QString::number(a), 0) >
                   m_args.correctCounts.value(QString::number(b), 0);
        });
        for (const int number : numbers)
            m_rows.append({QString::number(number), QStringLiteral("Titul: ") + QString::number(number)});
    }
    // One empty cell list per row; addSubjectSlot() appends to m_cells[r] and needs the lists to
    // be there.
    m_cells.resize(m_rows.size());
    for (int r = 0; r < int(m_rows.size()); ++r) {
        auto *name = plainLabel(m_rows[r].name, QStringLiteral("rowName"), kCellSize, 500, m_results);
        name->setWordWrap(true);
        name->setFixedSize(kNameColumn, kTestNatijasiRowHeight);
        name->setMaximumHeight(kTestNatijasiRowHeight);
        names->addWidget(name, r + 1, 0);
        // Not placed in a layout yet: addSubjectSlot() puts the totals in the column after the
        // newest slot.
        auto *total = plainLabel(QString(), QStringLiteral("rowTotal"), kCellSize, 700, scores);
        total->setAlignment(Qt::AlignCenter);
        total->setFixedSize(kScoreColumn, kTestNatijasiRowHeight);
        m_totals.append(total);
    }
    m_totalHeader =
        plainLabel(QStringLiteral("Jami ball"), QStringLiteral("headTotal"), kCellSize, 700, scores);
    m_totalHeader->setAlignment(Qt::AlignCenter);
    m_totalHeader->setFixedHeight(kHeaderHeight);

    // With no slots yet this adds slot 0, which the prefill below and applyDefaultSubject() index
    // without a check.
    addSubjectSlot();
    if (!m_args.subjectName.isEmpty())
        m_slots[0].name->setText(m_args.subjectName);
    // Setting the text fires textChanged, so once name and count are both in, onSubjectChanged()
    // has already added the next empty slot.
    if (m_args.questionCount && *m_args.questionCount > 0)
        m_slots[0].count->setText(QString::number(*m_args.questionCount));
    // A row missing from correctCounts keeps a blank field, which differs from 0: it is shared as
    // "-" and sent as null.
    for (int r = 0; r < int(m_rows.size()); ++r)
        if (m_args.correctCounts.contains(m_rows[r].id))
            m_cells[r][0].input->setText(QString::number(m_args.correctCounts.value(m_rows[r].id)));
    ensureTrailingSlot();

    bindStore<ApiService>();
    // Comes after the prefill, so a subject name passed in the args is already in the field and is
    // not replaced by the teacher's own.
    whenBound<TeacherAuthState>([this](TeacherAuthState &) { applyDefaultSubject(); });
    retranslate();
}

// Works once: the flag is set before the other checks, so a second call does nothing even if the
// first found no teacher. A name already in slot 0 is kept.
void TestNatijasiScreen::applyDefaultSubject()
{
    if (m_defaultApplied)
        return;
    m_defaultApplied = true;
    const TeacherAuthState *auth = bound<TeacherAuthState>();
    if (!auth || !auth->teacher() || !m_slots[0].name->text().trimmed().isEmpty())
        return;
    const QString title = auth->teacher()->specializationTitle;
    if (!title.isEmpty())
        m_slots[0].name->setText(title);
}

// The group is read just when isTitulMode() is false, as title mode has none. Ends in refresh()
// because the button label and the "at most" texts are translated there.
void TestNatijasiScreen::retranslate()
{
    appBar()->setTitle(isTitulMode() ? QStringLiteral("Test natijasi — titul bo'yicha")
                                     : QStringLiteral("Test natijasi — ") + m_args.guruh->name);
    m_countHeader->setText(tr2(this, QStringLiteral("Savollar soni"), QStringLiteral("Number of questions")));
    refresh();
}

void TestNatijasiScreen::addSubjectSlot()
{
    // Adds nothing until the last slot has both a name and a count.
    if (!m_slots.isEmpty() && !m_slots.last().isFilled())
        return;
    // Row 0 of the subject grid holds the headings, hence index + 1 below: slot 0 shows number 1
    // and sits in grid row 1.
    const int index = int(m_slots.size());
    QWidget *card = m_subjectGrid->parentWidget();
    Slot slot;
    slot.number = plainLabel(QString::number(index + 1), QStringLiteral("slotNumber"), kCellSize, 700, card);
    slot.number->setFixedWidth(kTestNatijasiNumberWidth);
    slot.name = input(QStringLiteral("Fan nomi"), QStringLiteral("slotName_%1").arg(index), card);
    slot.count = input(QStringLiteral("Soni"), QStringLiteral("slotCount_%1").arg(index), card);
    testNatijasiDigitsOnly(slot.count);
    slot.ball = input(QStringLiteral("ixtiyoriy"), QStringLiteral("slotBall_%1").arg(index), card);
    slot.ball->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_subjectGrid->addWidget(slot.number, index + 1, 0);
    m_subjectGrid->addWidget(slot.name, index + 1, 1);
    m_subjectGrid->addWidget(slot.count, index + 1, 2);
    m_subjectGrid->addWidget(slot.ball, index + 1, 3);
    m_slots.append(slot);
    connect(slot.name, &QLineEdit::textChanged, this, &TestNatijasiScreen::onSubjectChanged);
    connect(slot.count, &QLineEdit::textChanged, this, &TestNatijasiScreen::onSubjectChanged);
    QLineEdit *ball = slot.ball;
    // The lambda keeps the index and not a reference into m_slots, because appending a slot may
    // move the elements. textEdited reports user edits only, so the setText() below does not call
    // this again. Typing "x" after "2.5" gives "2.5x", which is refused: the field returns to
    // "2.5" and the cursor is cut from 4 to 3.
    connect(ball, &QLineEdit::textEdited, this, [this, index, ball](const QString &text) {
        const QString kept = filterDecimal(m_slots[index].lastBall, text);
        if (kept != text) {
            const int cursor = ball->cursorPosition();
            ball->setText(kept);
            ball->setCursorPosition(std::min(cursor, int(kept.size())));
        }
        m_slots[index].lastBall = kept;
        refresh();
    });

    QWidget *scores = m_scoreGrid->parentWidget();
    auto *header = plainLabel(QString(), QStringLiteral("headSlot_%1").arg(index), kCellSize, 700, scores);
    header->setAlignment(Qt::AlignCenter);
    header->setFixedHeight(kHeaderHeight);
    m_headers.append(header);
    m_scoreGrid->addWidget(header, 0, index);
    for (int r = 0; r < int(m_rows.size()); ++r) {
        Cell cell;
        cell.box = new QWidget(scores);
        cell.box->setFixedSize(kScoreColumn, kTestNatijasiRowHeight);
        auto *stack = new QVBoxLayout(cell.box);
        stack->setContentsMargins(0, 4, 0, 4);
        stack->setSpacing(2);
        cell.input =
            input(QStringLiteral("to'g'ri"), QStringLiteral("correct_%1_%2").arg(r).arg(index), cell.box);
        cell.input->setAccessibleName(m_rows[r].name + QStringLiteral(": to'g'ri"));
        testNatijasiDigitsOnly(cell.input);
        cell.input->setAlignment(Qt::AlignCenter);
        cell.input->setFixedSize(kInputWidth, kInputHeight);
        stack->addWidget(cell.input, 0, Qt::AlignHCenter);
        cell.score = plainLabel(QString(), QStringLiteral("score_%1_%2").arg(r).arg(index),
                                kTestNatijasiHintSize, 600, cell.box);
        cell.score->setAlignment(Qt::AlignCenter);
        setTextTone(cell.score, TextTone::Accent);
        stack->addWidget(cell.score);
        m_scoreGrid->addWidget(cell.box, r + 1, index);
        // Keeps m_cells[r][index] in step with m_slots[index]; refresh() indexes each row by slot
        // without a bounds check.
        m_cells[r].append(cell);
        // A correct count cannot change which slots are filled, so a plain refresh is enough here.
        connect(cell.input, &QLineEdit::textChanged, this, [this] { refresh(); });
    }
    // The total column stays last.
    m_scoreGrid->addWidget(m_totalHeader, 0, index + 1);
    for (int r = 0; r < int(m_rows.size()); ++r)
        m_scoreGrid->addWidget(m_totals[r], r + 1, index + 1);
}

// Needs at least one slot, which the constructor provides before any field can change.
void TestNatijasiScreen::ensureTrailingSlot()
{
    if (m_slots.last().isFilled())
        addSubjectSlot();
}

void TestNatijasiScreen::onSubjectChanged()
{
    refresh();
    ensureTrailingSlot();
    // The second pass hides the column of a slot that was just added; its header and cells did not
    // exist during the first pass.
    refresh();
}

// The indexes can have gaps: with slots 0, 1 and 2 filled, clearing the name of 1 gives 0 and 2.
// Use the values to index m_slots and m_cells, not their position in this list. A cleared slot is
// not deleted, so its cells keep their counts and return when it is filled again.
QList<int> TestNatijasiScreen::activeSubjectIndexes() const
{
    QList<int> active;
    for (int i = 0; i < int(m_slots.size()); ++i)
        if (m_slots[i].isFilled())
            active.append(i);
    return active;
}

// Equal is allowed: with 20 questions, 20 passes and 21 does not. A blank count reads as 0 and
// passes.
bool TestNatijasiScreen::exceedsCount(int row, int slot) const
{
    const QList<Cell> &cells = m_cells[row];
    if (slot >= int(cells.size()) || !m_slots[slot].isFilled())
        return false;
    return readInt(cells[slot].input->text()) > readInt(m_slots[slot].count->text());
}

// send() relies on this before both sharing and sending, because the button stays enabled while a
// cell shows an error.
bool TestNatijasiScreen::hasImpossibleCount() const
{
    for (const int slot : activeSubjectIndexes())
        for (int r = 0; r < int(m_rows.size()); ++r)
            if (exceedsCount(r, slot))
                return true;
    return false;
}

// A blank cell counts as 0 right answers. With 12 right, 2.5 points each give 30, and no points
// value gives 12. Whether the slot is filled is not checked here, and refresh() also calls this
// for hidden slots.
double TestNatijasiScreen::scoreFor(int row, int slot) const
{
    const QList<Cell> &cells = m_cells[row];
    const int correct = slot < int(cells.size()) ? readInt(cells[slot].input->text()) : 0;
    const std::optional<double> ball = m_slots[slot].ballPerQuestion();
    return ball ? correct * *ball : double(correct);
}

// Adds unrounded scores, so the shown total can differ from the sum of the shown scores: 0.26 and
// 0.26 appear as 0.3 each, their total as 0.5.
double TestNatijasiScreen::totalFor(int row) const
{
    double total = 0;
    for (const int slot : activeSubjectIndexes())
        total += scoreFor(row, slot);
    return total;
}

QString TestNatijasiScreen::scoreText(double score)
{
    if (score == std::floor(score) && std::fabs(score) < 1e15)
        return QString::number(qint64(score));
    return QString::number(score, 'f', 1);
}

// The caller passes the last accepted text as previous. "2,5" becomes "2.5", while "2.5.1" has two
// points and gives previous back. Half-typed texts such as "2." pass, or "2.5" could not be typed.
QString TestNatijasiScreen::filterDecimal(const QString &previous, const QString &next)
{
    QString replaced = next;
    replaced.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression decimal(QStringLiteral("^\\d*\\.?\\d*$"));
    if (!replaced.isEmpty() && !decimal.match(replaced).hasMatch())
        return previous;
    return replaced;
}

// Writes derived state to the widgets and never sets an input's text, so it cannot fire
// textChanged and call itself again.
void TestNatijasiScreen::refresh()
{
    const QList<int> active = activeSubjectIndexes();
    for (int i = 0; i < int(m_slots.size()); ++i) {
        const bool shown = active.contains(i);
        m_headers[i]->setText(m_slots[i].name->text().trimmed());
        m_headers[i]->setVisible(shown);
        for (int r = 0; r < int(m_rows.size()); ++r) {
            const Cell &cell = m_cells[r][i];
            cell.box->setVisible(shown);
            // More right answers than questions is a typing slip: the cell says so instead of a score.
            const bool over = exceedsCount(r, i);
            cell.score->setText(over ? tr2(this, QStringLiteral("ko'pi bilan "), QStringLiteral("at most ")) +
                                           QString::number(readInt(m_slots[i].count->text()))
                                     : scoreText(scoreFor(r, i)));
            setTextTone(cell.score, over ? TextTone::Red : TextTone::Accent);
            markFieldError(cell.input, over);
        }
    }
    for (int r = 0; r < int(m_rows.size()); ++r)
        m_totals[r]->setText(scoreText(totalFor(r)));
    if (m_rows.isEmpty())
        m_notice->setText(isTitulMode() ? QStringLiteral("Hali skaner qilingan varaq yo'q")
                                        : QStringLiteral("Bu guruhda o'quvchilar yo'q"));
    else if (active.isEmpty())
        m_notice->setText(QStringLiteral("Avval yuqorida kamida bitta fan kiriting"));
    // Notice and results card are opposites, so exactly one is meant to show. When both conditions
    // hold the missing rows are named first, since adding a subject would not help.
    m_notice->setVisible(m_rows.isEmpty() || active.isEmpty());
    m_results->setVisible(!m_rows.isEmpty() && !active.isEmpty());
    if (!m_sending)
        m_send->setText(isTitulMode() ? QStringLiteral("Ulashish")
                                      : tr2(this, QStringLiteral("Test natijasini yuborish"),
                                            QStringLiteral("Send test result")));
    m_send->setAccessibleName(m_send->text());
    m_send->setBusy(m_sending);
    m_send->setEnabled(!m_sending && !m_rows.isEmpty() && !active.isEmpty());
}

// Covers the first filled slot alone; further subjects and the points are left out. A line reads,
// for example, "Titul: 12 — 7 ta to'g'ri javob".
QString TestNatijasiScreen::shareText() const
{
    const QList<int> active = activeSubjectIndexes();
    if (active.isEmpty())
        return QString();
    const int first = active.first();
    QString text =
        QStringLiteral("Test natijalari — ") + m_slots[first].name->text().trimmed() + QStringLiteral("\n\n");
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QString correct = m_cells[r][first].input->text().trimmed();
        text += m_rows[r].name + QStringLiteral(" — ") + (correct.isEmpty() ? QStringLiteral("-") : correct) +
                QStringLiteral(" ta to'g'ri javob\n");
    }
    return text;
}

// The page can be closed while the coroutine waits, so self is checked after each co_await before
// the page is used again.
Task<> TestNatijasiScreen::send()
{
    QPointer<TestNatijasiScreen> self(this);
    const QList<int> active = activeSubjectIndexes();
    if (active.isEmpty()) {
        showSnackBar(this, QStringLiteral("Kamida bitta fan (nomi va savollar soni) kiriting"),
                     AppAccent::red, kLongSnackMs);
        co_return;
    }
    if (m_sending)
        co_return;
    if (hasImpossibleCount()) {
        showSnackBar(this,
                     tr2(this, QStringLiteral("To'g'ri javoblar soni savollar sonidan oshmasin"),
                         QStringLiteral("A correct count cannot exceed the number of questions")),
                     AppAccent::red, kLongSnackMs);
        co_return;
    }
    if (isTitulMode()) {
        try {
            co_await platform::share(shareText(), QStringLiteral("Test natijalari"));
        } catch (...) {
            // The sheet could not be opened; the entries stay.
            co_return;
        }
        if (isStillShown(self))
            Navigator::of(self)->popScreen(self);
        co_return;
    }
    ApiService *api = bound<ApiService>();
    // Leaves before m_sending is set, so the button does not stay busy.
    if (!api)
        co_return;
    json::Json subjects = json::Json::array();
    for (const int slot : active) {
        json::Json subject = json::Json::object();
        subject["name"] = json::utf8(m_slots[slot].name->text().trimmed());
        subject["questionCount"] = readInt(m_slots[slot].count->text());
        const std::optional<double> ball = m_slots[slot].ballPerQuestion();
        // null says that no points value was given; the scores are then plain counts of right
        // answers.
        subject["ballPerQuestion"] = ball ? json::Json(*ball) : json::Json(nullptr);
        subjects.push_back(subject);
    }
    json::Json results = json::Json::array();
    for (int r = 0; r < int(m_rows.size()); ++r) {
        json::Json row = json::Json::object();
        row["guruhStudentId"] = json::utf8(m_rows[r].id);
        row["studentName"] = json::utf8(m_rows[r].name);
        json::Json scores = json::Json::array();
        // Uses the same active list as subjects, in the same order: subjectScores[i] belongs to
        // subjects[i], and the entries carry no subject name of their own.
        for (const int slot : active) {
            const QString correct = m_cells[r][slot].input->text().trimmed();
            json::Json score = json::Json::object();
            // A blank entry goes out as null to stay distinct from an entered 0, although the
            // score is 0 in both cases.
            score["correctCount"] = correct.isEmpty() ? json::Json(nullptr) : json::Json(readInt(correct));
            score["score"] = scoreFor(r, slot);
            scores.push_back(score);
        }
        row["subjectScores"] = scores;
        row["totalScore"] = totalFor(r);
        results.push_back(row);
    }
    // Set before the wait, so that refresh() disables the button and a second call returns at the
    // m_sending check above.
    m_sending = true;
    refresh();
    try {
        co_await api->sendTestResults(m_args.guruh->id, subjects, results);
    } catch (...) {
        // Checked first, because the lines below use members and show a message on this page.
        if (!isStillShown(self))
            co_return;
        m_sending = false;
        refresh();
        showSnackBar(this,
                     tr2(this, QStringLiteral("Yuborishda xatolik yuz berdi"),
                         QStringLiteral("An error occurred while sending")),
                     AppAccent::red, kLongSnackMs);
        co_return;
    }
    if (!isStillShown(self))
        co_return;
    m_sending = false;
    showSnackBar(this,
                 tr2(this, QStringLiteral("Test natijasi yuborildi"), QStringLiteral("Test result sent")),
                 AppAccent::green, kLongSnackMs);
    Navigator::of(this)->popScreen(this);
}
