/*
 * Checks the payment receipt form: its starting values, how the amount is grouped while typing,
 * its date pickers, its validation, the request it sends and its texts after a language change.
 * Form does the setup for the screen tests: it fakes the backend, loads the groups and pushes the
 * screen for one of them. The tests then act through named child widgets and compare the screen's
 * getters, the button texts and the recorded POST requests. The month arithmetic is tested
 * directly, and other tests rely on it for their expected dates.
 */
#include "support/test_main.h"

#include "journal_support.h"

#include "l10n/locale_controller.h"
#include "screens/jurnal/tolov_cheki_yaratish_screen.h"
#include "state/profil_state.h"
#include "state/teacher_auth_state.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace journal;

namespace {

// "Bir": one pupil who joined on 31 January 2026; "Ikki": two pupils; "Bo'sh": none.
Json formGroups()
{
    Json one{{"createdAt", "2026-01-10T09:00:00.000"}};
    one["students"] = Json::array({pupil("s1", "Ali", "Valiyev", "2026-01-31T10:00:00.000", false, "U1")});
    Json two{{"createdAt", "2026-01-10T09:00:00.000"}};
    // The first date makes the validity cross a year end. The second is a 31st followed by a
    // shorter month, and lies before 2020 for the date picker test.
    two["students"] = Json::array({pupil("s2", "Bobur", "Aliyev", "2025-12-15T10:00:00.000", true),
                                   pupil("s3", "Vali", "Karimov", "2019-03-31T08:00:00.000")});
    Json none{{"createdAt", "2026-01-10T09:00:00.000"}};
    return Json::array(
        {groupRow("g1", "Bir", one), groupRow("g2", "Ikki", two), groupRow("g3", "Bo'sh", none)});
}

// One open form over a fake backend. The group must be an id from formGroups, since the result of
// the store's lookup is dereferenced. The status is the answer to the receipt POST: below 300 the
// body carries an id, otherwise an error message. With withTeacher set, the teacher's states are
// supplied as well.
struct Form {
    explicit Form(const char *group, int status = 201, bool withTeacher = false)
        : h([=](FakeBackend &b) {
              b.onJson("GET", "/contents/my/journal", 200, formGroups());
              b.onJson("POST", "/journal-payments", status,
                       status < 300 ? J(R"({"id": "p1"})") : J(R"({"message": "no"})"));
              b.onJson("GET", "/auth/me", 200,
                       J(R"({"id": "t1", "firstName": "Karim", "lastName": "Aka", "phone": "+998900000000",
                             "specializationTitle": "Matematika"})"));
          })
    {
        // Done before the screen is pushed, so the teacher's states are already in the nest when
        // it is built. The names are written to the preferences before ProfilState is created from
        // them.
        if (withTeacher) {
            h.fixture.preferences.setString(QStringLiteral("default_p_firstName"), QStringLiteral("Karim"));
            h.fixture.preferences.setString(QStringLiteral("default_p_lastName"), QStringLiteral("Aka"));
            auth = std::make_unique<TeacherAuthState>(*h.fixture.api);
            // Waits for the /auth/me answer, whose specialisation is later expected as the
            // subject.
            QTRY_VERIFY(!auth->isLoading());
            profil = std::make_unique<ProfilState>(
                h.fixture.preferences, *h.fixture.api, [](QString, QString) {}, QStringLiteral("default"));
            h.nest->provide(auth.get());
            h.nest->provide(profil.get());
        }
        // The groups have to be in the store before the next line looks one up.
        await(h.guruh->load());
        screen = h.push(new TolovChekiYaratishScreen(*h.guruh->find(QString::fromLatin1(group))));
    }
    ~Form() { screen = nullptr; }

    QComboBox *student() const { return screen->findChild<QComboBox *>(QStringLiteral("chekStudent")); }
    QLineEdit *field(const char *name) const
    {
        return screen->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
    QString dateText(const char *name) const
    {
        return screen->findChild<QAbstractButton *>(QString::fromLatin1(name))->text();
    }
    // Acts as a user's choice. In Qt, setCurrentIndex does not emit activated, which is kept for
    // user interaction, so the signal is sent by hand.
    void choose(int index)
    {
        student()->setCurrentIndex(index);
        emit student()->activated(index);
    }
    void save() { click(screen->findChild<QAbstractButton *>(QStringLiteral("chekSave"))); }
    // Keeps the receipt requests alone, in the order the backend recorded them; the GETs made
    // during setup would spoil the counts.
    QList<FakeBackend::Request> posts() const
    {
        QList<FakeBackend::Request> found;
        for (const FakeBackend::Request &r : h.fixture.backend.requests())
            if (r.method == QLatin1String("POST") && r.route == QLatin1String("/journal-payments"))
                found.append(r);
        return found;
    }

    // Declared first because auth and profil are built on its fixture: members are destroyed in
    // reverse order, so both go before it.
    Harness h;
    // Stays null, like profil, unless the form is made with withTeacher.
    std::unique_ptr<TeacherAuthState> auth;
    std::unique_ptr<ProfilState> profil;
    TolovChekiYaratishScreen *screen = nullptr;
};

// The day-first format expected on the date buttons: 28 February 2026 reads "28.02.2026".
QString receiptFormShown(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

class ReceiptFormTest : public QObject {
    Q_OBJECT

private slots:
    // A day the next month lacks becomes that month's last day: 31 January gives 28 February, or
    // 29 in the leap year 2028 even from the 30th. December rolls into the next year, and its 31st
    // needs no clamp as January has 31 days too.
    void addsOneMonthWithTheMonthEndClamp_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("31 Jan to 28 Feb") << QDate(2026, 1, 31) << QDate(2026, 2, 28);
        QTest::newRow("30 Jan of a leap year") << QDate(2028, 1, 30) << QDate(2028, 2, 29);
        QTest::newRow("31 Mar to 30 Apr") << QDate(2026, 3, 31) << QDate(2026, 4, 30);
        QTest::newRow("December to January") << QDate(2026, 12, 15) << QDate(2027, 1, 15);
        QTest::newRow("31 Dec") << QDate(2026, 12, 31) << QDate(2027, 1, 31);
        QTest::newRow("a plain day") << QDate(2026, 5, 14) << QDate(2026, 6, 14);
    }
    void addsOneMonthWithTheMonthEndClamp()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QCOMPARE(addOneMonth(from), to);
    }

    void groupsTheAmountByThousands_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("seven digits") << "1234567"
                                      << "1 234 567";
        QTest::newRow("six digits") << "300000"
                                    << "300 000";
        // Everything but digits is dropped, typed spaces included, and the remaining 12500 is
        // grouped afresh.
        QTest::newRow("pasted with letters") << "12 500 so'm"
                                             << "12 500";
        QTest::newRow("nothing but letters") << "abc"
                                             << "";
        QTest::newRow("three digits") << "500"
                                      << "500";
        // More than fifteen digits would no longer be an exact number: the rest is dropped.
        QTest::newRow("past fifteen digits") << "12345678901234567890"
                                             << "123 456 789 012 345";
    }
    void groupsTheAmountByThousands()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Form form("g2");
        QLineEdit *amount = form.field("chekAmount");
        // Typed key by key, so the text is regrouped while it grows and not just once at the end.
        QTest::keyClicks(amount, typed);
        QCOMPARE(amount->text(), shown);
        // Grouping inserts spaces before the cursor, so it must move along. After "1234" the text
        // is "1 234" and the cursor belongs at 5; left at 4, the next digit would land before the
        // 4.
        QCOMPARE(amount->cursorPosition(), int(shown.size()));
        // The hint only suggests a keyboard to the platform and filters nothing, so the rows with
        // letters are needed as well.
        QVERIFY(amount->inputMethodHints().testFlag(Qt::ImhDigitsOnly));
    }

    void startsFromThePupilOrToday_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("chosen");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("until");
        const QDate today = QDate::currentDate();
        // A lone pupil is chosen at once, and the validity runs from the day joined, 31 January,
        // to the clamped 28 February.
        QTest::newRow("one pupil: chosen, from the day joined")
            << "g1" << 0 << QDate(2026, 1, 31) << QDate(2026, 2, 28);
        // With no pupil chosen, index -1 in the combo box, the month starts today.
        QTest::newRow("two pupils: none chosen") << "g2" << -1 << today << addOneMonth(today);
        QTest::newRow("no pupils") << "g3" << -1 << today << addOneMonth(today);
    }
    void startsFromThePupilOrToday()
    {
        QFETCH(QString, group);
        QFETCH(int, chosen);
        QFETCH(QDate, from);
        QFETCH(QDate, until);
        // The temporary byte array lives until this statement ends, which is long enough because
        // the constructor uses the pointer only while it runs.
        Form form(group.toLatin1().constData());
        QCOMPARE(form.student()->currentIndex(), chosen);
        // The paid date is today in each row, whatever the pupil's joining date.
        QCOMPARE(form.screen->paidDate(), QDate::currentDate());
        QCOMPARE(form.screen->validFrom(), from);
        QCOMPARE(form.screen->validUntil(), until);
        QCOMPARE(form.dateText("chekValidFrom"), receiptFormShown(from));
        QCOMPARE(form.dateText("chekValidUntil"), receiptFormShown(until));
        QCOMPARE(labelText(form.screen, "chekGroup"), form.screen->guruh().name);
    }

    void choosingAPupilMovesTheValidity()
    {
        Form form("g2");
        // Joined on 31 March 2019, so the month ends on 30 April. The second choice must replace
        // both dates again, while the paid date stays today.
        form.choose(1);
        QCOMPARE(form.screen->validFrom(), QDate(2019, 3, 31));
        QCOMPARE(form.screen->validUntil(), QDate(2019, 4, 30));
        form.choose(0);
        QCOMPARE(form.screen->validFrom(), QDate(2025, 12, 15));
        QCOMPARE(form.screen->validUntil(), QDate(2026, 1, 15));
        QCOMPARE(form.screen->paidDate(), QDate::currentDate());
        QCOMPARE(form.student()->itemText(1), QStringLiteral("Vali Karimov"));
    }

    void aPickedDateChangesItsRowOnly()
    {
        Form form("g1");
        click(form.screen->findChild<QAbstractButton *>(QStringLiteral("chekValidFrom")));
        QTRY_VERIFY(layer(form.h, QStringLiteral("DatePicker")));
        ModalLayer *picker = layer(form.h, QStringLiteral("DatePicker"));
        auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        // The picker opens on the value the row holds now.
        QCOMPARE(calendar->selectedDate(), QDate(2026, 1, 31));
        calendar->setSelectedDate(QDate(2026, 3, 10));
        click(picker->findChild<QAbstractButton *>(QStringLiteral("datePickerConfirm")));
        QTRY_COMPARE(form.screen->validFrom(), QDate(2026, 3, 10));
        // The end keeps the 28 February it got from the pupil: a start picked by hand does not
        // recompute it as choosing a pupil does.
        QCOMPARE(form.screen->validUntil(), QDate(2026, 2, 28));
        QCOMPARE(form.dateText("chekValidFrom"), QStringLiteral("10.03.2026"));
    }

    void aPupilWhoJoinedBefore2020CanStillBeShownInThePicker()
    {
        Form form("g2");
        form.choose(1);
        click(form.screen->findChild<QAbstractButton *>(QStringLiteral("chekValidFrom")));
        QTRY_VERIFY(layer(form.h, QStringLiteral("DatePicker")));
        auto *calendar = layer(form.h, QStringLiteral("DatePicker"))
                             ->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        // QCalendarWidget forces the selected date into its allowed range, so a minimum later than
        // this day would show up here as a different date.
        QCOMPARE(calendar->selectedDate(), QDate(2019, 3, 31));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 1, 1));
        layer(form.h, QStringLiteral("DatePicker"))->close();
    }

    // A choose value of -1 leaves the combo box alone. The row lacking both pupil and amount fixes
    // the order, as only the pupil's message may appear. "000" consists of digits but is worth
    // zero, so it counts as no amount.
    void validatesThePupilBeforeTheAmount_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::newRow("no pupils at all") << "g3" << -1 << "5000"
                                          << "O'quvchini tanlang";
        QTest::newRow("no pupil, no amount") << "g2" << -1 << ""
                                             << "O'quvchini tanlang";
        QTest::newRow("an empty amount") << "g2" << 0 << ""
                                         << "Summani kiriting";
        QTest::newRow("a zero amount") << "g2" << 0 << "000"
                                       << "Summani kiriting";
    }
    void validatesThePupilBeforeTheAmount()
    {
        QFETCH(QString, group);
        QFETCH(int, choose);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        Form form(group.toLatin1().constData());
        if (choose >= 0)
            form.choose(choose);
        QTest::keyClicks(form.field("chekAmount"), amount);
        form.save();
        QTRY_VERIFY(snack(form.h));
        QCOMPARE(snack(form.h)->text, message);
        // A rejected form must send nothing and must not stay in the saving state.
        QVERIFY(form.posts().isEmpty());
        QVERIFY(!form.screen->isSaving());
    }

    // The expected bodies are raw strings, so their \n is the two-character JSON escape, while the
    // typed note holds a real line break. %1 is filled with today's date when the test runs.
    void sendsTheReceipt_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("expected");
        // Outer spaces are trimmed from the subject and the note; the line break inside the note
        // is kept.
        QTest::newRow("everything")
            << "  Fizika "
            << " Naqd\nikki oy "
            << R"({"groupId":"g2","guruhStudentId":"s2","subjectName":"Fizika","amount":1234567.0,)"
               R"("paidDate":"%1","validFrom":"2025-12-15","validUntil":"2026-01-15","note":"Naqd\nikki oy"})";
        // The keys must be missing altogether, not present with an empty string.
        QTest::newRow("blank subject and note are left out")
            << "   "
            << ""
            << R"({"groupId":"g2","guruhStudentId":"s2","amount":1234567.0,)"
               R"("paidDate":"%1","validFrom":"2025-12-15","validUntil":"2026-01-15"})";
    }
    void sendsTheReceipt()
    {
        QFETCH(QString, subject);
        QFETCH(QString, note);
        QFETCH(QString, expected);
        Form form("g2", 201, true);
        // The teacher's name is shown, never sent; the subject came from the specialisation.
        QCOMPARE(labelText(form.screen, "chekTeacher"), QStringLiteral("Karim Aka"));
        QCOMPARE(form.field("chekSubject")->text(), QStringLiteral("Matematika"));
        form.choose(0);
        // Replaces the "Matematika" filled in by the form. In the blank row the body then has no
        // subject, which shows that the default is not put back on saving.
        form.field("chekSubject")->setText(subject);
        form.screen->findChild<QPlainTextEdit *>(QStringLiteral("chekNote"))->setPlainText(note);
        QTest::keyClicks(form.field("chekAmount"), QStringLiteral("1234567"));
        // Saving closes the screen, which may delete it; a QPointer turns null then, where the
        // plain pointer in Form would dangle.
        QPointer<QWidget> screen(form.screen);
        form.save();
        QTRY_COMPARE(form.posts().size(), 1);
        // Compared as text, so the order of the keys and the ".0" of the amount count too. The
        // amount is sent as a number, without the spaces shown in the field.
        QCOMPARE(QString::fromStdString(form.posts()[0].json().dump()),
                 expected.arg(QDate::currentDate().toString(Qt::ISODate)));
        // A successful save takes the form off the top of the navigator.
        QTRY_VERIFY(form.h.top() != screen.data());
    }

    // After a 500 the error is shown and the screen stays open with its amount and pupil, so the
    // user can try again without retyping.
    void aFailedSaveKeepsTheForm()
    {
        Form form("g1", 500);
        QTest::keyClicks(form.field("chekAmount"), QStringLiteral("300000"));
        form.save();
        QTRY_VERIFY(snack(form.h));
        QCOMPARE(snack(form.h)->text, QStringLiteral("Saqlashda xatolik yuz berdi"));
        QCOMPARE(snack(form.h)->background, QColor(0xEF, 0x44, 0x44));
        QCOMPARE(form.h.top(), form.screen);
        QVERIFY(!form.screen->isSaving());
        QCOMPARE(form.field("chekAmount")->text(), QStringLiteral("300 000"));
        QCOMPARE(form.student()->currentIndex(), 0);
        auto *save = form.screen->findChild<GradientButton *>(QStringLiteral("chekSave"));
        QVERIFY(save->isEnabled() && !save->isBusy());
        // A second POST proves that the first failure really released the form: had it remained in
        // the saving state, the count could stay at 1.
        form.save();
        QTRY_COMPARE(form.posts().size(), 2);
    }

    void relabelsOnALanguageChange()
    {
        Form form("g1");
        // Fetched before the language changes, so the check at the end shows that this same button
        // got the new text, not a replacement.
        auto *save = form.screen->findChild<GradientButton *>(QStringLiteral("chekSave"));
        QCOMPARE(form.screen->appBar()->title()->text(), QStringLiteral("To'lov cheki"));
        // A named local, so it lives until the test ends; an unnamed temporary would be gone
        // before the checks below.
        EnglishForAWhile english(form.h.window.get());
        QTRY_COMPARE(form.screen->appBar()->title()->text(), QStringLiteral("Payment receipt"));
        QCOMPARE(save->text(), QStringLiteral("Save"));
    }
};

// The moc output is included after this because a class with Q_OBJECT is defined in a .cpp, not in
// a header.
TOVREL_REGISTER_TEST(ReceiptFormTest);
#include "receipt_form_test.moc"
