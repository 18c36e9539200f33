/*
 * Builds the form that hands a stored set to a group, to part of it or to an olympiad, and sends
 * it to the server. The choices live in the members, and refresh() retires the old widgets and
 * builds the page again from them, so a handler changes a member and then calls refresh(). The
 * groups load once the API service is bound, choosing a group loads its pupils, and assign()
 * checks the choices, sends them and leaves the screen. After a wait, a coroutine tests that the
 * screen is still there before it touches a member.
 */
#include "screens/courses/arifmetika_assign_screen.h"

#include "screens/courses/arifmetika_olympiad_monitor_screen.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/date_pickers.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kArifmetikaAssignCardRadius = 14;
constexpr int kArifmetikaAssignCheck = 22;
constexpr int kArifmetikaAssignGap = 12;
constexpr int kArifmetikaAssignSectionGap = 20;
constexpr double kArifmetikaAssignTint = 0.10;
constexpr double kArifmetikaAssignTitleSize = 17;
constexpr double kArifmetikaAssignHeadingSize = 15;
constexpr double kArifmetikaAssignCardTitleSize = 14;
constexpr double kArifmetikaAssignCardTextSize = 12;
constexpr double kArifmetikaAssignInfoSize = 13;
const QString kAssigned = QStringLiteral("Vazifa berildi ✅");

// Each entry is the key sent to the server, the card's title and its second line, in the order the
// cards appear. The first key is also the starting value of m_outputType, so renaming it here
// alone would leave no card chosen on a fresh form.
const std::vector<std::tuple<QString, QString, QString>> &arifmetikaAssignOutputTypes()
{
    static const std::vector<std::tuple<QString, QString, QString>> types{
        {QStringLiteral("single_number"), QStringLiteral("Yakka raqamlar"),
         QStringLiteral("Sonlar birma-bir ko'rinib-yo'qoladi")},
        {QStringLiteral("single_example"), QStringLiteral("Yakka misollar"),
         QStringLiteral("Butun misol darhol ko'rinadi, klaviatura doim ochiq")},
        {QStringLiteral("moving_number"), QStringLiteral("Harakatdagi raqamlar"),
         QStringLiteral("Sonlar pastdan tepaga qarab harakatlanadi")}};
    return types;
}

// A choice card: a title and an optional line; the chosen one in the accent at 10 % with a
// check mark at its right end.
class ChoiceCard : public QAbstractButton {
public:
    // An empty subtitle leaves out the second label and keeps the spoken name to the title alone,
    // without a trailing comma.
    ChoiceCard(const QString &title, const QString &subtitle, bool selected, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        // A click flips the button's own checked state, but painting reads m_selected, so the look
        // changes only when refresh() builds a new card.
        setCheckable(true);
        setChecked(selected);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAccessibleName(subtitle.isEmpty() ? title : title + QStringLiteral(", ") + subtitle);
        auto *column = new QVBoxLayout(this);
        // The right margin is 14 + 22 + 10 = 46, which keeps the text clear of the check mark: in
        // a card 400 wide the text ends at 354 and the mark starts at 364.
        column->setContentsMargins(14, 12, 14 + kArifmetikaAssignCheck + 10, 12);
        column->setSpacing(2);
        QLabel *name = makeLabel(title, kArifmetikaAssignCardTitleSize, 600, TextTone::Primary, this);
        name->setObjectName(QStringLiteral("choiceTitle"));
        // Mouse events pass through the label to the button, so a press on the text counts as a
        // press on the card.
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(name);
        if (!subtitle.isEmpty()) {
            QLabel *line = makeLabel(subtitle, kArifmetikaAssignCardTextSize, 400, TextTone::Secondary, this);
            line->setWordWrap(true);
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(line);
        }
    }
    bool isSelected() const { return m_selected; }

protected:
    // Draws the box, the focus ring and the check mark; the texts are child labels and paint
    // themselves on top.
    void paintEvent(QPaintEvent *) override
    {
        const AppColorScheme &colors = appColors(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset is half of the 1.5 pen, so the thicker border of a chosen card is not cut off
        // at the widget's edge.
        const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(m_selected ? AppAccent::violet : colors.divider, m_selected ? 1.5 : 1));
        painter.setBrush(m_selected ? AppAccent::withOpacity(AppAccent::violet, kArifmetikaAssignTint)
                                    : QBrush(colors.card));
        painter.drawRoundedRect(box, kArifmetikaAssignCardRadius, kArifmetikaAssignCardRadius);
        if (hasFocus()) {
            painter.setPen(QPen(AppAccent::violet, 2));
            painter.setBrush(Qt::NoBrush);
            // The focus ring lies 1.5 inside the border with a radius smaller by one, so both can
            // be seen together on a chosen card.
            painter.drawRoundedRect(box.adjusted(1.5, 1.5, -1.5, -1.5), kArifmetikaAssignCardRadius - 1,
                                    kArifmetikaAssignCardRadius - 1);
        }
        if (m_selected)
            paintIcon(painter, AppIcon::CheckCircle,
                      QRectF(width() - 14 - kArifmetikaAssignCheck, (height() - kArifmetikaAssignCheck) / 2.0,
                             kArifmetikaAssignCheck, kArifmetikaAssignCheck),
                      AppAccent::violet, true);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    // Fixed for the card's life; another choice means another card.
    bool m_selected;
};

// The label has no parent here and gets one from the layout it is added to.
QLabel *heading(const QString &text)
{
    return makeLabel(text, kArifmetikaAssignHeadingSize, 700, TextTone::Primary);
}

} // namespace

// m_loadingGroups starts as true, so the first refresh() shows only the progress ring, and it
// stays until loadGroups() ends.
ArifmetikaAssignScreen::ArifmetikaAssignScreen(QString setId, QString title, bool isOlympiad, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_setId(std::move(setId)), m_title(std::move(title)), m_isOlympiad(isOlympiad)
{
    setObjectName(QStringLiteral("ArifmetikaAssignScreen"));
    appBar()->setTitle(isOlympiad ? QStringLiteral("Olimpiada o'tkazish") : QStringLiteral("Vazifa berish"));
    column()->setSpacing(0);
    refresh();
    whenBound<ApiService>([this](ApiService &) { (void)loadGroups(); });
}

// Built from plain numbers and not from the locale, so the text is the same whatever the system's
// language.
QString ArifmetikaAssignScreen::dueText(const QDate &date)
{
    return QString::number(date.day()) + QLatin1Char('.') + QString::number(date.month()) + QLatin1Char('.') +
           QString::number(date.year());
}

// Walks m_pupils and not m_chosen, so an id outside the group is left out and an id held by two
// rows is counted once. With pupils a, b, c and ticks made as c, a, the result is a, c.
QStringList ArifmetikaAssignScreen::chosenPupils() const
{
    // In the group's order, whatever order the ticks came in.
    QStringList ids;
    for (const ArifmetikaPupilRow &pupil : m_pupils) {
        if (m_chosen.contains(pupil.studentId) && !ids.contains(pupil.studentId))
            ids << pupil.studentId;
    }
    return ids;
}

// The first test is needed because 0 >= 0 would make a group without pupils count as fully chosen.
bool ArifmetikaAssignScreen::allChosen() const
{
    return !m_pupils.isEmpty() && chosenPupils().size() >= m_pupils.size();
}

// Fills m_groups and takes the page out of its loading state, whether the request works or fails.
Task<> ArifmetikaAssignScreen::loadGroups()
{
    // The pointer turns null when the screen is deleted, so it can still be tested after the wait,
    // when "this" may be gone.
    QPointer<ArifmetikaAssignScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    QList<ArifmetikaGroupRow> groups;
    // Tells a failed request from an empty answer: only an answer replaces m_groups.
    bool loaded = false;
    try {
        groups = ArifmetikaGroupRow::listFromJson(co_await api->getJournalClasses());
        loaded = true;
    } catch (...) {
        // A failed list shows as no groups.
    }
    if (!isStillShown(self))
        co_return;
    if (loaded)
        m_groups = groups;
    // Cleared after a failure too, or the page would show the ring for good.
    m_loadingGroups = false;
    refresh();
}

// The id is taken by value because the coroutine runs on after its caller has returned. Choosing
// the current group again is not special: its pupils are asked for anew and all of them are
// ticked.
Task<> ArifmetikaAssignScreen::selectGroup(QString groupId)
{
    QPointer<ArifmetikaAssignScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (!api)
        co_return;
    // Choosing A and then B gives them numbers 1 and 2. When A's reply comes, 1 no longer equals
    // m_groupChoice and the reply is dropped, whichever of the two arrives first.
    const quint64 choice = ++m_groupChoice;
    m_groupId = groupId;
    // Emptied before the wait, so the former group's pupils are never listed or sent under the new
    // one.
    m_pupils.clear();
    m_chosen.clear();
    m_loadingPupils = true;
    refresh();
    // Stays empty when the request fails, and m_pupils then keeps the empty list set above.
    std::optional<QList<ArifmetikaPupilRow>> pupils;
    ++m_pupilRequests;
    try {
        pupils = ArifmetikaPupilRow::listFromStatistics(co_await api->getGroupStatistics(groupId));
    } catch (...) {
        // The group stays chosen, without pupils.
    }
    // Only the screen's existence is tested at first, because the counter below must also fall for
    // a reply that is then dropped.
    if (!self)
        co_return;
    --m_pupilRequests;
    // A reply for a group chosen before the current one would put its pupils under this one.
    if (!isStillShown(self) || choice != m_groupChoice)
        co_return;
    if (pupils) {
        m_pupils = *pupils;
        // A newly loaded group starts with every pupil ticked, so the usual case needs no further
        // clicks.
        for (const ArifmetikaPupilRow &pupil : m_pupils)
            m_chosen << pupil.studentId;
    }
    // Only the newest choice gets this far, so a late reply for an earlier group cannot stop the
    // ring of the current one.
    m_loadingPupils = false;
    refresh();
}

// removeAll() matters when two pupils share an id: the id then stands in m_chosen twice, and one
// click has to clear both.
void ArifmetikaAssignScreen::toggleStudent(const QString &studentId)
{
    if (m_chosen.contains(studentId))
        m_chosen.removeAll(studentId);
    else
        m_chosen << studentId;
    refresh();
}

// A partial choice is filled up first: with 2 of 5 ticked the first call ticks all 5 and the next
// one clears them.
void ArifmetikaAssignScreen::toggleAll()
{
    if (allChosen()) {
        m_chosen.clear();
    } else {
        m_chosen.clear();
        for (const ArifmetikaPupilRow &pupil : m_pupils)
            m_chosen << pupil.studentId;
    }
    refresh();
}

// The key is stored as it comes, without a check against the table, and assign() sends it
// unchanged.
void ArifmetikaAssignScreen::chooseOutputType(const QString &key)
{
    m_outputType = key;
    refresh();
}

// Closing the picker without a date keeps the date chosen before; nothing here clears it.
Task<> ArifmetikaAssignScreen::pickDueDate()
{
    QPointer<ArifmetikaAssignScreen> self(this);
    // Read once, so the three dates handed to the picker agree even if midnight passes in between.
    const QDate today = QDate::currentDate();
    const std::optional<QDate> picked = co_await showDatePicker(
        QPointer<QWidget>(this), QStringLiteral("Muddat"), today.addDays(1), today, today.addDays(kDueDays));
    if (!isStillShown(self) || !picked)
        co_return;
    m_dueDate = *picked;
    refresh();
}

// Checks the choices, takes the busy hold, sends one request and then leaves the screen or, after
// a failure, returns to the form. An olympiad skips the checks on group and pupils, since it may
// run without them.
Task<> ArifmetikaAssignScreen::assign()
{
    QPointer<ArifmetikaAssignScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (!api || m_submitting)
        co_return;
    if (!m_isOlympiad) {
        if (!m_groupId) {
            showSnackBar(this, QStringLiteral("Guruhni tanlang"), SnackKind::Info, kSnackMs);
            co_return;
        }
        // Only a group with listed pupils can be stopped here; without rows there is nothing to
        // tick.
        if (!m_pupils.isEmpty() && chosenPupils().isEmpty()) {
            showSnackBar(this, QStringLiteral("Kamida bitta o'quvchi tanlang"), SnackKind::Info, kSnackMs);
            co_return;
        }
    }
    // Taken before m_submitting is set, so a refused hold ends the call with no flag left behind.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return;
    m_submitting = true;
    refresh();
    // At most one of these two is filled. With 20 of 20 pupils ticked the group's id goes out,
    // with 18 of 20 the 18 ids; without a group, which only an olympiad allows, both stay empty.
    std::optional<QString> groupId;
    std::optional<QStringList> studentIds;
    if (m_groupId && allChosen())
        groupId = m_groupId;
    else if (m_groupId)
        studentIds = chosenPupils();
    std::optional<QDateTime> dueAt;
    // The due time is midnight at the start of the chosen day, in local time.
    if (m_dueDate)
        dueAt = QDateTime(*m_dueDate, QTime(0, 0));
    const QStringList setIds{m_setId};
    QString assignmentId;
    std::optional<QString> failure;
    try {
        const json::Json reply = co_await api->createArifmetikaAssignment(
            setIds, m_title, m_outputType, m_isOlympiad, groupId, studentIds, dueAt);
        // Read inside the try, so an exception from reading the reply is reported just like a
        // failed request.
        assignmentId = json::textFormOf(reply, "id");
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!isStillShown(self))
        co_return;
    if (failure) {
        // The members are untouched by a failure, so the rebuilt form still holds the choices and
        // can be sent again.
        showSnackBar(this, QStringLiteral("Xatolik: ") + *failure, SnackKind::Info, kSnackMs);
        hold.release();
        m_submitting = false;
        refresh();
        co_return;
    }
    // The busy state ends before the navigation below, which replaces or closes this screen.
    hold.release();
    m_submitting = false;
    Navigator *navigator = Navigator::of(this);
    if (m_isOlympiad) {
        // On top, this screen is replaced by the monitor. If another screen lies above it the
        // monitor is pushed instead, and with no navigator to take it over it is deleted here.
        auto *monitor = new ArifmetikaOlympiadMonitorScreen(assignmentId);
        if (navigator && navigator->top() == this)
            navigator->replace(monitor);
        else if (navigator)
            navigator->push(monitor);
        else
            delete monitor;
        co_return;
    }
    // Shown before the pop, while this screen is still in place to be passed along.
    showSnackBar(this, kAssigned, SnackKind::Info, kSnackMs);
    if (navigator)
        navigator->popScreen(this);
}

QWidget *ArifmetikaAssignScreen::outputTypeOption(const QString &key, const QString &title,
                                                  const QString &subtitle)
{
    auto *card = new ChoiceCard(title, subtitle, m_outputType == key);
    // The name is built from the key, so it is the same after a rebuild and refresh() can find the
    // card again to give the focus back.
    card->setObjectName(QStringLiteral("output_") + key);
    connect(card, &QAbstractButton::clicked, this, [this, key] { chooseOutputType(key); });
    return card;
}

QWidget *ArifmetikaAssignScreen::groupCard(const ArifmetikaGroupRow &group)
{
    // With no group chosen m_groupId is empty and equals no id, so no card is marked.
    auto *card = new ChoiceCard(group.title, QString(), m_groupId == group.id);
    card->setObjectName(QStringLiteral("group_") + group.id);
    // A group without a title still gets a spoken name; its visible title stays blank.
    if (group.title.isEmpty())
        card->setAccessibleName(QStringLiteral("Guruh"));
    // The handler keeps its own copy of the id, because m_groups may be replaced while the card is
    // alive.
    const QString id = group.id;
    connect(card, &QAbstractButton::clicked, this, [this, id] { (void)selectGroup(id); });
    return card;
}

// Rebuilds everything below the app bar from the members. The order counts: the focused control's
// name is read before the old content is hidden, and the focus is set only after the new content
// is shown.
void ArifmetikaAssignScreen::refresh()
{
    // A keyboard user keeps the focus on the control of the same name in the rebuilt page.
    QString focused;
    if (QWidget *focus = QApplication::focusWidget(); focus && m_content && m_content->isAncestorOf(focus))
        focused = focus->objectName();
    if (m_content) {
        // The pressed control is still delivering its click: the old widgets go once it is done.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(columnWidget());
    setThemeRole(m_content, ThemeRole::Transparent);
    column()->addWidget(m_content);
    auto *body = new QVBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(kArifmetikaAssignGap);

    // Nothing but the ring is built while the groups load, so no choice can be made and nothing
    // can be sent yet.
    if (m_loadingGroups) {
        auto *ring = new ProgressRing(32, AppAccent::violet, m_content);
        ring->setObjectName(QStringLiteral("assignLoading"));
        body->addSpacing(80);
        body->addWidget(ring, 0, Qt::AlignHCenter);
        m_content->show();
        return;
    }

    QLabel *title = makeLabel(m_title, kArifmetikaAssignTitleSize, 700, TextTone::Primary);
    title->setObjectName(QStringLiteral("assignSetTitle"));
    title->setWordWrap(true);
    body->addWidget(title);
    if (m_isOlympiad) {
        auto *info = new TintedCard;
        info->setObjectName(QStringLiteral("assignInfo"));
        auto *infoRow = new QHBoxLayout(info);
        infoRow->setContentsMargins(14, 12, 14, 12);
        infoRow->setSpacing(10);
        auto *icon = new IconView(AppIcon::Info, 20, TextTone::Accent, info);
        icon->setColor(AppAccent::violet);
        infoRow->addWidget(icon, 0, Qt::AlignTop);
        QLabel *text =
            makeLabel(QStringLiteral("Guruh tanlash ixtiyoriy — o'quvchilar keyingi ekrandan "
                                     "ulashiladigan havola orqali o'zlari qo'shiladi (maksimal 500 ta "
                                     "o'quvchi)"),
                      kArifmetikaAssignInfoSize, 400, TextTone::Secondary);
        text->setWordWrap(true);
        infoRow->addWidget(text, 1);
        body->addWidget(info);
    }

    // The layout already leaves 12 between items, so 20 - 12 = 8 more makes the gap between
    // sections.
    body->addSpacing(kArifmetikaAssignSectionGap - kArifmetikaAssignGap);
    body->addWidget(heading(QStringLiteral("Guruh tanlang") +
                            (m_isOlympiad ? QStringLiteral(" (ixtiyoriy)") : QString())));
    if (m_groups.isEmpty()) {
        QLabel *none =
            makeLabel(QStringLiteral("Sizda hali guruh yo'q — avval Jurnal bo'limidan guruh yarating."),
                      kArifmetikaAssignInfoSize, 400, TextTone::Secondary);
        none->setObjectName(QStringLiteral("assignNoGroups"));
        none->setWordWrap(true);
        body->addWidget(none);
    }
    for (const ArifmetikaGroupRow &group : std::as_const(m_groups))
        body->addWidget(groupCard(group));

    // This section appears once a group is chosen, and reads 0/0 while its pupils load because
    // selectGroup() has emptied both lists.
    if (m_groupId) {
        body->addSpacing(kArifmetikaAssignSectionGap - kArifmetikaAssignGap);
        auto *line = new QHBoxLayout;
        QLabel *count = heading(QStringLiteral("O'quvchilar (") + QString::number(chosenPupils().size()) +
                                QLatin1Char('/') + QString::number(m_pupils.size()) + QLatin1Char(')'));
        count->setObjectName(QStringLiteral("assignPupilCount"));
        line->addWidget(count, 1);
        if (!m_pupils.isEmpty()) {
            auto *all = new LinkButton;
            all->setObjectName(QStringLiteral("assignToggleAll"));
            all->setText(allChosen() ? QStringLiteral("Hammasini bekor qilish")
                                     : QStringLiteral("Hammasini tanlash"));
            all->setAccessibleName(all->text());
            connect(all, &QAbstractButton::clicked, this, [this] { toggleAll(); });
            line->addWidget(all);
        }
        body->addLayout(line);
        // Tested before the empty list, which would otherwise read as a group without pupils
        // during the wait.
        if (m_loadingPupils) {
            auto *ring = new ProgressRing(24, AppAccent::violet, m_content);
            ring->setObjectName(QStringLiteral("assignPupilsLoading"));
            body->addWidget(ring, 0, Qt::AlignHCenter);
        } else if (m_pupils.isEmpty()) {
            QLabel *none = makeLabel(QStringLiteral("Bu guruhda hali o'quvchi yo'q"),
                                     kArifmetikaAssignInfoSize, 400, TextTone::Secondary);
            none->setObjectName(QStringLiteral("assignNoPupils"));
            body->addWidget(none);
        } else {
            auto *list = new SurfaceCard;
            list->column()->setSpacing(0);
            for (qsizetype i = 0; i < m_pupils.size(); ++i) {
                const ArifmetikaPupilRow &pupil = m_pupils[i];
                auto *row = new CheckRow(pupil.fullName);
                // Ids name the rows; two pupils without one still get rows of their own.
                row->setObjectName(QStringLiteral("pupil_") +
                                   (pupil.studentId.isEmpty() ? QString::number(i) : pupil.studentId));
                row->setChecked(m_chosen.contains(pupil.studentId));
                // The click is tied to the pupil's id and not to the row's index, so it does not
                // depend on the list staying as it is.
                const QString id = pupil.studentId;
                connect(row, &QAbstractButton::clicked, this, [this, id] { toggleStudent(id); });
                list->column()->addWidget(row);
            }
            body->addWidget(list);
        }
    }

    body->addSpacing(kArifmetikaAssignSectionGap - kArifmetikaAssignGap);
    body->addWidget(heading(QStringLiteral("Chiqish turi")));
    for (const auto &[key, name, line] : arifmetikaAssignOutputTypes())
        body->addWidget(outputTypeOption(key, name, line));

    body->addSpacing(kArifmetikaAssignSectionGap - kArifmetikaAssignGap);
    auto *due = new OutlineButton;
    due->setObjectName(QStringLiteral("assignDueDate"));
    due->setIcon(AppIcon::Calendar);
    due->setText(m_dueDate ? dueText(*m_dueDate) : QStringLiteral("Muddat belgilash (ixtiyoriy)"));
    due->setAccessibleName(m_dueDate ? QStringLiteral("Muddat: ") + dueText(*m_dueDate)
                                     : QStringLiteral("Muddat belgilash (ixtiyoriy)"));
    connect(due, &QAbstractButton::clicked, this, [this] { (void)pickDueDate(); });
    body->addWidget(due);

    auto *main = new GradientButton;
    main->setObjectName(QStringLiteral("assignSubmit"));
    main->setText(m_isOlympiad ? QStringLiteral("Olimpiadani boshlash") : QStringLiteral("Vazifa berish"));
    main->setAccessibleName(main->text());
    main->setFill(AppAccent::violet);
    main->setBusy(m_submitting);
    // The button is disabled during a request, and assign() also returns at once while
    // m_submitting is set.
    main->setEnabled(!m_submitting);
    connect(main, &QAbstractButton::clicked, this, [this] { (void)assign(); });
    body->addWidget(main);

    // Shown now, not on the layout's next turn, so the page never flashes empty.
    m_content->show();
    // The control may be gone, like a row of the former group, or disabled, like the submit button
    // during a request; the focus is then not restored.
    if (!focused.isEmpty()) {
        if (auto *again = m_content->findChild<QWidget *>(focused); again && again->isEnabled())
            again->setFocus(Qt::TabFocusReason);
    }
}
