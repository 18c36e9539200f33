/*
 * Builds the pages that edit one part of a course each: its information, its price and length, or
 * its pass rules. A page copies the course's values into its own members when it opens; the
 * controls write back to those members or hold the text themselves, and refresh() redraws what
 * depends on them. Saving is shared: the base page lays the edited values over the course as the
 * store has it now, sends the result to the store, reports in a snack bar and closes one or two
 * routes. That work is a coroutine which may outlast the page, so what it needs later is held
 * through guarded pointers.
 */
#include "screens/courses/course_edit_pages.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/courses/create_course_screen.h"
#include "screens/tests/composer_controls.h"
#include "screens/wizard/wizard_info.h"
#include "state/course_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/pressable.h"
#include "widgets/snack_bar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCourseEditPagesMaxWidth = 700;
constexpr int kCourseEditPagesPadding = 16;
constexpr int kCourseEditPagesSectionGap = 6;
constexpr int kCourseEditPagesBlockGap = 18;
constexpr double kCourseEditPagesLabelSize = 12;
constexpr int kCourseEditPagesLabelGap = 6;
constexpr int kCourseEditPagesFieldRadius = 12;
constexpr double kCourseEditPagesFieldBorder = 1.5;
constexpr double kCourseEditPagesFieldText = 13;
constexpr int kCourseEditPagesFieldHeight = 46;
constexpr double kBigValue = 22;

Page::Options editPageOptions()
{
    return {.body = Page::Body::Scroll,
            .maxWidth = kCourseEditPagesMaxWidth,
            .padding = QMargins(kCourseEditPagesPadding, kCourseEditPagesPadding, kCourseEditPagesPadding,
                                kCourseEditPagesPadding),
            .appBar = true,
            .backArrow = true};
}

// The filled frame of a field: the soft accent, and a brand border while the focus is inside.
class CourseEditPagesFieldFrame : public QWidget {
public:
    explicit CourseEditPagesFieldFrame(QWidget *parent) : QWidget(parent) {}
    // Focus events go to the field and not to the widget around it, so the frame has to listen in
    // on the field. A frame that watches nothing stays without a border.
    void watch(QWidget *field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            m_focused = event->type() == QEvent::FocusIn;
            update();
        }
        // The event is passed on, not consumed: the field must still get its focus change to show
        // a cursor and take typing.
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_focused ? QPen(AppAccent::violet, kCourseEditPagesFieldBorder) : Qt::NoPen);
        painter.setBrush(appColors(this).accentSoft);
        // The pen is centred on the outline, so a 1.5 wide border reaches 0.75 pixels outwards.
        // The inset of 1 keeps it inside the widget, where it would otherwise be cut off at the
        // edges.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCourseEditPagesFieldRadius,
                                kCourseEditPagesFieldRadius);
    }

private:
    bool m_focused = false;
};

// Wraps a field in a frame and returns the frame, which is what the caller must put in its layout.
// Adding the field to the row makes the frame its parent, so a field may be created without one.
CourseEditPagesFieldFrame *frameFor(QWidget *field, QWidget *parent)
{
    auto *frame = new CourseEditPagesFieldFrame(parent);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 6, 12, 6);
    row->addWidget(field, 1);
    frame->watch(field);
    // The font is set here and not by the callers, so anything measured from the field's font has
    // to wait until this function has returned.
    field->setFont(AppFonts::poppins(kCourseEditPagesFieldText));
    return frame;
}

// A card in the palette's card colour; its column takes the rows.
SurfaceCard *card(QWidget *parent)
{
    return new SurfaceCard(parent);
}

QLabel *coloured(const QString &text, double size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    // Course texts and captions are shown as typed; without this, Qt would guess the format and
    // could read a text with tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(AppFonts::poppins(size, weight));
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(AppAccent::css(color)));
    return label;
}

// A title with a line under it and a switch at the right end.
struct SwitchLine {
    QWidget *widget = nullptr;
    QLabel *title = nullptr;
    // Stays null when no line text was given, so a caller that wants to change the text later must
    // pass something that is not empty.
    QLabel *line = nullptr;
    PremiumSwitch *toggle = nullptr;
};

SwitchLine courseEditPagesSwitchLine(const QString &title, const QString &line, const QColor &active,
                                     QWidget *parent)
{
    SwitchLine made;
    made.widget = new QWidget(parent);
    auto *row = new QHBoxLayout(made.widget);
    row->setContentsMargins(0, 0, 0, 0);
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    made.title = composerLabel(title, 14, 600, TextTone::Primary, made.widget);
    words->addWidget(made.title);
    if (!line.isEmpty()) {
        made.line = composerLabel(line, 11, 400, TextTone::Secondary, made.widget);
        words->addWidget(made.line);
    }
    row->addLayout(words, 1);
    made.toggle = new PremiumSwitch(made.widget);
    made.toggle->setActiveColor(active);
    // The title is a separate label, so the switch needs the name itself for a screen reader to
    // say what it turns on.
    made.toggle->setAccessibleName(title);
    row->addWidget(made.toggle, 0, Qt::AlignVCenter);
    return made;
}

// Rounds to the nearest whole number for display only, halves away from zero: 62.5 reads "63%".
// The value kept by the page is not changed.
QString percentText(double value)
{
    return QString::number(std::llround(value)) + QLatin1Char('%');
}

// A pass-percentage slider that shows the page's own value, which may lie outside its range.
PercentSlider *percentSlider(const QString &title, double minimum, double maximum, double value,
                             const QColor &color, QWidget *parent)
{
    auto *slider = new PercentSlider(title, QString(), minimum, maximum, value, color, parent);
    slider->setTrackColor(color);
    // Written from the value passed in and not from the slider's position. A stored 40 on a slider
    // from 50 to 100 therefore reads "40%", and the page keeps 40 until the slider reports a
    // change.
    slider->badge()->setText(percentText(value));
    return slider;
}

} // namespace

// Takes one callback per button and moves each into its connection. The bar knows nothing about
// courses or routes; the page decides what the two callbacks do.
CourseSaveBar::CourseSaveBar(std::function<void()> save, std::function<void()> saveAndLeave, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("courseSaveBar"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);
    m_leave = new GradientButton(this);
    m_leave->setObjectName(QStringLiteral("saveAndLeave"));
    m_leave->setText(QStringLiteral("Saqlash va kontentlarga o'tish"));
    m_leave->setAccessibleName(m_leave->text());
    m_leave->setIcon(AppIcon::CheckCircle);
    m_leave->setFixedHeight(kMainHeight);
    connect(m_leave, &QAbstractButton::clicked, this, std::move(saveAndLeave));
    column->addWidget(m_leave);
    m_save = new OutlineButton(this);
    m_save->setObjectName(QStringLiteral("saveChanges"));
    m_save->setText(QStringLiteral("O'zgarishlarni saqlash"));
    m_save->setAccessibleName(m_save->text());
    m_save->setFixedHeight(kSecondHeight);
    connect(m_save, &QAbstractButton::clicked, this, std::move(save));
    column->addWidget(m_save);
}

// Both buttons are disabled together, so neither can start a second save, but the busy state is
// shown on the main button whichever of them was pressed.
void CourseSaveBar::setSaving(bool saving)
{
    m_leave->setBusy(saving);
    m_leave->setEnabled(!saving);
    m_save->setEnabled(!saving);
}

CourseEditPage::CourseEditPage(Course course, QWidget *parent)
    : Page(editPageOptions(), parent), m_course(std::move(course))
{
    bindStore<CourseState>();
    column()->setSpacing(kCourseEditPagesSectionGap);
    // The number is how many routes to close after a successful save: the outlined button closes
    // this page alone, the main one also the route under it.
    m_saveBar = new CourseSaveBar([this] { save(1); }, [this] { save(2); }, this);
    setFooter(m_saveBar,
              QMargins(kCourseEditPagesPadding, 8, kCourseEditPagesPadding, kCourseEditPagesPadding));
}

// The course to lay the edits over. The store's current version is preferred to the copy made at
// opening, so fields this page doesn't edit keep changes made elsewhere in the meantime. The copy
// serves when there is no store or it no longer has the course.
Course CourseEditPage::currentBase() const
{
    if (const CourseState *store = bound<CourseState>())
        return store->getCourse(m_course.id).value_or(m_course);
    return m_course;
}

void CourseEditPage::setSaving(bool saving)
{
    m_saveBar->setSaving(saving);
}

// Runs one save from start to end. It may be suspended while the page is destroyed, so after the
// await it touches the page only through the guarded pointer.
Task<> CourseEditPage::save(int popCount)
{
    // A second press during a save, or a page that isn't ready to be saved, ends here without any
    // message.
    if (isBusy() || !mayStartSave())
        co_return;
    BusyHold hold = holdBusy(WhileBusy::MayLeave);
    QPointer<CourseEditPage> self(this);
    setSaving(true);
    // The course is put together before the first suspension, so what is typed while the save is
    // running is not part of it.
    const Course updated = buildUpdated(currentBase());
    co_await doSave(self, updated, popCount);
    if (self)
        self->setSaving(false);
}

// Sends the course to the store and closes the routes; gives true only when the store accepted it.
// The arguments are taken by value because they must live in the coroutine across the await, when
// the caller's page may be gone.
Task<bool> CourseEditPage::doSave(QPointer<CourseEditPage> page, Course course, int popCount)
{
    if (!page)
        co_return false;
    // Navigator and store are looked up now, while the page surely exists. After the await there
    // may be no page left to ask.
    QPointer<Navigator> navigator(Navigator::of(page));
    QPointer<CourseState> store(page->bound<CourseState>());
    // The routes this save may close: the page, and the hub under it.
    QList<QPointer<QWidget>> closing{QPointer<QWidget>(page.data())};
    // Walks down from the page and notes the routes below it until popCount are collected. With
    // routes home, hub, page and popCount 2, the page is at 2, the hub at 1 is added, the size
    // reaches 2 and the walk stops. A page that is not found gives -1, and one at the bottom gives
    // 0; both add nothing.
    if (navigator && popCount > 1) {
        const QList<QWidget *> routes = navigator->routes();
        const qsizetype at = routes.indexOf(page.data());
        for (qsizetype i = at - 1; at > 0 && i >= 0 && closing.size() < popCount; --i)
            closing.append(routes.at(i));
    }
    // The snack bar goes over the navigator, which outlives the page.
    QPointer<QWidget> messenger(navigator ? static_cast<QWidget *>(navigator.data()) : page.data());
    // Without a store nothing can be saved; the teacher is told and the page stays open with the
    // edits in it.
    if (!store) {
        if (messenger)
            showSnackBar(messenger, QStringLiteral("Kurs topilmadi"), AppAccent::red);
        co_return false;
    }
    Task<std::optional<QString>> saving = store->updateCourse(std::move(course));
    // An empty result means the course was stored. Otherwise it holds the text to show, and
    // returning before the closing loop leaves the page and its edits in place.
    const std::optional<QString> error = co_await std::move(saving);
    if (error) {
        if (messenger)
            showSnackBar(messenger, *error, AppAccent::red);
        co_return false;
    }
    if (messenger)
        showCheckedSnackBar(messenger, QStringLiteral("Saqlandi ✅"), AppAccent::green);
    // A page the teacher already left takes nothing with it: the hub stays where it is.
    for (const QPointer<QWidget> &route : closing) {
        // Each route is closed only while it is the top one, so a screen opened above the page
        // during the save is not closed in its place. The first mismatch ends the loop, which also
        // spares the hub. The depth check keeps the last route from being popped.
        if (!navigator || !route || navigator->top() != route || navigator->depth() < 2)
            break;
        navigator->pop();
    }
    co_return true;
}

QLabel *CourseEditPage::label(const QString &text, QWidget *parent)
{
    auto *label = composerLabel(text, kCourseEditPagesLabelSize, 600, TextTone::Secondary, parent);
    // The column already puts 6 pixels between rows, so only the rest is added here: 18 - 6 = 12
    // above the caption, and 6 - 6 = 0 below it. A caption thus stands 18 below the previous block
    // and 6 above its own field.
    label->setContentsMargins(0, kCourseEditPagesBlockGap - kCourseEditPagesSectionGap, 0,
                              kCourseEditPagesLabelGap - kCourseEditPagesSectionGap);
    return label;
}

// Returns the field for reading and writing, and hands out the frame around it through the last
// argument, which may be null. The frame is the widget to place in a layout; the field already
// sits inside it.
QLineEdit *CourseEditPage::buildField(const QString &hint, QWidget *parent, QWidget **frame)
{
    auto *edit = new QLineEdit;
    edit->setFrame(false);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    // The frame adds 6 pixels above and 6 below, so 46 - 12 = 34 for the field brings the whole to
    // 46.
    edit->setMinimumHeight(kCourseEditPagesFieldHeight - 12);
    // The frame paints the background and the border; an opaque field would cover the middle of
    // it.
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    CourseEditPagesFieldFrame *made = frameFor(edit, parent);
    if (frame)
        *frame = made;
    return edit;
}

QPlainTextEdit *CourseEditPage::buildTextArea(const QString &hint, int maxLines, QWidget *parent,
                                              QWidget **frame)
{
    auto *edit = new QPlainTextEdit;
    edit->setFrameShape(QFrame::NoFrame);
    edit->setPlaceholderText(hint);
    edit->setAccessibleName(hint);
    // Tab moves on to the next control, as it does in the one-line fields, and can't be typed into
    // the text.
    edit->setTabChangesFocus(true);
    edit->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; }"));
    CourseEditPagesFieldFrame *made = frameFor(edit, parent);
    // Must follow frameFor(), which sets the font measured here. With a line spacing of 20, four
    // lines give 4 * 20 + 12 = 92 pixels. It limits the height and not the text: longer text
    // scrolls.
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * maxLines + 12);
    if (frame)
        *frame = made;
    return edit;
}

// The information page.

CourseInfoEditPage::CourseInfoEditPage(Course course, QWidget *parent)
    : CourseEditPage(std::move(course), parent), m_emoji(this->course().imageEmoji)
{
    // The constructor's course parameter has been moved into the base by now, so values are read
    // through this->course(), here and in the other pages.
    setObjectName(QStringLiteral("CourseInfoEditPage"));
    QWidget *host = columnWidget();
    column()->addWidget(label(QStringLiteral("Kurs emojisi"), host));
    // Used only for its background. No field is watched, so the box never gets the focus border.
    auto *box = new CourseEditPagesFieldFrame(host);
    box->setFixedHeight(kEmojiBox);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(12);
    m_emojiLabel = new TextLabel(box);
    m_emojiLabel->setTextFormat(Qt::PlainText);
    m_emojiLabel->setObjectName(QStringLiteral("courseEmoji"));
    m_emojiLabel->setFont(AppFonts::poppins(kEmojiSize));
    row->addWidget(m_emojiLabel);
    row->addStretch();
    row->addWidget(coloured(QStringLiteral("Emoji o'zgartirish"), 13, 600, AppAccent::violet, box));
    auto *pencil = new IconView(AppIcon::Edit, 16, TextTone::Accent, box);
    row->addWidget(pencil);
    // The press wrapper takes the box in, so it is the wrapper that goes into the column.
    auto *press = new PressableScale(box, host, 0.97, 90);
    press->setObjectName(QStringLiteral("emojiBox"));
    press->setAccessibleName(QStringLiteral("Emoji o'zgartirish"));
    press->setCursor(Qt::PointingHandCursor);
    press->onTap = [this] { pickEmoji(); };
    column()->addWidget(press);

    column()->addWidget(label(QStringLiteral("Kurs nomi *"), host));
    QWidget *frame = nullptr;
    m_name = buildField(QStringLiteral("Kurs nomini kiriting"), host, &frame);
    m_name->setObjectName(QStringLiteral("courseName"));
    m_name->setText(this->course().name);
    column()->addWidget(frame);

    column()->addWidget(label(QStringLiteral("Kurs tavsifi"), host));
    m_description = buildTextArea(QStringLiteral("Kurs haqida qisqacha ma'lumot..."), 4, host, &frame);
    m_description->setObjectName(QStringLiteral("courseDescription"));
    m_description->setPlainText(this->course().description);
    column()->addWidget(frame);
    column()->addStretch();
    retranslate();
    refresh();
}

void CourseInfoEditPage::retranslate()
{
    appBar()->setTitle(
        tr2(this, QStringLiteral("Rasmi, nomi, tavsifi"), QStringLiteral("Image, name, description")));
}

void CourseInfoEditPage::refresh()
{
    m_emojiLabel->setText(m_emoji);
}

// A name of nothing but spaces counts as missing and stops save() before it begins. The other
// fields may be empty.
bool CourseInfoEditPage::mayStartSave()
{
    return !m_name->text().trimmed().isEmpty();
}

Course CourseInfoEditPage::buildUpdated(const Course &base) const
{
    // mayStartSave() already refuses an empty name; falling back to the base name keeps this
    // method from blanking it if it is called without that check.
    const QString name = m_name->text().trimmed();
    return base.copyWith({.name = name.isEmpty() ? base.name : name,
                          .imageEmoji = m_emoji,
                          .description = m_description->toPlainText().trimmed()});
}

// Shows the choices in a sheet and waits for it to end. A tap changes only m_emoji and the label;
// the store learns of it when the page is saved. Closing the sheet without a choice changes
// nothing.
Task<> CourseInfoEditPage::pickEmoji()
{
    auto *sheet =
        new BottomSheet(this, tr2(this, QStringLiteral("Emoji tanlang"), QStringLiteral("Select emoji")));
    sheet->setObjectName(QStringLiteral("emojiSheet"));
    auto *grid = new QWidget(sheet->card());
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(kSheetGap);
    // The tap handlers hold the page through this pointer, so a tap after the page is gone just
    // closes the sheet.
    QPointer<CourseInfoEditPage> self(this);
    const QStringList &choices = CreateCourseScreen::emojiChoices();
    for (int i = 0; i < choices.size(); ++i) {
        auto *tile = new EmojiPickerTile(choices.at(i), grid);
        tile->setObjectName(QStringLiteral("emojiChoice"));
        tile->setAccessibleName(choices.at(i));
        tile->setFixedSize(kSheetTile, kSheetTile);
        // Marks the current emoji. One that isn't among the choices leaves every tile unmarked.
        tile->setSelected(choices.at(i) == m_emoji);
        const QString emoji = choices.at(i);
        tile->onTap = [self, sheet, emoji] {
            if (self) {
                self->m_emoji = emoji;
                self->refresh();
            }
            sheet->close();
        };
        // Fills the grid row by row. If kSheetColumns were 6, choice 8 would go to row 8 / 6 = 1
        // and column 8 % 6 = 2.
        cells->addWidget(tile, i / kSheetColumns, i % kSheetColumns);
    }
    sheet->addRow(grid);
    co_await sheet->exec();
}

// The price page.

int CoursePriceEditPage::durationMonths(const QString &duration)
{
    // The stored duration is text, so its digits are picked out and the rest dropped: "3 oy"
    // leaves "3". Digits from different places in the text are joined into one number.
    QString digits;
    for (const QChar c : duration)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    bool ok = false;
    const int months = digits.toInt(&ok);
    // No digits at all, a number too large for an int, 0, and anything above the maximum all give
    // the default. Unlike setMonths(), this doesn't clamp to the nearest limit.
    if (!ok || months < 1 || months > kMonthsMax)
        return kMonthsDefault;
    return months;
}

CoursePriceEditPage::CoursePriceEditPage(Course course, QWidget *parent)
    : CourseEditPage(std::move(course), parent), m_months(durationMonths(this->course().duration)),
      m_free(this->course().isFree), m_promo(this->course().oneTimeReferralEnabled)
{
    setObjectName(QStringLiteral("CoursePriceEditPage"));
    appBar()->setTitle(QStringLiteral("Davomiylik, narx, promo"));
    QWidget *host = columnWidget();

    column()->addWidget(label(QStringLiteral("Kurs davomiyligi"), host));
    SurfaceCard *duration = card(host);
    m_slider = new PercentSlider(QString(), QString(), 1, kMonthsMax, m_months, AppAccent::violet, duration);
    m_slider->setObjectName(QStringLiteral("monthsSlider"));
    m_slider->setScale(1, QStringLiteral(" oy"));
    // Built in steps of five; placed again in whole months.
    m_slider->setValue(m_months);
    // Attached after the slider has been placed, so placing it can't lead to refresh(), which uses
    // controls that are created further down.
    m_slider->onChanged = [this](double value) { setMonths(int(std::lround(value))); };
    duration->column()->addWidget(m_slider);
    column()->addWidget(duration);

    column()->addWidget(label(QStringLiteral("Narx"), host));
    SurfaceCard *price = card(host);
    SwitchLine free =
        courseEditPagesSwitchLine(QStringLiteral("Bepul kurs"), QString(), AppAccent::green, price);
    m_freeSwitch = free.toggle;
    m_freeSwitch->setObjectName(QStringLiteral("freeSwitch"));
    m_freeSwitch->onChanged = [this](bool on) { setFree(on); };
    price->column()->addWidget(free.widget);
    m_price = buildField(QStringLiteral("0"), price, &m_priceFrame);
    m_price->setObjectName(QStringLiteral("priceField"));
    m_price->setAccessibleName(QStringLiteral("Narx"));
    m_price->setValidator(new PriceFormatter(m_price));
    m_price->setInputMethodHints(Qt::ImhDigitsOnly);
    auto *suffix = composerLabel(QStringLiteral("so'm"), 13, 500, TextTone::Secondary, m_priceFrame);
    suffix->setWordWrap(false);
    // The cast relies on frameFor() giving the frame a QHBoxLayout. The field has the stretch
    // there, so the suffix stays at the right end, and as a child of the frame it is hidden
    // together with the field.
    static_cast<QHBoxLayout *>(m_priceFrame->layout())->addWidget(suffix);
    // A price of 0 leaves the field empty, showing its "0" placeholder. Others are rounded to a
    // whole number before formatting, so 1499.5 starts out as 1500.
    if (this->course().price > 0)
        m_price->setText(formatPrice(QString::number(std::llround(this->course().price))));
    price->column()->addWidget(m_priceFrame);
    column()->addWidget(price);

    column()->addWidget(label(QStringLiteral("Promo kod"), host));
    SurfaceCard *promo = card(host);
    promo->setObjectName(QStringLiteral("promoCard"));
    // The single space is there to have the second label created, since an empty text would leave
    // it null. refresh() writes the real text and uses the label without a check.
    SwitchLine promoLine = courseEditPagesSwitchLine(QStringLiteral("Bir martalik promo kod"),
                                                     QStringLiteral(" "), AppAccent::violet, promo);
    m_promoLine = promoLine.line;
    m_promoSwitch = promoLine.toggle;
    m_promoSwitch->setObjectName(QStringLiteral("promoSwitch"));
    m_promoSwitch->onChanged = [this](bool on) { setPromoEnabled(on); };
    promo->column()->addWidget(promoLine.widget);
    m_promoTitle = promoLine.title;
    m_promoCard = promo;
    column()->addWidget(promo);
    column()->addStretch();
    // Comes last because refresh() touches every control of the page.
    refresh();
}

void CoursePriceEditPage::setMonths(int months)
{
    m_months = std::clamp(months, 1, kMonthsMax);
    refresh();
}

void CoursePriceEditPage::setFree(bool free)
{
    m_free = free;
    // A free course cannot give a promo code; going back to paid leaves it off.
    if (free)
        m_promo = false;
    refresh();
}

void CoursePriceEditPage::setPromoEnabled(bool on)
{
    // The promo flag can't be turned on while the course is free, whoever calls this.
    if (m_free)
        return;
    m_promo = on;
    refresh();
}

void CoursePriceEditPage::refresh()
{
    // Draws the whole page from the members, so each setter only has to change its value and call
    // this. If kDaysPerMonth is 30, three months give the badge "3 × 30 = 90 kun".
    m_slider->setTexts(QString::number(m_months) + QStringLiteral(" oy"), QString());
    m_slider->badge()->setText(
        QStringLiteral("%1 × %2 = %3 kun").arg(m_months).arg(kDaysPerMonth).arg(m_months * kDaysPerMonth));
    m_freeSwitch->setValue(m_free);
    // Only hidden: the typed price stays in the field and is there again when the course is
    // switched back to paid.
    m_priceFrame->setVisible(!m_free);
    m_promoSwitch->setValue(m_promo);
    m_promoSwitch->setEnabled(!m_free);
    m_promoLine->setText(m_free ? QStringLiteral("Bepul kursda promo kod ishlamaydi")
                                : QStringLiteral("O'quvchi promo kod orqali kiradi"));
    // Greyed rather than faded: an opacity effect would hide the switch, which has an effect of its own.
    setTextTone(m_promoTitle, m_free ? TextTone::Hint : TextTone::Primary);
    setTextTone(m_promoLine, m_free ? TextTone::Hint : TextTone::Secondary);
}

Course CoursePriceEditPage::buildUpdated(const Course &base) const
{
    // A free course is stored with price 0 whatever the hidden field holds. The promo flag is
    // checked against m_free again because the constructor copies both as stored, and they may
    // both be on. The duration is written in the form durationMonths() reads back, such as "3 oy".
    return base.copyWith({.price = m_free ? 0 : parsePrice(m_price->text()),
                          .isFree = m_free,
                          .duration = QString::number(m_months) + QStringLiteral(" oy"),
                          .oneTimePromoEnabled = !m_free && m_promo});
}

// The mode page.

CourseModeEditPage::CourseModeEditPage(Course course, QWidget *parent)
    : CourseEditPage(std::move(course), parent), m_video(this->course().videoPassPercent),
      m_test(this->course().testPassPercent), m_stage2{this->course().stage2Enabled,
                                                       this->course().stage2PassPercent},
      m_stage3{this->course().stage3Enabled, this->course().stage3PassPercent}
{
    // The sliders and switches below write straight into m_video, m_test and the two stages, which
    // buildUpdated() later reads.
    setObjectName(QStringLiteral("CourseModeEditPage"));
    appBar()->setTitle(QStringLiteral("Ketma-ketlik rejimi"));
    QWidget *host = columnWidget();

    auto *notice = new QWidget(host);
    notice->setObjectName(QStringLiteral("modeNotice"));
    notice->setAutoFillBackground(false);
    auto *noticeRow = new QHBoxLayout(notice);
    noticeRow->setContentsMargins(14, 12, 14, 12);
    noticeRow->addWidget(new IconView(AppIcon::Info, 20, TextTone::Accent, notice), 0, Qt::AlignTop);
    noticeRow->addWidget(
        composerLabel(QStringLiteral("O'quvchi keyingi mavzuga o'tish uchun belgilangan foizni "
                                     "bajarishi kerak."),
                      13, 500, TextTone::Primary, notice),
        1);
    auto *noticeCard = new SurfaceCard(host);
    noticeCard->column()->addWidget(notice);
    column()->addWidget(noticeCard);

    column()->addWidget(label(QStringLiteral("Video ko'rish foizi"), host));
    SurfaceCard *video = card(host);
    m_videoSlider =
        percentSlider(tr2(this, QStringLiteral("Video foizi"), QStringLiteral("Video percentage")), 10, 100,
                      m_video, AppAccent::violet, video);
    m_videoSlider->setObjectName(QStringLiteral("videoSlider"));
    m_videoSlider->setLeadingIcon(AppIcon::PlayCircle);
    m_videoSlider->onChanged = [this](double value) {
        // Kept as the slider gives it; rounding happens only in the badge text.
        m_video = value;
        refresh();
    };
    video->column()->addWidget(m_videoSlider);
    column()->addWidget(video);

    column()->addWidget(label(QStringLiteral("Test o'tish foizi (1-bosqich)"), host));
    SurfaceCard *test = card(host);
    m_testSlider = percentSlider(tr2(this, QStringLiteral("Test foizi"), QStringLiteral("Test percentage")),
                                 50, 100, m_test, AppAccent::amber, test);
    m_testSlider->setObjectName(QStringLiteral("testSlider"));
    m_testSlider->setLeadingIcon(AppIcon::Quiz);
    m_testSlider->onChanged = [this](double value) {
        m_test = value;
        refresh();
    };
    test->column()->addWidget(m_testSlider);
    column()->addWidget(test);

    // The stage cards have no caption to bring the gap with it. These 12 pixels and the column's
    // own 6 make the same 18 between blocks.
    column()->addSpacing(kCourseEditPagesBlockGap - kCourseEditPagesSectionGap);
    column()->addWidget(stageOptionalCard(m_stage2, 2, QStringLiteral("2-bosqich test (ixtiyoriy)"),
                                          QStringLiteral("1-bosqich testidan o'tgach ochiladi"),
                                          m_stage2Switch, m_stage2Slider));
    column()->addSpacing(kCourseEditPagesBlockGap - kCourseEditPagesSectionGap);
    column()->addWidget(
        stageOptionalCard(m_stage3, 3, QStringLiteral("3-bosqich test (ixtiyoriy)"),
                          QStringLiteral("O'tilgan oxirgi bosqichdan so'ng yangi mavzu ochiladi"),
                          m_stage3Switch, m_stage3Slider));
    column()->addStretch();
    // refresh() uses the controls of both stage cards without a check, so it may run only after
    // both have been built.
    refresh();
}

// Builds the card of one optional stage and hands its switch and slider back through the last two
// arguments, for refresh() to use. The handlers keep a reference to the stage, so it must be a
// member of the page; a local one would be gone by the first tap.
QWidget *CourseModeEditPage::stageOptionalCard(Stage &stage, int number, const QString &title,
                                               const QString &subtitle, PremiumSwitch *&toggle,
                                               PercentSlider *&slider)
{
    SurfaceCard *box = card(columnWidget());
    box->setObjectName(QStringLiteral("stageCard%1").arg(number));
    SwitchLine head = courseEditPagesSwitchLine(title, subtitle, AppAccent::purple, box);
    toggle = head.toggle;
    toggle->setObjectName(QStringLiteral("stageSwitch%1").arg(number));
    toggle->onChanged = [this, &stage](bool on) {
        stage.enabled = on;
        refresh();
    };
    box->column()->addWidget(head.widget);
    slider = percentSlider(QStringLiteral("O'tish foizi"), 50, 100, stage.percent, AppAccent::purple, box);
    slider->setObjectName(QStringLiteral("stageSlider%1").arg(number));
    slider->onChanged = [this, &stage](double value) {
        stage.percent = value;
        refresh();
    };
    box->column()->addWidget(slider);
    return box;
}

void CourseModeEditPage::refresh()
{
    m_videoSlider->badge()->setText(percentText(m_video));
    m_testSlider->badge()->setText(percentText(m_test));
    m_stage2Switch->setValue(m_stage2.enabled);
    m_stage3Switch->setValue(m_stage3.enabled);
    // The slider of a stage that is off is hidden, but its percentage stays in the member and its
    // badge is still kept up to date, so it is right when the stage is turned on again.
    m_stage2Slider->setVisible(m_stage2.enabled);
    m_stage3Slider->setVisible(m_stage3.enabled);
    m_stage2Slider->badge()->setText(percentText(m_stage2.percent));
    m_stage3Slider->badge()->setText(percentText(m_stage3.percent));
}

// The percentage of a stage is stored even while the stage is off, so turning it on at a later
// visit starts from the last choice.
Course CourseModeEditPage::buildUpdated(const Course &base) const
{
    return base.copyWith({.videoPassPercent = m_video,
                          .testPassPercent = m_test,
                          .stage2Enabled = m_stage2.enabled,
                          .stage2PassPercent = m_stage2.percent,
                          .stage3Enabled = m_stage3.enabled,
                          .stage3PassPercent = m_stage3.percent});
}
