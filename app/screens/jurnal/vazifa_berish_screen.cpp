/*
 * Builds the form that gives a group's app pupils a piece of content with a deadline and a
 * comment, and the sheet that opens this form for content chosen elsewhere. A choice changes a
 * member and then calls refresh(), which discards the sections widget and builds receivers,
 * deadline and content anew from the members. The comment field stands outside that rebuilt part.
 * submit() checks the choices, fills a Vazifa from them, waits for the store and then closes the
 * screen. The tasks hold a guarded pointer to the screen and test it after a wait before they
 * touch members again.
 */
#include "screens/jurnal/vazifa_berish_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "models/vazifa.h"
#include "screens/jurnal/journal_parts.h"
#include "screens/jurnal/student_tile.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/shared/screen_presence.h"
#include "state/article_state.h"
#include "state/course_state.h"
#include "state/guruh_state.h"
#include "state/jonli_test_state.h"
#include "state/lesson_state.h"
#include "state/notification_state.h"
#include "state/pdf_book_state.h"
#include "state/test_state.h"
#include "state/vazifa_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/date_pickers.h"
#include "widgets/form_controls.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/snack_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

#include <memory>

namespace {

constexpr int kVazifaBerishRowRadius = 14;
constexpr int kVazifaBerishMark = 22;
constexpr int kIcon = 22;
constexpr int kVazifaBerishBadge = 36;
constexpr int kKindTileHeight = 78;
constexpr int kVazifaBerishChipHeight = 40;
constexpr int kItemSquare = 38;
constexpr int kPreselectedSquare = 52;
// The constructor uses a quarter of this as spacing below the comment, 96 / 4 = 24 pixels.
constexpr int kFooterRoom = 96;
constexpr int kSheetRow = 60;
constexpr double kVazifaBerishSectionSize = 15;
constexpr double kVazifaBerishTitleSize = 14;
constexpr double kVazifaBerishLineSize = 12;
constexpr double kVazifaBerishTint = 0.12;
// 365 days of 86,400 seconds each. pickDate() adds this to the current time to get the last day on
// offer, so with today at 10 March 2025 the last day is 10 March 2026.
constexpr int kLastDayOffsetSeconds = 31'536'000;

QLabel *vazifaBerishSectionTitle(const QString &text, QWidget *parent)
{
    auto *title = plainLabel(text, QStringLiteral("sectionTitle"), kVazifaBerishSectionSize, 700, parent);
    title->setContentsMargins(2, 6, 0, 0);
    return title;
}

// The round mark of a choice: a ring, filled with a check when selected.
void paintMark(QPainter &painter, const QRectF &box, bool selected, const QColor &ring)
{
    painter.setPen(QPen(selected ? AppAccent::violet : ring, 2));
    painter.setBrush(selected ? QBrush(AppAccent::violet) : Qt::NoBrush);
    // The 2 pixel pen is centred on the outline, so half of it falls outside the path. The inset
    // of 1 keeps the ring within the box: a box of 22 gives a path of 20, and the stroke ends
    // exactly at 22.
    painter.drawEllipse(box.adjusted(1, 1, -1, -1));
    if (selected)
        paintIcon(painter, AppIcon::Check, box.adjusted(4, 4, -4, -4), AppAccent::white, true);
}

// A pressable row with a layout of its own children and a round mark at its right end.
class MarkRow : public QAbstractButton {
public:
    MarkRow(bool selected, QWidget *parent) : QAbstractButton(parent), m_selected(selected)
    {
        setCursor(Qt::PointingHandCursor);
        // paintEvent() reads m_selected and not the checked state. A click toggles the checked
        // state, but the mark changes only when refresh() builds a new row from the form's
        // members.
        setCheckable(true);
        setChecked(selected);
        m_row = new QHBoxLayout(this);
        // The right margin is 12 + 22 + 12 = 46 pixels and keeps the children clear of the mark.
        // paintEvent() draws the mark from width() - 34 to width() - 12, which leaves 12 pixels on
        // both sides of it; change the two places together.
        m_row->setContentsMargins(12, 10, 12 + kVazifaBerishMark + 12, 10);
        m_row->setSpacing(12);
    }
    QHBoxLayout *row() const { return m_row; }
    // Both hints come from the layout, margins included, so the room kept for the mark counts
    // towards the width of the row.
    QSize sizeHint() const override { return m_row->sizeHint(); }
    QSize minimumSizeHint() const override { return m_row->minimumSize(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::withOpacity(AppAccent::violet, 0.05));
            painter.drawRoundedRect(QRectF(rect()), kVazifaBerishRowRadius, kVazifaBerishRowRadius);
        }
        const QRectF mark(width() - 12 - kVazifaBerishMark, (height() - kVazifaBerishMark) / 2.0,
                          kVazifaBerishMark, kVazifaBerishMark);
        paintMark(painter, mark, m_selected, appColors(this).divider);
    }
    // The hover tint depends on underMouse(), and a change of that state doesn't repaint a plain
    // button by itself, so entering and leaving ask for a repaint.
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }

private:
    bool m_selected;
    QHBoxLayout *m_row;
};

// A rounded tile or chip: filled with the brand colour when selected, soft otherwise.
class ChoiceTile : public QAbstractButton {
public:
    ChoiceTile(const QString &emoji, const QString &label, bool selected, int height, QWidget *parent)
        : QAbstractButton(parent), m_emoji(emoji), m_selected(selected)
    {
        setText(label);
        setAccessibleName(label);
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A plain QAbstractButton offers no size hint for its text. The tile therefore gets its
        // size from the fixed height, the expanding policy and this minimum width, and tiles in
        // one row share the space by their stretch.
        setMinimumWidth(60);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppColorScheme &colors = appColors(this);
        // Leaves one pixel at the edges, so the 1 pixel border of an unselected tile isn't cut
        // off.
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(m_selected ? Qt::NoPen : QPen(colors.divider, 1));
        painter.setBrush(m_selected ? AppAccent::violet : colors.card);
        painter.drawRoundedRect(box, 12, 12);
        const QColor ink = m_selected ? AppAccent::white : colors.textPrimary;
        // Without an emoji the tile is a chip: the label alone, centred in the whole box. With
        // one, the emoji takes a band at the top and the label gets the rest.
        if (m_emoji.isEmpty()) {
            painter.setPen(ink);
            painter.setFont(AppFonts::poppins(13, m_selected ? 700 : 500));
            painter.drawText(box, Qt::AlignCenter, text());
            return;
        }
        painter.setFont(AppFonts::poppins(20));
        painter.setPen(ink);
        painter.drawText(QRectF(box.left(), box.top() + 6, box.width(), 30), Qt::AlignCenter, m_emoji);
        painter.setFont(AppFonts::poppins(10.5, m_selected ? 700 : 500));
        // For a tile 78 high the box is 76 high. The emoji band covers 6 to 36, the label starts
        // at 38 and has 76 - 42 = 34 pixels, which leaves 4 below it. A long label wraps inside
        // that area, so a lower tile height takes its room from the label.
        painter.drawText(QRectF(box.left() + 4, box.top() + 38, box.width() - 8, box.height() - 42),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text());
    }

private:
    QString m_emoji;
    bool m_selected;
};

// An emoji in a small tinted square.
QLabel *emojiSquare(const QString &emoji, int side, QWidget *parent)
{
    auto *square = new TextLabel(emoji, parent);
    square->setTextFormat(Qt::PlainText);
    square->setObjectName(QStringLiteral("emojiSquare"));
    square->setAlignment(Qt::AlignCenter);
    square->setFixedSize(side, side);
    // The font grows with the square: a side of 38 gives 17.1 and a side of 52 gives 23.4, so one
    // helper serves both the list rows and the larger preselected card.
    square->setFont(AppFonts::poppins(side * 0.45));
    square->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 10px; }")
            .arg(AppAccent::css(AppAccent::withOpacity(AppAccent::violet, kVazifaBerishTint))));
    return square;
}

QWidget *separator(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain child widget fills itself with its Window colour only when this is set, so the line
    // needs both this flag and the palette below. The colour is read once, when the line is built.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, appColors(parent).divider);
    line->setPalette(palette);
    return line;
}

// Gives the status of a course as text, so getContents() can compare it with m_status just as it
// does for the other kinds.
QString statusOfCourse(const Course &course)
{
    return courseStatusName(course.status);
}

} // namespace

VazifaBerish::VazifaBerish(Guruh guruh, std::optional<QString> contentType, std::optional<QString> contentId,
                           std::optional<QString> contentName, std::optional<QString> contentEmoji,
                           QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = kMaxWidth, .appBar = true, .backArrow = true}, parent),
      m_guruh(std::move(guruh)), m_contentType(std::move(contentType)), m_contentId(std::move(contentId)),
      m_contentName(std::move(contentName)), m_contentEmoji(std::move(contentEmoji))
{
    setObjectName(QStringLiteral("VazifaBerish"));
    // The deadline is proposed once, when the screen is made. Later rebuilds read m_date and
    // m_time and so keep what the user picked.
    std::tie(m_date, m_time) = defaultDeadline(QDateTime::currentDateTime());
    m_comment = new TextController(QString(), this);
    column()->setSpacing(12);
    // An empty placeholder that the first refresh() replaces. The sections keep index 0 of the
    // column, above the comment.
    m_sections = new QWidget(columnWidget());
    column()->addWidget(m_sections);
    // Lives beside m_sections and not inside it, so a rebuild of the sections leaves the comment
    // field and the user's place in it alone.
    m_commentHost = new QWidget(columnWidget());
    auto *commentColumn = new QVBoxLayout(m_commentHost);
    commentColumn->setContentsMargins(0, 0, 0, 0);
    commentColumn->setSpacing(8);
    commentColumn->addWidget(vazifaBerishSectionTitle(QStringLiteral("Izoh"), m_commentHost));
    column()->addWidget(m_commentHost);
    // Room under the last field, so the fixed button never covers it.
    column()->addSpacing(kFooterRoom / 4);

    m_send = new GradientButton(this);
    m_send->setObjectName(QStringLiteral("vazifaSend"));
    m_send->setIcon(AppIcon::Send);
    setFooter(m_send, QMargins(20, 8, 20, 16));
    connect(m_send, &QAbstractButton::clicked, this, [this] { submit(); });

    // The six content stores are bound with refresh() as their handler, because getContents()
    // lists their items. VazifaState and NotificationState get no handler: the form shows nothing
    // from them, and submit() just looks them up.
    bindStore<CourseState>(&VazifaBerish::refresh);
    bindStore<LessonState>(&VazifaBerish::refresh);
    bindStore<TestState>(&VazifaBerish::refresh);
    bindStore<JonliTestState>(&VazifaBerish::refresh);
    bindStore<ArticleState>(&VazifaBerish::refresh);
    bindStore<PdfBookState>(&VazifaBerish::refresh);
    bindStore<VazifaState>();
    bindStore<NotificationState>();
    // Must come last. It sets the title and runs the first refresh(), which already uses the
    // comment controller, the comment host and the send button.
    retranslate();
}

VazifaBerish::~VazifaBerish() = default;

// The order here is the order of the tiles in buildContent().
QList<VazifaBerish::Kind> VazifaBerish::kinds()
{
    return {Kind::kurs, Kind::dars, Kind::test, Kind::jonli, Kind::maqola, Kind::kitob};
}

// submit() stores this key as the content type of the task when the content was chosen in the
// form, so a changed key changes the data that is sent, not just a name on the screen. The tiles
// also use it in their object names.
QString VazifaBerish::kindKey(Kind kind)
{
    switch (kind) {
    case Kind::kurs:
        return QStringLiteral("kurs");
    case Kind::dars:
        return QStringLiteral("dars");
    case Kind::test:
        return QStringLiteral("test");
    case Kind::jonli:
        return QStringLiteral("jonli");
    case Kind::maqola:
        return QStringLiteral("maqola");
    case Kind::kitob:
        return QStringLiteral("kitob");
    }
    // Reached only by a value that has no case above. The switch has no default, so a compiler
    // with switch warnings turned on can point out a newly added kind that is missing here; the
    // three functions below follow the same pattern.
    return {};
}

QString VazifaBerish::kindLabel(Kind kind)
{
    switch (kind) {
    case Kind::kurs:
        return QStringLiteral("Kurs");
    case Kind::dars:
        return QStringLiteral("Alohida dars");
    case Kind::test:
        return QStringLiteral("Test");
    case Kind::jonli:
        return QStringLiteral("Jonli test");
    case Kind::maqola:
        return QStringLiteral("Maqola va post");
    case Kind::kitob:
        return QStringLiteral("Kitob");
    }
    return {};
}

// Used on the kind tiles and the empty list, and also for listed items that are shown without an
// emoji of their own, see getContents().
QString VazifaBerish::kindEmoji(Kind kind)
{
    switch (kind) {
    case Kind::kurs:
        return QStringLiteral("📚");
    case Kind::dars:
        return QStringLiteral("📗");
    case Kind::test:
        return QStringLiteral("📋");
    case Kind::jonli:
        return QStringLiteral("🎯");
    case Kind::maqola:
        return QStringLiteral("📝");
    case Kind::kitob:
        return QStringLiteral("📕");
    }
    return {};
}

// Given to the comment field as its hint. The days and hours in these sentences are fixed text and
// have no link to m_date or m_time.
QString VazifaBerish::kindHint(Kind kind)
{
    switch (kind) {
    case Kind::kurs:
        return QStringLiteral(
            "Kurs ichidagi video darslarni ko'rib, har kuni 20:00 gacha testini ishlab boring.");
    case Kind::dars:
        return QStringLiteral("Quyidagi darsni dushanba kuni 19:00 gacha o'zlashtiring va testini ishlang.");
    case Kind::test:
        return QStringLiteral("Quyidagi testlarni yakshanba kuni 22:00 gacha ishlab tugating.");
    case Kind::jonli:
        return QStringLiteral("Bugun 19:00 da jonli testda qatnashing.");
    case Kind::maqola:
        return QStringLiteral("Quyidagi maqola yoki postni chorshanba kuniga qadar o'qib chiqing.");
    case Kind::kitob:
        return QStringLiteral("Quyidagi kitobni juma kuniga qadar o'qib chiqing.");
    }
    return {};
}

std::pair<QDate, QTime> VazifaBerish::defaultDeadline(const QDateTime &now)
{
    // Adds one to the hour and drops the minutes, so 14:37 gives 15:00. The cap at 23 is needed
    // because an hour of 24 would make an invalid QTime; the date stays that of now.
    return {now.date(), QTime(std::min(now.time().hour() + 1, 23), 0)};
}

QString VazifaBerish::fmtDate(const QDate &date)
{
    static const QStringList months{
        QStringLiteral("Yanvar"), QStringLiteral("Fevral"), QStringLiteral("Mart"),
        QStringLiteral("Aprel"),  QStringLiteral("May"),    QStringLiteral("Iyun"),
        QStringLiteral("Iyul"),   QStringLiteral("Avgust"), QStringLiteral("Sentabr"),
        QStringLiteral("Oktabr"), QStringLiteral("Noyabr"), QStringLiteral("Dekabr")};
    // month() counts from 1 and the list from 0, so March is 3 - 1 = 2, "Mart", and the result
    // reads "5 Mart 2025". value() gives an empty string for an index outside the list, so an
    // invalid date with month 0 doesn't read out of bounds.
    return QString::number(date.day()) + QLatin1Char(' ') + months.value(date.month() - 1) +
           QLatin1Char(' ') + QString::number(date.year());
}

QString VazifaBerish::fmtTime(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

// Leaves out the offline pupils. The receiver list and submit() both start from this result, so
// the number shown for the whole group matches the ids that are sent.
QList<Subscriber> VazifaBerish::appPupils() const
{
    QList<Subscriber> pupils;
    for (const Subscriber &pupil : m_guruh.students)
        if (!pupil.isOffline)
            pupils.append(pupil);
    return pupils;
}

// Lists the items of the chosen kind whose status equals m_status, in the order in which the store
// gives them. When the store isn't bound the list stays empty, and buildContent() shows the same
// message as for a store without matching items.
QList<VazifaBerish::Item> VazifaBerish::getContents() const
{
    QList<Item> items;
    auto take = [&](const QString &status, const QString &id, const QString &title, const QString &emoji) {
        if (status == m_status)
            items.append({id, title, emoji});
    };
    switch (m_kind) {
    case Kind::kurs:
        if (const CourseState *store = bound<CourseState>())
            for (const Course &c : store->courses())
                take(statusOfCourse(c), c.id, c.name, c.imageEmoji);
        break;
    case Kind::dars:
        if (const LessonState *store = bound<LessonState>())
            for (const Lesson &l : store->lessons())
                take(l.status, l.id, l.name, l.emoji);
        break;
    // Tests, articles and books are listed with the emoji of their kind, while courses, lessons
    // and the jonli items bring their own.
    case Kind::test:
        if (const TestState *store = bound<TestState>())
            for (const TestItem &t : store->tests())
                take(t.status, t.id, t.title, kindEmoji(Kind::test));
        break;
    case Kind::jonli:
        if (const JonliTestState *store = bound<JonliTestState>())
            for (const JonliTest &t : store->items())
                take(t.status, t.id, t.title, t.emoji);
        break;
    case Kind::maqola:
        if (const ArticleState *store = bound<ArticleState>())
            for (const Article &a : store->items())
                take(a.status, a.id, a.title, kindEmoji(Kind::maqola));
        break;
    case Kind::kitob:
        if (const PdfBookState *store = bound<PdfBookState>())
            for (const PdfBook &b : store->items())
                take(b.status, b.id, b.title, kindEmoji(Kind::kitob));
        break;
    }
    return items;
}

void VazifaBerish::setAllPupils(bool all)
{
    m_allPupils = all;
    // Choosing the whole group forgets the single marks, so a later return to the chosen pupils
    // starts with none. Pressing the chosen option again keeps the marks, because only the true
    // case clears them.
    if (all)
        m_chosen.clear();
    refresh();
}

void VazifaBerish::togglePupil(const QString &id)
{
    // removeOne() returns false when the id wasn't in the list, and only then is it added. Each id
    // therefore stands in the list at most once: presses on A, B and A again leave just B.
    if (!m_chosen.removeOne(id))
        m_chosen.append(id);
    refresh();
}

void VazifaBerish::selectKind(Kind kind)
{
    m_kind = kind;
    // The chosen item belongs to the list of the former kind. If it stayed, submit() would send
    // its id together with the key of the new kind.
    m_item.reset();
    refresh();
}

void VazifaBerish::selectStatus(const QString &status)
{
    m_status = status;
    // An item of the other status would no longer be in the visible list but would still be sent,
    // so the choice is dropped here too.
    m_item.reset();
    refresh();
}

void VazifaBerish::toggleItem(const Item &item)
{
    // Compared by id, because a rebuild makes new Item objects for the same content. A second
    // press on the chosen item clears the choice, and a press on another one replaces it.
    if (m_item && m_item->id == item.id)
        m_item.reset();
    else
        m_item = item;
    refresh();
}

void VazifaBerish::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Vazifa berish"), QStringLiteral("Assign task")));
    refresh();
}

void VazifaBerish::refresh()
{
    // The control whose press led here may sit in the old part, so that part goes after the event.
    if (m_sections) {
        m_sections->hide();
        // Detaching also takes the old part out of the column's layout, so the old and the new
        // sections are never laid out together while the deletion waits for the event loop.
        m_sections->setParent(nullptr);
        m_sections->deleteLater();
    }
    // Has to be set before the build methods run, since they use m_sections as the parent of the
    // widgets they create.
    m_sections = new QWidget(columnWidget());
    m_sections->setObjectName(QStringLiteral("vazifaSections"));
    auto *sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(10);
    column()->insertWidget(0, m_sections);
    buildReceivers(sections);
    buildDeadline(sections);
    buildContent(sections);
    placeComment();
    // The send button isn't rebuilt, so its text and busy state are set here on each refresh. Code
    // that changes m_submitting must call refresh() afterwards for the change to show.
    m_send->setText(m_submitting ? QStringLiteral("Yuborilmoqda...") : QStringLiteral("Vazifani yuborish"));
    m_send->setAccessibleName(m_send->text());
    m_send->setBusy(m_submitting);
}

void VazifaBerish::buildReceivers(QVBoxLayout *into)
{
    into->addWidget(vazifaBerishSectionTitle(QStringLiteral("Kimga yuboriladi"), m_sections));
    const QList<Subscriber> pupils = appPupils();
    // With no app pupil there is nothing to choose, so a note takes the place of both cards.
    // submit() also stops in this case, because its count of receivers is 0.
    if (pupils.isEmpty()) {
        auto *info = new SurfaceCard(m_sections);
        info->setObjectName(QStringLiteral("vazifaNoAppPupils"));
        auto *row = new QHBoxLayout;
        row->addWidget(new IconView(AppIcon::Info, kIcon, TextTone::Accent, info));
        auto *text = plainLabel(QStringLiteral("Bu yerda ilovadan foydalanuvchilar uchun vazifa beriladi"),
                                QStringLiteral("vazifaNoAppPupilsText"), kVazifaBerishTitleSize, 500, info);
        text->setWordWrap(true);
        row->addWidget(text, 1);
        info->column()->addLayout(row);
        into->addWidget(info);
        return;
    }
    auto *card = new SurfaceCard(m_sections);
    card->setObjectName(QStringLiteral("vazifaReceivers"));
    auto choice = [&](bool selected, AppIcon icon, const QString &title, const QString &subtitle,
                      const QString &name) {
        auto *row = new MarkRow(selected, card);
        row->setObjectName(name);
        row->setAccessibleName(title + QStringLiteral(", ") + subtitle);
        row->row()->addWidget(
            new IconView(icon, kIcon, selected ? TextTone::Accent : TextTone::Secondary, row));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(plainLabel(title, QStringLiteral("choiceTitle"), kVazifaBerishTitleSize, 600, row));
        auto *sub = plainLabel(subtitle, QStringLiteral("choiceSubtitle"), kVazifaBerishLineSize, 400, row);
        setTextTone(sub, TextTone::Secondary);
        texts->addWidget(sub);
        row->row()->addLayout(texts, 1);
        card->column()->addWidget(row);
        return row;
    };
    // No button group keeps these two rows exclusive. One gets m_allPupils and the other its
    // negation, so after each rebuild exactly one of them is marked.
    auto *all = choice(m_allPupils, AppIcon::People, QStringLiteral("Barcha o'quvchilarga"),
                       QString::number(pupils.size()) + QStringLiteral(" ta o'quvchi"),
                       QStringLiteral("receiversAll"));
    auto *some = choice(!m_allPupils, AppIcon::Checklist, QStringLiteral("Belgilangan o'quvchilarga"),
                        m_allPupils ? QStringLiteral("O'quvchi tanlang")
                                    : QString::number(m_chosen.size()) + QStringLiteral(" ta tanlangan"),
                        QStringLiteral("receiversChosen"));
    // These handlers run long after this method has returned, so they capture just the screen. The
    // helper above may capture locals by reference because it is called only within this method.
    connect(all, &QAbstractButton::clicked, this, [this] { setAllPupils(true); });
    connect(some, &QAbstractButton::clicked, this, [this] { setAllPupils(false); });
    into->addWidget(card);
    if (m_allPupils)
        return;
    auto *list = new SurfaceCard(m_sections);
    list->setObjectName(QStringLiteral("vazifaPupilList"));
    for (const Subscriber &pupil : pupils) {
        const bool chosen = m_chosen.contains(pupil.id);
        auto *row = new MarkRow(chosen, list);
        row->setObjectName(QStringLiteral("pupil_") + pupil.id);
        row->setAccessibleName(pupil.fullName());
        auto *avatar = new PupilAvatar(pupil, kVazifaBerishBadge, row);
        row->row()->addWidget(avatar);
        row->row()->addWidget(
            plainLabel(pupil.fullName(), QStringLiteral("pupilName"), kVazifaBerishTitleSize, 500, row), 1);
        // The id is copied into the handler. The loop variable refers to a local list that is gone
        // by the time the row is pressed.
        connect(row, &QAbstractButton::clicked, this, [this, id = pupil.id] { togglePupil(id); });
        list->column()->addWidget(row);
    }
    into->addWidget(list);
}

void VazifaBerish::buildDeadline(QVBoxLayout *into)
{
    into->addWidget(vazifaBerishSectionTitle(QStringLiteral("Muddat belgilash"), m_sections));
    auto *card = new SurfaceCard(m_sections);
    card->setObjectName(QStringLiteral("vazifaDeadline"));
    auto pickerRow = [&](AppIcon icon, const QString &label, const QString &value, const QString &name) {
        auto *row = new QPushButton(card);
        row->setObjectName(name);
        row->setFlat(true);
        row->setCursor(Qt::PointingHandCursor);
        // The button has no text of its own, as its labels are child widgets, so the name for
        // assistive tools is put together here, for example "Sana: 5 Mart 2025".
        row->setAccessibleName(label + QStringLiteral(": ") + value);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(8, 8, 8, 8);
        line->setSpacing(12);
        line->addWidget(new IconView(icon, kIcon, TextTone::Accent, row));
        line->addWidget(plainLabel(label, QStringLiteral("pickerLabel"), kVazifaBerishTitleSize, 500, row),
                        1);
        auto *shown = plainLabel(value, QStringLiteral("pickerValue"), kVazifaBerishTitleSize, 700, row);
        setTextTone(shown, TextTone::Accent);
        line->addWidget(shown);
        line->addWidget(new IconView(AppIcon::ChevronRight, kIcon, TextTone::Hint, row));
        // QPushButton works out its size hint from its own text and icon and not from a layout
        // placed inside it. Without this minimum the row could be lower than its content.
        row->setMinimumHeight(line->sizeHint().height());
        card->column()->addWidget(row);
        return row;
    };
    auto *date =
        pickerRow(AppIcon::Calendar, QStringLiteral("Sana"), fmtDate(m_date), QStringLiteral("pickDate"));
    card->column()->addWidget(separator(card));
    auto *time =
        pickerRow(AppIcon::Clock, QStringLiteral("Soat"), fmtTime(m_time), QStringLiteral("pickTime"));
    connect(date, &QAbstractButton::clicked, this, [this] { pickDate(); });
    connect(time, &QAbstractButton::clicked, this, [this] { pickTime(); });
    into->addWidget(card);
}

void VazifaBerish::buildContent(QVBoxLayout *into)
{
    // Content that was passed in can't be changed here: a fixed card replaces the kind, status and
    // item choices. m_kind still picks the hint of the comment field in this case.
    if (isPreselected()) {
        into->addWidget(vazifaBerishSectionTitle(QStringLiteral("Tanlangan kontent"), m_sections));
        auto *card = new SurfaceCard(m_sections);
        card->setObjectName(QStringLiteral("vazifaPreselected"));
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        // Name and emoji may be missing even when the content is preselected, so a pin and an
        // empty name are the fallbacks.
        row->addWidget(emojiSquare(m_contentEmoji.value_or(QStringLiteral("📌")), kPreselectedSquare, card));
        auto *texts = new QVBoxLayout;
        auto *name = plainLabel(m_contentName.value_or(QString()), QStringLiteral("preselectedName"),
                                kVazifaBerishSectionSize, 700, card);
        name->setWordWrap(true);
        texts->addWidget(name);
        auto *auto_ = plainLabel(QStringLiteral("Kontent avtomatik tanlangan"),
                                 QStringLiteral("preselectedNote"), kVazifaBerishLineSize, 400, card);
        setTextTone(auto_, TextTone::Secondary);
        texts->addWidget(auto_);
        row->addLayout(texts, 1);
        row->addWidget(new IconView(AppIcon::CheckCircle, kIcon + 4, TextTone::Accent, card));
        card->column()->addLayout(row);
        into->addWidget(card);
        return;
    }
    into->addWidget(vazifaBerishSectionTitle(QStringLiteral("Kontent turi"), m_sections));
    auto *kindRow = new QHBoxLayout;
    kindRow->setSpacing(8);
    for (const Kind kind : kinds()) {
        auto *tile =
            new ChoiceTile(kindEmoji(kind), kindLabel(kind), kind == m_kind, kKindTileHeight, m_sections);
        tile->setObjectName(QStringLiteral("kind_") + kindKey(kind));
        connect(tile, &QAbstractButton::clicked, this, [this, kind] { selectKind(kind); });
        kindRow->addWidget(tile, 1);
    }
    into->addLayout(kindRow);

    into->addWidget(vazifaBerishSectionTitle(QStringLiteral("Kontent holati"), m_sections));
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(10);
    // The first string of each pair is compared with the status of the items in getContents(), so
    // it must keep the spelling the stores use. The second is just the label.
    const QList<std::pair<QString, QString>> statuses{
        {QStringLiteral("published"), QStringLiteral("Nashr qilingan")},
        {QStringLiteral("archived"), QStringLiteral("Arxivlangan")}};
    for (const auto &[status, label] : statuses) {
        auto *chip =
            new ChoiceTile(QString(), label, status == m_status, kVazifaBerishChipHeight, m_sections);
        chip->setObjectName(QStringLiteral("status_") + status);
        // Copies the key into the handler, since the name in the loop refers to an entry of the
        // local list above.
        connect(chip, &QAbstractButton::clicked, this, [this, status = status] { selectStatus(status); });
        statusRow->addWidget(chip, 1);
    }
    into->addLayout(statusRow);

    into->addWidget(vazifaBerishSectionTitle(QStringLiteral("Kontent tanlash"), m_sections));
    auto *card = new SurfaceCard(m_sections);
    card->setObjectName(QStringLiteral("vazifaContentList"));
    const QList<Item> items = getContents();
    if (items.isEmpty()) {
        auto *emoji = plainLabel(kindEmoji(m_kind), QStringLiteral("contentEmptyEmoji"), 32, 400, card);
        emoji->setAlignment(Qt::AlignCenter);
        card->column()->addWidget(emoji);
        auto *text = plainLabel(kindLabel(m_kind) + QStringLiteral(" mavjud emas"),
                                QStringLiteral("contentEmpty"), kVazifaBerishTitleSize, 500, card);
        text->setAlignment(Qt::AlignCenter);
        setTextTone(text, TextTone::Secondary);
        card->column()->addWidget(text);
    }
    for (int i = 0; i < int(items.size()); ++i) {
        const Item &item = items[i];
        // Puts a line between rows and none before the first, so three items get two lines. An
        // empty list never enters the loop and shows only the message above.
        if (i > 0)
            card->column()->addWidget(separator(card));
        auto *row = new MarkRow(m_item && m_item->id == item.id, card);
        row->setObjectName(QStringLiteral("content_") + item.id);
        row->setAccessibleName(item.title);
        row->row()->addWidget(emojiSquare(item.emoji, kItemSquare, row));
        auto *title =
            plainLabel(item.title, QStringLiteral("contentTitle"), kVazifaBerishTitleSize, 500, row);
        title->setWordWrap(true);
        row->row()->addWidget(title, 1);
        // Captures a copy of the whole item. toggleItem() stores it in m_item, from which submit()
        // later takes the id and the title without asking the store again.
        connect(row, &QAbstractButton::clicked, this, [this, item] { toggleItem(item); });
        card->column()->addWidget(row);
    }
    into->addWidget(card);
}

// Makes a new comment field when the kind has changed since the last call and otherwise does
// nothing, so an ordinary refresh doesn't disturb typing. The first call makes the field only if
// m_commentKind differs from m_kind at that point.
void VazifaBerish::placeComment()
{
    // The hint follows the kind; the text lives in the controller, so a new field keeps it.
    if (m_commentKind == m_kind)
        return;
    m_commentKind = m_kind;
    // Deleted at once and not later, unlike the sections: the press that changes the kind comes
    // from a tile, so this field isn't in the middle of handling it. On the first call the pointer
    // is null and delete does nothing.
    delete m_commentField;
    m_commentField = new QuillRichField(m_comment, kindHint(m_kind), kCommentHeight, m_commentHost);
    m_commentField->setObjectName(QStringLiteral("vazifaComment"));
    m_commentField->setAccessibleName(QStringLiteral("Izoh"));
    m_commentHost->layout()->addWidget(m_commentField);
}

Task<> VazifaBerish::pickDate()
{
    // The screen can be closed and destroyed while the dialog is open. This pointer then turns
    // null, whereas a plain this would dangle after the wait.
    QPointer<VazifaBerish> self(this);
    const QDate today = QDate::currentDate();
    const QDate last = QDateTime::currentDateTime().addSecs(kLastDayOffsetSeconds).date();
    // The stored date can lie before today when the form was left open past midnight: with m_date
    // on the 10th and today the 11th, the picker opens on the 11th. The clamp needs today not to
    // be after last, which the positive offset ensures.
    const std::optional<QDate> picked = co_await showDatePicker(
        QPointer<QWidget>(this), QStringLiteral("Sana"), std::clamp(m_date, today, last), today, last);
    // Tests the screen before any member is written. An empty result leaves the date as it was.
    if (!isStillShown(self) || !picked)
        co_return;
    m_date = *picked;
    refresh();
}

Task<> VazifaBerish::pickTime()
{
    QPointer<VazifaBerish> self(this);
    const std::optional<QTime> picked =
        co_await showTimePicker(QPointer<QWidget>(this), QStringLiteral("Soat"), m_time);
    if (!isStillShown(self) || !picked)
        co_return;
    // Keeps just the hour and the minute, the parts that fmtTime() shows and submit() puts in the
    // deadline. A picked 18:30:45 becomes 18:30:00.
    m_time = QTime(picked->hour(), picked->minute());
    refresh();
}

Task<> VazifaBerish::submit()
{
    QPointer<VazifaBerish> self(this);
    // Stops a second press while the first one still waits for the store, which would otherwise
    // create a second task with its own new id.
    if (m_submitting)
        co_return;
    const QList<Subscriber> pupils = appPupils();
    // Counts the receivers that would really get the task. The offline pupils are already left
    // out, so a group of 12 with 2 offline counts as 10 when the whole group is chosen.
    const qint64 count = m_allPupils ? pupils.size() : m_chosen.size();
    if (count == 0) {
        showSnackBar(this, QStringLiteral("Kamida 1 ta o'quvchi tanlang"), SnackKind::Error, kSnackMs);
        co_return;
    }
    // Past this point m_item is set unless the content is preselected. The lines that fill the
    // task rely on that and read m_item without another test.
    if (!isPreselected() && !m_item) {
        showSnackBar(this, QStringLiteral("Kontent tanlanmagan"), SnackKind::Error, kSnackMs);
        co_return;
    }
    // Looked up before m_submitting is set. If the store isn't bound, the method ends without
    // leaving the button in its busy state.
    VazifaState *store = bound<VazifaState>();
    if (!store)
        co_return;
    m_submitting = true;
    refresh();
    Vazifa vazifa;
    vazifa.id = Vazifa::newId();
    vazifa.guruhId = m_guruh.id;
    // Type and id are read directly from their optionals, so isPreselected() may be true only when
    // both are set. The name may be absent and becomes an empty string.
    vazifa.contentType = isPreselected() ? *m_contentType : kindKey(m_kind);
    vazifa.contentId = isPreselected() ? *m_contentId : m_item->id;
    vazifa.contentName = isPreselected() ? m_contentName.value_or(QString()) : m_item->title;
    // Built from the picked parts as local time, to the minute.
    vazifa.deadline =
        DateTime::local(m_date.year(), m_date.month(), m_date.day(), m_time.hour(), m_time.minute());
    // The whole group is written out as single ids, so the task names the pupils in this screen's
    // copy of the group. In both branches the number of ids equals count, which is stored next to
    // them.
    if (m_allPupils)
        for (const Subscriber &pupil : pupils)
            vazifa.studentIds.append(pupil.id);
    else
        vazifa.studentIds = m_chosen;
    vazifa.studentCount = count;
    const QString izoh = m_comment->text().trimmed();
    // A comment of nothing but spaces is empty after trimming, and then izoh is left as the new
    // Vazifa had it.
    if (!izoh.isEmpty())
        vazifa.izoh = izoh;
    vazifa.createdAt = DateTime::now();
    // An empty result means success, otherwise it holds the error text. The event loop runs during
    // this wait, so the screen may be gone afterwards and is tested before the next use of a
    // member.
    const std::optional<QString> error = co_await store->addVazifa(vazifa, m_guruh.name);
    if (!isStillShown(self))
        co_return;
    if (error) {
        // The flag is reset before refresh(), so the button becomes usable again. The choices and
        // the comment stay, and the user can send once more. On success the flag stays set,
        // because the screen is being closed.
        m_submitting = false;
        refresh();
        showSnackBar(this, QStringLiteral("Xato: ") + *error, SnackKind::Error, kSnackMs);
        co_return;
    }
    // By now the task has been added, so a notification store that isn't bound is just passed over
    // and the screen still closes.
    if (NotificationState *notifications = bound<NotificationState>())
        notifications->reload();
    // The window is fetched before the screen is popped, since popping may detach or destroy the
    // screen. The message is then shown in the window, which outlasts this page.
    QPointer<QWidget> host = window();
    if (Navigator *navigator = Navigator::of(this))
        navigator->popScreen(this);
    if (host)
        showCheckedSnackBar(host,
                            tr2(host, QStringLiteral("Vazifa muvaffaqiyatli yuborildi"),
                                QStringLiteral("Task sent successfully")),
                            AppAccent::green, kSnackMs);
}

namespace {

// A group in the shortcut's sheet: icon, name, pupil count and an arrow.
class VazifaBerishGroupRow : public QAbstractButton {
public:
    VazifaBerishGroupRow(const Guruh &guruh, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("shortcutGroup_") + guruh.id);
        // Counts the whole group, offline pupils included, unlike the form that opens next. With
        // 10 pupils of whom 3 are offline this row says 10, while the form offers 7.
        const QString count = QString::number(guruh.students.size()) + QStringLiteral(" ta o'quvchi");
        setAccessibleName(guruh.name + QStringLiteral(", ") + count);
        setCursor(Qt::PointingHandCursor);
        // The fixed height matters outside this class too: showVazifaShortcut() multiplies
        // kSheetRow by the number of groups to size the list.
        setFixedHeight(kSheetRow);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 6, 12, 6);
        row->setSpacing(12);
        row->addWidget(new IconView(AppIcon::PupilGroup, kIcon, TextTone::Accent, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(
            plainLabel(guruh.name, QStringLiteral("groupName"), kVazifaBerishTitleSize, 600, this));
        auto *sub = plainLabel(count, QStringLiteral("groupCount"), kVazifaBerishLineSize, 400, this);
        setTextTone(sub, TextTone::Secondary);
        texts->addWidget(sub);
        row->addLayout(texts, 1);
        row->addWidget(new IconView(AppIcon::ArrowForward, kIcon - 4, TextTone::Hint, this));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(underMouse() ? AppAccent::withOpacity(AppAccent::violet, kVazifaBerishTint)
                                      : appColors(this).accentSoft);
        painter.drawRoundedRect(QRectF(rect()), kVazifaBerishRowRadius, kVazifaBerishRowRadius);
    }
    void enterEvent(QEnterEvent *) override { update(); }
    void leaveEvent(QEvent *) override { update(); }
};

} // namespace

// Lets the user pick a group in a sheet and then opens the form with the content preselected. The
// arguments are taken by value because they are needed again after the wait, when references to
// the caller's strings could be dangling.
Task<> showVazifaShortcut(QPointer<Page> caller, QString contentEmoji, QString contentId, QString contentName,
                          QString contentTypeKey)
{
    // Covers both a caller that is already gone and a group store that isn't bound; in either case
    // nothing opens.
    const GuruhState *store = caller ? caller->bound<GuruhState>() : nullptr;
    if (!store)
        co_return;
    const QList<Guruh> groups = store->items();
    if (groups.isEmpty()) {
        showSnackBar(caller, QStringLiteral("Avval Jurnal bo'limida guruh yarating"), SnackKind::Error,
                     kSnackMs);
        co_return;
    }
    auto *sheet = new BottomSheet(caller, QString());
    sheet->setObjectName(QStringLiteral("homeworkSheet"));
    sheet->title()->hide();
    auto *head = new QWidget(sheet->card());
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(12);
    headRow->addWidget(emojiSquare(contentEmoji, kItemSquare + 6, head));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(
        plainLabel(tr2(caller, QStringLiteral("Vazifa qilib berish"), QStringLiteral("Assign task")),
                   QStringLiteral("shortcutTitle"), kVazifaBerishSectionSize + 1, 700, head));
    auto *name = plainLabel(QString(), QStringLiteral("shortcutContent"), kVazifaBerishLineSize, 400, head);
    setTextTone(name, TextTone::Secondary);
    // The label is made empty first, because the cut needs the metrics of its final font. A name
    // wider than 420 pixels ends in an ellipsis, and the tooltip keeps it in full.
    name->setText(name->fontMetrics().elidedText(contentName, Qt::ElideRight, 420));
    name->setToolTip(contentName);
    texts->addWidget(name);
    headRow->addLayout(texts, 1);
    sheet->addRow(head);
    auto *question =
        plainLabel(tr2(caller, QStringLiteral("Qaysi guruhga beriladi?"),
                       QStringLiteral("Which group is it assigned to?")),
                   QStringLiteral("shortcutQuestion"), kVazifaBerishTitleSize, 600, sheet->card());
    sheet->addRow(question);

    auto *scroll = new QScrollArea(sheet->card());
    scroll->setObjectName(QStringLiteral("shortcutGroups"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    setThemeRole(list, ThemeRole::Transparent);
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(BottomSheet::kRowGap);
    // Shared by the row handlers and this task, so the choice can still be read after exec() has
    // returned, whatever has become of the sheet. It stays empty when no row is pressed.
    auto picked = std::make_shared<std::optional<Guruh>>();
    for (const Guruh &guruh : groups) {
        auto *row = new VazifaBerishGroupRow(guruh, list);
        // Stores the group before closing the sheet, because the task goes on once the sheet has
        // closed and reads the choice then.
        QObject::connect(row, &QAbstractButton::clicked, sheet, [sheet, picked, guruh] {
            *picked = guruh;
            sheet->close();
        });
        lines->addWidget(row);
    }
    // Takes up the spare height when the rows are lower than the visible area, so they stay at the
    // top.
    lines->addStretch();
    scroll->setWidget(list);
    scroll->viewport()->setAutoFillBackground(false);
    setThemeRole(scroll, ThemeRole::Transparent);
    QWidget *host = ModalLayer::hostFor(caller);
    const int half = (host ? host->height() : 800) / 2;
    // Three groups ask for 3 * (60 + kRowGap) pixels. A longer list stops at half the height of
    // the host and scrolls, so on a host 900 high the limit is 450; without a host it is 800 / 2 =
    // 400.
    scroll->setFixedHeight(std::min(half, int(groups.size()) * (kSheetRow + BottomSheet::kRowGap)));
    sheet->addRow(scroll);
    co_await sheet->exec();
    // Ends quietly when the sheet was closed without a choice or the calling page is no longer
    // shown.
    if (!*picked || !isStillShown(caller))
        co_return;
    // The constructor takes type, id, name and emoji, while this function receives emoji, id, name
    // and type. They are all strings, so the compiler wouldn't notice a swap; keep the order in
    // mind when editing.
    if (Navigator *navigator = Navigator::of(caller))
        navigator->push(new VazifaBerish(**picked, contentTypeKey, contentId, contentName, contentEmoji));
}
