/*
 * Checks the profile page and its sheets against a fake backend: header figures, the avatar, menu
 * texts, the bio and contact forms, warnings and the document and blocked lists. Page tests build
 * a ProfileApp with prepared replies, act on the widgets, and compare what the widgets show with
 * the store and the recorded requests. HeldReply keeps an answer back, which separates what
 * happens at once from what waits for the backend. Helpers in the profile namespace are checked
 * through data tables without building the app.
 */
#include "profil_support.h"

#include "support/content_rows.h"
#include "support/test_main.h"

#include "screens/home/home_widgets.h"
#include "screens/profil/profil_parts.h"
#include "screens/profil/profil_sheets.h"
#include "state/teacher_state.h"
#include "widgets/form_controls.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimeZone>

#include <memory>

using namespace profiltest;

namespace {

// Encodes a small picture in memory, so the avatar table has a data URI that really decodes and
// needs no image file.
QString pngDataUri()
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, which is declared first and so outlives it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

class ProfilScreenTest : public QObject {
    Q_OBJECT
private slots:
    // The dark-mode flag is shared by the whole process, so it goes back to light after every test
    // and data row.
    void cleanup() { isDarkMode().setValue(false); }

    // Books and shared tests are not counted; every subscriber of the backend's list is, also one
    // blocked in this run.
    void headerFiguresComeFromTheStores()
    {
        using namespace content_rows;
        // Two courses, one lesson, three tests and one book: 2 + 1 + 3 gives the 6 expected below,
        // with the book left out.
        ProfileApp f([](FakeBackend &backend) {
            backend.onJson("GET", "/contents/my", 200,
                           Json::array({course("c1", "Algebra"), course("c2", "Geometriya"),
                                        lesson("l1", "Kasrlar"), test("t1", "Test 1"), test("t2", "Test 2"),
                                        test("t3", "Test 3"), book("b1", "Kitob")}));
            backend.onJson("GET", "/teacher/subscribers", 200,
                           Json::array({{{"id", "s1"}, {"firstName", "A"}, {"lastName", "B"}},
                                        {{"id", "s2"}, {"firstName", "C"}, {"lastName", "D"}},
                                        {{"id", "s3"}, {"firstName", "E"}, {"lastName", "F"}}}));
        });
        QVERIFY(f.profile);
        // Both figures arrive with the backend's replies, so they are polled and not read once.
        QTRY_COMPARE(f.profile->contentFigure()->text(), QStringLiteral("6"));
        QTRY_COMPARE(f.profile->subscriberFigure()->text(), QStringLiteral("3"));
        f.app.root->findChild<TeacherState *>()->blockSubscriber(QStringLiteral("s1"));
        QCOMPARE(f.profile->subscriberFigure()->text(), QStringLiteral("3"));
        QCOMPARE(f.profile->nameLabel()->text(), QStringLiteral("Aziza Karimova"));
        // The rating and the join month are not made up.
        QVERIFY(!f.profile->findChild<QLabel *>(QStringLiteral("profilRating")));
        // Goes through all labels of the page, so a made-up figure is caught wherever it stands,
        // and the failure prints the text that held it.
        for (QLabel *label : f.profile->findChildren<QLabel *>())
            QVERIFY2(!label->text().contains(QStringLiteral("4.9")) &&
                         !label->text().contains(QStringLiteral("03.2026")),
                     qPrintable(label->text()));
    }

    void avatarFace_data()
    {
        // photo and firstName go in. showsPhoto tells whether the photo text must come back, and
        // letter is the expected fallback, which is set in both cases.
        QTest::addColumn<std::optional<QString>>("photo");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<bool>("showsPhoto");
        QTest::addColumn<QString>("letter");
        // The same path is built again in the test function, which writes the file there. It does
        // not have to exist while the table is filled.
        const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                            QStringLiteral("/profile_photo/face-test.png");
        // Without a photo the letter is the first of the name in upper case, or U when there is no
        // name either.
        QTest::newRow("no photo, no name") << std::optional<QString>() << QString() << false << "U";
        QTest::newRow("lower-case name")
            << std::optional<QString>() << QStringLiteral("zarina") << false << "Z";
        QTest::newRow("data URI") << std::optional<QString>(pngDataUri()) << QStringLiteral("Ali") << true
                                  << "A";
        // A photo text that cannot be shown gives its own first character and not that of the name
        // Ali: D for the data URI, R for rasm.jpg, and a slash for a path that begins with one.
        QTest::newRow("undecodable data URI")
            << std::optional<QString>(QStringLiteral("data:image/png;base64,@@@")) << QStringLiteral("Ali")
            << false << "D";
        // No picture can be loaded from this reserved host name, so a web address is accepted by
        // its form alone.
        QTest::newRow("web address") << std::optional<QString>(QStringLiteral("https://cdn.example/a.png"))
                                     << QStringLiteral("Ali") << true << "A";
        QTest::newRow("missing file")
            << std::optional<QString>(QStringLiteral("rasm.jpg")) << QStringLiteral("Ali") << false << "R";
        QTest::newRow("file outside the program's folders")
            << std::optional<QString>(QDir::tempPath() + QStringLiteral("/x.png")) << QStringLiteral("Ali")
            << false << "/";
        QTest::newRow("own copy") << std::optional<QString>(own) << QStringLiteral("Ali") << true << "A";
    }
    void avatarFace()
    {
        QFETCH(std::optional<QString>, photo);
        QFETCH(QString, firstName);
        QFETCH(bool, showsPhoto);
        QFETCH(QString, letter);
        const QString own = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                            QStringLiteral("/profile_photo/face-test.png");
        // Saving an image does not create missing folders, so the folder is made first.
        QDir().mkpath(QFileInfo(own).path());
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        // Written for every row, although only the row with the program's own copy depends on the
        // file being there.
        QVERIFY(picture.save(own));
        const profile::AvatarFace face = profile::avatarFace(photo, firstName);
        QCOMPARE(face.letter, letter);
        // The optional is read only where a photo is expected, and those rows have a value. The
        // others compare with an empty text.
        QCOMPARE(face.photo, showsPhoto ? *photo : QString());
        QFile::remove(own);
    }

    // The pill copies the code alone; without a code there is no pill.
    void idPillCopiesTheShortCode()
    {
        Json teacher = shell::sampleTeacher();
        teacher["shortCode"] = "1042";
        ProfileApp f({}, teacher);
        QVERIFY(f.profile);
        QTRY_VERIFY(f.profile->idPill()->isVisible());
        // Cleared first, so that a code left in the clipboard by something earlier cannot pass the
        // check.
        QGuiApplication::clipboard()->clear();
        QTest::mouseClick(f.profile->idPill(), Qt::LeftButton);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("1042"));
        QTRY_VERIFY(f.snack());
        QVERIFY(f.snack()->text().endsWith(QStringLiteral("ID nusxalandi")));

        // A second app on the default data, where the pill must stay hidden.
        ProfileApp none;
        QVERIFY(none.profile);
        QVERIFY(!none.profile->idPill()->isVisible());
    }

    // The menu rows' texts follow the stores.
    void menuRowsFollowTheStores()
    {
        Json teacher = shell::sampleTeacher();
        // One more than the limit of 3 in the row's text. The count is not cut down, so the row
        // must read 4/3.
        teacher["warnings"] = 4;
        // An unknown key with an empty title must read as nothing chosen and must not show the raw
        // key.
        teacher["specializationKey"] = "no-such-key";
        teacher["specializationTitle"] = "";
        ProfileApp f(
            [](FakeBackend &backend) {
                Json codes = Json::array();
                // Three active codes, which both the subtitle and the badge of the promo row have
                // to count.
                for (const char *id : {"p1", "p2", "p3"})
                    codes.push_back({{"id", id},
                                     {"code", id},
                                     {"discountPercent", 10},
                                     {"contentTypes", Json::array({"course"})},
                                     {"createdAt", "2026-03-01T09:00:00Z"},
                                     {"status", "active"}});
                backend.onJson("GET", "/promo/codes", 200, codes);
            },
            teacher);
        QVERIFY(f.profile);
        // Only this line is polled. Once the codes have arrived, the badge beside it must agree
        // without a further wait.
        QTRY_COMPARE(f.profile->promoRow()->subtitleLabel()->toolTip(), QStringLiteral("3 ta faol kod"));
        QVERIFY(f.profile->promoRow()->showsTrailing());
        // The cast is unchecked and holds only while the trailing widget is a QLabel, so a change
        // of that widget has to be followed here.
        QCOMPARE(static_cast<QLabel *>(f.profile->promoRow()->trailing())->text(), QStringLiteral("3 faol"));
        QCOMPARE(f.profile->warningsRow()->subtitleLabel()->toolTip(), QStringLiteral("4/3 ogohlantirish"));
        QCOMPARE(static_cast<QLabel *>(f.profile->warningsRow()->trailing())->text(), QStringLiteral("4"));
        QCOMPARE(f.profile->blockedRow()->subtitleLabel()->toolTip(), QStringLiteral("1 ta kontent"));
        QCOMPARE(f.profile->specializationLine()->text(), QStringLiteral("Mutaxassislik: Tanlanmagan"));
        QCOMPARE(f.profile->specializationButton()->accent(), QColor(0x4F, 0x46, 0xE5));

        // The same rows on the default data: with no codes the promo badge disappears, while the
        // warnings badge stays and shows 0.
        ProfileApp empty;
        QVERIFY(empty.profile);
        QCOMPARE(empty.profile->promoRow()->subtitleLabel()->toolTip(), QStringLiteral("0 ta faol kod"));
        QVERIFY(!empty.profile->promoRow()->showsTrailing());
        QCOMPARE(static_cast<QLabel *>(empty.profile->warningsRow()->trailing())->text(),
                 QStringLiteral("0"));
        QVERIFY(empty.profile->warningsRow()->showsTrailing());
        QCOMPARE(empty.profile->aboutCard()->emptyLabel()->text(), QStringLiteral("Ma'lumot kiritilmagan"));
        QVERIFY(empty.profile->aboutCard()->rowLabels().isEmpty());
    }

    void telegramUsernameOnly_data()
    {
        // typed is the raw entry, and name is what remains after the outer blanks, the service's
        // domain and one at sign are gone. The domain may come with a scheme and www, in small or
        // capital letters.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks and @") << "  @abc  "
                                      << "abc";
        QTest::newRow("https with www") << "https://www.t.me/abc"
                                        << "abc";
        QTest::newRow("domain and @") << "t.me/@abc"
                                      << "abc";
        QTest::newRow("capital scheme") << "HTTP://T.ME/abc"
                                        << "abc";
        // One at sign goes, wherever it stands: ab@c gives abc, while @a@b loses only the first
        // and gives a@b.
        QTest::newRow("@ inside") << "ab@c"
                                  << "abc";
        QTest::newRow("only the first @") << "@a@b"
                                          << "a@b";
        QTest::newRow("empty") << ""
                               << "";
        // Only the service's own domain is cut off. An address on another site stays whole, and
        // telegramValue() still puts its prefix in front of it.
        QTest::newRow("other site kept") << "https://example.com/abc"
                                         << "https://example.com/abc";
    }
    void telegramUsernameOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QCOMPARE(profile::telegramUsernameOnly(typed), name);
        // The prefix is added to whatever name is left, but not to an empty one, so a cleared
        // field stays empty and does not become a link to nobody.
        QCOMPARE(profile::telegramValue(typed),
                 name.isEmpty() ? QString() : QStringLiteral("https://t.me/") + name);
    }

    // The sheet closes at once and the store shows the trimmed texts; the snack waits for the
    // request and tells its outcome.
    void bioSheetSaves_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("accepted") << 200;
        QTest::newRow("refused") << 500;
    }
    void bioSheetSaves()
    {
        QFETCH(int, status);
        // With the reply held, the closed sheet, the changed store and the sent request can all be
        // checked before any outcome is known.
        HeldReply held;
        ProfileApp f([&](FakeBackend &backend) {
            backend.on("PATCH", "/auth/profile", held.handler(status, Json{{"message", "band"}}));
        });
        QVERIFY(f.profile);
        QTest::mouseClick(f.profile->aboutCard()->editPill(), Qt::LeftButton);
        auto *sheet = f.app.root->findChild<BioSheet *>();
        QVERIFY(sheet);
        // The fields go by position: as the request below shows, index 0 is the profession and
        // index 2 the education.
        sheet->edits().at(0)->setText(QStringLiteral("  Fizik  "));
        sheet->edits().at(2)->setText(QStringLiteral("Magistr"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(sheet->isClosed());
        QCOMPARE(f.store()->profession(), QStringLiteral("Fizik"));
        // Two of the five fields have text, and empty ones get no row on the card.
        QTRY_COMPARE(f.profile->aboutCard()->rowLabels().size(), 2);
        QTRY_COMPARE(f.requestsTo("PATCH", "/auth/profile").size(), 1);
        // The request has reached the backend but has no answer yet, so a snack here would be
        // reporting an outcome too early.
        QVERIFY(!f.snack());
        held.gate->open();
        QTRY_VERIFY(f.snack());
        if (status == 200) {
            QVERIFY(isGreen(f.snack()));
            QVERIFY(f.snack()->text().endsWith(QStringLiteral("Men haqimda ma'lumotlari saqlandi ✅")));
        } else {
            // A refusal shows the status and the backend's message, and must not look like a
            // success.
            QVERIFY(!isGreen(f.snack()));
            QCOMPARE(f.snack()->text(), QStringLiteral("Xato: ApiException(500): band"));
            // The store keeps the values.
            QCOMPARE(f.store()->profession(), QStringLiteral("Fizik"));
        }
        const auto sent = f.requestsTo("PATCH", "/auth/profile");
        QCOMPARE(sent.size(), 1);
        // All five keys are sent, the untouched ones as empty texts, and the profession goes
        // without the blanks that were typed around it.
        QCOMPARE(sent[0].json(), Json({{"profession", "Fizik"},
                                       {"achievements", ""},
                                       {"education", "Magistr"},
                                       {"workplace", ""},
                                       {"additionalInfo", ""}}));
    }

    void contactSheetSaves_data()
    {
        // typed goes into the Telegram field. stored is the text expected both in the store and in
        // the request.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("status");
        QTest::newRow("user name") << "@abc"
                                   << "https://t.me/abc" << 200;
        // Blanks alone count as empty, so nothing is stored instead of a link without a name.
        QTest::newRow("empty") << "  "
                               << "" << 200;
        QTest::newRow("refused") << "t.me/abc"
                                 << "https://t.me/abc" << 400;
    }
    void contactSheetSaves()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(int, status);
        HeldReply held;
        ProfileApp f([&](FakeBackend &backend) {
            backend.on("PATCH", "/auth/contact", held.handler(status, Json{{"message", "yo'q"}}));
        });
        QVERIFY(f.profile);
        QTest::mouseClick(f.profile->contactCard()->editPill(), Qt::LeftButton);
        auto *sheet = f.app.root->findChild<ContactSheet *>();
        QVERIFY(sheet);
        // The blanks around the number must be gone by the time it reaches the store.
        sheet->phoneEdit()->setText(QStringLiteral(" +998901112233 "));
        sheet->telegramEdit()->setText(typed);
        // Unlike the Telegram name, the channel is not turned into a link: the request below
        // carries it with its at sign.
        sheet->channelEdit()->setText(QStringLiteral("@kanal"));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QVERIFY(sheet->isClosed());
        // Checked while the reply is still held, so the refused row also expects the new values in
        // the store.
        QCOMPARE(f.store()->telegram(), stored);
        QCOMPARE(f.store()->phone(), QStringLiteral("+998901112233"));
        QTRY_COMPARE(f.requestsTo("PATCH", "/auth/contact").size(), 1);
        QVERIFY(!f.snack());
        held.gate->open();
        QTRY_VERIFY(f.snack());
        QCOMPARE(isGreen(f.snack()), status == 200);
        QVERIFY(f.snack()->text().endsWith(status == 200 ? QStringLiteral("Aloqa ma'lumotlari saqlandi ✅")
                                                         : QStringLiteral("Xato: ApiException(400): yo'q")));
        const auto sent = f.requestsTo("PATCH", "/auth/contact");
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].json()["telegram"], Json(stored.toStdString()));
        QCOMPARE(sent[0].json()["channel"], Json("@kanal"));
        // The contact card shows the stored link as it is.
        QTRY_VERIFY(!f.profile->contactCard()->rowLabels().isEmpty());
        // The phone is the first row. constFirst() needs a list that is not empty, which the wait
        // above makes sure of.
        QCOMPARE(f.profile->contactCard()->rowLabels().constFirst()->text(), QStringLiteral("+998901112233"));
    }

    // One of phone and Telegram always stays shown, and the saved flags are the sheet's.
    void visibilitySwitchesKeepOneShown()
    {
        ProfileApp f(
            [](FakeBackend &backend) { backend.onJson("PATCH", "/auth/contact", 200, Json::object()); });
        QVERIFY(f.profile);
        // The page returns a wider type, and the cast holds because this method opens a
        // ContactSheet.
        auto *sheet = static_cast<ContactSheet *>(f.profile->showContactSheet());
        // The steps below count on both switches being on at the start.
        QVERIFY(sheet->phoneVisible() && sheet->telegramVisible());
        QTest::mouseClick(sheet->phoneSwitch(), Qt::LeftButton);
        QVERIFY(!sheet->phoneVisible());
        QVERIFY(sheet->telegramVisible());
        QVERIFY(!sheet->phoneSwitch()->isChecked());
        // Telegram is the only one shown at this point, so turning it off turns the phone back on:
        // phone off and Telegram on becomes phone on and Telegram off.
        QTest::mouseClick(sheet->telegramSwitch(), Qt::LeftButton);
        QVERIFY(!sheet->telegramVisible());
        QVERIFY(sheet->phoneVisible());
        QVERIFY(sheet->phoneSwitch()->isChecked());
        QVERIFY(!sheet->telegramSwitch()->isChecked());
        // Turning one on changes only that one.
        QTest::mouseClick(sheet->telegramSwitch(), Qt::LeftButton);
        QVERIFY(sheet->telegramVisible() && sheet->phoneVisible());
        // Starting from both on, this leaves the phone off and Telegram on, the pair that the
        // request must carry.
        QTest::mouseClick(sheet->phoneSwitch(), Qt::LeftButton);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo("PATCH", "/auth/contact").size(), 1);
        const Json body = f.requestsTo("PATCH", "/auth/contact")[0].json();
        QCOMPARE(body["phoneVisible"], Json(false));
        QCOMPARE(body["telegramVisible"], Json(true));
        QVERIFY(!f.store()->phoneVisible());
    }

    // A tap outside or Escape closes an editing sheet and sends nothing.
    void dismissedSheetsSaveNothing()
    {
        ProfileApp f;
        QVERIFY(f.profile);
        // Requests made while the app started are already in this number, so the comparison at the
        // end sees only what the sheets add.
        const qsizetype before = f.backend().requests().size();
        // The bio sheet is dismissed by a press outside and the contact sheet by Escape. Each is
        // edited first, so that there is something that could be saved by mistake.
        auto *bio = static_cast<BioSheet *>(f.profile->showBioSheet());
        bio->edits().at(0)->setText(QStringLiteral("Kimyogar"));
        pressScrim(bio);
        QVERIFY(bio->isClosed());
        auto *contact = static_cast<ContactSheet *>(f.profile->showContactSheet());
        contact->phoneEdit()->setText(QStringLiteral("+1"));
        QTest::mouseClick(contact->phoneSwitch(), Qt::LeftButton);
        QTest::keyClick(contact, Qt::Key_Escape);
        QVERIFY(contact->isClosed());
        // A late request would be missed without this wait, so the count is compared only after
        // the network is quiet.
        QVERIFY(networkIdle(*f.app.fixture.api));
        QCOMPARE(f.backend().requests().size(), before);
        // The store still has its starting values, and the phone is still shown although its
        // switch was turned off in the sheet.
        QCOMPARE(f.store()->profession(), QString());
        QCOMPARE(f.store()->phone(), QStringLiteral("+998901234567"));
        QVERIFY(f.store()->phoneVisible());
        // A new opening starts from the store again.
        auto *again = static_cast<ContactSheet *>(f.profile->showContactSheet());
        QCOMPARE(again->phoneEdit()->text(), QStringLiteral("+998901234567"));
        QVERIFY(again->phoneVisible());
    }

    void warningLines_data()
    {
        // row is the JSON of one warning as the backend sends it. text and date are the two
        // strings made from it.
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("date");
        // A title is put in quotes after a dash, and the date is turned round to day, month and
        // year.
        QTest::newRow("reason and title")
            << R"({"reason":"Spam","contentTitle":"Kurs 1","createdAt":"2026-03-05T10:00:00Z"})"
            << QString::fromUtf8("Spam \u2014 \"Kurs 1\"") << "05.03.2026";
        // A date that cannot be read gives an empty text and leaves the reason as it is.
        QTest::newRow("reason alone") << R"({"reason":"Spam","createdAt":"bad"})"
                                      << "Spam"
                                      << "";
        // Without a reason the text still begins with the blank and the dash that come before the
        // title.
        QTest::newRow("title alone") << R"({"contentTitle":"Kurs 1"})"
                                     << QString::fromUtf8(" \u2014 \"Kurs 1\"") << "";
        // Tags come back as plain characters, and a null date counts as no date.
        QTest::newRow("markup stays text") << R"({"reason":"<b>x</b>","createdAt":null})"
                                           << "<b>x</b>"
                                           << "";
    }
    void warningLines()
    {
        QFETCH(QString, row);
        QFETCH(QString, text);
        QFETCH(QString, date);
        const Json warning = Json::parse(row.toStdString());
        QCOMPARE(profile::warningText(warning), text);
        QCOMPARE(profile::warningDate(warning), date);
    }

    // The count is the account's: segments and line follow it whatever the list holds.
    void warningSheetShowsTheAccountCount_data()
    {
        // count is the account's number of warnings and reply is the answer to the list request.
        // The expected segments follow count alone, and the cards follow reply.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QList<bool>>("segments");
        QTest::addColumn<int>("cards");
        QTest::newRow("none, empty list") << 0 << 200 << "[]" << QList<bool>{false, false, false} << 0;
        QTest::newRow("two, two rows")
            << 2 << 200 << R"([{"reason":"Spam","contentTitle":"Kurs 1"},{"reason":"Nusxa"}])"
            << QList<bool>{true, true, false} << 2;
        // There are only three segments, so five warnings light all of them, while the line below
        // still says 5/3.
        QTest::newRow("five, refused") << 5 << 500 << "{}" << QList<bool>{true, true, true} << 0;
        // An object where a list is expected counts as no rows: no card appears, but the account's
        // one warning still lights a segment.
        QTest::newRow("malformed reply")
            << 1 << 200 << R"({"rows":[]})" << QList<bool>{true, false, false} << 0;
    }
    void warningSheetShowsTheAccountCount()
    {
        QFETCH(int, count);
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(QList<bool>, segments);
        QFETCH(int, cards);
        Json teacher = shell::sampleTeacher();
        teacher["warnings"] = count;
        HeldReply held;
        ProfileApp f(
            [&](FakeBackend &backend) {
                backend.on("GET", "/teacher/warnings",
                           held.handler(status, Json::parse(reply.toStdString())));
            },
            teacher);
        QVERIFY(f.profile);
        QTest::mouseClick(f.profile->warningsRow(), Qt::LeftButton);
        auto *sheet = f.app.root->findChild<WarningSheet *>();
        QVERIFY(sheet);
        // The reply is still held here, so the segments and the count line must be right before
        // the list arrives.
        QVERIFY(sheet->isLoading());
        QCOMPARE(sheet->segments(), segments);
        QCOMPARE(sheet->countLine()->text(), QString::number(count) + QStringLiteral("/3 ogohlantirish"));
        held.gate->open();
        QTRY_VERIFY(!sheet->isLoading());
        QCOMPARE(sheet->cardTexts().size(), cards);
        // The label for an empty list is shown whenever there are no cards, also after a refused
        // or malformed reply.
        QCOMPARE(sheet->emptyLabel()->isVisible(), cards == 0);
        // The second row has no title, so its text is the reason alone. The extra parentheses keep
        // the commas inside the braces from splitting the macro's arguments.
        if (cards == 2)
            QCOMPARE(sheet->cardTexts(), (QStringList{QString::fromUtf8("Spam \u2014 \"Kurs 1\""), "Nusxa"}));
        QCOMPARE(sheet->emptyLabel()->text(), QStringLiteral("Hozircha ogohlantirish yo'q"));
    }

    // A sheet closed while its request runs takes the late reply without harm.
    void warningSheetClosedBeforeItsReply()
    {
        HeldReply held;
        ProfileApp f([&](FakeBackend &backend) {
            backend.on("GET", "/teacher/warnings", held.handler(200, Json::array({{{"reason", "Spam"}}})));
        });
        QVERIFY(f.profile);
        // The QPointer becomes null when the closed sheet is deleted. Waiting for that makes sure
        // the reply is let through only after the sheet is gone.
        QPointer<ModalLayer> sheet = f.profile->showWarningSheet();
        pressScrim(sheet);
        QTRY_VERIFY(!sheet);
        held.gate->open();
        // Reaching this quiet state without a crash is the whole check, as there is no sheet left
        // to look at.
        QVERIFY(networkIdle(*f.app.fixture.api));
    }

    // The documents' first row opens the offer over the sheet; the blocked sheet keeps its texts.
    void listSheets()
    {
        ProfileApp f;
        QVERIFY(f.profile);
        QTest::mouseClick(f.profile->docsRow(), Qt::LeftButton);
        auto *docs = openLayer(f.app.root, "profilDocsSheet");
        QVERIFY(docs);
        // The titles are compared as one list, so a missing, added or moved row fails.
        QStringList titles;
        for (SecListTile *tile : docs->findChildren<SecListTile *>())
            titles << tile->accessibleName();
        QCOMPARE(titles, (QStringList{"Oferta shartlari", "Ustozlar shartnomasi", "Maxfiylik siyosati",
                                      "Platforma qoidalari", "Yordam markazi"}));
        QTest::mouseClick(docs->findChild<SecListTile *>(QStringLiteral("docsOffer")), Qt::LeftButton);
        QTRY_VERIFY(openOffer(f.app.root));
        QVERIFY(!docs->isClosed());

        // The click is sent straight to the row's widget, so the sheets that are still open above
        // it do not catch it.
        QTest::mouseClick(f.profile->blockedRow(), Qt::LeftButton);
        auto *blocked = openLayer(f.app.root, "profilBlockedSheet");
        QVERIFY(blocked);
        // Texts are gathered from all labels of the sheet, so the checks do not depend on how an
        // entry is laid out.
        QStringList texts;
        for (QLabel *label : blocked->findChildren<QLabel *>())
            texts << label->text();
        QVERIFY(texts.contains(QStringLiteral("Kimyo asoslari (eski)")));
        QVERIFY(texts.contains(QStringLiteral("Sabab: Mualliflik huquqi shikoyati")));
        QVERIFY(texts.contains(QStringLiteral("Sana: 01.05.2026")));
    }

private:
    // Returns the first open layer with this object name, or nullptr. Closed layers are passed
    // over because one may stay in the widget tree until it is deleted.
    static ModalLayer *openLayer(QWidget *root, const char *name)
    {
        for (ModalLayer *layer : root->findChildren<ModalLayer *>(QLatin1String(name)))
            if (!layer->isClosed())
                return layer;
        return nullptr;
    }
    // Finds the offer by its class name as text, so the type itself is not needed here. If the
    // class is renamed or moved into a namespace, this returns false and the caller's wait runs
    // out, so the text has to change with it.
    static bool openOffer(QWidget *root)
    {
        for (ModalLayer *layer : root->findChildren<ModalLayer *>())
            if (!layer->isClosed() &&
                QLatin1String(layer->metaObject()->className()) == "OfferAgreementSheet")
                return true;
        return false;
    }
};

TOVREL_REGISTER_TEST(ProfilScreenTest);
#include "profil_screen_test.moc"
