/*
 * Drives a group's payments screen against a fake backend and checks what it shows, requests,
 * exports and warns about. A test registers replies through paymentsRoutes, adds or replaces the
 * routes it cares about, lets openPayments load the store and push the screen, then clicks widgets
 * found by object name and reads back labels, recorded requests or shared files. One test skips
 * the screen and reads DebtReport directly. Replies arrive asynchronously, so expected outcomes
 * are polled with the QTRY macros, while several checks that nothing happened first wait for
 * networkIdle. Dates that must be past or future are computed from today, so their expected states
 * don't age.
 */
#include "support/test_main.h"

#include "export_recorder.h"
#include "journal_support.h"
#include "report_readers.h"

#include "l10n/locale_controller.h"
#include "models/debt_report.h"
#include "screens/jurnal/tolov_cheki_yaratish_screen.h"
#include "screens/jurnal/tolovlar_screen.h"
#include "support/held_reply.h"
#include "support/settled.h"
#include "widgets/app_bar.h"
#include "widgets/bottom_sheet.h"
#include "widgets/card_controls.h"
#include "widgets/empty_state.h"
#include "widgets/form_controls.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <chrono>
#include <thread>

using namespace journal;

namespace {

// Gives the local date, shifted by offset days, in the form the server sends. On 2026-03-01 an
// offset of -1 gives "2026-02-28" and 0 gives "2026-03-01".
std::string dayText(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString();
}

// The same day as dayText(offset), but as the exports print it. On 2026-03-01 an offset of -1
// gives "28.02.2026", so a row sent with dayText(-1) is expected back as paymentsShown(-1).
QString paymentsShown(int offset)
{
    return QDate::currentDate().addDays(offset).toString(QStringLiteral("dd.MM.yyyy"));
}

// Builds the journal reply: one group, g1, with two students. The id is fixed because the routes
// and openPayments both spell out g1; the name can be changed, which the workbook test uses to put
// special characters into the file name.
Json paymentGroups(const char *name = "7-A")
{
    Json data{{"createdAt", "2026-01-10T09:00:00.000"}};
    data["students"] = Json::array({pupil("s1", "Ali", "Valiyev", "2024-01-01T00:00:00.000Z", false, "U1"),
                                    pupil("s2", "Bobur", "Aliyev", "2025-03-05T10:00:00.000Z", true)});
    return Json::array({groupRow("g1", name, data)});
}

// Starts from a complete receipt and lets the keys of extra overwrite the defaults. A key can be
// set to null or an empty string this way, but not removed: {"amount": null} leaves "amount" in
// the reply with a null value.
Json receipt(const std::string &validUntil, Json extra = Json::object())
{
    Json r{{"studentName", "Ali Valiyev"}, {"teacherFullName", "Karim Aka"},
           {"subjectName", "Fizika"},      {"amount", 300000},
           {"paidDate", "2026-03-01"},     {"validFrom", "2026-03-01"},
           {"validUntil", validUntil}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

// Registers the replies the screen needs to open: the journal, the receipts and the reminder flag,
// by default no receipts and the reminder off. Tests call it first and then register their own
// reply for a route, relying on the later registration to take over.
void paymentsRoutes(FakeBackend &b, Json receipts = Json::array(), Json reminder = J(R"({"enabled": false})"),
                    const char *name = "7-A")
{
    b.onJson("GET", "/contents/my/journal", 200, paymentGroups(name));
    b.onJson("GET", "/journal-payments/group/g1", 200, receipts);
    b.onJson("GET", "/journal-payments/group/g1/auto-reminder", 200, reminder);
    echoPatches(b);
}

// Loads the store before looking up g1, because the group found there is dereferenced at once to
// build the screen. The wait covers isLoading alone; a test that needs the reminder flag from the
// server polls for it separately.
TolovlarScreen *openPayments(Harness &h)
{
    await(h.guruh->load());
    auto *screen = h.push(new TolovlarScreen(*h.guruh->find(QStringLiteral("g1"))));
    shell::waitUntil([screen] { return !screen->isLoading(); }, 5000);
    return screen;
}

// Collects the recorded requests whose method and route both match exactly, in the order the
// backend lists them. The result is a snapshot, so a wait for a further request has to call this
// again inside the QTRY macro, which evaluates its expression anew at each attempt.
QList<FakeBackend::Request> requestsTo(const Harness &h, const QString &method, const QString &route)
{
    QList<FakeBackend::Request> found;
    for (const FakeBackend::Request &r : h.fixture.backend.requests())
        if (r.method == method && r.route == route)
            found.append(r);
    return found;
}

QStringList cardTexts(QWidget *screen, const char *name)
{
    QStringList texts;
    for (QWidget *card : screen->findChildren<QWidget *>(QStringLiteral("paymentCard")))
        if (auto *label = card->findChild<QLabel *>(QString::fromLatin1(name)))
            texts << label->text();
        else
            texts << QStringLiteral("<none>");
    return texts;
}

// The debt report of the table tests: one row per case of the rules.
Json debtRows()
{
    // By id: s1 is long past, s2 has a null date, s3 ends today, s4 ended yesterday, s5 has an
    // unreadable date, s6 lacks the key and s7 lies far ahead. The debtors are s1, s2, s4 and s6.
    // The expected order of the dated rows needs yesterday to fall after 2026-03-01 and today
    // before the end of 2099.
    return Json::array({
        Json{{"guruhStudentId", "s1"}, {"studentName", "Eski"}, {"latestValidUntil", "2026-03-01"}},
        Json{{"guruhStudentId", "s2"}, {"studentName", "Hech qachon"}, {"latestValidUntil", nullptr}},
        Json{{"guruhStudentId", "s3"}, {"studentName", "Bugun"}, {"latestValidUntil", dayText(0)}},
        Json{{"guruhStudentId", "s4"}, {"studentName", "Kecha"}, {"latestValidUntil", dayText(-1)}},
        Json{{"guruhStudentId", "s5"}, {"studentName", "Buzuq"}, {"latestValidUntil", "soon"}},
        Json{{"guruhStudentId", "s6"}, {"studentName", "Yana yo'q"}},
        Json{{"guruhStudentId", "s7"},
             {"studentName", "Kelajak"},
             {"latestValidUntil", "2099-12-31T10:00:00Z"}},
    });
}

// Waits for the format sheet and clicks the button whose object name is given, exportExcel or
// exportPdf. QTRY_VERIFY leaves the function it stands in with a plain return, so this helper has
// to return void.
void pickFormat(Harness &h, const char *format)
{
    QTRY_VERIFY(layer(h, QStringLiteral("ExportFormatSheet")));
    click(layer(h, QStringLiteral("ExportFormatSheet"))
              ->findChild<QAbstractButton *>(QString::fromLatin1(format)));
}

// Stops at the first pixel whose red, green and blue each differ by less than 24 from the wanted
// colour; an empty image gives false. The margin allows for blended text edges. For #DC2626, which
// is (220, 38, 38), a pixel of (200, 50, 50) matches, while white fails on red already, 35 away.
bool hasColour(const QImage &image, const QColor &colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) < 24 && std::abs(c.green() - colour.green()) < 24 &&
                std::abs(c.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and its namesake
// then runs once per row and reads the columns with QFETCH. The class has no fields, so tests hand
// nothing to one another through it.
class PaymentsTest : public QObject {
    Q_OBJECT

private slots:
    void cardsShowTheReceiptState_data()
    {
        QTest::addColumn<QString>("validUntil");
        QTest::addColumn<QString>("status");
        QTest::newRow("ended yesterday") << QString::fromStdString(dayText(-1)) << "Tugagan";
        // A plain date is local midnight: on its own last day the receipt has ended.
        QTest::newRow("a plain date of today") << QString::fromStdString(dayText(0)) << "Tugagan";
        // Tomorrow's date means the coming local midnight, which is still ahead at whatever hour
        // the test runs.
        QTest::newRow("tomorrow") << QString::fromStdString(dayText(1)) << "Faol";
        // A UTC time written with Qt::ISODate ends in Z, so this row and the next are exact
        // instants and not local midnights. If it is 12:00:00Z now, the first receipt ended at
        // 11:59:00Z and the second runs until 13:00:00Z, on what may be the same calendar day.
        QTest::newRow("a minute ago, with a zone")
            << QDateTime::currentDateTimeUtc().addSecs(-60).toString(Qt::ISODate) << "Tugagan";
        QTest::newRow("in an hour, with a zone")
            << QDateTime::currentDateTimeUtc().addSecs(3600).toString(Qt::ISODate) << "Faol";
    }
    void cardsShowTheReceiptState()
    {
        QFETCH(QString, validUntil);
        QFETCH(QString, status);
        Harness h(
            [&](FakeBackend &b) { paymentsRoutes(b, Json::array({receipt(validUntil.toStdString())})); });
        TolovlarScreen *screen = openPayments(h);
        auto *chip = screen->findChild<StatusChip *>(QStringLiteral("paymentStatus"));
        QVERIFY(chip);
        QCOMPARE(chip->text(), status);
        // The colour is checked along with the word, so the two can't drift apart: green for a
        // running receipt, red for an ended one.
        QCOMPARE(chip->color(),
                 status == QLatin1String("Faol") ? QColor(0x10, 0xB9, 0x81) : QColor(0xEF, 0x44, 0x44));
    }

    void cardsShowOnlyTheLinesTheyHave()
    {
        // The first receipt has its lines filled in and an amount that must be rounded; the second
        // has a null amount and empty strings. An empty string has to count as missing just as
        // null does, or the card would show blank lines.
        const Json receipts = Json::array({
            receipt("2026-04-05", J(R"({"amount": 250000.6, "note": "Naqd", "validFrom": "2026-03-05"})")),
            receipt("2026-04-01",
                    J(R"({"amount": null, "subjectName": "", "note": "", "teacherFullName": ""})")),
        });
        Harness h([&](FakeBackend &b) { paymentsRoutes(b, receipts); });
        TolovlarScreen *screen = openPayments(h);
        // 250000.6 is shown rounded to the nearest whole, 250001, and not cut to 250000. The
        // second card has no amount label at all, rather than one showing 0.
        QCOMPARE(cardTexts(screen, "paymentAmount"), (QStringList{"250001 so'm", "<none>"}));
        QCOMPARE(cardTexts(screen, "paymentSubject"), (QStringList{"Fizika", "<none>"}));
        QCOMPARE(cardTexts(screen, "paymentNote"), (QStringList{"Naqd", "<none>"}));
        // The teacher line is the exception among these: with an empty name it stays on the card
        // and shows the bare prefix.
        QCOMPARE(cardTexts(screen, "paymentTeacher"), (QStringList{"Ustoz: Karim Aka", "Ustoz: "}));
        QCOMPARE(cardTexts(screen, "paymentPaid"),
                 (QStringList{"To'landi: 01.03.2026", "To'landi: 01.03.2026"}));
        // The first card's start date comes from the extra keys, 2026-03-05; the second keeps the
        // default 2026-03-01 of receipt().
        QCOMPARE(cardTexts(screen, "paymentValid"), (QStringList{"Amal qiladi: 05.03.2026 — 05.04.2026",
                                                                 "Amal qiladi: 01.03.2026 — 01.04.2026"}));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("tolovlarEmpty")));
    }

    void anEmptyOrFailedListShowsTheEmptyText_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("no receipts") << 200;
        QTest::newRow("the load fails") << 500;
    }
    // A failed first load ends in the same state as an empty list: the empty text is there, the
    // loading indicator is gone, and the create button stays usable, so a receipt can still be
    // added.
    void anEmptyOrFailedListShowsTheEmptyText()
    {
        QFETCH(int, status);
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            // Takes the place of the receipts reply that paymentsRoutes has just registered, so
            // this line has to come after that call.
            b.onJson("GET", "/journal-payments/group/g1", status,
                     status == 200 ? Json::array() : J(R"({"message": "x"})"));
        });
        TolovlarScreen *screen = openPayments(h);
        auto *empty = screen->findChild<EmptyState *>(QStringLiteral("tolovlarEmpty"));
        QVERIFY(empty);
        QCOMPARE(empty->title()->text(), QStringLiteral("Hali to'lov cheklari yo'q"));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("tolovlarCreate"))->isEnabled());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("tolovlarLoading")));
    }

    void aFailedReloadKeepsTheEarlierList()
    {
        Harness h([&](FakeBackend &b) { paymentsRoutes(b, Json::array({receipt(dayText(5))})); });
        TolovlarScreen *screen = openPayments(h);
        QCOMPARE(screen->payments().size(), 1);
        // The status is 200, but 5 is not a receipt object, so the failure comes from reading the
        // body. Had the new list been taken even in part, a card would read "x" instead of "Ali
        // Valiyev".
        h.fixture.backend.onJson("GET", "/journal-payments/group/g1", 200, J(R"([{"studentName": "x"}, 5])"));
        // A store notice is one of the screen's dependencies: it reloads.
        await(h.guruh->renameGuruh("g1", "7-A yangi"));
        // The order of these two waits matters. isLoading is already false before the reload
        // begins, so checking it first could pass at once and leave the cards unproven; the second
        // GET shows that the reload has started.
        QTRY_VERIFY(requestsTo(h, "GET", "/journal-payments/group/g1").size() >= 2);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(cardTexts(screen, "paymentName"), QStringList{"Ali Valiyev"});
    }

    void theBellFollowsTheLoadedFlag()
    {
        Harness h([&](FakeBackend &b) { paymentsRoutes(b, Json::array(), J(R"({"enabled": true})")); });
        TolovlarScreen *screen = openPayments(h);
        // openPayments doesn't wait for the flag itself, so it is polled here. The bell is read
        // afterwards, when its icon must already match.
        QTRY_VERIFY(screen->autoReminder());
        auto *bell = screen->findChild<IconButton *>(QStringLiteral("tolovlarReminder"));
        QCOMPARE(bell->icon(), AppIcon::ReminderOn);
        QCOMPARE(bell->toolTip(), QStringLiteral("Avtomatik ogohlantirish"));
    }

    void aRefusedReminderChangeRollsBack_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("dialog open") << false;
        QTest::newRow("dialog closed before the reply") << true;
    }
    void aRefusedReminderChangeRollsBack()
    {
        QFETCH(bool, closeFirst);
        // The gate holds back the refusal until the test opens it. That leaves a period in which
        // the optimistic state can be checked, and in which the dialog can be closed before the
        // reply lands. It is shared between the test and the route's handler.
        auto held = std::make_shared<ReplyGate>();
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.on("PATCH", "/journal-payments/group/g1/auto-reminder",
                 heldReply(held, 500, Json{{"message", "no"}}));
        });
        TolovlarScreen *screen = openPayments(h);
        auto *bell = screen->findChild<IconButton *>(QStringLiteral("tolovlarReminder"));
        click(bell);
        QTRY_VERIFY(layer(h, QStringLiteral("AutoReminderDialog")));
        ModalLayer *dialog = layer(h, QStringLiteral("AutoReminderDialog"));
        auto *toggle = dialog->findChild<AppSwitch *>(QStringLiteral("reminderSwitch"));
        QCOMPARE(labelText(dialog, "reminderState"), QStringLiteral("O'chirilgan"));
        toggle->click();
        // On at once, everywhere.
        QVERIFY(screen->autoReminder());
        QVERIFY(toggle->isChecked());
        QCOMPARE(labelText(dialog, "reminderState"), QStringLiteral("Yoqilgan"));
        QCOMPARE(bell->icon(), AppIcon::ReminderOn);
        if (closeFirst)
            click(dialog->findChild<QAbstractButton *>(QStringLiteral("reminderClose")));
        held->open();
        // The refusal must restore the screen's own state and its bell even if the dialog has been
        // closed, so the rollback can't depend on the dialog still being there.
        QTRY_VERIFY(!screen->autoReminder());
        QCOMPARE(bell->icon(), AppIcon::Bell);
        // The switch and the label are read again only while the dialog is still open; after
        // closing, these pointers may no longer refer to live widgets.
        if (!closeFirst) {
            QVERIFY(!toggle->isChecked());
            QCOMPARE(labelText(dialog, "reminderState"), QStringLiteral("O'chirilgan"));
        }
        // Exactly one PATCH is expected. Turning the switch back after the refusal must not count
        // as a new choice and send {"enabled":false}. The rollback also shows no snack.
        const auto patches = requestsTo(h, "PATCH", "/journal-payments/group/g1/auto-reminder");
        QCOMPARE(patches.size(), 1);
        QCOMPARE(QString::fromStdString(patches[0].json().dump()), QStringLiteral(R"({"enabled":true})"));
        QVERIFY(!snack(h));
    }

    // Replays a race: the flag is still being read when the switch is turned on, and the read then
    // answers with the older value, false. The choice just made has to win over that late reply.
    void aLateFlagReadDoesNotUndoTheTeachersSwitch()
    {
        auto held = std::make_shared<ReplyGate>();
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.on("GET", "/journal-payments/group/g1/auto-reminder",
                 heldReply(held, 200, Json{{"enabled", false}}));
            b.onJson("PATCH", "/journal-payments/group/g1/auto-reminder", 200, J(R"({"enabled": true})"));
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<IconButton *>(QStringLiteral("tolovlarReminder")));
        QTRY_VERIFY(layer(h, QStringLiteral("AutoReminderDialog")));
        layer(h, QStringLiteral("AutoReminderDialog"))
            ->findChild<AppSwitch *>(QStringLiteral("reminderSwitch"))
            ->click();
        // Both requests must have reached the backend before the gate opens. Otherwise the held
        // read might not have been sent yet, and the test wouldn't cover the overlap it is about.
        QTRY_COMPARE(requestsTo(h, "PATCH", "/journal-payments/group/g1/auto-reminder").size(), 1);
        QTRY_VERIFY(!requestsTo(h, "GET", "/journal-payments/group/g1/auto-reminder").isEmpty());
        held->open();
        // A correct screen changes nothing when the late reply comes in, so there is no event to
        // poll for. Waiting until the network is idle makes sure the reply has been delivered
        // before the flag is checked.
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(screen->autoReminder());
    }

    void aSavedReceiptReloadsTheListAndBackDoesNot()
    {
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("POST", "/journal-payments", 201, J(R"({"id": "p9"})"));
        });
        TolovlarScreen *screen = openPayments(h);
        // The baseline for the counts below. Going back must leave it unchanged, and saving must
        // raise it by exactly one.
        const int loads = requestsTo(h, "GET", "/journal-payments/group/g1").size();
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarCreate")));
        QTRY_VERIFY(qobject_cast<TolovChekiYaratishScreen *>(h.top()));
        qobject_cast<Page *>(h.top())->goBack();
        QTRY_COMPARE(h.top(), screen);
        // A missing request can't be polled for, since the count would match at once. The idle
        // wait gives an unwanted reload the time to show up.
        QVERIFY(networkIdle(*h.fixture.api));
        QCOMPARE(requestsTo(h, "GET", "/journal-payments/group/g1").size(), loads);

        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarCreate")));
        QTRY_VERIFY(qobject_cast<TolovChekiYaratishScreen *>(h.top()));
        QWidget *form = h.top();
        auto *student = form->findChild<QComboBox *>(QStringLiteral("chekStudent"));
        // QComboBox emits activated only for a choice made by the user, not for setCurrentIndex,
        // so the test sends the signal itself to have the form react as it would to a real pick.
        student->setCurrentIndex(1);
        emit student->activated(1);
        form->findChild<QLineEdit *>(QStringLiteral("chekAmount"))->setText(QStringLiteral("5000"));
        click(form->findChild<QAbstractButton *>(QStringLiteral("chekSave")));
        // The form leaves by itself once the receipt is saved; nothing here calls goBack a second
        // time.
        QTRY_COMPARE(h.top(), screen);
        QTRY_COMPARE(requestsTo(h, "GET", "/journal-payments/group/g1").size(), loads + 1);
    }

    // The debt report's rules read on the records: order, debtors, and a date that can't be read.
    void theReportSplitsSortsAndFindsDebtors()
    {
        const DebtReport report = DebtReport::fromJson(debtRows());
        QStringList dated;
        for (const DebtReportRow &row : report.datedRows())
            dated << row.studentName;
        // The dated rows run from the latest date to the earliest, with the unreadable one in
        // front: "soon", 2099, today, yesterday, 2026-03-01.
        QCOMPARE(dated, (QStringList{"Buzuq", "Kelajak", "Bugun", "Kecha", "Eski"}));
        QStringList never;
        for (const DebtReportRow &row : report.neverPaidRows())
            never << row.studentName;
        // A null date and a missing key mean the same: no receipt was ever recorded. These rows
        // keep the order in which the server sent them.
        QCOMPARE(never, (QStringList{"Hech qachon", "Yana yo'q"}));
        // The date is compared with the start of today, and only an earlier one makes a debt. A
        // receipt ending today equals that limit, so s3 is no debtor, although a card with the
        // same date already shows it as ended.
        QStringList debtors;
        for (const DebtReportRow &row : report.debtors(localMidnightToday()))
            debtors << row.guruhStudentId;
        // Server order; today is no debt; the unreadable date warns nobody.
        QCOMPARE(debtors, (QStringList{"s1", "s2", "s4", "s6"}));
        // One element that isn't a row makes the whole report throw, so a caller can't take a
        // partial list of debtors for a complete one.
        QVERIFY_THROWS_EXCEPTION(std::exception, DebtReport::fromJson(J(R"([{"studentName": "a"}, 3])")));
    }

    void exportsTheWorkbook()
    {
        // Declared before the harness and therefore destroyed after it, so the recorder is still
        // there while the screen and its window are being torn down.
        ShareRecorder recorder;
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b, Json::array(), J(R"({"enabled": false})"), "5-A sinf (kech) ʻo");
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 200, debtRows());
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarExport")));
        pickFormat(h, "exportExcel");
        QTRY_COMPARE(recorder.shared.size(), 1);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        // The file name drops the parentheses and the ʻ sign but keeps the hyphen and the spaces,
        // so "5-A sinf (kech) ʻo" becomes "5-A sinf kech o". The share title and the heading in A1
        // keep the name as it is.
        QCOMPARE(QFileInfo(recorder.shared[0].first).fileName(),
                 "tolovlar_5-A sinf kech o_" + today + ".xlsx");
        QCOMPARE(recorder.shared[0].second, QStringLiteral("To'lov holati — 5-A sinf (kech) ʻo"));
        const readers::Workbook book = readers::readWorkbook(recorder.shared[0].first);
        QVERIFY(book.ok);
        QCOMPARE(book.sheets, QStringList{"Tolovlar"});
        QCOMPARE(book.text("A1"), "5-A sinf (kech) ʻo — to'lov holati (" + paymentsShown(0) + " holatiga)");
        QVERIFY(book.styleOf("A1").bold);
        QCOMPARE(book.styleOf("A1").size, 13.0);
        QVERIFY(book.merges.contains("A1:C1"));
        QCOMPARE((QStringList{book.text("A2"), book.text("B2"), book.text("C2")}),
                 (QStringList{"№", "O'quvchi", "Chek amal qilish muddati"}));
        QCOMPARE(book.styleOf("B2").fill, QStringLiteral("#EEF2FF"));
        QVERIFY(book.styleOf("B2").thinBorder);
        struct Line {
            const char *name;
            QString date;
            bool debtor;
        };
        // The expected rows: dated ones first, in report order, then those without a payment. An
        // unreadable date is printed as it came, "soon", and does not mark a debtor; a missing one
        // is replaced by the word "Qarzdor".
        const QList<Line> lines{{"Buzuq", "soon", false},           {"Kelajak", "31.12.2099", false},
                                {"Bugun", paymentsShown(0), false}, {"Kecha", paymentsShown(-1), true},
                                {"Eski", "01.03.2026", true},       {"Hech qachon", "Qarzdor", true},
                                {"Yana yo'q", "Qarzdor", true}};
        for (int i = 0; i < lines.size(); ++i) {
            // Row 1 is the merged title and row 2 the column headings, so data starts at row 3.
            // For i = 0 that is row 3 with number 1; the seventh and last line, i = 6, is row 9
            // with number 7, which is why A10 must be absent below.
            const QString row = QString::number(i + 3);
            // The kind "n" marks a numeric cell, so the running number has to be stored as a
            // number and not as text.
            QCOMPARE(book.cells.value("A" + row).kind, QStringLiteral("n"));
            QCOMPARE(book.text("A" + row), QString::number(i + 1));
            QCOMPARE(book.text("B" + row), QString::fromUtf8(lines[i].name));
            QCOMPARE(book.text("C" + row), lines[i].date);
            QCOMPARE(book.styleOf("B" + row).bold, lines[i].debtor);
            // A debtor's date is red. Other rows must carry no colour of their own, which reads
            // back as an empty string.
            QCOMPARE(book.styleOf("C" + row).color, lines[i].debtor ? QStringLiteral("#DC2626") : QString());
            QVERIFY(book.styleOf("A" + row).thinBorder);
        }
        QVERIFY(!book.cells.contains("A10"));
        QVERIFY(!screen->isExporting());
    }

    void exportsThePortraitPdf()
    {
        ShareRecorder recorder;
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 200, debtRows());
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarExport")));
        pickFormat(h, "exportPdf");
        QTRY_COMPARE(recorder.shared.size(), 1);
        const QString file = recorder.shared[0].first;
        QCOMPARE(QFileInfo(file).fileName(),
                 "tolovlar_7-A_" + QDate::currentDate().toString(Qt::ISODate) + ".pdf");
        const readers::PdfInfo info = readers::pdfInfo(file);
        QCOMPARE(info.pages, 1);
        // 595 by 842 points is A4 upright: 210 by 297 mm at 72 points to the inch gives 595.28 by
        // 841.89, rounded here.
        QCOMPARE(qRound(info.width), 595);
        QCOMPARE(qRound(info.height), 842);
        const QString text = readers::pdfPageText(file, 1);
        QVERIFY2(text.contains("7-A — to'lov holati (" + paymentsShown(0) + " holatiga)"), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("№")));
        QVERIFY(text.contains(QStringLiteral("Chek amal qilish muddati")));
        // The rows in order.
        const QStringList order{"Buzuq", "Kelajak", "Bugun", "Kecha", "Eski", "Hech qachon", "Yana yo'q"};
        // Each search starts at the previous hit, so a name that stands too early gives -1 and
        // fails the comparison. The strict test also holds for the first name, because the heading
        // comes before it and its position is above 0.
        qsizetype at = 0;
        for (const QString &name : order) {
            const qsizetype found = text.indexOf(name, at);
            QVERIFY2(found > at, qPrintable(name));
            at = found;
        }
        QVERIFY(text.contains(QStringLiteral("Qarzdor")));
        // Extracted text carries no colour, so the page is rendered and searched for the debtors'
        // red.
        QVERIFY(hasColour(readers::pdfPageImage(file, 1), QColor(0xDC, 0x26, 0x26)));
    }

    void aLongReportRepeatsItsHeaderOnEveryPage()
    {
        ShareRecorder recorder;
        Json rows = Json::array();
        // Sixty rows are meant to overflow one page. Their dates run from today to 59 days ahead,
        // so none of them is a debtor.
        for (int i = 0; i < 60; ++i)
            rows.push_back(Json{{"guruhStudentId", "p" + std::to_string(i)},
                                {"studentName", "O'quvchi " + std::to_string(i)},
                                {"latestValidUntil", dayText(i)}});
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 200, rows);
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarExport")));
        pickFormat(h, "exportPdf");
        QTRY_COMPARE(recorder.shared.size(), 1);
        const readers::PdfInfo info = readers::pdfInfo(recorder.shared[0].first);
        QVERIFY(info.pages >= 2);
        for (int page = 1; page <= info.pages; ++page) {
            const QString text = readers::pdfPageText(recorder.shared[0].first, page);
            QVERIFY(text.contains(QStringLiteral("to'lov holati")));
            // The trailing space aims at the row names, such as "O'quvchi 12"; the column heading
            // is the bare word. This is how a page carrying headings but no rows would be noticed.
            QVERIFY(text.contains(QStringLiteral("O'quvchi ")));
            QVERIFY(text.contains(QStringLiteral("Chek amal qilish muddati")));
        }
    }

    void aFailedReportWritesNothing()
    {
        ShareRecorder recorder;
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 500, J(R"({"message": "down"})"));
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarExport")));
        pickFormat(h, "exportExcel");
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, QStringLiteral("Hisobotni yuklashda xatolik yuz berdi"));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QVERIFY(recorder.shared.isEmpty());
        // The folder is checked as well as the share list, since a file could have been left
        // behind without being handed on.
        QVERIFY(QDir(recorder.folder.path()).isEmpty());
        QVERIFY(!screen->isExporting());
    }

    // A file that could not be written or handed on says so, as the attendance exports do.
    void aFailedWriteOrShareShowsTheRedSnack_data()
    {
        // The column names the step that breaks: "write" for creating the file, "share" for
        // passing it on. Both end in the same message, and the last row expects it in English.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("english");
        QTest::newRow("folder gone, workbook") << "write"
                                               << "exportExcel" << false;
        QTest::newRow("folder gone, pdf") << "write"
                                          << "exportPdf" << false;
        QTest::newRow("share refused, workbook") << "share"
                                                 << "exportExcel" << false;
        QTest::newRow("share refused, pdf, English") << "share"
                                                     << "exportPdf" << true;
    }
    void aFailedWriteOrShareShowsTheRedSnack()
    {
        QFETCH(QString, failing);
        QFETCH(QString, format);
        QFETCH(bool, english);
        ShareRecorder recorder;
        // Either override has to follow the recorder's construction, because it replaces part of
        // what the recorder set up. The "gone" folder is not created, so the export has no place
        // to write to.
        if (failing == QLatin1String("write"))
            exportfile::setFolderForTests(recorder.folder.filePath(QStringLiteral("gone")));
        else
            exportfile::setShareHandler([](QPointer<QWidget>, QString, QString) -> Task<> {
                // The co_return after this is not reached, but its presence makes the lambda a
                // coroutine. The throw then happens inside the coroutine body and goes through the
                // returned Task, instead of escaping from a plain function call.
                throw ExportError("the copy could not be made");
                co_return;
            });
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 200, debtRows());
        });
        TolovlarScreen *screen = openPayments(h);
        // The optional lets the English rows switch language for the rest of the test while the
        // others leave it alone. It is declared after the harness, so it is destroyed first, while
        // the window it was given still exists.
        std::optional<EnglishForAWhile> language;
        if (english)
            language.emplace(h.window.get());
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarExport")));
        pickFormat(h, format.toLatin1().constData());
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, english ? QStringLiteral("Could not create the file")
                                         : QStringLiteral("Faylni yaratishda xatolik yuz berdi"));
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QVERIFY(!screen->isExporting());
    }

    void aSecondExportOrWarningWaitsForTheFirst_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sheet");
        QTest::newRow("export") << "tolovlarExport"
                                << "ExportFormatSheet";
        QTest::newRow("warning") << "tolovlarWarn"
                                 << "WarnDebtorsSheet";
    }
    void aSecondExportOrWarningWaitsForTheFirst()
    {
        QFETCH(QString, button);
        QFETCH(QString, sheet);
        ShareRecorder recorder;
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 200, debtRows());
        });
        TolovlarScreen *screen = openPayments(h);
        auto *action = screen->findChild<QAbstractButton *>(button);
        click(action);
        QTRY_VERIFY(layer(h, sheet));
        // Calls the button's own click() in place of the click helper, so the second press doesn't
        // depend on the mouse reaching a button behind the open sheet.
        action->click();
        QVERIFY(networkIdle(*h.fixture.api));
        int open = 0;
        // A closed layer may still be a child of the window for a while, so counting the children
        // alone could give too many; only those not closed are added.
        for (ModalLayer *l : h.window->findChildren<ModalLayer *>())
            open += l->isClosed() ? 0 : 1;
        QCOMPARE(open, 1);
        // Dismissing the sheet has to end the waiting flow and clear its busy flag, with nothing
        // shared and nothing sent.
        layer(h, sheet)->close();
        QTRY_VERIFY(!screen->isExporting() && !screen->isWarning());
        QVERIFY(recorder.shared.isEmpty());
        QVERIFY(requestsTo(h, "POST", "/journal-payments/group/g1/warn-debtors").isEmpty());
    }

    void noDebtorsOpensNoSheet()
    {
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson(
                "GET", "/journal-payments/group/g1/debt-report", 200,
                Json::array(
                    {Json{{"guruhStudentId", "s1"}, {"studentName", "A"}, {"latestValidUntil", dayText(0)}},
                     // Unreadable: no proof of a debt.
                     Json{{"guruhStudentId", "s2"}, {"studentName", "B"}, {"latestValidUntil", "31/12"}}}));
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarWarn")));
        QTRY_VERIFY(snack(h));
        // With no debtor to pick from, the flow ends in this notice and clears its busy flag, so
        // the button can be used again.
        QCOMPARE(snack(h)->text, QStringLiteral("Hozircha qarzdorlar yo'q"));
        QVERIFY(!layer(h, QStringLiteral("WarnDebtorsSheet")));
        QVERIFY(!screen->isWarning());
    }

    void warnsTheChosenDebtors_data()
    {
        QTest::addColumn<QStringList>("ticks"); // empty: bulk
        QTest::addColumn<bool>("toGroup");
        QTest::addColumn<bool>("toParent");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("message");
        QTest::newRow("bulk, both channels")
            << QStringList{} << true << true << R"({"parentSent": 2, "groupSent": 1})"
            << QStringList{"s1", "s2", "s4", "s6"} << "Ogohlantirish yuborildi: 2 ota-onaga, 1 guruhga";
        // The sent ids follow the order of ticking: s6 was ticked before s1 and goes first,
        // although the report lists s1 first.
        QTest::newRow("ticked in their order, group only")
            << QStringList{"s6", "s1"} << true << false << R"({"parentSent": 0, "groupSent": 1})"
            << QStringList{"s6", "s1"} << "Ogohlantirish yuborildi: 0 ota-onaga, 1 guruhga";
        // Counts missing from the reply are shown as 0; the warning still counts as sent.
        QTest::newRow("no counts, parents only")
            << QStringList{"s2"} << false << true << "{}" << QStringList{"s2"}
            << "Ogohlantirish yuborildi: 0 ota-onaga, 0 guruhga";
        // The first count is 2^64 - 1, which doesn't fit a signed 64-bit integer, and is shown as
        // 0 instead of wrapping to -1. The second arrives as the string "7" and still reads as 7.
        QTest::newRow("counts past 64 bits read 0")
            << QStringList{} << true << true << R"({"parentSent": 18446744073709551615, "groupSent": "7"})"
            << QStringList{"s1", "s2", "s4", "s6"} << "Ogohlantirish yuborildi: 0 ota-onaga, 7 guruhga";
    }
    void warnsTheChosenDebtors()
    {
        QFETCH(QStringList, ticks);
        QFETCH(bool, toGroup);
        QFETCH(bool, toParent);
        QFETCH(QString, reply);
        QFETCH(QStringList, sent);
        QFETCH(QString, message);
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 200, debtRows());
            b.onJson("POST", "/journal-payments/group/g1/warn-debtors", 200, J(reply.toUtf8().constData()));
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarWarn")));
        QTRY_VERIFY(layer(h, QStringLiteral("WarnDebtorsSheet")));
        ModalLayer *sheet = layer(h, QStringLiteral("WarnDebtorsSheet"));
        // The unreadable and the paid-up rows are not offered.
        for (const char *id : {"s3", "s5", "s7"})
            QVERIFY(!sheet->findChild<QWidget *>(QStringLiteral("debtor_") + id));
        // Without ticks the sheet stays in the mode it opens in, which takes all the debtors;
        // picking single ones needs the mode switched first.
        if (!ticks.isEmpty()) {
            click(sheet->findChild<QAbstractButton *>(QStringLiteral("modeSingle")));
            for (const QString &id : ticks)
                click(sheet->findChild<QAbstractButton *>(QStringLiteral("tick_") + id));
        }
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("warnSend")));
        QTRY_VERIFY(layer(h, QStringLiteral("WarnChannelSheet")));
        ModalLayer *channels = layer(h, QStringLiteral("WarnChannelSheet"));
        // Both channels start switched on, so a click here turns off the one the row doesn't want.
        if (!toGroup)
            click(channels->findChild<QAbstractButton *>(QStringLiteral("channelGroup")));
        if (!toParent)
            click(channels->findChild<QAbstractButton *>(QStringLiteral("channelParent")));
        click(channels->findChild<QAbstractButton *>(QStringLiteral("channelSend")));
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, message);
        const auto posts = requestsTo(h, "POST", "/journal-payments/group/g1/warn-debtors");
        QCOMPARE(posts.size(), 1);
        Json expected{
            {"guruhStudentIds", Json::array()}, {"sendToParent", toParent}, {"sendToGroup", toGroup}};
        for (const QString &id : sent)
            expected["guruhStudentIds"].push_back(id.toStdString());
        // Comparing the whole body as text also catches a key that shouldn't be there, or an id
        // sent in the wrong place.
        QCOMPARE(QString::fromStdString(posts[0].json().dump()), QString::fromStdString(expected.dump()));
        QVERIFY(!screen->isWarning());
    }

    void theDebtorSheetKeepsTicksAcrossModes()
    {
        Harness h([&](FakeBackend &b) {
            paymentsRoutes(b);
            b.onJson("GET", "/journal-payments/group/g1/debt-report", 200, debtRows());
            b.onJson("POST", "/journal-payments/group/g1/warn-debtors", 200, J("{}"));
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarWarn")));
        QTRY_VERIFY(layer(h, QStringLiteral("WarnDebtorsSheet")));
        ModalLayer *sheet = layer(h, QStringLiteral("WarnDebtorsSheet"));
        // Opens at three quarters of the window and drags between 40 % and 92 %.
        auto *panel = qobject_cast<DraggableSheet *>(sheet);
        QVERIFY(panel);
        QCOMPARE(panel->share(), 0.75);
        // Dragging by a negative distance makes the sheet taller. The 5000 overshoots on purpose
        // in both directions, so what is read back is the limit and not the distance dragged.
        panel->dragBy(-5000);
        QCOMPARE(panel->share(), 0.92);
        panel->dragBy(5000);
        QCOMPARE(panel->share(), 0.40);
        // At its lowest the list still shows a debtor and the button stays in the panel.
        QTRY_VERIFY(sheet->findChild<QWidget *>(QStringLiteral("debtorList"))->height() > 0);
        auto *warn = sheet->findChild<QWidget *>(QStringLiteral("warnSend"));
        // Maps the button's lower right corner into the card's coordinates. If the shrunken sheet
        // pushed the button out at the bottom, that corner would lie outside the card's rectangle.
        QVERIFY(sheet->card()->rect().contains(warn->mapTo(sheet->card(), warn->rect().bottomRight())));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("modeSingle")));
        // Nothing ticked: the button does nothing.
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("warnSend")));
        QVERIFY(networkIdle(*h.fixture.api));
        QVERIFY(!sheet->isClosed());
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("tick_s4")));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("tick_s1")));
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("modeBulk")));
        // Bulk mode hides the tick boxes without clearing them, so switching back must bring the
        // earlier choice of s4 and s1 with it.
        QVERIFY(!sheet->findChild<QWidget *>(QStringLiteral("tick_s4"))->isVisible());
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("modeSingle")));
        QVERIFY(sheet->findChild<QAbstractButton *>(QStringLiteral("tick_s4"))->isChecked());
        QVERIFY(sheet->findChild<QAbstractButton *>(QStringLiteral("tick_s1"))->isChecked());
        click(sheet->findChild<QAbstractButton *>(QStringLiteral("warnSend")));
        QTRY_VERIFY(layer(h, QStringLiteral("WarnChannelSheet")));
        ModalLayer *channels = layer(h, QStringLiteral("WarnChannelSheet"));
        auto *send = channels->findChild<QAbstractButton *>(QStringLiteral("channelSend"));
        click(channels->findChild<QAbstractButton *>(QStringLiteral("channelGroup")));
        click(channels->findChild<QAbstractButton *>(QStringLiteral("channelParent")));
        // With both channels off there is nowhere to send to, so the send button is disabled.
        QVERIFY(!send->isEnabled());
        // Dismissed: nothing is sent.
        channels->close();
        QTRY_VERIFY(!screen->isWarning());
        QVERIFY(requestsTo(h, "POST", "/journal-payments/group/g1/warn-debtors").isEmpty());
        QVERIFY(!snack(h));
    }

    void warningFailuresShowRedSnacks_data()
    {
        QTest::addColumn<int>("reportStatus");
        QTest::addColumn<int>("warnStatus");
        QTest::addColumn<QString>("message");
        QTest::newRow("the report fails")
            << 500 << 200 << "Qarzdorlar ro'yxatini yuklashda xatolik yuz berdi";
        QTest::newRow("the warning fails") << 200 << 500 << "Ogohlantirish yuborishda xatolik yuz berdi";
    }
    void warningFailuresShowRedSnacks()
    {
        QFETCH(int, reportStatus);
        QFETCH(int, warnStatus);
        QFETCH(QString, message);
        Harness h([&](FakeBackend &b) {
            // One receipt is loaded so that the end of the test can show that a failed warning
            // leaves the list as it was.
            paymentsRoutes(b, Json::array({receipt(dayText(3))}));
            b.onJson("GET", "/journal-payments/group/g1/debt-report", reportStatus,
                     reportStatus == 200 ? debtRows() : J(R"({"message": "x"})"));
            b.onJson("POST", "/journal-payments/group/g1/warn-debtors", warnStatus, J(R"({"message": "x"})"));
        });
        TolovlarScreen *screen = openPayments(h);
        click(screen->findChild<QAbstractButton *>(QStringLiteral("tolovlarWarn")));
        // The sheets appear only when the report could be read. In the other row the flow stops at
        // the first request and the red snack follows directly.
        if (reportStatus == 200) {
            QTRY_VERIFY(layer(h, QStringLiteral("WarnDebtorsSheet")));
            click(layer(h, QStringLiteral("WarnDebtorsSheet"))
                      ->findChild<QAbstractButton *>(QStringLiteral("warnSend")));
            QTRY_VERIFY(layer(h, QStringLiteral("WarnChannelSheet")));
            click(layer(h, QStringLiteral("WarnChannelSheet"))
                      ->findChild<QAbstractButton *>(QStringLiteral("channelSend")));
        }
        QTRY_VERIFY(snack(h));
        QCOMPARE(snack(h)->text, message);
        QCOMPARE(snack(h)->background, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(screen->payments().size(), 1);
        QVERIFY(!screen->isWarning());
    }

    void relabelsOnALanguageChange()
    {
        Harness h([&](FakeBackend &b) { paymentsRoutes(b); });
        TolovlarScreen *screen = openPayments(h);
        QCOMPARE(screen->appBar()->title()->text(), QStringLiteral("To'lovlar"));
        // The switch happens while the screen is already open, so the same title widget has to
        // change its text without the screen being reopened.
        EnglishForAWhile english(h.window.get());
        QTRY_COMPARE(screen->appBar()->title()->text(), QStringLiteral("Payments"));
    }
};

// The .moc file included after this holds the meta-object code for the Q_OBJECT class above. It is
// included here because the class is declared in a .cpp file and not in a header.
TOVREL_REGISTER_TEST(PaymentsTest);
#include "payments_test.moc"
