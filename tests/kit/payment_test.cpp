/*
 * Follows an advertisement payment from the price list to the message for the administrator. The
 * parts are tested alone first: the contact link, the dialog that launches it, the price text and
 * the price table. Then startAdPayment runs them together against a fake backend and a navigator
 * with several screens. The contact is shared static state, set before and cleared after every
 * test and data row. Coroutines are started from small lambdas that set a flag at their end, which
 * the tests wait for.
 */
#include "support/app_fixture.h"
#include "support/test_main.h"

#include "kit_support.h"

#include "screens/shared/ad_payment.h"
#include "support/settled.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"
#include "widgets/payment_contact.h"

#include <QAbstractButton>
#include <QLabel>
#include <QUrlQuery>

namespace {

using Json = nlohmann::ordered_json;

// Layers that are closed or hidden can still be children of the window, so they are passed over.
// The last open one wins, and null means that no dialog is open.
ModalLayer *openDialog(QWidget *window)
{
    ModalLayer *found = nullptr;
    for (ModalLayer *layer : window->findChildren<ModalLayer *>()) {
        if (!layer->isClosed() && layer->isVisible())
            found = layer;
    }
    return found;
}

// The layer must not be null. A null result means the dialog has no such button, which one test
// checks for.
QAbstractButton *paymentButton(ModalLayer *layer, const char *name)
{
    return layer->findChild<QAbstractButton *>(QLatin1String(name));
}

// A window with a navigator holding `depth` plain screens.
struct PaymentScreens {
    // The last screen pushed is the one on top, and the tests use it as the context of the
    // payment.
    explicit PaymentScreens(int depth)
    {
        window.resize(600, 500);
        auto *layout = new QVBoxLayout(&window);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        for (int i = 0; i < depth; ++i)
            navigator->push(new QWidget);
        window.show();
    }
    QWidget window;
    Navigator *navigator = nullptr;
};

} // namespace

class PaymentTest : public QObject {
    Q_OBJECT
private slots:
    void init() { PaymentContact::configure({QStringLiteral("tovrel_admin"), QStringLiteral("t.me")}); }
    void cleanup() { PaymentContact::configure({}); }

    void contactLink_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("link");
        QTest::newRow("no text, no query") << "tovrel_admin"
                                           << ""
                                           << "https://t.me/tovrel_admin";
        // The leading @ is dropped from the name. The &, =, + and # inside the text are
        // percent-encoded, so they stay part of one value and do not split the query; the line
        // break becomes %0A.
        QTest::newRow("text as one query value")
            << "@tovrel_admin"
            << "Reklama (book), 7 kun — 50 000 so'm\nReklama ID: a&b=c+d#e"
            << "https://t.me/"
               "tovrel_admin?text=Reklama%20%28book%29%2C%207%20kun%20%E2%80%94%2050%20000%20so%27m%0AReklama"
               "%20ID%3A%20a%26b%3Dc%2Bd%23e";
        QTest::newRow("not configured") << ""
                                        << "x"
                                        << "";
        // A name that is not a plain user name gives an empty link, the same result as no name at
        // all.
        QTest::newRow("a name that would climb the path") << "../evil"
                                                          << "x"
                                                          << "";
    }

    void contactLink()
    {
        QFETCH(QString, user);
        QFETCH(QString, text);
        QFETCH(QString, link);
        PaymentContact::configure({user, QStringLiteral("t.me")});
        const QUrl url = paymentContactUri(text);
        QCOMPARE(url.toString(QUrl::FullyEncoded), link);
        // Reads the text back out of the link, which shows that the encoding lost nothing.
        if (!text.isEmpty() && !link.isEmpty())
            QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), text);
    }

    void dialogLaunchClosesOnlyOnSuccess()
    {
        kit::FakeLauncher launcher;
        // The first launch is to fail, so the dialog has to stay open for another try.
        launcher.canOpen = false;
        PaymentScreens screens(1);
        bool closed = false;
        // The inputs are parameters and not captures: captures would live in the lambda object,
        // which is gone after this statement while the coroutine is still suspended. The flag is
        // passed by reference and has to outlive the coroutine.
        [](QWidget *context, bool &closed) -> Task<> {
            co_await showPaymentContactDialog(context, QStringLiteral("Reklama ID: 7"));
            closed = true;
        }(screens.navigator->top(), closed);
        // Looked up without waiting, so the coroutine must have opened the dialog before it first
        // suspends.
        ModalLayer *dialog = openDialog(&screens.window);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("paymentDescription"))->text(),
                 QStringLiteral("Reklama ID: 7"));
        QVERIFY(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))
                    ->text()
                    .contains(QStringLiteral("(@tovrel_admin)")));
        QAbstractButton *send = paymentButton(dialog, "sendAction");
        QCOMPARE(send->text(), QStringLiteral("@tovrel_admin ga yozish"));
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_COMPARE(launcher.opened.size(), 1);
        QCOMPARE(launcher.opened.first(),
                 QStringLiteral("https://t.me/tovrel_admin?text=Reklama%20ID%3A%207"));
        // Lets the refused launch finish its work, so that a dialog closing wrongly would be seen
        // by the next two checks.
        drainEvents();
        QVERIFY(!closed);
        QVERIFY(!dialog->isClosed());
        // With the launcher now accepting, the same button opens the link a second time and the
        // dialog closes.
        launcher.canOpen = true;
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_VERIFY(closed);
        QCOMPARE(launcher.opened.size(), 2);
    }

    // The two rows vary separate parts: an empty text removes the description box, and a missing
    // administrator removes the send button.
    void dialogWithoutTextOrAdministrator_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("box");
        QTest::addColumn<bool>("sendButton");
        QTest::newRow("empty text, no box") << "tovrel_admin"
                                            << "" << false << true;
        QTest::newRow("not configured, no send button") << ""
                                                        << "Reklama ID: 7" << true << false;
    }

    void dialogWithoutTextOrAdministrator()
    {
        QFETCH(QString, user);
        QFETCH(QString, text);
        QFETCH(bool, box);
        QFETCH(bool, sendButton);
        PaymentContact::configure({user, QStringLiteral("t.me")});
        kit::FakeLauncher launcher;
        PaymentScreens screens(1);
        (void)showPaymentContactDialog(screens.navigator->top(), text);
        ModalLayer *dialog = openDialog(&screens.window);
        QVERIFY(dialog);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("paymentDescription")) != nullptr, box);
        QCOMPARE(paymentButton(dialog, "sendAction") != nullptr, sendButton);
        // Without an administrator the main text is replaced by the notice that no contact is
        // configured.
        if (!sendButton)
            QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("dialogText"))->text(),
                     PaymentContact::notConfiguredText(dialog));
        // The close button is there in both rows and must not launch anything.
        QTest::mouseClick(paymentButton(dialog, "closeAction"), Qt::LeftButton);
        QVERIFY(dialog->isClosed());
        QVERIFY(launcher.opened.isEmpty());
    }

    // Digits are grouped in threes from the right, so 1500000 reads "1 500 000" and 900 stays as
    // it is.
    void priceText_data()
    {
        QTest::addColumn<int>("price");
        QTest::addColumn<QString>("text");
        QTest::newRow("million and a half") << 1500000 << "1 500 000 so'm";
        QTest::newRow("three digits") << 900 << "900 so'm";
        QTest::newRow("four digits") << 1000 << "1 000 so'm";
        QTest::newRow("zero") << 0 << "0 so'm";
    }

    void priceText()
    {
        QFETCH(int, price);
        QFETCH(QString, text);
        QCOMPARE(fmtAdPrice(price), text);
    }

    void priceTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("table");
        // Asked for "book", the loader skips the center row. 14.9 days becomes 14 and 90000.5
        // becomes 90000, so fractions are cut off. The second row for 7 days replaces 50000 with
        // 45000 but keeps the first place, which gives "7=45000 14=90000".
        const QString good = R"([{"adType":"center","durationDays":30,"price":9},
            {"adType":"book","durationDays":7,"price":50000},
            {"adType":"book","durationDays":14.9,"price":90000.5},
            {"adType":"book","durationDays":7,"price":45000}])";
        QTest::newRow("later duplicate replaces in place") << 200 << good << "7=45000 14=90000";
        // The duration "14" is a string and not a number, and that one row discards the good 7-day
        // row as well.
        QTest::newRow("a bad row of the type empties it")
            << 200
            << R"([{"adType":"book","durationDays":7,"price":50000},{"adType":"book","durationDays":"14","price":1}])"
            << "";
        // The center row has no duration, but rows of other types are skipped before their fields
        // are read.
        QTest::newRow("a bad row of another type is not read")
            << 200 << R"([{"adType":"book","durationDays":7,"price":50000},{"adType":"center","price":1}])"
            << "7=50000";
        // An error status gives an empty table, the same as having no prices.
        QTest::newRow("failed request") << 500 << R"({"message":"xato"})"
                                        << "";
    }

    void priceTable()
    {
        QFETCH(int, status);
        QFETCH(QString, rows);
        QFETCH(QString, table);
        ApiFixture fixture(QStringLiteral("token"));
        fixture.backend.onJson("GET", "/teacher/ad/pricing", status, Json::parse(rows.toStdString()));
        const AdPriceTable prices = await(loadAdPrices(*fixture.api, QStringLiteral("book")));
        QStringList shown;
        // The rows are joined in the order of the table, so the comparison checks their order as
        // well as their values.
        for (const auto &[days, price] : prices.rows)
            shown << QStringLiteral("%1=%2").arg(days).arg(price);
        QCOMPARE(shown.join(QLatin1Char(' ')), table);
    }

    void paymentDescription_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("text");
        QTest::newRow("with a price row")
            << 7 << QStringLiteral("Reklama (book), 7 kun — 50 000 so'm\nReklama ID: ad-1");
        // The backend has a price for 7 days only, so for 3 days the price part is left out and
        // the rest of the text stays.
        QTest::newRow("without a price row")
            << 3 << QStringLiteral("Reklama (book), 3 kun\nReklama ID: ad-1");
    }

    void paymentDescription()
    {
        QFETCH(int, days);
        QFETCH(QString, text);
        ApiFixture fixture(QStringLiteral("token"));
        fixture.backend.onJson("GET", "/teacher/ad/pricing", 200,
                               Json::array({{{"adType", "book"}, {"durationDays", 7}, {"price", 50000}}}));
        // Three screens, so that the return to the first one can be seen as a depth going from 3
        // to 1.
        PaymentScreens screens(3);
        bool done = false;
        [](QWidget *context, ApiService &api, int days, bool &done) -> Task<> {
            co_await startAdPayment(context, api, QStringLiteral("book"), QStringLiteral("ad-1"), days);
            done = true;
        }(screens.navigator->top(), *fixture.api, days, done);
        // The dialog needs the prices from the backend first, so here the test has to wait for it.
        QTRY_VERIFY(openDialog(&screens.window));
        ModalLayer *dialog = openDialog(&screens.window);
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("paymentDescription"))->text(), text);
        // The stack is untouched while the dialog is open; the screens are popped only after it
        // closes.
        QCOMPARE(screens.navigator->depth(), 3);
        // "Yopish" still returns the teacher to the first screen.
        QTest::mouseClick(paymentButton(dialog, "closeAction"), Qt::LeftButton);
        QTRY_VERIFY(done);
        QCOMPARE(screens.navigator->depth(), 1);
    }

    void paymentFromAClosedScreenShowsNoDialog()
    {
        ApiFixture fixture(QStringLiteral("token"));
        fixture.backend.on("GET", "/teacher/ad/pricing", [](const FakeBackend::Request &) {
            FakeBackend::Response response = FakeBackend::json(200, Json::array());
            // The delay keeps the price request unanswered while the screen is popped below.
            response.delayMs = 200;
            return response;
        });
        PaymentScreens screens(3);
        bool done = false;
        [](QWidget *context, ApiService &api, bool &done) -> Task<> {
            co_await startAdPayment(context, api, QStringLiteral("boost"), QStringLiteral("c-9"), 7);
            done = true;
        }(screens.navigator->top(), *fixture.api, done);
        // Takes away the screen the payment was started from before its prices have arrived.
        screens.navigator->pop();
        QTRY_VERIFY(done);
        QVERIFY(!openDialog(&screens.window));
        // Only the test's own pop has counted, 3 - 1 = 2: the payment ends without a dialog and
        // without going back to the first screen.
        QCOMPARE(screens.navigator->depth(), 2);
    }
};

TOVREL_REGISTER_TEST(PaymentTest);
#include "payment_test.moc"
