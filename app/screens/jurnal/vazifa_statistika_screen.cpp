/*
 * Shows the homework statistics of one assignment and lets the teacher reward or warn its pupils.
 * A fetch parses the figures and hands back a closure that stores them; buildContent then draws
 * the header, the three tabs and the pupil rows from that data plus the current tab, warn mode
 * flag and ticked ids. The widgets keep no lasting state: a click changes the screen's members and
 * rebuilds. Giving a star and sending warnings are coroutines that check after each wait that the
 * page still exists, and a finished run loads the figures again so the rows show the result.
 */
#include "screens/jurnal/vazifa_statistika_screen.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/journal_parts.h"
#include "screens/shared/screen_presence.h"
#include "services/api_service.h"
#include "services/errors.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/day_text.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <tuple>

#include <memory>

namespace {

// Used only for the message after a star was given; the other snack bars here use kLongSnackMs.
constexpr int kStarSnackMs = 2000;
constexpr int kVazifaStatistikaTileRadius = 14;
constexpr int kLeading = 36;
constexpr int kLeadingIcon = 20;
constexpr int kTickBox = 22;
constexpr int kStarButton = 40;
constexpr int kVazifaStatistikaTabHeight = 64;
constexpr int kVazifaStatistikaTabRadius = 14;
// Visible lines of the warning editor; its fixed height is worked out from this and the font's
// line spacing.
constexpr int kVazifaStatistikaMessageLines = 4;
constexpr double kVazifaStatistikaTitleSize = 17;
constexpr double kVazifaStatistikaNameSize = 14;
constexpr double kVazifaStatistikaLineSize = 12;
constexpr double kVazifaStatistikaChipTint = 0.10;
constexpr double kVazifaStatistikaChipSize = 11;
// Applied separately to the ring and to the glyph of a locked star.
constexpr double kLockOpacity = 0.45;
constexpr double kStarTint = 0.15;

// Prefills the warning editor. The teacher may change it, and what is sent is the editor's text at
// the moment of pressing, not this constant.
const QString kDefaultWarning =
    QStringLiteral("⚠️ Ogohlantirish!\n\nVazifalarni o'z vaqtida bajaring, aks holda "
                   "guruhdan chetlashtirilasiz!");

// Any value other than Completed or Pending gets the red of the missed tab, the same fallthrough
// as in tabStatus, so colour and rows stay in step.
QColor tabColor(int tab)
{
    return tab == VazifaStatistikaScreen::Completed ? AppAccent::green
           : tab == VazifaStatistikaScreen::Pending ? AppAccent::amber
                                                    : AppAccent::red;
}

// The status word is the filter passed to HomeworkStats::withStatus, so it has to equal the word
// the pupils' data carries; a differing spelling would leave the tab empty.
QString tabStatus(int tab)
{
    return tab == VazifaStatistikaScreen::Completed ? QStringLiteral("completed")
           : tab == VazifaStatistikaScreen::Pending ? QStringLiteral("pending")
                                                    : QStringLiteral("missed");
}

// "07.03.2026 18:05" in the value's own zone.
QString completionText(const DateTime &value)
{
    return twoDigits(value.day()) + QLatin1Char('.') + twoDigits(value.month()) + QLatin1Char('.') +
           QString::number(value.year()) + QLatin1Char(' ') + twoDigits(value.hour()) + QLatin1Char(':') +
           twoDigits(value.minute());
}

QLabel *miniChip(const QString &text, const QColor &color, QWidget *parent)
{
    return tintedChip(text, color, QStringLiteral("miniChip"), kVazifaStatistikaChipSize,
                      kVazifaStatistikaChipTint, parent);
}

// One of the three tabs: the count in bold over the label, filled with its colour when selected.
class StatTab : public QAbstractButton {
public:
    // Selection is fixed at construction and painting reads m_selected, not isChecked(). Another
    // tab becomes highlighted because selectTab rebuilds the row of tabs with new objects.
    StatTab(const QString &label, qint64 count, const QColor &color, bool selected, QWidget *parent)
        : QAbstractButton(parent), m_count(QString::number(count)), m_color(color), m_selected(selected)
    {
        setText(label);
        setAccessibleName(label + QStringLiteral(" ") + m_count);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kVazifaStatistikaTabHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCheckable(true);
        setChecked(selected);
    }
    QString count() const { return m_count; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(m_selected ? Qt::NoPen : QPen(colors.divider, 1));
        painter.setBrush(m_selected ? m_color : colors.card);
        painter.drawRoundedRect(box, kVazifaStatistikaTabRadius, kVazifaStatistikaTabRadius);
        // With a tab 64 high the box runs from 1 to 63, so the count gets y 9 to 36 and the label
        // y 32 to 55. The two strips overlap by 4 pixels, but each text is centred in its own
        // strip, around 22.5 and 43.5.
        const QRectF upper(box.left(), box.top() + 8, box.width(), box.height() / 2 - 4);
        const QRectF lower(box.left(), box.center().y(), box.width(), box.height() / 2 - 8);
        painter.setPen(m_selected ? AppAccent::white : m_color);
        painter.setFont(AppFonts::poppins(18, 700));
        painter.drawText(upper, Qt::AlignCenter, m_count);
        painter.setPen(m_selected ? AppAccent::white : colors.textSecondary);
        painter.setFont(AppFonts::poppins(12, 500));
        painter.drawText(lower, Qt::AlignCenter, text());
    }

private:
    QString m_count;
    QColor m_color;
    bool m_selected;
};

// The trailing star of a completed pupil: given, locked or ready to give.
class StarButton : public QAbstractButton {
public:
    // The glyph, the spoken name and the enabled state all derive from the state given here, and
    // both locked states share the padlock.
    StarButton(HomeworkStatPupil::Star state, QWidget *parent) : QAbstractButton(parent), m_state(state)
    {
        setFixedSize(kStarButton, kStarButton);
        setText(state == HomeworkStatPupil::Star::Given       ? QStringLiteral("⭐")
                : state == HomeworkStatPupil::Star::Available ? QStringLiteral("☆")
                                                              : QStringLiteral("🔒"));
        setAccessibleName(state == HomeworkStatPupil::Star::Available ? QStringLiteral("Yulduzcha berish")
                          : state == HomeworkStatPupil::Star::Given   ? QStringLiteral("Yulduzcha berilgan")
                                                                      : QStringLiteral("Yulduzcha yopiq"));
        // Only a star already given is disabled. Locked stars stay clickable on purpose of the
        // click handler in buildContent, which answers them with the reason for the lock.
        setEnabled(state != HomeworkStatPupil::Star::Given);
        setCursor(Qt::PointingHandCursor);
    }
    HomeworkStatPupil::Star state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        // The two locks look alike here; they differ only in the message shown on a click.
        const bool locked = m_state == HomeworkStatPupil::Star::LockedContent ||
                            m_state == HomeworkStatPupil::Star::LockedToday;
        if (m_state == HomeworkStatPupil::Star::Given) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::amber, kStarTint));
        } else {
            painter.setPen(QPen(AppAccent::withOpacity(AppAccent::amber, locked ? kLockOpacity : 1.0), 1.5));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawEllipse(box);
        // The ring above has its own alpha in the pen colour, so the painter's opacity is lowered
        // only now, for the glyph. Setting it earlier would dim a locked ring twice, to about 0.2
        // instead of 0.45.
        painter.setOpacity(locked ? kLockOpacity : 1.0);
        painter.setPen(AppAccent::amber);
        painter.setFont(AppFonts::poppins(16, 600));
        painter.drawText(box, Qt::AlignCenter, text());
    }

private:
    HomeworkStatPupil::Star m_state;
};

// The square tick of warn mode.
class TickBox : public QWidget {
public:
    // It handles no mouse events, and QWidget ignores presses by default, so a press on the box
    // reaches the PupilRow around it and toggles the pupil there.
    TickBox(bool ticked, QWidget *parent) : QWidget(parent), m_ticked(ticked)
    {
        setFixedSize(kTickBox, kTickBox);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(m_ticked ? AppAccent::amber : appColors(this).divider, 2));
        painter.setBrush(m_ticked ? QBrush(AppAccent::amber) : Qt::NoBrush);
        painter.drawRoundedRect(box, 5, 5);
        if (m_ticked)
            paintIcon(painter, AppIcon::Check, box.adjusted(3, 3, -3, -3), AppAccent::white, true);
    }

private:
    bool m_ticked;
};

// One pupil row; in warn mode a press ticks or unticks it.
class PupilRow : public QAbstractButton {
public:
    // Lays out the lead, the texts and the chips once from the given pupil. The row does not
    // follow later changes: a tick shows because toggleTicked rebuilds the list with `ticked`
    // computed anew. Outside selecting mode the row is not checkable and buildContent connects
    // nothing to its click.
    PupilRow(const HomeworkStatPupil &pupil, bool completedTab, bool selecting, bool ticked, QWidget *parent)
        : QAbstractButton(parent), m_completedTab(completedTab), m_ticked(ticked)
    {
        // The pupil's id makes the object name distinct per pupil, so a particular row can be
        // looked up by name.
        setObjectName(QStringLiteral("statPupil_") + pupil.studentId);
        setAccessibleName(pupil.studentName);
        setCheckable(selecting);
        setChecked(ticked);
        if (selecting)
            setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(12);
        // The tick box takes the place of the status icon, so a row has one or the other at its
        // left edge.
        if (selecting) {
            row->addWidget(new TickBox(ticked, this), 0, Qt::AlignTop);
        } else {
            auto *lead = new IconView(completedTab ? AppIcon::CheckCircle : AppIcon::Hourglass, kLeadingIcon,
                                      TextTone::Primary, this);
            lead->setColor(completedTab ? AppAccent::green : AppAccent::red);
            lead->setFixedSize(kLeading, kLeading);
            row->addWidget(lead, 0, Qt::AlignTop);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(plainLabel(pupil.studentName, QStringLiteral("statPupilName"),
                                    kVazifaStatistikaNameSize, 700, this));
        // An empty phone adds no label, so the row has no blank line.
        if (!pupil.phone.isEmpty()) {
            auto *phone = plainLabel(pupil.phone, QStringLiteral("statPupilPhone"), kVazifaStatistikaLineSize,
                                     400, this);
            setTextTone(phone, TextTone::Secondary);
            texts->addWidget(phone);
        }
        auto *chips = new QHBoxLayout;
        chips->setSpacing(6);
        QStringList chipTexts;
        // Each chip goes through this lambda so that the visible chips and the list stored in the
        // "chips" property stay the same, in the same order.
        auto add = [&](const QString &text, const QColor &color) {
            chips->addWidget(miniChip(text, color, this));
            chipTexts << text;
        };
        // Whether the homework was opened is shown only on the pending and missed tabs.
        if (!completedTab)
            add(pupil.opened ? QStringLiteral("Ko'rilgan") : QStringLiteral("Ko'rilmagan"),
                pupil.opened ? AppAccent::violet : appColors(parent).textHint);
        // The test is for a value being present, not for it being non-zero: a pupil at 0 gets
        // "Video 0%", one without a figure gets no chip. The test result below works the same way.
        if (pupil.videoPercent)
            add(QStringLiteral("Video ") + QString::number(*pupil.videoPercent) + QLatin1Char('%'),
                AppAccent::violet);
        if (pupil.testPercent)
            add(QStringLiteral("Test ") + QString::number(*pupil.testPercent) + QLatin1Char('%'),
                AppAccent::purple);
        // The balance is shown even when it is zero. Only a negative one turns red, so 0 is amber
        // and -2 is red.
        add(QStringLiteral("⭐ ") + QString::number(pupil.starBalance),
            pupil.starBalance < 0 ? AppAccent::red : AppAccent::amber);
        if (pupil.warningSent)
            add(QStringLiteral("⚠️ Ogohlantirilgan"), AppAccent::amber);
        chips->addStretch();
        // A dynamic property makes the chip texts readable from outside, since this class is local
        // to the file and offers no getter for them.
        setProperty("chips", chipTexts);
        texts->addLayout(chips);
        if (pupil.completedAt) {
            auto *done = plainLabel(completionText(*pupil.completedAt), QStringLiteral("statPupilDone"),
                                    kVazifaStatistikaLineSize, 400, this);
            setTextTone(done, TextTone::Hint);
            texts->addWidget(done);
        }
        row->addLayout(texts, 1);
    }

    // Appends after the texts, which have stretch 1, so the widget ends up at the right edge. The
    // cast holds because the constructor installs a QHBoxLayout as the row's layout; changing that
    // layout type means changing this too.
    void addTrailing(QWidget *widget)
    {
        static_cast<QHBoxLayout *>(layout())->addWidget(widget, 0, Qt::AlignVCenter);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The completed tab decides first, then the tick. Pending and unticked missed rows
        // therefore both end up red.
        const QColor border = m_completedTab ? AppAccent::green
                              : m_ticked     ? AppAccent::amber
                                             : AppAccent::red;
        // A ticked row gets a solid line of width 2, the others a line of width 1 at 35 percent
        // opacity, so the tick is also visible at the row's edge.
        painter.setPen(QPen(AppAccent::withOpacity(border, m_ticked ? 1.0 : 0.35), m_ticked ? 2 : 1));
        painter.setBrush(appColors(this).card);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kVazifaStatistikaTileRadius,
                                kVazifaStatistikaTileRadius);
    }

private:
    bool m_completedTab;
    bool m_ticked;
};

} // namespace

VazifaStatistikaScreen::VazifaStatistikaScreen(Vazifa vazifa, QWidget *parent)
    : StatisticsPage(QStringLiteral("VazifaStatistikaScreen"), kMaxWidth, false, parent),
      m_vazifa(std::move(vazifa))
{
    // While the base constructor runs, a virtual call cannot reach this class's override, so the
    // title has to be set from here.
    retranslate();
}

// Rethrows the stored exception to sort it by type. An ApiException gives its message unchanged;
// anything else goes through the global errorText, with every "Exception: " cut out of the result.
// The pointer must not be null, because rethrowing a null one is undefined behaviour.
QString VazifaStatistikaScreen::errMsg(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.message();
    } catch (...) {
        return ::errorText(std::current_exception()).remove(QStringLiteral("Exception: "));
    }
}

void VazifaStatistikaScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Vazifa statistikasi"), QStringLiteral("Task statistics")));
    StatisticsPage::retranslate();
}

// Request and parsing happen here, while m_data changes only when the returned closure is run. If
// the request or the parsing throws, no closure is produced and the figures held so far stay as
// they were.
Task<std::function<void()>> VazifaStatistikaScreen::fetch(ApiService &api)
{
    HomeworkStats stats = HomeworkStats::fromJson(co_await api.getHomeworkStats(m_vazifa.id));
    co_return [this, stats] { m_data = stats; };
}

// Leaves warn mode and drops the ticks even when the current tab is pressed again, so a selection
// never carries over from one visit of the missed tab to the next.
void VazifaStatistikaScreen::selectTab(int tab)
{
    m_tab = tab;
    m_warnMode = false;
    m_selection.clear();
    rebuild();
}

// removeOne reports whether the id was there, so one call both unticks and tells whether to tick.
// The list thus holds no duplicates and keeps the order of ticking: from [a, b], toggling a gives
// [b], and toggling it again gives [b, a]. Warnings are later sent in this order.
void VazifaStatistikaScreen::toggleTicked(const QString &studentId)
{
    if (!m_selection.removeOne(studentId))
        m_selection.append(studentId);
    rebuild();
}

QString VazifaStatistikaScreen::emptyCategory() const
{
    return m_tab == Completed ? QStringLiteral("Hali hech kim bajarmagan")
           : m_tab == Pending ? QStringLiteral("Bajarmoqchilar yo'q")
                              : QStringLiteral("Muddati o'tgan bajarmaganlar yo'q");
}

// Needs m_data to be set, since it is dereferenced at once. Tab, warn mode and ticks are read from
// the screen's members, so whatever changes one of them has to call rebuild() for it to show.
void VazifaStatistikaScreen::buildContent(QVBoxLayout *column)
{
    const HomeworkStats &data = *m_data;
    QWidget *content = column->parentWidget();

    auto *header = new GradientCard(content);
    header->setObjectName(QStringLiteral("vazifaStatHeader"));
    // The name from the statistics wins; the one in the assignment the page was opened with is
    // used only when the statistics carry none.
    auto *title = plainLabel(data.contentName.value_or(m_vazifa.contentName),
                             QStringLiteral("vazifaStatTitle"), kVazifaStatistikaTitleSize, 700, header);
    title->setWordWrap(true);
    // Limits the wrapped title to two lines: at a line spacing of 25 the maximum is 52 pixels.
    // Further lines are cut off rather than pushing the figures down.
    title->setMaximumHeight(title->fontMetrics().lineSpacing() * 2 + 2);
    setTextTone(title, TextTone::White);
    header->column()->addWidget(title);
    auto *figures = new QHBoxLayout;
    figures->setSpacing(8);
    // The total is passed without a colour, while the other three use the colours of their tabs.
    const QList<std::tuple<qint64, QString, std::optional<QColor>>> chips{
        {data.totalStudents, QStringLiteral("Jami"), std::nullopt},
        {data.completedCount, QStringLiteral("Bajardi"), AppAccent::green},
        {data.pendingCount, QStringLiteral("Bajarmoqchi"), AppAccent::amber},
        {data.missedCount, QStringLiteral("Bajarmadi"), AppAccent::red}};
    for (const auto &[value, label, color] : chips) {
        auto *figure = new FigureBox(QString::number(value), label, color, header);
        figure->setObjectName(QStringLiteral("statChip"));
        figures->addWidget(figure, 1);
    }
    header->column()->addLayout(figures);
    column->addWidget(header);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    const QList<std::pair<QString, qint64>> tabFigures{{QStringLiteral("Bajardi"), data.completedCount},
                                                       {QStringLiteral("Bajarmoqchi"), data.pendingCount},
                                                       {QStringLiteral("Bajarmadi"), data.missedCount}};
    // The position in tabFigures doubles as the tab number passed to tabColor and selectTab. The
    // list must therefore stay in the numbering of Completed, Pending and Missed, or a label would
    // open another tab's pupils.
    for (int i = 0; i < int(tabFigures.size()); ++i) {
        auto *tab = new StatTab(tabFigures[i].first, tabFigures[i].second, tabColor(i), i == m_tab, content);
        tab->setObjectName(QStringLiteral("statTab_%1").arg(i));
        connect(tab, &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
        tabs->addWidget(tab, 1);
    }
    column->addLayout(tabs);

    const QList<HomeworkStatPupil> shown = data.withStatus(tabStatus(m_tab));
    // Both conditions are needed: only missed pupils can be warned, so rows on the other tabs
    // never become tickable.
    const bool selecting = m_tab == Missed && m_warnMode;
    // With no missed pupils there is nobody to warn, so neither the warn button nor the cancel and
    // send pair is built.
    if (m_tab == Missed && !data.withStatus(QStringLiteral("missed")).isEmpty()) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        if (!m_warnMode) {
            auto *warn = new OutlineButton(content);
            warn->setObjectName(QStringLiteral("btn_ogohlantir"));
            warn->setColor(AppAccent::amber);
            warn->setIcon(AppIcon::WarningAmber);
            warn->setText(QStringLiteral("Ogohlantir"));
            warn->setAccessibleName(warn->text());
            warn->setFixedWidth(180);
            // Entering warn mode starts with nothing ticked, so the send button first reads
            // "Yuborish (0)" and is disabled.
            connect(warn, &QAbstractButton::clicked, this, [this] {
                m_warnMode = true;
                m_selection.clear();
                rebuild();
            });
            buttons->addWidget(warn);
        } else {
            auto *cancel = new OutlineButton(content);
            cancel->setObjectName(QStringLiteral("btn_bekor"));
            cancel->setText(tr2(this, QStringLiteral("Bekor qilish"), QStringLiteral("Cancel")));
            cancel->setAccessibleName(cancel->text());
            cancel->setColor(appColors(this).textSecondary);
            cancel->setFixedWidth(160);
            connect(cancel, &QAbstractButton::clicked, this, [this] {
                m_warnMode = false;
                m_selection.clear();
                rebuild();
            });
            buttons->addWidget(cancel);
            auto *send = new GradientButton(content);
            send->setObjectName(QStringLiteral("btn_yuborish"));
            send->setFill(AppAccent::amber);
            send->setIdleFill(AppAccent::idleGrey);
            send->setIcon(AppIcon::Send);
            // The count is fixed into the text here and stays right because each tick rebuilds the
            // whole content: two ticked pupils give "Yuborish (2)".
            send->setText(QStringLiteral("Yuborish (") + QString::number(m_selection.size()) +
                          QLatin1Char(')'));
            send->setAccessibleName(send->text());
            send->setEnabled(!m_selection.isEmpty());
            send->setFixedWidth(180);
            connect(send, &QAbstractButton::clicked, this, [this] { showWarningDialog(); });
            buttons->addWidget(send);
        }
        column->addLayout(buttons);
    }

    // An empty list shows only the placeholder, and the loop below then adds no rows.
    if (shown.isEmpty()) {
        auto *empty = new EmptyState(AppIcon::People, content);
        empty->setObjectName(QStringLiteral("vazifaStatEmpty"));
        empty->setTitle(emptyCategory());
        column->addWidget(empty);
    }
    for (const HomeworkStatPupil &pupil : shown) {
        const bool ticked = selecting && m_selection.contains(pupil.studentId);
        auto *row = new PupilRow(pupil, m_tab == Completed, selecting, ticked, content);
        // The id is copied into the handler because `pupil` refers into the local list `shown`,
        // which is gone by the time of a click.
        if (selecting)
            connect(row, &QAbstractButton::clicked, this, [this, id = pupil.studentId] { toggleTicked(id); });
        const HomeworkStatPupil::Star star = pupil.star();
        // Stars belong to the completed tab alone, and a Hidden state leaves the row without a
        // button.
        if (m_tab == Completed && star != HomeworkStatPupil::Star::Hidden) {
            auto *button = new StarButton(star, row);
            button->setObjectName(QStringLiteral("statStar"));
            // Pupil and state are captured by value so they outlive this loop. The locked states
            // only explain themselves and send nothing; Available starts giveStar. Given has no
            // branch, as its button is disabled and emits no click.
            connect(button, &QAbstractButton::clicked, this, [this, pupil, star] {
                if (star == HomeworkStatPupil::Star::LockedContent)
                    showSnackBar(this, QStringLiteral("Bu kontent uchun yulduzcha avval berilgan"),
                                 AppAccent::amber, kLongSnackMs);
                else if (star == HomeworkStatPupil::Star::LockedToday)
                    showSnackBar(this, QStringLiteral("Bugun bu o'quvchiga yulduzcha berilgan"),
                                 AppAccent::amber, kLongSnackMs);
                else if (star == HomeworkStatPupil::Star::Available)
                    giveStar(pupil);
            });
            row->addTrailing(button);
        }
        column->addWidget(row);
    }
}

// The pupil is taken by value because the coroutine goes on after its caller has returned, when a
// reference could dangle. A star already given, or no bound ApiService, ends it before any
// request.
Task<> VazifaStatistikaScreen::giveStar(HomeworkStatPupil pupil)
{
    QPointer<VazifaStatistikaScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (pupil.starGiven || !api)
        co_return;
    try {
        co_await api->giveAssignmentStar(m_vazifa.id, pupil.studentId);
        // The page may have been left or destroyed during the request, so nothing of it is touched
        // before this check; the failure path repeats it.
        if (!isStillShown(self))
            co_return;
        showSnackBar(self, QStringLiteral("⭐ ") + pupil.studentName + QStringLiteral(" ga yulduz berildi!"),
                     AppAccent::amber, kStarSnackMs);
    } catch (...) {
        if (!isStillShown(self))
            co_return;
        showSnackBar(self, errMsg(std::current_exception()), AppAccent::red, kLongSnackMs);
    }
    // Reached after success and after failure alike. The row's star comes from the loaded figures,
    // so only a new load can turn it into a given one, and after an error it brings the row in
    // line with the server.
    self->load();
}

// Opens the sheet for the warning text and ends when the sheet is closed. It does nothing without
// ticked pupils, loaded figures or an ApiService. The sending itself runs in the button's handler,
// which shares m_selection with the page behind the sheet.
Task<> VazifaStatistikaScreen::showWarningDialog()
{
    QPointer<VazifaStatistikaScreen> self(this);
    ApiService *api = bound<ApiService>();
    if (m_selection.isEmpty() || !m_data || !api)
        co_return;
    // Reads the selection on every call, so the same lambda serves the first text and the shorter
    // one after a partly failed run. Names follow the order of the loaded pupils, not that of
    // ticking. It dereferences `self` unchecked, so callers must make sure first that the page
    // exists.
    auto recipients = [self] {
        QStringList names;
        for (const HomeworkStatPupil &pupil : self->m_data->students)
            if (self->m_selection.contains(pupil.studentId))
                names << pupil.studentName;
        return QStringLiteral("Kimga: ") + names.join(QStringLiteral(", "));
    };
    auto *sheet = new BottomSheet(this, QStringLiteral("⚠️ Ogohlantirish yuborish"));
    sheet->setObjectName(QStringLiteral("warnSheet"));
    // The sheet can be closed while warnings are still going out, so the handler works with this
    // guarded pointer instead of the raw one.
    QPointer<BottomSheet> alive(sheet);
    auto *to = plainLabel(recipients(), QStringLiteral("warnRecipients"), 13, 500, sheet->card());
    to->setWordWrap(true);
    setTextTone(to, TextTone::Secondary);
    sheet->addRow(to);
    auto *message = new QPlainTextEdit(sheet->card());
    message->setObjectName(QStringLiteral("warnMessage"));
    message->setPlainText(kDefaultWarning);
    message->setPlaceholderText(
        tr2(this, QStringLiteral("Xabar matni..."), QStringLiteral("Message text...")));
    message->setAccessibleName(message->placeholderText());
    message->setFont(AppFonts::poppins(14));
    // Tab moves on to the send button instead of putting a tab character into the message.
    message->setTabChangesFocus(true);
    message->setFixedHeight(message->fontMetrics().lineSpacing() * kVazifaStatistikaMessageLines + 24);
    sheet->addRow(message);
    auto *send = new GradientButton(sheet->card());
    send->setObjectName(QStringLiteral("warnSend"));
    send->setFill(AppAccent::amber);
    send->setIcon(AppIcon::Send);
    send->setText(QStringLiteral("Yuborish"));
    send->setAccessibleName(send->text());
    sheet->addRow(send);
    const QString homeworkId = m_vazifa.id;
    // With the sheet as context object the connection ends when the sheet is destroyed.
    connect(send, &QAbstractButton::clicked, sheet, [=]() {
        // The coroutine lambda captures nothing and gets everything as parameters by value.
        // Parameters are copied into the coroutine frame, whereas captures would live in the
        // lambda object, which is gone after the first suspension.
        [](QPointer<VazifaStatistikaScreen> self, QPointer<BottomSheet> sheet, QPointer<QLabel> to,
           QPointer<GradientButton> send, ApiService *api, QString homeworkId, QString text,
           std::function<QString()> recipients) -> Task<> {
            text = text.trimmed();
            // A message of blanks only is empty after trimming and is not sent. The busy check
            // stops a second press from starting a parallel run that would warn the same pupils
            // again.
            if (text.isEmpty() || !self || self->m_selection.isEmpty() || send->isBusy())
                co_return;
            send->setBusy(true);
            send->setText(QStringLiteral("Yuklanmoqda..."));
            // The loop iterates over a copy because each success removes an id from m_selection,
            // which must not change under its own iteration.
            const QStringList ids = self->m_selection;
            for (const QString &id : ids) {
                try {
                    // One request at a time, and the first failure ends the run. With [a, b, c]
                    // ticked and b failing, a has been warned and [b, c] stay ticked for the next
                    // try.
                    co_await api->warnAssignmentStudent(homeworkId, id, text);
                } catch (...) {
                    const QString error = errMsg(std::current_exception());
                    if (!self)
                        co_return;
                    // The button lives on the sheet's card, so it may be touched only while the
                    // sheet does.
                    if (sheet && !sheet->isClosed()) {
                        send->setBusy(false);
                        send->setText(QStringLiteral("Yuborish"));
                        showSnackBar(self, error, AppAccent::red, kLongSnackMs);
                    }
                    // Those warned already are not warned twice on the next try.
                    self->rebuild();
                    // The label gets its own guard, and by now recipients() leaves out the pupils
                    // already warned.
                    if (to)
                        to->setText(recipients());
                    co_return;
                }
                // Only the page is checked between requests, not the sheet: closing the sheet does
                // not end the loop.
                if (!self)
                    co_return;
                // Removed only after its request succeeded, so the selection holds exactly the
                // pupils still to be warned.
                self->m_selection.removeOne(id);
            }
            if (sheet)
                sheet->close();
            if (!isStillShown(self))
                co_return;
            // The loop has already taken out the ids it sent; this also drops any ticked in the
            // meantime, so warn mode ends with an empty selection.
            self->m_selection.clear();
            self->m_warnMode = false;
            showSnackBar(self, QStringLiteral("Ogohlantirish yuborildi"), AppAccent::amber, kLongSnackMs);
            // The "⚠️ Ogohlantirilgan" chip depends on warningSent in the figures, so it can
            // appear only after a new load.
            self->load();
        }(self, alive, to, send, api, homeworkId, message->toPlainText(), recipients);
    });
    co_await sheet->exec();
}
