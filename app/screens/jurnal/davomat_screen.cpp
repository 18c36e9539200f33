/*
 * Draws a group's attendance as a grid of pupils by days and lets marks be picked, saved and
 * exported. The page shows m_current, a copy of the group that refresh() takes from GuruhState and
 * rebuild() turns into widgets; cells are made column by column as the days scroll into sight. A
 * tapped cell opens the mark sheet, the answer goes into the store, and its date joins m_changed
 * until save() succeeds. That list also enables the save button and makes mayLeave() ask before
 * the page closes. The longer actions are coroutines, which check through a QPointer that the page
 * still exists after waiting.
 */
#include "screens/jurnal/davomat_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/jurnal/davomat_arxiv_screen.h"
#include "screens/jurnal/journal_parts.h"
#include "services/api_service.h"
#include "state/guruh_state.h"
#include "theme/app_colors.h"
#include "utils/davomat_export.h"
#include "utils/day_text.h"
#include "utils/export_format.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/date_pickers.h"
#include "widgets/dialogs.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int kDavomatActionIcon = 22;
constexpr int kDavomatCardRadius = 16;
// Shared by the left HeaderCell and NameCell so that the number heading stands over the numbers.
// The name text starts 4 pixels further on, at x = 32.
constexpr int kDavomatNumberWidth = 28;
constexpr double kCellText = 15;
constexpr double kHeaderText = 13;
constexpr double kWeekdayText = 11;
constexpr double kNameText = 13;
// An opacity from 0 to 1, laid over the card behind the header text.
constexpr double kHeaderTint = 0.10;
constexpr int kDavomatChipHeight = 44;
constexpr int kDavomatChipRadius = 12;
constexpr int kDavomatSwatch = 14;
constexpr double kDavomatChipTint = 0.14;
constexpr double kDavomatChipText = 14;
constexpr int kDavomatSheetGap = 12;
// Limits of the date pickers. exportRange() widens them when the group already has a day outside,
// so they bound what can be added, not what can be exported.
const QDate kDavomatFirstAllowed(2020, 1, 1);
const QDate kDavomatLastAllowed(2100, 1, 1);

// The mark as one string, presence and task together; parseDavomatMark() splits it. An empty
// string stands for no mark, and buildShownColumns() then leaves it out of the cell's accessible
// name.
QString markOf(const Guruh &group, const QString &studentId, const QString &date)
{
    return group.attendance.value(studentId).value(date);
}

// A tinted header cell of the grid.
class HeaderCell : public QWidget {
public:
    // With left set, the cell heads the name column and puts top and bottom side by side, over the
    // numbers and the names. Otherwise top is drawn above bottom, as the date over its weekday.
    HeaderCell(QString top, QString bottom, bool left, QWidget *parent)
        : QWidget(parent), m_top(std::move(top)), m_bottom(std::move(bottom)), m_left(left)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const AppColorScheme &colors = appColors(this);
        painter.fillRect(rect(), AppAccent::withOpacity(AppAccent::violet, kHeaderTint));
        painter.setPen(QPen(colors.divider, 1));
        // Each cell draws just its bottom and right edges. The neighbours supply the other two, so
        // the lines between cells stay one pixel wide.
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
        painter.drawLine(rect().topRight(), rect().bottomRight());
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(kHeaderText, 700));
        if (m_left) {
            painter.drawText(QRect(0, 0, kDavomatNumberWidth, height()), Qt::AlignCenter, m_top);
            painter.drawText(rect().adjusted(kDavomatNumberWidth + 4, 0, 0, 0),
                             Qt::AlignLeft | Qt::AlignVCenter, m_bottom);
            return;
        }
        // The two text boxes meet at height / 2 + 2. With a height of 60 the upper one covers 6 to
        // 32 and the lower one 32 to 56, so the date sits directly on top of the weekday.
        const QRect upper(0, 6, width(), height() / 2 - 4);
        painter.drawText(upper, Qt::AlignHCenter | Qt::AlignBottom, m_top);
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(kWeekdayText, 500));
        painter.drawText(QRect(0, height() / 2 + 2, width(), height() / 2 - 6),
                         Qt::AlignHCenter | Qt::AlignTop, m_bottom);
    }

private:
    QString m_top;
    QString m_bottom;
    bool m_left;
};

// A pupil's number and name, cut after two lines.
class NameCell : public QWidget {
public:
    NameCell(int number, QString name, QWidget *parent)
        : QWidget(parent), m_number(number), m_name(std::move(name))
    {
        // The painted name can be cut short, so the full one stays reachable through the tooltip
        // and the accessible name.
        setAccessibleName(m_name);
        setToolTip(m_name);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const AppColorScheme &colors = appColors(this);
        painter.setPen(QPen(colors.divider, 1));
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
        painter.drawLine(rect().topRight(), rect().bottomRight());
        painter.setPen(colors.textSecondary);
        painter.setFont(AppFonts::poppins(kNameText, 600));
        painter.drawText(QRect(0, 0, kDavomatNumberWidth, height()), Qt::AlignCenter,
                         QString::number(m_number));
        painter.setPen(colors.textPrimary);
        painter.setFont(AppFonts::poppins(kNameText, 500));
        // The left edge must match the offset used by the left HeaderCell, or the names would not
        // line up under their heading.
        const QRect box = rect().adjusted(kDavomatNumberWidth + 4, 4, -6, -4);
        const QFontMetrics metrics(painter.font());
        // Two lines at most: the second ends in an ellipsis when the name goes on.
        QString first = m_name, second;
        // Looks for the longest start that fits, stepping back to the previous space, or by one
        // character when no space is left. For "Abdullayeva Gulnora" cut goes from 19 to 11, the
        // first line becomes "Abdullayeva" and the second "Gulnora". If the first word alone is
        // too wide, cut goes on to 10, 9 and so on.
        if (metrics.horizontalAdvance(m_name) > box.width()) {
            qsizetype cut = m_name.size();
            while (cut > 0 && metrics.horizontalAdvance(m_name.left(cut)) > box.width())
                cut = m_name.lastIndexOf(QLatin1Char(' '), cut - 1) > 0
                          ? m_name.lastIndexOf(QLatin1Char(' '), cut - 1)
                          : cut - 1;
            // At least one character is kept on the first line even when the box is too narrow for
            // it, so first is never empty for a name that has text.
            first = m_name.left(std::max<qsizetype>(cut, 1));
            second = metrics.elidedText(m_name.mid(first.size()).trimmed(), Qt::ElideRight, box.width());
        }
        const int line = metrics.height();
        // Centres one or two lines as a block. In a box 40 high with lines of 18, a single line
        // starts 11 below the top of the box and a pair starts 2 below it.
        const int top = box.top() + (box.height() - line * (second.isEmpty() ? 1 : 2)) / 2;
        painter.drawText(QRect(box.left(), top, box.width(), line), Qt::AlignLeft | Qt::AlignVCenter, first);
        if (!second.isEmpty())
            painter.drawText(QRect(box.left(), top + line, box.width(), line),
                             Qt::AlignLeft | Qt::AlignVCenter, second);
    }

private:
    int m_number;
    QString m_name;
};

// One pupil on one day: the presence code, bold, on the task's colour.
class MarkCell : public QAbstractButton {
public:
    // Splits the mark once, at creation: the presence part becomes the button's text and the task
    // part its fill. The cell has no setter for the mark, so a changed mark needs a new cell,
    // which rebuild() provides.
    MarkCell(const QString &mark, const QString &accessible, QWidget *parent)
        : QAbstractButton(parent), m_mark(mark)
    {
        const auto [presence, task] = parseDavomatMark(mark);
        setText(presence);
        m_fill = davomatTaskColor(task);
        setAccessibleName(accessible);
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint the cell when the pointer enters or leaves. paintEvent() reads
        // underMouse(), and without a repaint the hover tint could appear late or stay behind.
        setAttribute(Qt::WA_Hover);
    }
    const QString &mark() const { return m_mark; }
    std::optional<QColor> fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const AppColorScheme &colors = appColors(this);
        // The task colour goes first, so a filled cell shows no hover tint that would blur the
        // meaning of its colour.
        if (m_fill)
            painter.fillRect(rect(), *m_fill);
        else if (underMouse())
            painter.fillRect(rect(), AppAccent::withOpacity(colors.textHint, 0.10));
        painter.setPen(QPen(colors.divider, 1));
        painter.drawLine(rect().bottomLeft(), rect().bottomRight());
        painter.drawLine(rect().topRight(), rect().bottomRight());
        // The fill is chosen from the task code without regard to the colour scheme, so the text
        // over it is always black. Cells without a fill follow the scheme.
        painter.setPen(m_fill ? AppAccent::black : colors.textPrimary);
        painter.setFont(AppFonts::poppins(kCellText, 700));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QString m_mark;
    std::optional<QColor> m_fill;
};

// The card around the grid.
class GridCard : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(appColors(this).divider, 1));
        painter.setBrush(appColors(this).card);
        // A one-pixel pen is centred on its path. Moving the path in by half a pixel keeps the
        // whole outline inside the widget and on whole pixels.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kDavomatCardRadius,
                                kDavomatCardRadius);
    }
};

// A choice of the mark sheet: tinted and outlined in its colour when chosen, with a check mark.
class PickChip : public QAbstractButton {
public:
    PickChip(const QString &label, const QColor &color, std::optional<QColor> swatch, QWidget *parent)
        : QAbstractButton(parent), m_color(color), m_swatch(swatch)
    {
        setText(label);
        setAccessibleName(label);
        // A checkable button flips its own state before clicked is sent. The handler in
        // pickDavomatMark() therefore sets the state of the whole column again rather than relying
        // on the flip.
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kDavomatChipHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // The inset leaves room for the 1.5 pixel outline of a checked chip, which reaches 0.75
        // beyond the path.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(QPen(isChecked() ? m_color : colors.divider, isChecked() ? 1.5 : 1));
        painter.setBrush(isChecked() ? AppAccent::withOpacity(m_color, kDavomatChipTint)
                                     : QColor(Qt::transparent));
        painter.drawRoundedRect(box, kDavomatChipRadius, kDavomatChipRadius);
        double x = 12;
        if (m_swatch) {
            painter.setPen(QPen(colors.divider, 1));
            painter.setBrush(*m_swatch);
            painter.drawRoundedRect(
                QRectF(x, (height() - kDavomatSwatch) / 2.0, kDavomatSwatch, kDavomatSwatch), 3, 3);
            // With a swatch the label starts at 12 + 14 + 8 = 34 instead of 12.
            x += kDavomatSwatch + 8;
        }
        double right = width() - 10;
        if (isChecked()) {
            paintIcon(painter, AppIcon::Check, QRectF(width() - 28, (height() - 18) / 2.0, 18, 18), m_color);
            // The check mark begins at width - 28 and the label box now ends at width - 32, so a
            // long label cannot run into it.
            right -= 22;
        }
        painter.setPen(isChecked() ? m_color : colors.textPrimary);
        painter.setFont(AppFonts::poppins(kDavomatChipText, isChecked() ? 700 : 500));
        painter.drawText(QRectF(x, 0, right - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }

private:
    QColor m_color;
    std::optional<QColor> m_swatch;
};

// A dialog with a title, a text and one action that closes it.
Task<> showNotice(QWidget *anchor, QString title, QString text, QString action)
{
    ModalLayer *layer = newDialogLayer(anchor);
    layer->setObjectName(QStringLiteral("NoticeDialog"));
    auto *heading = new TextLabel(title, layer->card());
    heading->setObjectName(QStringLiteral("dialogTitle"));
    heading->setTextFormat(Qt::PlainText);
    AppTextStyles::apply(heading, TextStyleName::Heading2);
    auto *body = new TextLabel(text, layer->card());
    body->setObjectName(QStringLiteral("dialogText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    AppTextStyles::apply(body, TextStyleName::Body1);
    setTextTone(body, TextTone::Secondary);
    layer->cardLayout()->addWidget(heading);
    layer->cardLayout()->addWidget(body);
    auto *actions = new QHBoxLayout;
    actions->addStretch();
    auto *close = new DialogAction(action, false, layer->card());
    close->setObjectName(QStringLiteral("noticeClose"));
    actions->addWidget(close);
    layer->cardLayout()->addLayout(actions);
    QObject::connect(close, &QPushButton::clicked, layer, [layer] { layer->close(); });
    co_await layer->exec();
}

} // namespace

// Resolves to nothing when the sheet closes without OK, and to a pair when OK is pressed. A pair
// of two empty strings is a real answer, the wish to clear the mark, so callers must not treat it
// like a dismissal.
Task<std::optional<std::pair<QString, QString>>> pickDavomatMark(QPointer<QWidget> anchor, QString presence,
                                                                 QString task)
{
    if (!anchor)
        co_return std::nullopt;
    auto *sheet = new BottomSheet(anchor, QStringLiteral("Belgini tanlang"));
    sheet->setObjectName(QStringLiteral("MarkPicker"));
    // The working choice, changed with every tap. It is shared because the chip handlers, the OK
    // handler and this coroutine all use it, and each holder keeps it alive.
    auto chosen = std::make_shared<std::pair<QString, QString>>(presence, task);
    // Stays empty until OK copies the working choice into it, so taps made before a dismissal have
    // no effect.
    auto result = std::make_shared<std::optional<std::pair<QString, QString>>>();
    auto *columns = new QWidget;
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kDavomatSheetGap);
    const auto addColumn = [&](const QList<DavomatChoice> &choices, bool isTask) {
        auto *column = new QVBoxLayout;
        column->setSpacing(8);
        // One list per column, which makes presence and task two independent choices: a tap clears
        // the other chips of its own column and leaves the other column alone.
        auto chips = std::make_shared<QList<PickChip *>>();
        for (const DavomatChoice &choice : choices) {
            const std::optional<QColor> swatch = isTask ? davomatTaskColor(choice.code) : std::nullopt;
            // A light swatch colour is unreadable as text: the label and outline stay in the accent.
            auto *chip = new PickChip(choice.label, AppAccent::violet, swatch, columns);
            chip->setObjectName((isTask ? QStringLiteral("task_") : QStringLiteral("presence_")) +
                                choice.code);
            chip->setChecked((isTask ? chosen->second : chosen->first) == choice.code);
            chips->append(chip);
            column->addWidget(chip);
            QObject::connect(chip, &QAbstractButton::clicked, chip,
                             [chip, chips, chosen, isTask, code = choice.code] {
                                 QString &slot = isTask ? chosen->second : chosen->first;
                                 // A second tap on the chosen chip takes the choice back. If the
                                 // slot holds A, tapping B stores B and checks B alone; tapping B
                                 // again empties the slot, and the loop below then unchecks the
                                 // whole column.
                                 slot = slot == code ? QString() : code;
                                 for (PickChip *other : *chips)
                                     other->setChecked(other == chip && slot == code);
                             });
        }
        column->addStretch();
        row->addLayout(column, 1);
    };
    addColumn(davomatPresenceChoices(), false);
    addColumn(davomatTaskChoices(), true);
    sheet->addRow(columns);
    auto *ok = new GradientButton;
    ok->setObjectName(QStringLiteral("markOk"));
    ok->setText(QStringLiteral("OK"));
    ok->setAccessibleName(QStringLiteral("OK"));
    sheet->addRow(ok);
    // The choice is stored before the sheet closes, because the coroutine reads result as soon as
    // exec() is over.
    QObject::connect(ok, &QAbstractButton::clicked, sheet, [sheet, chosen, result] {
        *result = *chosen;
        sheet->close();
    });
    co_await sheet->exec();
    co_return *result;
}

// The class has to declare m_opened before m_current. Members are initialised in declaration
// order, not in the order written here, and in the reverse order m_opened would copy a group that
// had already been moved from.
DavomatScreen::DavomatScreen(Guruh guruh, QWidget *parent)
    : Page({.body = Body::Scroll, .appBar = true, .backArrow = true}, parent), m_opened(guruh),
      m_current(std::move(guruh))
{
    setObjectName(QStringLiteral("DavomatScreen"));
    // The title contains the group's name, which is free text. Plain format keeps characters such
    // as < from being read as markup.
    appBar()->title()->setTextFormat(Qt::PlainText);
    appBar()->title()->setObjectName(QStringLiteral("davomatTitle"));

    auto *archive = new IconButton(AppIcon::DavomatHistory, kDavomatActionIcon, this);
    archive->setObjectName(QStringLiteral("davomatArchive"));
    archive->setTone(TextTone::Accent);
    archive->setToolTip(QStringLiteral("O'tgan oy davomatlari"));
    archive->setAccessibleName(QStringLiteral("O'tgan oy davomatlari"));
    appBar()->addAction(archive);
    // The group is read at the moment of the tap, so the archive opens with the latest copy that
    // refresh() took, not with the one the page was opened with.
    connect(archive, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->push(new DavomatArxivScreen(m_current));
    });
    m_download = new IconButton(AppIcon::DavomatDownload, kDavomatActionIcon, this);
    m_download->setObjectName(QStringLiteral("davomatDownload"));
    m_download->setToolTip(QStringLiteral("Yuklab olish"));
    m_download->setAccessibleName(QStringLiteral("Yuklab olish"));
    appBar()->addAction(m_download);
    connect(m_download, &QAbstractButton::clicked, this, [this] { exportRange(); });
    auto *add = new IconButton(AppIcon::DavomatAddDate, kDavomatActionIcon, this);
    add->setObjectName(QStringLiteral("davomatAddDate"));
    add->setTone(TextTone::Accent);
    add->setToolTip(QStringLiteral("Sana qo'shish"));
    add->setAccessibleName(QStringLiteral("Sana qo'shish"));
    appBar()->addAction(add);
    connect(add, &QAbstractButton::clicked, this, [this] { addDateColumn(); });

    m_saveBar = new QWidget(this);
    auto *barLayout = new QVBoxLayout(m_saveBar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_saveButton = new GradientButton(m_saveBar);
    m_saveButton->setObjectName(QStringLiteral("davomatSave"));
    barLayout->addWidget(m_saveButton);
    connect(m_saveButton, &QAbstractButton::clicked, this, [this] { save(m_current.id); });
    setFooter(m_saveBar, QMargins(kDefaultPadding, 8, kDefaultPadding, 16));

    bindStore<GuruhState>(&DavomatScreen::refresh);
    // This and rebuild() come last because they use the widgets made above: m_saveButton here, and
    // m_download and m_saveBar as well in rebuild().
    retranslate();
    rebuild();
}

// Expects an ISO date. dayOfWeek() counts from 1 for Monday to 7 for Sunday, hence the minus one:
// 2024-01-01 is a Monday, gives index 0 and so "Dush". Text that is not a date gives an empty
// string.
QString DavomatScreen::weekdayName(const QString &day)
{
    static const char *const names[] = {"Dush", "Sesh", "Chor", "Pay", "Jum", "Shan", "Yak"};
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() ? QString::fromLatin1(names[date.dayOfWeek() - 1]) : QString();
}

void DavomatScreen::retranslate()
{
    m_saveButton->setText(tr2(this, QStringLiteral("Saqlash"), QStringLiteral("Save")));
    m_saveButton->setAccessibleName(m_saveButton->text());
}

// Falls back to the group the page was opened with when there is no store or the store does not
// hold that id. The lookup uses m_opened because its id stays the same however often m_current is
// replaced.
void DavomatScreen::refresh()
{
    const GuruhState *store = bound<GuruhState>();
    const std::optional<Guruh> found = store ? store->find(m_opened.id) : std::nullopt;
    m_current = found ? *found : m_opened;
    rebuild();
}

// Throws the whole body away and builds it anew from m_current. Each way out, including the two
// early returns for no pupils and no dates, ends in updateSaveBar(), since the bar's visibility
// depends on the same two lists.
void DavomatScreen::rebuild()
{
    appBar()->setTitle(QStringLiteral("Davomat — ") + m_current.name);
    const bool exportable = !m_current.students.isEmpty() && !m_current.attendanceDates.isEmpty();
    m_download->setEnabled(exportable);
    m_download->setTone(exportable ? TextTone::Accent : TextTone::Hint);

    // Keep the sideways position across a rebuild, so marking a late column does not jump back.
    const int scrolled = m_dates ? m_dates->horizontalScrollBar()->value() : 0;
    // The scroll area and the grid live inside the body and go with it. Both pointers are cleared
    // at once because buildShownColumns() takes null to mean that there is no grid.
    delete m_body;
    m_dates = nullptr;
    m_grid = nullptr;
    m_body = new QWidget(columnWidget());
    auto *outer = new QVBoxLayout(m_body);
    outer->setContentsMargins(0, 0, 0, 0);
    column()->addWidget(m_body);

    if (m_current.students.isEmpty()) {
        auto *empty = new TextLabel(QStringLiteral("Bu sinfda o'quvchilar yo'q"), m_body);
        empty->setObjectName(QStringLiteral("davomatNoPupils"));
        empty->setAlignment(Qt::AlignCenter);
        AppTextStyles::apply(empty, TextStyleName::Body1);
        setTextTone(empty, TextTone::Secondary);
        outer->addSpacing(80);
        outer->addWidget(empty);
        updateSaveBar();
        return;
    }

    auto *card = new GridCard(m_body);
    card->setObjectName(QStringLiteral("davomatGrid"));
    auto *cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(1, 1, 1, 1);
    cardRow->setSpacing(0);
    outer->addWidget(card);

    // The names stand beside the scroll area, not inside it, so they stay in place while the days
    // move sideways. Rows match across the two because both sides use kHeaderHeight and
    // kRowHeight.
    auto *names = new QWidget(card);
    names->setFixedWidth(kNameWidth);
    auto *nameColumn = new QVBoxLayout(names);
    nameColumn->setContentsMargins(0, 0, 0, 0);
    nameColumn->setSpacing(0);
    auto *nameHeader = new HeaderCell(QStringLiteral("№"), QStringLiteral("F.I.Sh."), true, names);
    nameHeader->setFixedHeight(kHeaderHeight);
    nameColumn->addWidget(nameHeader);
    int number = 0;
    for (const Subscriber &student : m_current.students) {
        auto *cell = new NameCell(++number, student.firstName + QLatin1Char(' ') + student.lastName, names);
        cell->setFixedHeight(kRowHeight);
        nameColumn->addWidget(cell);
    }
    cardRow->addWidget(names);

    // Exactly the height of the name column: the header and one row per pupil. The hint shown when
    // there are no dates takes the same height, so the card keeps its size.
    const int gridHeight = kHeaderHeight + kRowHeight * int(m_current.students.size());
    if (m_current.attendanceDates.isEmpty()) {
        auto *hint = new TextLabel(
            QStringLiteral("Hali sana qo'shilmagan.\nYuqoridagi + tugmasi orqali qo'shing."), card);
        hint->setObjectName(QStringLiteral("davomatNoDates"));
        hint->setAlignment(Qt::AlignCenter);
        hint->setFixedHeight(gridHeight);
        AppTextStyles::apply(hint, TextStyleName::Body2);
        setTextTone(hint, TextTone::Secondary);
        cardRow->addWidget(hint, 1);
        updateSaveBar();
        return;
    }

    m_dates = new QScrollArea(card);
    m_dates->setObjectName(QStringLiteral("davomatDates"));
    m_dates->setFrameShape(QFrame::NoFrame);
    // The area is as tall as all its rows, so up and down scrolling is left to the page itself.
    m_dates->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_dates->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_dates->setWidgetResizable(false);
    m_dates->viewport()->setAutoFillBackground(false);
    // Hundreds of days make thousands of cells: only the columns in sight are built, and more as
    // the days are scrolled, each at its own place on a grid of the full width.
    m_grid = new QWidget;
    m_grid->setAutoFillBackground(false);
    m_grid->setFixedSize(kDateWidth * int(m_current.attendanceDates.size()), gridHeight);
    // One flag per date, all false, because the earlier cells were deleted with the old body. Its
    // length must equal that of attendanceDates: buildShownColumns() uses the same index for both.
    m_builtColumns = QList<bool>(m_current.attendanceDates.size(), false);
    m_dates->setWidget(m_grid);
    // The scroll bar's height is added so that it does not cover the last pupil's row when it
    // appears.
    m_dates->setFixedHeight(gridHeight + m_dates->horizontalScrollBar()->sizeHint().height());
    connect(m_dates->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &DavomatScreen::buildShownColumns);
    // The range changes when the viewport gets its real width or is resized. More days may then be
    // in sight although the scroll value is the same.
    connect(m_dates->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
            &DavomatScreen::buildShownColumns);
    buildShownColumns();
    m_dates->horizontalScrollBar()->setValue(scrolled);
    cardRow->addWidget(m_dates, 1);
    updateSaveBar();
}

// Builds the columns in sight and four more on each side, skipping those already there. Scrolled
// by ten columns with five in view, it covers 10 - 4 = 6 to 15 + 4 = 19, limited to the dates that
// exist. Built columns stay until the next rebuild(), so the cost grows with the days looked at.
void DavomatScreen::buildShownColumns()
{
    if (!m_dates || !m_grid)
        return;
    constexpr int kBeside = 4;
    // Before its first layout the viewport has no width yet: the window's is the most it shows.
    const int seen = m_dates->viewport()->width() > 1 ? m_dates->viewport()->width() : window()->width();
    const int from = std::max(0, m_dates->horizontalScrollBar()->value() / kDateWidth - kBeside);
    const int to = std::min(int(m_builtColumns.size()) - 1,
                            (m_dates->horizontalScrollBar()->value() + seen) / kDateWidth + kBeside);
    for (int c = from; c <= to; ++c) {
        if (m_builtColumns[c])
            continue;
        m_builtColumns[c] = true;
        const QString date = m_current.attendanceDates[c];
        auto *header = new HeaderCell(fmtDavomatDateHeader(date), weekdayName(date), false, m_grid);
        // The grid has no layout, so each widget is placed by its column and row. It also has to
        // be shown by hand, as Qt does not show a child added to a parent that is already visible.
        header->setGeometry(c * kDateWidth, 0, kDateWidth, kHeaderHeight);
        header->show();
        for (int r = 0; r < m_current.students.size(); ++r) {
            const Subscriber &student = m_current.students[r];
            const QString mark = markOf(m_current, student.id, date);
            auto *cell = new MarkCell(mark,
                                      student.firstName + QLatin1Char(' ') + student.lastName +
                                          QStringLiteral(", ") + fmtDavomatDateHeader(date) +
                                          (mark.isEmpty() ? QString() : QStringLiteral(": ") + mark),
                                      m_grid);
            cell->setObjectName(QStringLiteral("cell_%1_%2").arg(student.id, date));
            cell->setFixedSize(kDateWidth, kRowHeight);
            cell->move(c * kDateWidth, kHeaderHeight + r * kRowHeight);
            cell->show();
            // The mark is captured as it was when the cell was built and preselects the chips of
            // the sheet. The values are copied into the handler, so the tap does not depend on row
            // or column numbers that a later refresh() could shift.
            connect(cell, &QAbstractButton::clicked, this,
                    [this, id = student.id, date, mark] { onCellTap(id, date, mark); });
        }
    }
}

// Has to be called after a change to m_changed or m_saving, since nothing watches them. The button
// needs at least one unsaved date and no save in progress; the bar is hidden while there is no
// grid to mark.
void DavomatScreen::updateSaveBar()
{
    const bool shown = !m_current.students.isEmpty() && !m_current.attendanceDates.isEmpty();
    m_saveBar->setVisible(shown);
    m_saveButton->setBusy(m_saving);
    m_saveButton->setEnabled(!m_changed.isEmpty() && !m_saving);
}

// The arguments are by value because the sheet stays open for as long as the user likes. A
// rebuild() in that time deletes the tapped cell together with the handler that held them.
Task<> DavomatScreen::onCellTap(QString studentId, QString date, QString mark)
{
    QPointer<DavomatScreen> self(this);
    const auto [presence, task] = parseDavomatMark(mark);
    const std::optional<std::pair<QString, QString>> picked = co_await pickDavomatMark(this, presence, task);
    // A sheet closed without OK leaves both the store and the list of unsaved dates untouched.
    if (!self || !picked)
        co_return;
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    const QString built = buildDavomatMark(picked->first, picked->second);
    // Dates are listed once however many pupils are marked on them. This happens before the store
    // is changed, so a refresh() set off by that change already finds the date and enables the
    // button.
    if (!m_changed.contains(date))
        m_changed.append(date);
    // A save in progress may have missed this mark. Noting the date here keeps save() from
    // dropping it from m_changed when it finishes.
    if (m_saving)
        m_markedWhileSaving.insert(date);
    // A choice with nothing in it goes to the store as no value rather than as an empty string.
    store->setAttendanceMark(m_current.id, studentId, date,
                             built.isEmpty() ? std::nullopt : std::optional<QString>(built));
    if (self)
        updateSaveBar();
}

Task<> DavomatScreen::addDateColumn()
{
    QPointer<DavomatScreen> self(this);
    const std::optional<QDate> date =
        co_await showDatePicker(this, QStringLiteral("Davomat kunini tanlang"), QDate::currentDate(),
                                kDavomatFirstAllowed, kDavomatLastAllowed);
    if (!self || !date)
        co_return;
    GuruhState *store = bound<GuruhState>();
    if (!store)
        co_return;
    // A value in the result is the error text, and an empty result means success. On success
    // nothing is drawn here: the new column comes with refresh() when the store's group is read
    // again.
    const GuruhState::Saved error = co_await store->addAttendanceDate(m_current.id, isoDayText(*date));
    if (error && self)
        showSnackBar(this, QStringLiteral("Xato: ") + *error, AppAccent::red, kLongSnackMs);
}

// Saves the group's marks, then clears the dates that went with them. On failure m_changed is left
// as it was, so the button is enabled again for another try and mayLeave() goes on asking.
Task<> DavomatScreen::save(QString guruhId)
{
    QPointer<DavomatScreen> self(this);
    QPointer<GuruhState> store = bound<GuruhState>();
    if (!store || m_saving)
        co_return;
    // Set before the first wait, so a second call returns at the check above. The set of dates
    // marked during a save starts empty each time.
    m_saving = true;
    m_markedWhileSaving.clear();
    updateSaveBar();
    // A copy, because cells can still be tapped during the save and m_changed may grow. These are
    // also the days named to the parents.
    const QStringList dates = m_changed;
    const GuruhState::Saved failed = co_await store->saveAttendance(guruhId);
    if (!failed && store) {
        // The backend has the marks: the parents hear of them even when this page closed meanwhile.
        ApiService &api = store->api;
        // Started without being awaited, so the confirmation does not wait for it. The id and days
        // are copied into the coroutine's own frame, and the lambda captures nothing because the
        // lambda object itself is gone after this statement. The client is a reference and has to
        // outlive the request.
        [](ApiService &client, QString id, QStringList days) -> Task<> {
            try {
                co_await client.notifyAttendance(id, days);
            } catch (...) {
                // Not reported: the marks are saved, the message to the parents is a courtesy.
            }
        }(api, guruhId, dates);
    }
    if (!self)
        co_return;
    m_saving = false;
    if (failed) {
        updateSaveBar();
        showSnackBar(this, QStringLiteral("Saqlashda xatolik yuz berdi"), AppAccent::red, kLongSnackMs);
        co_return;
    }
    // Drops the dates that were saved and not touched since. Say 1 and 2 March were being saved
    // while 2 and 3 March were marked: the 1st goes, the 2nd stays because it was marked again,
    // and the 3rd stays because it was not part of this save.
    m_changed.removeIf(
        [this, &dates](const QString &d) { return dates.contains(d) && !m_markedWhileSaving.contains(d); });
    m_markedWhileSaving.clear();
    updateSaveBar();
    showSnackBar(this, QStringLiteral("Davomat saqlandi"), AppAccent::green, kLongSnackMs);
}

// Asks for a format, then for a range, and hands a copy of the matching data to the exporter.
// m_exporting covers the whole sequence, dialogs included, so a second tap on the button does
// nothing until each way out has reset it.
Task<> DavomatScreen::exportRange()
{
    if (m_exporting)
        co_return;
    QPointer<DavomatScreen> self(this);
    m_exporting = true;
    // Goes through the QPointer because the exits that call it are also taken when the page was
    // destroyed during a dialog.
    const auto done = [self] {
        if (self)
            self->m_exporting = false;
    };
    const std::optional<ExportFileFormat> format = co_await pickExportFormat(this);
    if (!self || !format) {
        done();
        co_return;
    }
    QList<QDate> dates;
    for (const QString &text : m_current.attendanceDates) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            dates.append(date);
    }
    std::sort(dates.begin(), dates.end());
    // The proposed range runs from the first to the last lesson day. Today stands in when no
    // stored text reads as a date.
    const QDate earliest = dates.isEmpty() ? QDate::currentDate() : dates.first();
    const QDate latest = dates.isEmpty() ? QDate::currentDate() : dates.last();
    // The limits are stretched to contain the proposed range. With a first lesson on 2019-09-02
    // the lower limit becomes that day instead of 2020-01-01.
    const auto range = co_await showDateRangePicker(
        this, QStringLiteral("Sana oralig'ini tanlang"), QStringLiteral("Tanlash"), earliest, latest,
        std::min(earliest, kDavomatFirstAllowed), std::max(latest, kDavomatLastAllowed));
    if (!self || !range) {
        done();
        co_return;
    }
    const auto [start, end] = *range;
    QStringList chosen;
    // The dates are read again, since the group may have been refreshed while the picker was open.
    // Both ends count: with lessons on 1, 3, 5 and 8 March, the range 3 to 5 March gives the 3rd
    // and the 5th.
    for (const QString &text : m_current.attendanceDates) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid() && date >= start && date <= end)
            chosen.append(text);
    }
    // ISO dates put the year first and pad month and day with zeros, so sorting them as text puts
    // them in calendar order.
    std::sort(chosen.begin(), chosen.end());
    if (chosen.isEmpty()) {
        co_await showNotice(this, QStringLiteral("Kechirasiz"),
                            QStringLiteral("Bu kunlari darslar bo'lmagan."),
                            tr2(this, QStringLiteral("Tushunarli"), QStringLiteral("Understood")));
        done();
        co_return;
    }
    // Filled with copies of the page's data and kept in this coroutine's frame, so a refresh()
    // during the export does not alter it. The marks of all days go in; days holds the chosen
    // ones.
    DavomatExport input;
    for (const auto &[pupil, marks] : m_current.attendance)
        for (const auto &[day, mark] : marks)
            input.attendance[pupil].insert(day, mark);
    input.days = chosen;
    input.firstDay = start;
    input.lastDay = end;
    input.groupName = m_current.name;
    input.period = shownDayText(start) + QStringLiteral(" — ") + shownDayText(end);
    for (const Subscriber &student : m_current.students)
        input.pupils.append({student.id, student.firstName, student.lastName});
    bool failed = false;
    try {
        if (*format == ExportFileFormat::pdf)
            co_await shareDavomatPdf(this, input);
        else
            co_await shareDavomatExcel(this, input);
    } catch (...) {
        // The error is only noted here. The code after it then serves both outcomes: it checks
        // that the page still exists, resets m_exporting and shows the message last.
        failed = true;
    }
    if (!self)
        co_return;
    m_exporting = false;
    if (failed)
        showExportFailed(this);
}

// The answer has to be given at once, but the dialog takes time. So leaving is refused for now
// while askToLeave() puts the question, and m_asking keeps further attempts from opening a second
// dialog.
bool DavomatScreen::mayLeave()
{
    if (m_leaving || m_changed.isEmpty())
        return true;
    if (!m_asking)
        askToLeave();
    return false;
}

Task<> DavomatScreen::askToLeave()
{
    QPointer<DavomatScreen> self(this);
    m_asking = true;
    const bool leave = co_await showConfirmDialog(
        this, tr2(this, QStringLiteral("Saqlanmagan belgilar"), QStringLiteral("Unsaved marks")),
        tr2(this, QStringLiteral("Davomat belgilari saqlanmadi. Saqlamasdan chiqasizmi?"),
            QStringLiteral("The attendance marks are not saved. Leave without saving?")),
        tr2(this, QStringLiteral("Qolish"), QStringLiteral("Stay")),
        tr2(this, QStringLiteral("Chiqish"), QStringLiteral("Leave")), true);
    // Without the page there are no flags left to reset.
    if (!self)
        co_return;
    m_asking = false;
    if (!leave)
        co_return;
    // Must be set before goBack(): m_changed still holds the unsaved dates, and without this flag
    // mayLeave() would refuse and ask again.
    m_leaving = true;
    goBack();
}
