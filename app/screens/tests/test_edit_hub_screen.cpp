/*
 * Shows a saved test as a header with three cards, which lead to its main information, its
 * settings and its questions. The hub and its two edit pages keep just the test's id and look the
 * test up in TestState through currentTest(). A save starts from the store's copy at that moment,
 * lays the edited values over it and waits for updateTest(), which gives an error text on failure
 * and nothing on success. Store notices redraw the hub, while the edit pages fill their inputs
 * once and then leave them to the user.
 */
#include "screens/tests/test_edit_hub_screen.h"

#include "l10n/app_localizations.h"
#include "screens/tests/composer_controls.h"
#include "screens/tests/test_form_parts.h"
#include "screens/tests/test_sozlamalari_screen.h"
#include "screens/tests/test_tuzish_screen.h"
#include "state/test_state.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "utils/price_formatter.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/card_controls.h"
#include "widgets/form_controls.h"
#include "widgets/hub_card.h"
#include "widgets/navigator.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTestEditHubMaxWidth = 700;
constexpr int kTestEditHubPadding = 16;
constexpr int kTestEditHubSectionGap = 16;
constexpr int kTestEditHubSaveHeight = 54;
constexpr int kTestEditHubHeaderTile = 44;
constexpr int kHeaderIcon = 24;
constexpr double kTestEditHubSwitchScale = 0.85;

// The hub and its main-information page.
Page::Options testEditHubPageOptions()
{
    return {.body = Page::Body::Scroll,
            .maxWidth = kTestEditHubMaxWidth,
            .padding =
                QMargins(kTestEditHubPadding, kTestEditHubPadding, kTestEditHubPadding, kTestEditHubPadding),
            .appBar = true,
            .backArrow = true};
}

// The test of the page's id as the store holds it now; none before the page is bound or when
// the store has no such test.
std::optional<TestItem> currentTest(const Page &page, const QString &id)
{
    if (TestState *tests = page.bound<TestState>())
        return tests->findById(id);
    return std::nullopt;
}

void pageSnack(QWidget *anchor, const QString &text, bool ok = false)
{
    showSnackBar(anchor, text, ok ? SnackKind::Success : SnackKind::Error);
}

// A white icon on a square of the accent gradient.
class GradientTile : public QWidget {
public:
    static constexpr int kRadius = 12;
    GradientTile(AppIcon icon, QWidget *parent) : QWidget(parent), m_icon(icon)
    {
        setFixedSize(kTestEditHubHeaderTile, kTestEditHubHeaderTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::brandGradient(QRectF(rect())));
        painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
        // Centres the icon: (44 - 24) / 2 leaves 10 pixels on each side.
        const double inset = (kTestEditHubHeaderTile - kHeaderIcon) / 2.0;
        paintIcon(painter, m_icon, QRectF(rect()).adjusted(inset, inset, -inset, -inset), AppAccent::white);
    }

private:
    AppIcon m_icon;
};

// The main information of a saved test: title, paid or free with the price, the one-time promo
// code, and when the correct answers show.
class MainInfoPage : public Page {
public:
    MainInfoPage(QString testId, QWidget *parent = nullptr)
        : Page(testEditHubPageOptions(), parent), m_testId(std::move(testId))
    {
        setObjectName(QStringLiteral("TestAsosiyEditPage"));
        build();
        retranslate();
        refresh();
        // Bound last, because load() writes into widgets that build() has to create first.
        bindStore<TestState>(&MainInfoPage::load);
    }

protected:
    void retranslate() override
    {
        appBar()->setTitle(QStringLiteral("Asosiy ma'lumotlar"));
        test_form::retranslatePriceChoice(m_price, this);
    }

private:
    void build()
    {
        QWidget *host = columnWidget();
        column()->setSpacing(kTestEditHubSectionGap);

        auto *titleSection = new QWidget(host);
        QVBoxLayout *titleColumn = test_form::section(QStringLiteral("Test nomi"), titleSection, 8);
        m_title = new AppTextField(AppIcon::Quiz, titleSection);
        m_title->edit()->setObjectName(QStringLiteral("titleField"));
        m_title->edit()->setAccessibleName(QStringLiteral("Test nomi"));
        m_title->setHint(QStringLiteral("Masalan: Kimyo DTM 2024"));
        titleColumn->addWidget(m_title);
        column()->addWidget(titleSection);

        auto *priceSection = new QWidget(host);
        QVBoxLayout *priceColumn = test_form::section(QStringLiteral("Narx"), priceSection, 8);
        auto *priceCard = new ComposerCard({12, 12, 12, 12}, 10, priceSection);
        m_price = test_form::priceChoice(priceCard->column, priceCard);
        m_price.paid->onTap = [this] {
            m_free = false;
            refresh();
        };
        m_price.free->onTap = [this] {
            m_free = true;
            // Choosing free also drops the promo code, so a switch back to paid starts with the
            // promo off and it has to be turned on again.
            m_promo = false;
            refresh();
        };
        priceCard->column->addWidget(m_price.price);
        priceColumn->addWidget(priceCard);
        column()->addWidget(priceSection);

        m_promoCard = new PromoCard(host);
        m_promoCard->setObjectName(QStringLiteral("promoCard"));
        m_promoCard->onChanged = [this](bool on) {
            m_promo = on;
            refresh();
        };
        column()->addWidget(m_promoCard);

        auto *answerSection = new QWidget(host);
        QVBoxLayout *answerColumn =
            test_form::section(QStringLiteral("Javobni ko'rsatish"), answerSection, 8);
        m_answers = test_form::switchRow(AppIcon::Eye, QStringLiteral("answersSwitch"), answerSection);
        m_answers.toggle->setFaceScale(kTestEditHubSwitchScale);
        m_answers.toggle->onChanged = [this](bool on) {
            m_answersAtEnd = on;
            refresh();
        };
        answerColumn->addWidget(m_answers.widget);
        column()->addWidget(answerSection);

        m_save = saveChangesButton(kTestEditHubSaveHeight, host);
        // The Task is dropped here; save() reports its own outcome in a snack bar.
        connect(m_save, &QAbstractButton::clicked, this, [this] { save(); });
        column()->addWidget(m_save);
        column()->addStretch();
    }

    // Filled once, from the first copy of the test the store has; later notices never overwrite
    // what the teacher typed.
    void load()
    {
        if (m_loaded)
            return;
        const std::optional<TestItem> test = currentTest(*this, m_testId);
        // The store may not have the test yet. m_loaded stays false then, so a later notice tries
        // again.
        if (!test)
            return;
        m_title->edit()->setText(test->title);
        m_free = test->isFree;
        m_promo = test->oneTimeReferralEnabled;
        m_answersAtEnd = test->showAnswerAtEnd;
        // The fraction is cut off and the number goes through qint64, so 1500000.75 becomes
        // "1500000" before formatting; QString::number on the double itself would give "1.5e+06".
        // A free test or a zero price leaves the field empty.
        if (!test->isFree && test->price > 0)
            m_price.price->edit()->setText(formatPrice(QString::number(qint64(std::trunc(test->price)))));
        m_loaded = true;
        refresh();
    }

    // Brings the widgets in line with the members, which hold the truth for the choices; the title
    // and the price text live in their fields alone until save() reads them.
    void refresh()
    {
        test_form::showPriceChoice(m_price, m_free);
        m_price.price->setVisible(!m_free);
        // The promo card and the price field belong to a paid test, so both disappear when free is
        // chosen. The price text is not cleared, so it is there again after a switch back to paid.
        m_promoCard->setIsPaid(!m_free);
        m_promoCard->setPromoEnabled(m_promo);
        m_promoCard->setVisible(!m_free);
        test_form::showAnswersAtEnd(m_answers, m_answersAtEnd);
        m_answers.icon->setIcon(AppIcon::Eye);
        // The button follows the page's busy state but is updated only here, so save() calls
        // refresh() after taking the hold and again after releasing it.
        m_save->setBusy(isBusy());
    }

    // Checks the input, writes the changed test to the store and closes the page on success. On
    // failure the page stays open with the input as it was.
    Task<> save()
    {
        // Without a hold the method ends at once, so a second click during a running save does not
        // start another.
        BusyHold hold = holdBusy();
        if (!hold)
            co_return;
        const QString title = m_title->edit()->text().trimmed();
        if (title.isEmpty()) {
            pageSnack(this, QStringLiteral("Test nomini kiriting"));
            co_return;
        }
        // A free test is stored with price 0, whatever text is still in the hidden price field.
        const double price = m_free ? 0 : parsePrice(m_price.price->edit()->text());
        // Written as a negated comparison so that NaN is refused along with zero and negative
        // prices.
        if (!m_free && !(price > 0)) {
            pageSnack(this, QStringLiteral("Narxni belgilang"));
            co_return;
        }
        // Looked up again here and not kept from load(), so fields this page does not edit are
        // saved with their newest values. A test found also proves that the store is bound, which
        // the call through store below relies on.
        const std::optional<TestItem> test = currentTest(*this, m_testId);
        if (!test)
            co_return;
        // The page can be closed while the store is saving; after the wait no member may be
        // touched before this pointer is checked.
        QPointer<MainInfoPage> self(this);
        QPointer<TestState> store(bound<TestState>());
        refresh();
        Task<std::optional<QString>> saving =
            store->updateTest(test->copyWith({.title = title,
                                              .price = price,
                                              .isFree = m_free,
                                              .oneTimePromoEnabled = m_promo,
                                              .showAnswerAtEnd = m_answersAtEnd}));
        const std::optional<QString> failure = co_await std::move(saving);
        if (!self)
            co_return;
        // Released before refresh(), which reads isBusy(); in the other order the button would
        // still look busy after a failed save.
        hold.release();
        refresh();
        if (failure) {
            pageSnack(this, QStringLiteral("Xato: ") + *failure);
            co_return;
        }
        // Shown before the pop, while this page is still in place to anchor the snack bar.
        pageSnack(this, QStringLiteral("Saqlandi"), true);
        if (Navigator *navigator = Navigator::of(this))
            navigator->popScreen(this);
    }

    // The page keeps the id and no copy of the test, so load() and save() each see what the store
    // holds at that time.
    QString m_testId;
    AppTextField *m_title = nullptr;
    test_form::PriceChoice m_price;
    PromoCard *m_promoCard = nullptr;
    test_form::SwitchRow m_answers;
    GradientButton *m_save = nullptr;
    bool m_free = false;
    bool m_promo = false;
    bool m_answersAtEnd = true;
    bool m_loaded = false;
};

// The shuffle and points settings of a saved test, on the settings step's sections.
class SettingsEditPage : public TestSozlamalariScreen {
public:
    // The EditPage tag picks the base constructor for editing a saved test; this class adds the
    // loading from the store and the saving.
    explicit SettingsEditPage(QString testId, QWidget *parent = nullptr)
        : TestSozlamalariScreen(EditPage{}, parent), m_testId(std::move(testId))
    {
        setObjectName(QStringLiteral("TestSozlamalarEditPage"));
        bindStore<TestState>(&SettingsEditPage::follow);
    }

protected:
    // The base class's hook for saving; the Task is dropped because save() shows its own messages.
    void savePage() override { save(); }

private:
    // The header's count follows the store; the settings are filled once, from the first copy
    // of the test the store has.
    void follow()
    {
        const std::optional<TestItem> test = currentTest(*this, m_testId);
        // Updated on each notice, unlike the settings below, because the questions can change
        // elsewhere; a test the store does not have counts as 0.
        setQuestionCount(test ? int(test->questionCount) : 0);
        if (test && !m_loaded) {
            fill(TestSettingsChoice::of(*test));
            m_loaded = true;
        }
        refresh();
    }

    Task<> save()
    {
        // Checked before the hold is taken, so a refused input never puts the page in its saving
        // state.
        if (const std::optional<QString> error = validate()) {
            pageSnack(this, *error);
            co_return;
        }
        const std::optional<TestItem> test = currentTest(*this, m_testId);
        if (!test)
            co_return;
        QPointer<SettingsEditPage> self(this);
        QPointer<TestState> store(bound<TestState>());
        BusyHold hold = holdBusy();
        if (!hold)
            co_return;
        setSaving(true);
        // choice() returns what the page shows. The values it cannot speak for are put back from
        // the stored test before applyTo() writes the whole set.
        TestSettingsChoice settings = choice();
        // This page sets no overall time, and a points mode other than 1 keeps the stored value.
        settings.timeLimitMinutes = test->timeLimitMinutes;
        // With a stored singleBall of 3 and ballMode 2, 3 is written back whatever choice()
        // returned; with ballMode 1 the value from choice() goes through.
        if (settings.ballMode != 1)
            settings.singleBall = test->singleBall;
        Task<std::optional<QString>> saving = store->updateTest(settings.applyTo(*test));
        const std::optional<QString> failure = co_await std::move(saving);
        if (!self)
            co_return;
        // Done before the failure is examined, so the page can be used again when the save did not
        // succeed.
        setSaving(false);
        if (failure) {
            pageSnack(this, QStringLiteral("Xato: ") + *failure);
            co_return;
        }
        pageSnack(this, QStringLiteral("Saqlandi"), true);
        if (Navigator *navigator = Navigator::of(this))
            navigator->popScreen(this);
    }

    QString m_testId;
    bool m_loaded = false;
};

} // namespace

TestEditHubScreen::TestEditHubScreen(QString testId, QWidget *parent)
    : Page(testEditHubPageOptions(), parent), m_testId(std::move(testId))
{
    setObjectName(QStringLiteral("TestEditHubScreen"));
    retranslate();
    refresh();
    // Until the store is bound currentTest() finds nothing, so the draws above show the not-found
    // text; refresh() as the store callback replaces it once the test is there.
    bindStore<TestState>(&TestEditHubScreen::refresh);
}

QString TestEditHubScreen::headerLine(const TestItem &test)
{
    // Prices are shown in thousands, rounded to the nearest with halves going up: 15500 / 1000 =
    // 15.5 becomes 16, so a test of 20 questions reads "20 ta savol  •  16K so'm".
    const QString price =
        test.isFree ? QStringLiteral("Bepul")
                    : QString::number(qint64(std::round(test.price / 1000))) + QStringLiteral("K so'm");
    return QString::number(test.questionCount) + QStringLiteral(" ta savol  •  ") + price;
}

void TestEditHubScreen::retranslate()
{
    appBar()->setTitle(tr2(this, QStringLiteral("Testni tahrirlash"), QStringLiteral("Edit test")));
    // The translated texts inside the content are fixed when it is built, so a change of language
    // needs a rebuild.
    refresh();
}

void TestEditHubScreen::refresh()
{
    // The content is rebuilt from nothing on each call. The old one is deleted later and not at
    // once, because a refresh may be running inside an event of one of its own children; hiding it
    // takes it out of the layout until then.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(columnWidget());
    auto *body = new QVBoxLayout(m_content);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(2);
    column()->addWidget(m_content);

    const std::optional<TestItem> test = currentTest(*this, m_testId);
    if (!test) {
        QLabel *missing =
            composerLabel(tr2(this, QStringLiteral("Test topilmadi"), QStringLiteral("Test not found")), 15,
                          600, TextTone::Secondary, m_content);
        missing->setObjectName(QStringLiteral("notFound"));
        missing->setAlignment(Qt::AlignCenter);
        body->addStretch();
        body->addWidget(missing);
        body->addStretch();
        // Gives the two stretches room to centre the text: 44 * 6 = 264 pixels.
        m_content->setMinimumHeight(kTestEditHubHeaderTile * 6);
        m_content->show();
        return;
    }

    auto *header = new TintedCard(m_content);
    header->setObjectName(QStringLiteral("hubHeader"));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(16, 16, 16, 16);
    line->setSpacing(14);
    line->addWidget(new GradientTile(AppIcon::Quiz, header), 0, Qt::AlignVCenter);
    auto *words = new QVBoxLayout;
    words->setSpacing(4);
    QLabel *title = composerLabel(test->title, 16, 700, TextTone::Primary, header);
    title->setObjectName(QStringLiteral("hubTitle"));
    title->setWordWrap(false);
    // At most two lines, cut with an ellipsis.
    const QFontMetrics metrics(title->font());
    title->setWordWrap(true);
    // Room for two lines and 2 spare pixels: a line spacing of 20 gives 42.
    title->setMaximumHeight(metrics.lineSpacing() * 2 + 2);
    // The text is shortened as if it ran on one line of (700 - 120) * 2 = 1160 pixels, about two
    // rows at full page width. On a narrower page it may still need more rows, and the maximum
    // height then cuts them off.
    title->setText(metrics.elidedText(test->title, Qt::ElideRight, (kTestEditHubMaxWidth - 120) * 2));
    words->addWidget(title);
    QLabel *info = composerLabel(headerLine(*test), 13, 500, TextTone::Secondary, header);
    info->setObjectName(QStringLiteral("hubLine"));
    words->addWidget(info);
    line->addLayout(words, 1);
    // The cards draw their shadow inside their own edges: the header and the question line up
    // with the cards' faces.
    auto *lead = new QVBoxLayout;
    lead->setContentsMargins(HubCard::kShadow, 0, HubCard::kShadow, 0);
    lead->setSpacing(20);
    lead->addWidget(header);
    lead->addWidget(composerLabel(QStringLiteral("Qaysi bo'limni tahrir qilasiz?"), 15, 700,
                                  TextTone::Primary, m_content));
    body->addLayout(lead);

    struct Card {
        const char *name;
        AppIcon icon;
        const char *title;
        const char *subtitle;
        void (TestEditHubScreen::*open)();
    };
    // One row per card, in the order shown. A new section needs a row here and a method without
    // arguments to open it. Titles and subtitles are read as UTF-8, object names as Latin-1, so
    // the names should stay plain ASCII.
    const Card cards[] = {
        {"mainInfoCard", AppIcon::Tune, "Nomi, narxi, promo kod, javobni ko'rsatish",
         "Test nomi, narx, bepul/pullik, promo kod", &TestEditHubScreen::openMainInfo},
        {"settingsCard", AppIcon::Settings, "Test sozlamalari", "Savollar aralashtirish, variantlar, ballar",
         &TestEditHubScreen::openSettings},
        {"questionsCard", AppIcon::EditNote, "Tarkibidagi testlar",
         "Savollarni tahrirlash, qo'shish, import qilish, vaqt", &TestEditHubScreen::openQuestions},
    };
    for (const Card &c : cards) {
        auto *card =
            new HubCard(c.icon, QString::fromUtf8(c.title), QString::fromUtf8(c.subtitle), m_content);
        card->setObjectName(QString::fromLatin1(c.name));
        // connect() copies the method pointer, so the connection outlives this local table; it
        // ends when the card is deleted at the next rebuild.
        connect(card, &QAbstractButton::clicked, this, c.open);
        body->addWidget(card);
    }
    // A widget created under a parent already on screen stays hidden until it is shown, so each
    // rebuild shows its new content, here once it is complete.
    m_content->show();
}

void TestEditHubScreen::openMainInfo()
{
    // The page gets the id and not the test, so it reads the store's copy itself when it opens.
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new MainInfoPage(m_testId));
}

void TestEditHubScreen::openSettings()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new SettingsEditPage(m_testId));
}

void TestEditHubScreen::openQuestions()
{
    // The test has to exist now, because the save handler below needs a copy to fall back on.
    const std::optional<TestItem> found = currentTest(*this, m_testId);
    Navigator *navigator = Navigator::of(this);
    if (!found || !navigator)
        return;
    // The handler captures the store and a copy of the test but not this, so it does not depend on
    // the hub being alive. The store is held weakly, as it may go before the composer saves.
    QPointer<TestState> store(bound<TestState>());
    const TestItem remembered = *found;
    // The store's newest copy is the base at the moment of saving, so nothing saved meanwhile is
    // written back over; the remembered copy serves when the store no longer has the test.
    TestSaveHandler onSave = [store, remembered](TestSaveRequest request) -> Task<std::optional<QString>> {
        // A returned text means failure to the composer, and an empty optional means saved, the
        // same convention as updateTest().
        if (!store)
            co_return QStringLiteral("Test topilmadi");
        const TestItem base = store->findById(remembered.id).value_or(remembered);
        // The questions and their count go in together, which keeps the count in the hub's header
        // line true. The settings are applied on top of that copy, and what neither step changes
        // stays as in base.
        TestItem changed = request.settings.applyTo(
            base.copyWith({.questionCount = request.questionCount, .questions = request.questions}));
        Task<std::optional<QString>> saving = store->updateTest(std::move(changed));
        co_return co_await std::move(saving);
    };
    // Nothing is awaited: the composer's changes come back through onSave and the store, whose
    // notice then redraws the hub.
    navigator->push(new TestTuzishScreen(m_testId, std::move(onSave), true, TestContext::standalone, true,
                                         false, std::nullopt));
}
