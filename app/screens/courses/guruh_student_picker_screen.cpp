/*
 * Lets the user open a group and tick some of its pupils, then returns them to the screen that
 * opened this one. Two views share the page, and m_open decides which is visible: refresh sets the
 * title, the views and the footer by it and rebuilds the list on show. The selection lives in
 * m_selected as student ids, not in the tiles, because a new query or a tick replaces the tiles.
 * Opening a group clears the selection, toggle and toggleAll change it, and confirm pops the
 * screen with the ticked pupils.
 */
#include "screens/courses/guruh_student_picker_screen.h"
#include "widgets/text_label.h"

#include "screens/jurnal/guruh_card.h"
#include "screens/jurnal/guruh_look.h"
#include "screens/jurnal/student_tile.h"
#include "screens/subscribers/subscriber_look.h"
#include "state/guruh_state.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/lazy_rows.h"
#include "widgets/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kGuruhStudentPickerMaxWidth = 900;
constexpr int kGroupGap = 10;
constexpr int kPupilGap = 8;
constexpr int kGuruhStudentPickerAvatar = 40;
constexpr int kGuruhStudentPickerCheck = 24;
constexpr int kGuruhStudentPickerTileRadius = 14;
constexpr int kGuruhStudentPickerActionIcon = 20;

// A text button in the brand colour with a check-box icon before it.
class CheckTextButton : public QAbstractButton {
public:
    explicit CheckTextButton(QWidget *parent) : QAbstractButton(parent) { setCursor(Qt::PointingHandCursor); }
    // Separate from the checked state of QAbstractButton, so a click does not flip the tick by
    // itself; updateButtons sets it from the selection.
    void setTicked(bool ticked)
    {
        m_ticked = ticked;
        update();
    }
    bool isTicked() const { return m_ticked; }
    // The width is the text plus 42: 6 before the icon, 20 for the icon, 6 after it and 10 to
    // spare on the right. The font has to match the one in paintEvent, or the text may not fit.
    QSize sizeHint() const override
    {
        return QSize(QFontMetrics(AppFonts::poppins(13, 600)).horizontalAdvance(text()) +
                         kGuruhStudentPickerActionIcon + 22,
                     36);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF icon(6, (height() - kGuruhStudentPickerActionIcon) / 2.0, kGuruhStudentPickerActionIcon,
                          kGuruhStudentPickerActionIcon);
        paintIcon(painter, m_ticked ? AppIcon::CheckBox : AppIcon::CheckBoxBlank, icon, AppAccent::violet,
                  true);
        painter.setPen(AppAccent::violet);
        painter.setFont(AppFonts::poppins(13, 600));
        painter.drawText(rect().adjusted(int(icon.right()) + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         text());
    }

private:
    bool m_ticked = false;
};

// One pupil of the open group: avatar, name over the joined date, the mark and a circle that is
// ticked while the pupil is selected.
class PickerPupilTile : public QAbstractButton {
public:
    // The selected state is fixed when the tile is made and has no setter; rebuildPupils makes new
    // tiles when the selection changes.
    PickerPupilTile(const Subscriber &student, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_selected(selected)
    {
        setObjectName(QStringLiteral("pickerPupil_") + student.id);
        setAccessibleName(student.fullName());
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        row->addWidget(new PupilAvatar(student, kGuruhStudentPickerAvatar, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new TextLabel(this);
        name->setObjectName(QStringLiteral("pickerPupilName"));
        name->setTextFormat(Qt::PlainText);
        name->setFont(AppFonts::poppins(14, 600));
        name->setText(student.fullName());
        auto *joined = new TextLabel(this);
        joined->setFont(AppFonts::poppins(12));
        setTextTone(joined, TextTone::Secondary);
        joined->setText(QStringLiteral("Qo'shilgan: ") +
                        GuruhStudentPickerScreen::fmtDateTime(student.joinedAt));
        texts->addWidget(name);
        texts->addWidget(joined);
        row->addLayout(texts, 1);
        auto *mark = new TextLabel(this);
        mark->setObjectName(QStringLiteral("pickerPupilMark"));
        mark->setTextFormat(Qt::PlainText);
        mark->setFont(AppFonts::poppins(12, 600));
        setTextTone(mark, TextTone::Secondary);
        mark->setText(pupilMark(student));
        row->addWidget(mark);
        // Keeps room for the circle, which is painted and so unknown to the layout. The 28 px
        // cover its 24 px and a gap of 4, and without them the mark would run under it.
        row->addSpacing(kGuruhStudentPickerCheck + 4);
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(m_selected ? QPen(AppAccent::violet, 1.5) : QPen(colors.divider, 1));
        painter.setBrush(colors.card);
        // Drawn 1 px inside the widget so that the border, up to 1.5 px wide when selected, is not
        // cut off at the edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kGuruhStudentPickerTileRadius,
                                kGuruhStudentPickerTileRadius);
        // Ends 12 px from the right edge, like the row's margin. In a tile 400 px wide it spans x
        // 364 to 388.
        const QRectF circle(width() - 12 - kGuruhStudentPickerCheck,
                            (height() - kGuruhStudentPickerCheck) / 2.0, kGuruhStudentPickerCheck,
                            kGuruhStudentPickerCheck);
        if (m_selected) {
            paintIcon(painter, AppIcon::CheckCircle, circle, AppAccent::violet, true);
        } else {
            paintIcon(painter, AppIcon::RadioUnchecked, circle, colors.textHint, true);
        }
    }

private:
    bool m_selected;
};

} // namespace

// Both views are built once here and then only shown or hidden. The group cards and pupil tiles
// inside them are made later by the rebuild methods.
GuruhStudentPickerScreen::GuruhStudentPickerScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kGuruhStudentPickerMaxWidth, .appBar = true, .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("GuruhStudentPickerScreen"));
    // The title can be a group's name, so plain text makes sure that markup in a name is shown as
    // typed.
    appBar()->title()->setTextFormat(Qt::PlainText);
    appBar()->title()->setObjectName(QStringLiteral("pickerTitle"));
    column()->setSpacing(12);

    m_groupsView = new QWidget(this);
    m_groupsView->setObjectName(QStringLiteral("pickerGroups"));
    m_groups = new QVBoxLayout(m_groupsView);
    m_groups->setContentsMargins(0, 0, 0, 0);
    m_groups->setSpacing(kGroupGap);
    // Stays in the layout for good; rebuildGroups shows it when there are no groups and adds the
    // cards after it.
    m_noGroups = new QWidget(m_groupsView);
    m_noGroups->setObjectName(QStringLiteral("pickerNoGroups"));
    auto *noGroups = new QVBoxLayout(m_noGroups);
    noGroups->setContentsMargins(0, 48, 0, 0);
    for (const char *line : {"Hali guruh yaratilmagan.", "Avval \"Jurnal\" bo'limida guruh yarating."}) {
        auto *label = new TextLabel(QString::fromUtf8(line), m_noGroups);
        label->setAlignment(Qt::AlignHCenter);
        AppTextStyles::apply(label, TextStyleName::Body2);
        noGroups->addWidget(label);
    }
    m_groups->addWidget(m_noGroups);
    column()->addWidget(m_groupsView);

    m_pupilsView = new QWidget(this);
    m_pupilsView->setObjectName(QStringLiteral("pickerPupils"));
    auto *pupils = new QVBoxLayout(m_pupilsView);
    pupils->setContentsMargins(0, 0, 0, 0);
    pupils->setSpacing(kPupilGap);
    m_search = new AppTextField(AppIcon::Search, m_pupilsView);
    m_search->setObjectName(QStringLiteral("pickerSearch"));
    m_search->setHint(QStringLiteral("O'quvchi qidirish..."));
    connect(m_search->edit(), &QLineEdit::textChanged, this, &GuruhStudentPickerScreen::setQuery);
    pupils->addWidget(m_search);
    auto *countRow = new QHBoxLayout;
    m_count = new TextLabel(m_pupilsView);
    m_count->setObjectName(QStringLiteral("pickerCount"));
    AppTextStyles::apply(m_count, TextStyleName::Caption);
    countRow->addWidget(m_count, 1);
    auto *selectAll = new CheckTextButton(m_pupilsView);
    selectAll->setObjectName(QStringLiteral("pickerSelectAll"));
    m_selectAll = selectAll;
    connect(m_selectAll, &QAbstractButton::clicked, this, &GuruhStudentPickerScreen::toggleAll);
    countRow->addWidget(m_selectAll);
    pupils->addLayout(countRow);
    m_pupils = new QVBoxLayout;
    m_rows = new LazyRows(m_pupilsView);
    m_pupils->setSpacing(kPupilGap);
    pupils->addLayout(m_pupils);
    m_noPupils = new TextLabel(QStringLiteral("O'quvchi topilmadi"), m_pupilsView);
    m_noPupils->setObjectName(QStringLiteral("pickerNoPupils"));
    m_noPupils->setAlignment(Qt::AlignHCenter);
    AppTextStyles::apply(m_noPupils, TextStyleName::Body2);
    pupils->addWidget(m_noPupils);
    column()->addWidget(m_pupilsView);
    column()->addStretch();

    auto *ok = new GradientButton;
    ok->setObjectName(QStringLiteral("pickerOk"));
    m_ok = ok;
    connect(m_ok, &QAbstractButton::clicked, this, &GuruhStudentPickerScreen::confirm);
    setFooter(ok, QMargins(20, 8, 20, 16));
    m_footer = ok->parentWidget(); // the centring holder, so it gives its room back while hidden

    // Calls refresh, which uses both views, the buttons and m_footer, so it must come after all of
    // them are set up.
    retranslate();
    // Passing refresh lets the page follow changes in the group store.
    bindStore<GuruhState>(&GuruhStudentPickerScreen::refresh);
    refresh();
}

// Used for both the group cards and the joined line of the pupils, so the two dates have the same
// format.
QString GuruhStudentPickerScreen::fmtDateTime(const DateTime &value)
{
    return formatDayMonthYear(value, MonthNames::picker(), false);
}

// The query must already be trimmed and in lower case, as setQuery leaves it, because it is
// compared with lower-case names: "an" matches anywhere in a name, while "AN" would match none. An
// empty query keeps all pupils.
QList<Subscriber> GuruhStudentPickerScreen::shownStudents(const Guruh &guruh, const QString &query)
{
    QList<Subscriber> students = guruh.students;
    // Sorts a copy, so the group keeps its own order, which confirm uses. A stable sort leaves
    // pupils with equal names in that order, so their rows do not swap between rebuilds.
    std::stable_sort(students.begin(), students.end(), [](const Subscriber &a, const Subscriber &b) {
        return subscribers::lowerFullName(a) < subscribers::lowerFullName(b);
    });
    if (!query.isEmpty())
        students.removeIf(
            [&query](const Subscriber &s) { return !subscribers::lowerFullName(s).contains(query); });
    return students;
}

void GuruhStudentPickerScreen::retranslate()
{
    refresh();
}

// Has to run after each change of m_open, as it does in openGuruhAt and mayLeave; otherwise title,
// view and footer would show the former state.
void GuruhStudentPickerScreen::refresh()
{
    appBar()->setTitle(m_open ? m_open->name : QStringLiteral("Guruh tanlash"));
    m_groupsView->setVisible(!m_open);
    m_pupilsView->setVisible(m_open.has_value());
    m_footer->setVisible(m_open.has_value());
    if (m_open)
        rebuildPupils();
    else
        rebuildGroups();
}

void GuruhStudentPickerScreen::rebuildGroups()
{
    // deleteLater takes effect only when control is back in the event loop. Hiding the old cards
    // first keeps them from showing beside the new ones until then.
    for (GuruhCard *card : std::as_const(m_cards)) {
        card->hide();
        card->deleteLater();
    }
    m_cards.clear();
    GuruhState *store = bound<GuruhState>();
    // Without a store the list is empty, so the page shows the same hint as when no group exists.
    const QList<Guruh> items = store ? store->items() : QList<Guruh>();
    m_noGroups->setVisible(items.isEmpty());
    for (const Guruh &guruh : items) {
        auto *card = new GuruhCard(guruh, fmtDateTime(guruh.createdAt), m_groupsView);
        // The handler holds its own copy of the group, because the loop's reference is gone by the
        // time the card is clicked.
        connect(card, &QAbstractButton::clicked, this, [this, guruh] { openGuruhAt(guruh); });
        m_groups->addWidget(card);
        m_cards.append(card);
    }
}

void GuruhStudentPickerScreen::rebuildPupils()
{
    // toggle gets here from a tile's own clicked signal, so deleting the tile at once would
    // destroy the sender while it is still emitting. It is hidden now and deleted later.
    for (QAbstractButton *tile : std::as_const(m_tiles)) {
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    const QList<Subscriber> shown = shownStudents(*m_open, m_query);
    // The callback owns a copy of the list, so an index still means the same pupil if a row is
    // made after this method has returned. Whether the pupil is ticked is read when the row is
    // made.
    m_rows->reset(int(shown.size()), [this, shown](int index) {
        const Subscriber &student = shown.at(index);
        auto *tile = new PickerPupilTile(student, m_selected.contains(student.id), m_pupilsView);
        connect(tile, &QAbstractButton::clicked, this, [this, id = student.id] { toggle(id); });
        m_pupils->addWidget(tile);
        m_tiles.append(tile);
    });
    // Counts the whole group, not the search result: with 30 pupils and 4 matches it still says
    // 30.
    m_count->setText(QString::number(m_open->students.size()) + QStringLiteral(" ta o'quvchi"));
    m_noPupils->setVisible(shown.isEmpty());
    updateButtons();
}

// Derives both buttons from the selection and the query, so it has to run after either changes;
// rebuildPupils does this at its end.
void GuruhStudentPickerScreen::updateButtons()
{
    const bool all = allShownSelected();
    // The cast holds because the constructor stores a CheckTextButton in this member.
    auto *selectAll = static_cast<CheckTextButton *>(m_selectAll);
    selectAll->setTicked(all);
    selectAll->setText(all ? QStringLiteral("Belgilarni olib tashlash")
                           : QStringLiteral("Barchasini belgilash"));
    selectAll->setAccessibleName(selectAll->text());
    selectAll->updateGeometry();
    m_ok->setEnabled(!m_selected.isEmpty());
    // Counts all ticked pupils, also those the search hides: with 5 ticked and 2 of them in view
    // the text is "OK (5)".
    m_ok->setText(m_selected.isEmpty()
                      ? QStringLiteral("OK")
                      : QStringLiteral("OK (") + QString::number(m_selected.size()) + QLatin1Char(')'));
    m_ok->setAccessibleName(m_ok->text());
}

bool GuruhStudentPickerScreen::allShownSelected() const
{
    if (!m_open)
        return false;
    const QList<Subscriber> shown = shownStudents(*m_open, m_query);
    // The test for an empty list is needed because all_of is true for one. Without it a search
    // with no match would show the button as ticked and offer to clear marks.
    return !shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(),
                                           [this](const Subscriber &s) { return m_selected.contains(s.id); });
}

void GuruhStudentPickerScreen::openGuruhAt(const Guruh &guruh)
{
    // Keeps a copy, so a later change in the store does not alter the pupils on show until a group
    // is opened again.
    m_open = guruh;
    m_selected.clear();
    m_query.clear();
    {
        // Clearing the field would call setQuery in the middle of the switch. The query is already
        // reset above and refresh follows, so the signal is held back.
        const QSignalBlocker quiet(m_search->edit());
        m_search->edit()->clear();
    }
    refresh();
}

void GuruhStudentPickerScreen::setQuery(const QString &text)
{
    // Extra spaces or a change of case give the same query, so typing " An" after "an" rebuilds
    // nothing.
    const QString query = text.trimmed().toLower();
    if (query == m_query)
        return;
    m_query = query;
    if (m_open)
        rebuildPupils();
}

void GuruhStudentPickerScreen::toggle(const QString &studentId)
{
    // remove tells whether the id was there, so one call both tests and unticks; only an id that
    // was missing is added.
    if (!m_selected.remove(studentId))
        m_selected.insert(studentId);
    rebuildPupils();
}

// Touches only the pupils the search shows; ticks outside it stay. If 3 of 5 shown pupils are
// ticked, the first press ticks all 5 and the next clears them.
void GuruhStudentPickerScreen::toggleAll()
{
    if (!m_open)
        return;
    // Read once before the loop, because the loop changes the very selection this test looks at.
    const bool all = allShownSelected();
    for (const Subscriber &student : shownStudents(*m_open, m_query)) {
        if (all)
            m_selected.remove(student.id);
        else
            m_selected.insert(student.id);
    }
    rebuildPupils();
}

void GuruhStudentPickerScreen::confirm()
{
    if (!m_open || m_selected.isEmpty())
        return;
    GuruhStudentSelection selection{m_open->id, m_open->name, {}};
    // Goes through the whole group instead of the rows on show, so ticked pupils hidden by a
    // search are returned too, in the group's own order.
    for (const Subscriber &student : m_open->students)
        if (m_selected.contains(student.id))
            selection.students.append(student);
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this, QVariant::fromValue(selection));
}

// With a group open, the step back is used up by closing that group, and false keeps the screen
// itself open. From the group list the screen may close.
bool GuruhStudentPickerScreen::mayLeave()
{
    if (!m_open)
        return true;
    // Back from a group goes to the group list; the selection stays until another group opens.
    m_open.reset();
    // Follows the reset because refresh picks the view by m_open; before it, the pupils would stay
    // on show.
    refresh();
    return false;
}
