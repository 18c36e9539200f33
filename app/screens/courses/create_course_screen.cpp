/*
 * Shows the form for a new course and turns it into a stored course. The constructor lays the
 * blocks out from top to bottom and calls retranslate last, because that method writes to the
 * sliders made by buildSettings. buildCourse reads the widgets into a fresh record, and withForm
 * lays the form's values over a stored one. goNext and saveForExit both choose between adding and
 * updating by m_courseId, which goNext sets after its first successful add, so later saves go to
 * the same course. The store calls suspend, so goNext checks that the page and the store still
 * exist before it goes on.
 */
#include "screens/courses/create_course_screen.h"
#include "widgets/text_label.h"

#include "l10n/app_localizations.h"
#include "screens/courses/course_exit_dialog.h"
#include "screens/courses/kurs_tarkibi_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/rich/typing_sparkle_field.h"
#include "screens/shared/screen_presence.h"
#include "screens/wizard/wizard_info.h"
#include "state/course_state.h"
#include "state/subject_state.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "utils/text_controller.h"
#include "widgets/accessible_controls.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kCreateCourseChipHeight = 36;
constexpr int kCreateCourseChipGap = 6;
constexpr int kCreateCourseChipRadius = 10;
constexpr double kCreateCourseChipHoverTint = 0.14;
constexpr int kCreateCourseBannerRadius = 16;
// The two sliders share the upper end kPercentMax but not the lower one: the video share runs from
// 10 to 100, the test share from 50 to 100.
constexpr double kVideoMin = 10;
constexpr double kTestMin = 50;
constexpr double kPercentMax = 100;
constexpr double kVideoDefault = 80;
constexpr double kTestDefault = 85;
constexpr int kLastMonth = 12;

// One duration choice: the months and " oy", in the brand gradient when chosen.
class DurationChip : public QWidget {
public:
    // The object name carries the month count, so the chip for three months can be found as
    // "months_3".
    DurationChip(int months, QWidget *parent) : QWidget(parent), m_months(months)
    {
        setObjectName(QStringLiteral("months_%1").arg(months));
        accessible::markPressable(this);
        setAccessibleName(QStringLiteral("%1 oy").arg(months));
        setFixedHeight(kCreateCourseChipHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    // Gets the chip's own month count. While it is empty a click does nothing and a key goes to
    // the base class.
    std::function<void(int)> onTap;
    // Changes this chip only. Clearing the other chips is up to setMonths, which calls this on the
    // whole list.
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A hovered chip that is not chosen is drawn 2 px higher: its box spans 0 to 34 instead of
        // 2 to 36. The box is 34 px high in both cases and the widget keeps its fixed height, so
        // the layout does not move.
        const bool lift = m_hovered && !m_selected;
        const QRectF box = QRectF(rect()).adjusted(1, lift ? 0 : 2, -1, lift ? -2 : 0);
        if (m_selected) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppAccent::brandGradient(box));
        } else {
            painter.setPen(m_hovered ? QPen(AppAccent::withOpacity(AppAccent::violet, 0.5), 1)
                                     : QPen(appColors(this).divider, 1));
            painter.setBrush(m_hovered ? AppAccent::withOpacity(AppAccent::violet, kCreateCourseChipHoverTint)
                                       : QBrush(appColors(this).card));
        }
        painter.drawRoundedRect(box, kCreateCourseChipRadius, kCreateCourseChipRadius);
        painter.setPen(m_selected ? AppAccent::white : appColors(this).textPrimary);
        painter.setFont(AppFonts::poppins(12, m_selected ? 700 : 500));
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("%1 oy").arg(m_months));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to land inside the chip, so dragging off it before letting go cancels
        // the choice.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap(m_months);
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && onTap)
            onTap(m_months);
        else
            QWidget::keyPressEvent(event);
    }
    void enterEvent(QEnterEvent *) override
    {
        m_hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        m_hovered = false;
        update();
    }

private:
    int m_months;
    bool m_selected = false;
    bool m_hovered = false;
};

// The always-on sequence mode: a glowing banner with its lock and "YOQILGAN".
class ModeBanner : public QWidget {
public:
    // The title gets no text here; retranslate sets it through title(). The line below it and the
    // badge keep their fixed text.
    explicit ModeBanner(QWidget *parent) : QWidget(parent)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(new IconView(AppIcon::Lock, 22, TextTone::White, this));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        m_title = new TextLabel(this);
        m_title->setFont(AppFonts::poppins(14, 700));
        setTextTone(m_title, TextTone::White);
        texts->addWidget(m_title);
        auto *line = new TextLabel(QStringLiteral("Ketma-ket o'rganish rejimi yoqilgan"), this);
        line->setFont(AppFonts::poppins(11));
        setTextTone(line, TextTone::White);
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto *badge = new TextLabel(QStringLiteral("YOQILGAN"), this);
        badge->setTextFormat(Qt::PlainText);
        badge->setFont(AppFonts::poppins(10, 800));
        badge->setStyleSheet(
            QStringLiteral("QLabel { color: %1; background: %2; border-radius: 8px; padding: 3px 8px; }")
                .arg(AppAccent::css(AppAccent::violet), AppAccent::css(AppAccent::white)));
        row->addWidget(badge);
    }
    QLabel *title() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(rect()));
        painter.drawRoundedRect(QRectF(rect()), kCreateCourseBannerRadius, kCreateCourseBannerRadius);
    }

private:
    QLabel *m_title = nullptr;
};

} // namespace

// The list is built on the first call and shared by later ones, so the returned reference stays
// valid after the call.
const QStringList &CreateCourseScreen::emojiChoices()
{
    static const QStringList list{
        QStringLiteral("📚"),    QStringLiteral("⚗️"), QStringLiteral("🔬"),       QStringLiteral("🧪"),
        QStringLiteral("🧬"), QStringLiteral("📐"),      QStringLiteral("📝"),       QStringLiteral("🎯"),
        QStringLiteral("🏆"),    QStringLiteral("💡"),      QStringLiteral("🖥️"), QStringLiteral("🎬"),
        QStringLiteral("📊"),    QStringLiteral("🌍"),      QStringLiteral("🔭"),       QStringLiteral("🎓"),
        QStringLiteral("📖"),    QStringLiteral("✏️"),
    };
    return list;
}

CreateCourseScreen::CreateCourseScreen(QWidget *parent) : WizardInfoPage(kMaxWidth, parent)
{
    setObjectName(QStringLiteral("CreateCourseScreen"));
    // goNext, saveForExit and buildCourse fetch these stores again with bound and check the result
    // for null before use.
    bindStore<CourseState>();
    bindStore<SubjectState>();
    addPictureBlock(QStringLiteral("Kurs rasmi"), emojiChoices());
    addNameBlock(QStringLiteral("Asosiy ma'lumotlar"), QStringLiteral("Kurs nomi"),
                 QStringLiteral("Masalan: Kimyo DTM kursi"), QStringLiteral("Kurs haqida qisqacha..."));
    addSection(QStringLiteral("Davomiylik"), buildDuration());
    addPriceBlocks(QStringLiteral("299 000"));
    addSection(QStringLiteral("Kurs sozlamalari"), buildSettings());
    finishForm();
    retranslate();
}

CreateCourseScreen::~CreateCourseScreen() = default;

// Keeps the chips in m_monthChips in month order, which setMonths needs to match a chip to its
// month by index.
QWidget *CreateCourseScreen::buildDuration()
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(kCreateCourseChipGap);
    m_chosenMonths = new TextLabel(box);
    m_chosenMonths->setObjectName(QStringLiteral("chosenMonths"));
    m_chosenMonths->setFont(AppFonts::poppins(13, 600));
    setTextTone(m_chosenMonths, TextTone::Accent);
    col->addWidget(m_chosenMonths);
    // The rows start at months 1 and 7, giving 1 to 6 and 7 to 12. The test against kLastMonth
    // would cut the second row short under a lower limit: with 10 it would hold four chips, 7 to
    // 10.
    for (int from : {1, 7}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(kCreateCourseChipGap);
        for (int months = from; months < from + 6 && months <= kLastMonth; ++months) {
            auto *chip = new DurationChip(months, box);
            // The chip only reports the tap. setMonths then updates the label and all chips
            // together, so a single chip is left selected.
            chip->onTap = [this](int chosen) { setMonths(chosen); };
            row->addWidget(chip, 1);
            m_monthChips.append(chip);
        }
        col->addLayout(row);
    }
    // Has to come after the label and the chips are made, since setMonths writes to both. With the
    // default of 3 the third chip starts selected.
    setMonths(m_months);
    return box;
}

// Both sliders are made with empty texts, which retranslate fills in. Their values are not copied
// to members; buildCourse reads them from the widgets.
QWidget *CreateCourseScreen::buildSettings()
{
    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(16);
    auto *banner = new ModeBanner(box);
    banner->setObjectName(QStringLiteral("modeBanner"));
    // The glow gets the banner's corner radius so that its outline follows the shape the banner
    // paints.
    auto *glow = new PulseGlow(banner, AppAccent::violet, box);
    glow->setRadius(kCreateCourseBannerRadius);
    col->addWidget(glow);
    m_videoSlider = new PercentSlider(QString(), QString(), kVideoMin, kPercentMax, kVideoDefault,
                                      AppAccent::violet, box);
    m_videoSlider->setObjectName(QStringLiteral("videoPercent"));
    col->addWidget(m_videoSlider);
    m_testSlider =
        new PercentSlider(QString(), QString(), kTestMin, kPercentMax, kTestDefault, AppAccent::amber, box);
    m_testSlider->setObjectName(QStringLiteral("testPercent"));
    col->addWidget(m_testSlider);
    return box;
}

void CreateCourseScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Yangi kurs"), QStringLiteral("New course")));
    // No member keeps the banner, so it is looked up by object name; findChild also searches
    // nested children. The static cast holds because buildSettings gives this name to a
    // ModeBanner.
    if (auto *banner = findChild<QWidget *>(QStringLiteral("modeBanner")))
        static_cast<ModeBanner *>(banner)->title()->setText(
            tr2(this, QStringLiteral("Maxsus kurs rejimi"), QStringLiteral("Special course mode")));
    m_videoSlider->setTexts(tr2(this, QStringLiteral("Video foizi"), QStringLiteral("Video percentage")),
                            tr2(this, QStringLiteral("Video shu foizdan oshsa — test ochiladi"),
                                QStringLiteral("Test opens once the video passes this percentage")));
    m_testSlider->setTexts(tr2(this, QStringLiteral("Test foizi"), QStringLiteral("Test percentage")),
                           QStringLiteral("Test shu foizdan oshsa — keyingi mavzu ochiladi"));
}

// Out-of-range values are clamped rather than refused: 0 becomes 1 and 15 becomes 12. buildCourse
// takes the duration from m_months, so label, chips and stored text agree.
void CreateCourseScreen::setMonths(int months)
{
    m_months = std::clamp(months, 1, kLastMonth);
    m_chosenMonths->setText(QStringLiteral("Tanlangan: %1 oy").arg(m_months));
    // The chip at index i stands for month i + 1, so for 3 months only index 2 is selected.
    for (int i = 0; i < m_monthChips.size(); ++i)
        static_cast<DurationChip *>(m_monthChips[i])->setSelected(i + 1 == m_months);
}

bool CreateCourseScreen::isDirty() const
{
    return formDiffers(true);
}

// Asks for a new id and takes the current time on each call, so the result stands for a new
// course. For a course already stored use withForm, which leaves both out.
Course CreateCourseScreen::buildCourse() const
{
    Course course;
    course.id = Course::newId();
    course.name = nameEdit()->text().trimmed();
    course.imageEmoji = emoji()->selected();
    course.description = description()->text().trimmed();
    course.isFree = price()->isFree();
    // A free course is stored with price 0 even if an amount is still typed in the field.
    course.price = course.isFree ? 0 : parsePrice(price()->priceEdit()->text());
    // The duration is stored as text, for example "3 oy" when m_months is 3.
    course.duration = QStringLiteral("%1 oy").arg(m_months);
    course.status = CourseStatus::draft;
    course.isSpecial = true;
    course.createdAt = DateTime::now();
    // Kept also when free was chosen after the switch was turned on.
    course.oneTimeReferralEnabled = promoOn();
    // Without a subject store the course keeps the subject it was constructed with.
    if (const SubjectState *subjects = bound<SubjectState>())
        course.subject = subjects->selected();
    course.videoPassPercent = m_videoSlider->value();
    course.testPassPercent = m_testSlider->value();
    // The second and third stages start switched off, but their pass marks are still filled in.
    course.stage2Enabled = false;
    course.stage2PassPercent = 85;
    course.stage3Enabled = false;
    course.stage3PassPercent = 85;
    return course;
}

// Status, subject and the stage settings from buildCourse are left out of the changes on purpose:
// copying the status, for instance, would turn a stored course back into a draft.
Course CreateCourseScreen::withForm(const Course &course) const
{
    const Course form = buildCourse();
    CourseChanges changes;
    changes.name = form.name;
    changes.description = form.description;
    changes.imageEmoji = form.imageEmoji;
    changes.isFree = form.isFree;
    changes.price = form.price;
    changes.duration = form.duration;
    changes.oneTimePromoEnabled = form.oneTimeReferralEnabled;
    // What the teacher sees on the sliders is what the course gets.
    changes.videoPassPercent = form.videoPassPercent;
    changes.testPassPercent = form.testPassPercent;
    return course.copyWith(changes);
}

// Checks the name, then the price, then stores the course and opens the next step. A failed check
// or a store error shows its message and leaves the user on this page.
Task<> CreateCourseScreen::goNext()
{
    // A second press, or an exit save, while a request runs would create a second draft.
    BusyHold hold = holdBusy();
    // The hold lives in the coroutine's frame, so it lasts across the awaits below until goNext
    // ends.
    if (!hold)
        co_return;
    // Trimmed as in buildCourse, so a name of spaces alone counts as empty.
    if (nameEdit()->text().trimmed().isEmpty()) {
        showError(QStringLiteral("Kurs nomini kiriting"));
        co_return;
    }
    if (!price()->isFree() && parsePrice(price()->priceEdit()->text()) <= 0) {
        showError(QStringLiteral("Narxni belgilang"));
        co_return;
    }
    CourseState *store = bound<CourseState>();
    if (!store)
        co_return;
    // The page or the store can be deleted while the coroutine is suspended. These pointers turn
    // null then and can be tested without touching the deleted object.
    QPointer<CreateCourseScreen> self(this);
    QPointer<CourseState> guard(store);
    // Taken before the await, so the course is added as the form stood at the press, whatever is
    // typed while the request runs.
    const Course record = buildCourse();
    Course passOn = record;
    // Stays set while the request runs. The paths after it clear it again, through self where the
    // page may be gone.
    m_going = true;
    if (!m_courseId) {
        const std::optional<QString> error = co_await store->addCourse(record);
        // The page can still exist without being shown. Then only the flag is cleared, and no
        // message or next step appears.
        if (!isStillShown(self) || !guard) {
            if (self)
                self->m_going = false;
            co_return;
        }
        m_going = false;
        if (error) {
            showError(*error);
            co_return;
        }
        // The id reported by the store goes before the local one, which is only the fallback. From
        // here on, Next and an exit save find this course by its id.
        m_courseId = store->lastAddedId().value_or(record.id);
        // Read back from the store so the next step gets the course as stored; the sent record is
        // used if it is not found.
        passOn = store->getCourse(*m_courseId).value_or(record);
    } else if (const std::optional<Course> stored = store->getCourse(*m_courseId)) {
        // A later press of Next lands here. The form is laid over the store's current copy, so
        // fields this page does not edit keep what was stored since.
        const Course copy = withForm(*stored);
        const std::optional<QString> error = co_await store->updateCourse(copy);
        if (!isStillShown(self) || !guard) {
            if (self)
                self->m_going = false;
            co_return;
        }
        m_going = false;
        if (error) {
            showError(*error);
            co_return;
        }
        passOn = store->getCourse(*m_courseId).value_or(copy);
    } else {
        m_going = false;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new KursTarkibiScreen(passOn));
}

// The result is an error text, or empty when the save succeeded. Only the name is required here;
// the price check of goNext does not apply.
Task<std::optional<QString>> CreateCourseScreen::saveForExit(QString saveType)
{
    // Nothing is stored without a name, so nothing may be announced as saved.
    if (nameEdit()->text().trimmed().isEmpty())
        co_return QStringLiteral("Kurs nomini kiriting");
    CourseState *store = bound<CourseState>();
    if (!store)
        co_return QStringLiteral("Kurs topilmadi");
    // Any save type other than "draft" stores the course as archived.
    const CourseStatus status =
        saveType == QLatin1String("draft") ? CourseStatus::draft : CourseStatus::archived;
    CourseChanges onlyStatus;
    onlyStatus.status = status;
    // The status is applied after withForm, which leaves it alone. If no id is remembered, or the
    // store no longer holds that course, the form is added as a new one.
    if (m_courseId) {
        if (const std::optional<Course> stored = store->getCourse(*m_courseId))
            co_return co_await store->updateCourse(withForm(*stored).copyWith(onlyStatus));
    }
    co_return co_await store->addCourse(buildCourse().copyWith(onlyStatus));
}

void CreateCourseScreen::askBeforeLeaving()
{
    // The page goes in as a QPointer, which turns null if the page is deleted before the user has
    // answered.
    handleCourseBackPress(QPointer<QWidget>(this), exitSave(QStringLiteral("Kurs topilmadi")));
}
