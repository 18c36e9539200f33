/*
 * Shows the opening form of a new test and carries its values on to the composer. A switch or
 * choice sets a member and calls refresh, which brings the widgets in line with the members. Each
 * way onward stops at check, takes a copy of the form through handOver and opens the composer with
 * a save handler that can outlive this page; the import ways first pass the picked questions on
 * under the same test id. Going back with data typed asks through a dialog, which can store the
 * test by saveTest. The page's busy state keeps that save and the ways onward apart.
 */
#include "screens/tests/test_boshlash_screen.h"

#include "data/content_data_store.h"
#include "l10n/app_localizations.h"
#include "screens/rich/typing_sparkle_field.h"
#include "screens/tests/composer_controls.h"
#include "screens/tests/test_document_import_screen.h"
#include "screens/tests/test_exit_dialog.h"
#include "screens/tests/test_form_parts.h"
#include "screens/tests/test_import_screen.h"
#include "screens/tests/test_tuzish_screen.h"
#include "state/subject_state.h"
#include "state/test_state.h"
#include "theme/animation.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"
#include "widgets/transform_effect.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using AppAccent::withOpacity;

namespace {

constexpr int kTestBoshlashMaxWidth = 700;
constexpr int kTestBoshlashPadding = 16;
constexpr int kTestBoshlashButtonHeight = 54;
constexpr int kTestBoshlashSectionGap = 18;
// Section i starts at 0.09 * i of the run, at most at 0.6, and lasts 0.4 of it, so even the latest
// start ends by 1.0. Index 6 runs from 0.54 to 0.94.
constexpr double kTestBoshlashRevealStep = 0.09;
constexpr double kRevealLastStart = 0.6;
constexpr double kTestBoshlashRevealSpan = 0.4;
constexpr double kRevealRise = 26;
constexpr int kAnswerIconMs = 260;
constexpr int kOutlineRadius = 16;
constexpr int kOutlineIcon = 20;
constexpr double kOutlineText = 15;
constexpr int kOutlineHoverMs = 200;
const QMargins kSparkleInset(48, 15, 16, 15);

// An outlined action in one colour; under the mouse it fills faintly, rises, casts a shadow in its
// colour and nudges its icon to the left.
class ImportOutlineButton : public QAbstractButton {
public:
    ImportOutlineButton(const QString &label, AppIcon icon, const QColor &color, QWidget *parent = nullptr)
        : QAbstractButton(parent), m_icon(icon), m_color(color)
    {
        setText(label);
        setAccessibleName(label);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(kTestBoshlashButtonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_Hover);
        m_effect = new TransformEffect(this);
        setGraphicsEffect(m_effect);
        m_hover = new AnimatedValue(0, kOutlineHoverMs, QEasingCurve(QEasingCurve::OutCubic), this, [this] {
            const double t = m_hover->value();
            m_effect->setTranslation(QPointF(0, -2 * t));
            m_effect->setShadow(BoxShadow{withOpacity(m_color, 0.25 * t), QPointF(0, 5), 14, 0},
                                kOutlineRadius);
            update();
        });
    }

protected:
    void enterEvent(QEnterEvent *) override { m_hover->animateTo(1); }
    void leaveEvent(QEvent *) override { m_hover->animateTo(0); }
    // The whole face is drawn here, the base class drawing none, from the hover value t, which
    // runs from 0 at rest to 1 under the mouse.
    void paintEvent(QPaintEvent *) override
    {
        const double t = m_hover->value();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(m_color, 1.5));
        painter.setBrush(withOpacity(m_color, 0.08 * t));
        // Half the pen's width of 1.5 is taken off each side, so the whole stroke stays inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kOutlineRadius,
                                kOutlineRadius);
        const QFont font = AppFonts::poppins(kOutlineText, 700);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // Icon, gap and text are centred as one group: a width of 300 and a text of 180 give (300
        // - 20 - 8 - 180) / 2 = 46.
        const double left = (width() - kOutlineIcon - 8 - textWidth) / 2.0;
        // At full hover the icon stands 3 pixels to the left, 0.15 of its 20; the text keeps its
        // place.
        const double shift = -0.15 * kOutlineIcon * t;
        paintIcon(painter, m_icon,
                  QRectF(left + shift, (height() - kOutlineIcon) / 2.0, kOutlineIcon, kOutlineIcon), m_color);
        painter.setPen(m_color);
        painter.setFont(font);
        painter.drawText(QRectF(left + kOutlineIcon + 8, 0, textWidth + 2, height()), Qt::AlignVCenter,
                         text());
    }

private:
    AppIcon m_icon;
    QColor m_color;
    TransformEffect *m_effect = nullptr;
    AnimatedValue *m_hover = nullptr;
};

// A text field with the sparkle of typed characters and the focus glow.
QWidget *glowing(AppTextField *field, QWidget *parent)
{
    auto *sparkle = new TypingSparkleField(field, field->edit()->font(), kSparkleInset, AppAccent::violet);
    sparkle->follow(field->edit());
    return new FocusGlow(sparkle, parent);
}

QLabel *suffix(const QString &text, QWidget *parent)
{
    return composerLabel(text, 13, 600, TextTone::Secondary, parent);
}

} // namespace

TestBoshlashScreen::TestBoshlashScreen(QWidget *parent)
    : Page({.body = Body::Scroll,
            .maxWidth = kTestBoshlashMaxWidth,
            .padding = QMargins(kTestBoshlashPadding, kTestBoshlashPadding, kTestBoshlashPadding,
                                kTestBoshlashPadding),
            .appBar = true,
            .backArrow = true},
           parent)
{
    setObjectName(QStringLiteral("TestBoshlashScreen"));
    bindStore<TestState>();
    bindStore<SubjectState>();
    // build has to come first: retranslate and refresh use the widgets it creates without checking
    // for null.
    build();
    retranslate();
    refresh();
}

void TestBoshlashScreen::build()
{
    QWidget *host = columnWidget();
    column()->setSpacing(kTestBoshlashSectionGap);

    ShimmerButton *next = nullptr;
    {
        auto *face = new QWidget;
        auto *line = new QHBoxLayout(face);
        line->setContentsMargins(14, 0, 10, 0);
        line->setSpacing(6);
        auto *label = composerLabel(QStringLiteral("Keyingi"), 14, 700, TextTone::White, face);
        label->setObjectName(QStringLiteral("nextLabel"));
        label->setWordWrap(false);
        line->addWidget(label);
        auto *arrow = new IconView(AppIcon::ArrowForward, 18, TextTone::White, face);
        line->addWidget(arrow);
        next = new ShimmerButton(face, appBar());
    }
    next->setObjectName(QStringLiteral("goNext"));
    next->setAccessibleName(QStringLiteral("Keyingi"));
    next->setFixedHeight(40);
    next->onTap = [this] { goNext(); };
    appBar()->addAction(next);

    // The topic.
    auto *titleSection = new QWidget(host);
    QVBoxLayout *titleColumn = test_form::section(QStringLiteral("Test mavzusi"), titleSection, 8);
    m_title = new AppTextField(AppIcon::Quiz, titleSection);
    m_title->edit()->setObjectName(QStringLiteral("titleField"));
    m_title->setHint(QStringLiteral("Masalan: Kimyo DTM 2024"));
    titleColumn->addWidget(glowing(m_title, titleSection));
    connect(m_title->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    column()->addWidget(reveal(titleSection, 0));

    // Paid or free, and the price.
    auto *priceSection = new QWidget(host);
    QVBoxLayout *priceColumn = test_form::section(QStringLiteral("Narx"), priceSection, 10);
    m_priceChoice = test_form::priceChoice(priceColumn, priceSection);
    m_priceChoice.paid->onTap = [this] { setFree(false); };
    m_priceChoice.free->onTap = [this] { setFree(true); };
    m_price = m_priceChoice.price;
    // Two pointers to one input: m_price is read for its text, while m_priceField is the glow
    // around it, which refresh shows and hides.
    m_priceField = glowing(m_price, priceSection);
    priceColumn->addWidget(m_priceField);
    connect(m_price->edit(), &QLineEdit::textChanged, this, [this] { refresh(); });
    column()->addWidget(reveal(priceSection, 1));

    m_promoCard = new PromoCard(host);
    m_promoCard->setObjectName(QStringLiteral("promoCard"));
    m_promoCard->onChanged = [this](bool on) { setPromo(on); };
    column()->addWidget(reveal(m_promoCard, 2));

    // When the answers show.
    auto *answerSection = new QWidget(host);
    QVBoxLayout *answerColumn = test_form::section(QStringLiteral("Javobni ko'rsatish"), answerSection, 8);
    m_answers = test_form::switchRow(AppIcon::EyeOff, QStringLiteral("answersSwitch"), answerSection);
    m_answers.toggle->onChanged = [this](bool on) { setAnswersAtEnd(on); };
    // setAnswersAtEnd animates the icon through this effect. It belongs to the icon, not to the
    // section, so it stays when the entrance run ends.
    m_answers.icon->setGraphicsEffect(new TransformEffect(m_answers.icon));
    answerColumn->addWidget(m_answers.widget);
    column()->addWidget(reveal(answerSection, 3));

    // The time limit of the whole test.
    auto *timeSection = new QWidget(host);
    QVBoxLayout *timeColumn = test_form::section(QStringLiteral("Umumiy vaqt chegarasi"), timeSection, 8);
    const test_form::SwitchRow time =
        test_form::switchRow(AppIcon::Timer, QStringLiteral("timeLimitSwitch"), timeSection);
    m_timeTitle = time.title;
    m_timeText = time.text;
    m_timeSwitch = time.toggle;
    m_timeSwitch->onChanged = [this](bool on) { setTimeLimitOn(on); };
    timeColumn->addWidget(time.widget);
    m_minutes = new AppTextField(AppIcon::Clock, timeSection);
    m_minutes->edit()->setObjectName(QStringLiteral("minutesField"));
    m_minutes->setHint(QStringLiteral("Daqiqa (masalan: 30)"));
    m_minutes->edit()->setAccessibleName(QStringLiteral("Daqiqa (masalan: 30)"));
    // The hint merely suggests a digit keyboard and does not filter what is typed, so
    // timeLimitValue still has to parse the text.
    m_minutes->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_minutes->setTrailing(suffix(QStringLiteral("daqiqa"), m_minutes));
    m_minutesField = m_minutes;
    timeColumn->addWidget(m_minutesField);
    column()->addWidget(reveal(timeSection, 3));

    // The three ways on.
    auto *main = new GradientButton(host);
    main->setObjectName(QStringLiteral("composeButton"));
    main->setText(QStringLiteral("Keyingi — Test tuzish"));
    main->setAccessibleName(main->text());
    main->setIcon(AppIcon::NoteAlt);
    main->setFixedHeight(kTestBoshlashButtonHeight);
    connect(main, &QAbstractButton::clicked, this, [this] { goNext(); });
    column()->addWidget(reveal(main, 4));
    auto *import = new ImportOutlineButton(QStringLiteral("Keyingi — Test import qilish"), AppIcon::Download,
                                           AppAccent::green, host);
    import->setObjectName(QStringLiteral("importButton"));
    connect(import, &QAbstractButton::clicked, this, [this] { goNextImport(); });
    column()->addWidget(reveal(import, 5));
    auto *document = new ImportOutlineButton(QStringLiteral("Hujjatdan yuklash (PDF/Word)"), AppIcon::Upload,
                                             AppAccent::violetDeep, host);
    document->setObjectName(QStringLiteral("documentButton"));
    connect(document, &QAbstractButton::clicked, this, [this] { goNextDocumentImport(); });
    column()->addWidget(reveal(document, 6));

    // Every section rises into place on its own share of one run.
    QPointer<TestBoshlashScreen> self(this);
    // The run itself is linear; each section applies its own easing to its share below. Easing
    // here as well would bend the shares out of step.
    animate(
        this, 0.0, 1.0, kEntranceMs, QEasingCurve(QEasingCurve::Linear),
        [self](const QVariant &value) {
            if (!self)
                return;
            const double v = value.toDouble();
            for (const auto &[section, index] : self->m_revealed) {
                auto *effect = transformOf(section);
                if (!effect)
                    continue;
                // Index 3 runs from 0.27 to 0.67. At v = 0.47 it is halfway, OutCubic gives 0.875,
                // and the section shows at that opacity 3.25 pixels below its place.
                const double s = std::min(kTestBoshlashRevealStep * index, kRevealLastStart);
                const double e = std::min(s + kTestBoshlashRevealSpan, 1.0);
                // Since s is at most 0.6, e - s stays at 0.4 and the division cannot meet zero;
                // the clamp holds a section at 0 before its share and at 1 after it.
                const double p = QEasingCurve(QEasingCurve::OutCubic)
                                     .valueForProgress(std::clamp((v - s) / (e - s), 0.0, 1.0));
                effect->setOpacity(p);
                effect->setTranslation(QPointF(0, (1 - p) * kRevealRise));
            }
        },
        [self] {
            // No offscreen pass stays over the sections once they stand.
            QTimer::singleShot(0, self, [self] {
                if (self)
                    for (const auto &[section, index] : self->m_revealed)
                        section->setGraphicsEffect(nullptr);
            });
        });
}

QWidget *TestBoshlashScreen::reveal(QWidget *section, int index)
{
    if (!section->graphicsEffect())
        section->setGraphicsEffect(new TransformEffect(section));
    // The entrance run in build walks this list on every tick. The index is the section's turn,
    // and handing the section back lets the call stand inside addWidget.
    m_revealed.append({section, index});
    return section;
}

void TestBoshlashScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Test qo'shish"), QStringLiteral("Add a test")));
    m_title->setLabel(tr2(this, QStringLiteral("Test mavzusi *"), QStringLiteral("Test topic *")));
    m_title->edit()->setAccessibleName(
        tr2(this, QStringLiteral("Test mavzusi *"), QStringLiteral("Test topic *")));
    test_form::retranslatePriceChoice(m_priceChoice, this);
    if (auto *label = findChild<QLabel *>(QStringLiteral("nextLabel")))
        label->setText(tr2(this, QStringLiteral("Keyingi"), QStringLiteral("Next")));
}

void TestBoshlashScreen::refresh()
{
    test_form::showPriceChoice(m_priceChoice, m_free);
    // A hidden price field keeps its text, so a teacher who goes back to paid finds it again;
    // priceValue and hasData therefore look at m_free first.
    m_priceField->setVisible(!m_free);
    m_promoCard->setIsPaid(!m_free);
    m_promoCard->setPromoEnabled(m_promo);
    // m_promo is left as it is while the card is hidden, so the choice returns with the paid mode.
    m_promoCard->setVisible(!m_free);
    test_form::showAnswersAtEnd(m_answers, m_answersAtEnd);
    m_timeSwitch->setValue(m_timeLimitOn);
    m_timeSwitch->setAccessibleName(QStringLiteral("Umumiy vaqt chegarasi"));
    m_timeTitle->setText(m_timeLimitOn ? QStringLiteral("Vaqt chegarasi belgilangan")
                                       : QStringLiteral("Cheksiz vaqt"));
    m_timeText->setText(m_timeLimitOn ? QStringLiteral("O'quvchi shu vaqt ichida testni tugatishi kerak")
                                      : QStringLiteral("O'quvchi istagancha vaqt sarflashi mumkin"));
    m_minutesField->setVisible(m_timeLimitOn);
}

void TestBoshlashScreen::setFree(bool free)
{
    m_free = free;
    refresh();
}

void TestBoshlashScreen::setAnswersAtEnd(bool atEnd)
{
    // Without this test an unchanged value would replay the eye's animation.
    if (atEnd == m_answersAtEnd)
        return;
    m_answersAtEnd = atEnd;
    refresh();
    // The eye fades in and springs to its size.
    if (auto *effect = transformOf(m_answers.icon))
        animate(m_answers.icon, 0.0, 1.0, kAnswerIconMs, QEasingCurve(QEasingCurve::OutBack),
                [effect](const QVariant &value) {
                    const double t = value.toDouble();
                    // OutBack overshoots to about 1.1 before it settles. The opacity is clamped to
                    // its range, while the scale may pass 1 and peaks near 0.6 + 0.4 * 1.1 = 1.04.
                    effect->setOpacity(std::clamp(t, 0.0, 1.0));
                    effect->setScale(0.6 + 0.4 * t);
                });
}

void TestBoshlashScreen::setPromo(bool on)
{
    m_promo = on;
    refresh();
}

void TestBoshlashScreen::setTimeLimitOn(bool on)
{
    m_timeLimitOn = on;
    refresh();
}

bool TestBoshlashScreen::hasData() const
{
    // Just the topic and a paid price count as data; with the other settings changed alone,
    // mayLeave lets the page go without asking.
    return !m_title->edit()->text().trimmed().isEmpty() ||
           (!m_free && !m_price->edit()->text().trimmed().isEmpty());
}

std::optional<qint64> TestBoshlashScreen::timeLimitValue() const
{
    // None has two meanings, no limit wanted or a text that is no whole number; check tells them
    // apart by m_timeLimitOn.
    if (!m_timeLimitOn)
        return std::nullopt;
    bool ok = false;
    // Fails on an empty text, on letters as in 30 min, and on a number beyond 64 bits; blanks
    // around the number are trimmed first.
    const qint64 minutes = m_minutes->edit()->text().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return minutes;
}

double TestBoshlashScreen::priceValue() const
{
    return m_free ? 0.0 : parsePrice(m_price->edit()->text());
}

std::optional<QString> TestBoshlashScreen::check() const
{
    if (m_title->edit()->text().trimmed().isEmpty())
        return QStringLiteral("Test mavzusini kiriting");
    // The negated comparison also turns down a NaN, which priceValue() <= 0 would let pass.
    if (!m_free && !(priceValue() > 0))
        return QStringLiteral("Narxni belgilang");
    if (m_timeLimitOn && !timeLimitValue())
        return QStringLiteral("Vaqt chegarasini daqiqada kiriting");
    return std::nullopt;
}

TestBoshlashScreen::HandOver TestBoshlashScreen::handOver() const
{
    HandOver given;
    // Each call makes a new id, so one opening of the composer needs exactly one call, its result
    // shared by the preload, the composer and the save handler.
    given.testId = TestItem::newId();
    given.title = m_title->edit()->text().trimmed();
    given.price = priceValue();
    given.free = m_free;
    given.promo = m_promo;
    if (auto *subjects = bound<SubjectState>())
        given.subject = subjects->selected();
    given.store = bound<TestState>();
    given.timeLimit = timeLimitValue();
    given.answersAtEnd = m_answersAtEnd;
    return given;
}

TestItem TestBoshlashScreen::itemOf(const HandOver &given, std::optional<qint64> limit, bool atEnd)
{
    // The limit and the answers choice come as arguments, because the save handler prefers their
    // present values to those in the copy.
    TestItem item;
    item.id = given.testId;
    item.title = given.title;
    item.price = given.price;
    item.isFree = given.free;
    item.timeLimitMinutes = limit;
    item.createdAt = DateTime::now();
    item.oneTimeReferralEnabled = given.promo;
    item.oneTimeReferralCode = QString();
    item.subject = given.subject;
    item.showAnswerAtEnd = atEnd;
    return item;
}

TestSaveHandler TestBoshlashScreen::saveHandler(const HandOver &given)
{
    // The handler goes to the composer and may run after this page is gone, hence the guarded
    // pointer and the full copy of the form.
    QPointer<TestBoshlashScreen> self(this);
    return [self, given](TestSaveRequest request) -> Task<std::optional<QString>> {
        // The time limit and the answers choice as they stand now; as handed over once the start
        // screen is gone.
        TestItem item = self ? itemOf(given, self->timeLimitValue(), self->m_answersAtEnd)
                             : itemOf(given, given.timeLimit, given.answersAtEnd);
        // Remembered before applyTo, which can replace the limit. With 30 in the form, settings
        // that leave the limit unset end at 30, and settings of 45 end at 45.
        const std::optional<qint64> startLimit = item.timeLimitMinutes;
        // The settings step's shuffling, points and overall time are the teacher's latest word.
        item = request.settings.applyTo(item);
        if (!item.timeLimitMinutes)
            item.timeLimitMinutes = startLimit;
        // Looked up by test id after applyTo, so these two values have the last word on shuffling.
        item.shuffleQuestions = ContentDataStore::testShuffleQ(given.testId);
        item.shuffleVariants = ContentDataStore::testShuffleV(given.testId);
        item.status = request.status;
        item.questionCount = request.questionCount;
        item.questions = request.questions;
        // Needs both the status and a day; a scheduled request without one leaves scheduledAt
        // untouched.
        if (request.status == QLatin1String("scheduled") && request.day)
            item.scheduledAt = DateTime::local(request.day->year(), request.day->month(), request.day->day());
        // The page's own store while it lives, else the handed-over pointer, which may have become
        // null; the test below covers both.
        TestState *store = self ? self->bound<TestState>() : given.store.data();
        if (!store)
            co_return QStringLiteral("Testlar ro'yxati topilmadi");
        Task<std::optional<QString>> adding = store->addTest(item);
        co_return co_await std::move(adding);
    };
}

TestTuzishScreen *TestBoshlashScreen::openComposer(const HandOver &given)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return nullptr;
    auto *composer = new TestTuzishScreen(given.testId, saveHandler(given), true, TestContext::standalone,
                                          false, false, std::nullopt);
    navigator->push(composer);
    return composer;
}

Task<> TestBoshlashScreen::goNext()
{
    // The exit save runs: a composer opened now would store the test a second time.
    if (isBusy())
        co_return;
    if (const std::optional<QString> error = check()) {
        showSnackBar(this, *error, SnackKind::Error);
        co_return;
    }
    openComposer(handOver());
}

Task<> TestBoshlashScreen::goNextThrough(ImportStep step, bool confirm)
{
    if (isBusy())
        co_return;
    if (const std::optional<QString> error = check()) {
        showSnackBar(this, *error, SnackKind::Error);
        co_return;
    }
    // The wait below can outlast the page, so everything after it goes through self and not
    // through this.
    QPointer<TestBoshlashScreen> self(this);
    Task<std::optional<QList<ImportedQuestion>>> importing = step(this);
    const std::optional<QList<ImportedQuestion>> questions = co_await std::move(importing);
    // Stops when the page is gone, is no longer held by the navigator or has become busy, and when
    // the teacher cancelled or picked nothing.
    if (!self || !Navigator::holds(self) || self->isBusy() || !questions || questions->isEmpty())
        co_return;
    const HandOver given = self->handOver();
    // Handed in before the composer with this id is built, so the questions are in place when it
    // starts.
    TestTuzishScreen::preloadFromImport(given.testId, *questions);
    TestTuzishScreen *composer = self->openComposer(given);
    if (confirm && composer)
        showCheckedSnackBar(composer,
                            tr2(composer, QStringLiteral("Test savollari import qilindi"),
                                QStringLiteral("Test questions imported")),
                            AppAccent::green);
}

Task<> TestBoshlashScreen::goNextImport()
{
    // Nothing of the page is touched after the wait, as it may be gone by then.
    co_await goNextThrough(
        [](QWidget *opener) {
            return TestImportScreen::open(opener, {ImportSourceType::kurslar, ImportSourceType::darslar});
        },
        true);
}

Task<> TestBoshlashScreen::goNextDocumentImport()
{
    co_await goNextThrough([](QWidget *opener) { return TestDocumentImportScreen::open(opener); }, false);
}

Task<std::optional<QString>> TestBoshlashScreen::saveTest(QString choice)
{
    // The hold lives until the coroutine ends, across the wait for the store, so goNext and the
    // import ways stay shut meanwhile. A refused hold means the page is busy already, and no
    // second test is made.
    BusyHold hold = holdBusy();
    if (!hold)
        co_return QString();
    HandOver given = handOver();
    // check is not run for an exit save, so the topic can be empty when just a price was typed,
    // and the title needs a default.
    if (given.title.isEmpty())
        given.title = QStringLiteral("Nomsiz test");
    TestItem item = itemOf(given, timeLimitValue(), m_answersAtEnd);
    item.status = choice == QLatin1String("archive") ? QStringLiteral("archived") : QStringLiteral("draft");
    item.questionCount = 0;
    TestState *store = bound<TestState>();
    if (!store)
        co_return QStringLiteral("Testlar ro'yxati topilmadi");
    Task<std::optional<QString>> adding = store->addTest(item);
    co_return co_await std::move(adding);
}

bool TestBoshlashScreen::mayLeave()
{
    if (!hasData())
        return true;
    // A second press while the dialog is open must not open another one.
    if (m_leaving)
        return false;
    m_leaving = true;
    QPointer<TestBoshlashScreen> self(this);
    // The pointer is passed as a parameter, not captured: this lambda object dies at the end of
    // the statement, while a coroutine keeps its parameters in its own frame.
    [](QPointer<TestBoshlashScreen> self) -> Task<> {
        Task<> asking =
            handleTestBackPress(self.data(), [self](QString choice) -> Task<std::optional<QString>> {
                if (!self)
                    co_return QStringLiteral("Test yopildi");
                Task<std::optional<QString>> saving = self->saveTest(choice);
                co_return co_await std::move(saving);
            });
        co_await std::move(asking);
        // Lets the next press ask again after the dialog was closed without leaving.
        if (self)
            self->m_leaving = false;
    }(self);
    // The caller needs an answer at once, before the teacher has given one, so the page stays for
    // now.
    return false;
}
