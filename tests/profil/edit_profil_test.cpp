/*
 * Exercises the profile edit page against a fake backend: saving names, choosing, removing and
 * re-encoding the photo, and saving again after a refusal. A test builds a ProfileApp with
 * prepared replies, opens the page through the profile's edit button, changes something and clicks
 * save. It then compares the recorded requests, the store and whether the page has left the
 * navigator. PickerScope takes the place of the file dialog, and photo copies land in one folder
 * that the tests share and cleanup() removes.
 */
#include "profil_support.h"

#include "support/settled.h"
#include "support/test_main.h"

#include "screens/profil/edit_profil_screen.h"
#include "screens/profil/profil_parts.h"
#include "screens/video/video_dars_qoshish_screen.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

using namespace profiltest;

namespace {

// The picker hands over `path` (or nothing) in place of the file dialog, and is put back after.
struct PickerScope {
    // The current picker is saved in the initializer, before the body replaces it. The coroutine
    // reaches the path through the lambda object, so the scope has to last until a pick has
    // finished.
    explicit PickerScope(std::optional<QString> path) : saved(VideoDarsQoshishScreen::imagePicker())
    {
        VideoDarsQoshishScreen::imagePicker() = [path](QWidget *) -> Task<std::optional<QString>> {
            co_return path;
        };
    }
    ~PickerScope() { VideoDarsQoshishScreen::imagePicker() = saved; }
    VideoDarsQoshishScreen::ImagePicker saved;
};

Json teacherWithPhoto(const QString &photo)
{
    Json teacher = shell::sampleTeacher();
    teacher["photoUrl"] = photo.toStdString();
    return teacher;
}

// Opens the page as a user would and returns it only once it is visible. A page that is missing or
// never appears gives nullptr, which the callers check, because QVERIFY returns without a value
// and cannot be used in a function that returns a pointer.
EditProfilScreen *openEdit(ProfileApp &f)
{
    QTest::mouseClick(f.profile->editButton(), Qt::LeftButton);
    auto *edit = f.app.find<EditProfilScreen>();
    return edit && waitFor([edit] { return edit->isVisible(); }) ? edit : nullptr;
}

// The picture a data URI carries.
QImage decoded(const QString &uri)
{
    // Everything up to the first comma is the header, and section() keeps what follows. A text
    // without a comma leaves no bytes and so gives a null image.
    return QImage::fromData(QByteArray::fromBase64(uri.section(QLatin1Char(','), 1).toLatin1()));
}

// Whether the page has left the navigator; it may be deleted already.
bool isClosedNow(const QPointer<EditProfilScreen> &page)
{
    // The null test has to come first: the QPointer clears itself when the page is deleted, and
    // only a living page is passed on to holds().
    return !page || !Navigator::holds(page);
}

} // namespace

class EditProfilTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and data row, failed ones included, so photo
    // copies from one never reach the next.
    void cleanup() { QDir(ProfilState::photoFolder()).removeRecursively(); }

    // "Saqlash" cannot start a second save while one runs; a refused save keeps the page and the
    // edit, and the next accepted one closes it.
    void saveWaitsForTheBackend()
    {
        // The 422 reply is held back until gate->open(), which leaves time to look at the page in
        // the middle of a save.
        HeldReply held;
        ProfileApp f([&](FakeBackend &backend) {
            backend.on("PATCH", "/auth/profile",
                       held.handler(422, Json{{"message", "Bu ism qabul qilinmaydi"}}));
        });
        QVERIFY(f.profile);
        EditProfilScreen *edit = openEdit(f);
        QVERIFY(edit);
        QCOMPARE(edit->firstNameEdit()->text(), QStringLiteral("Aziza"));
        // The blanks are deliberate: the request must carry the trimmed name, while the field
        // keeps the text exactly as typed after the refusal.
        edit->firstNameEdit()->setText(QStringLiteral("  Taqiqlangan "));
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        QTRY_COMPARE(f.requestsTo("PATCH", "/auth/profile").size(), 1);
        QVERIFY(!edit->saveButton()->isEnabled());
        QVERIFY(!edit->barSaveButton()->isEnabled());
        // The buttons are disabled by now, so save() is called directly to show that the method
        // itself turns down a second start. Escape must not close the page during the save either.
        edit->save();
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(f.app.root->navigator()->top(), edit);
        held.gate->open();
        QTRY_VERIFY(edit->saveButton()->isEnabled());
        QCOMPARE(f.requestsTo("PATCH", "/auth/profile").size(), 1);
        QCOMPARE(f.requestsTo("PATCH", "/auth/profile")[0].json(),
                 Json({{"firstName", "Taqiqlangan"}, {"lastName", "Karimova"}}));
        QCOMPARE(f.app.root->navigator()->top(), edit);
        QTRY_VERIFY(f.snack());
        QCOMPARE(f.snack()->text(), QStringLiteral("Xato: ApiException(422): Bu ism qabul qilinmaydi"));
        QCOMPARE(edit->firstNameEdit()->text(), QStringLiteral("  Taqiqlangan "));

        // The refused names go again with the next save, although the store holds them already.
        f.backend().onJson("PATCH", "/auth/profile", 200, Json::object());
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        {
            // A successful save closes the page and may delete it while the macro is still
            // polling. The QPointer then reads as null instead of pointing at freed memory.
            const QPointer<EditProfilScreen> guard(edit);
            QTRY_VERIFY(isClosedNow(guard));
        }
        QCOMPARE(f.requestsTo("PATCH", "/auth/profile").size(), 2);
        QTRY_VERIFY(isGreen(f.snack()));
        QVERIFY(f.snack()->text().endsWith(QStringLiteral("Profil ma'lumotlari saqlandi ✅")));
        QCOMPARE(f.profile->nameLabel()->text(), QStringLiteral("Taqiqlangan Karimova"));
    }

    // Cleared names keep the stored ones and send nothing; a web photo that did not change is not
    // sent again.
    void unchangedValuesSendNothing()
    {
        // Both routes would accept a request, so an unwanted photo upload would be recorded and
        // show up in the count below.
        ProfileApp f(
            [](FakeBackend &backend) {
                backend.onJson("PATCH", "/auth/profile", 200, Json::object());
                backend.onJson("PATCH", "/auth/photo", 200, Json::object());
            },
            teacherWithPhoto(QStringLiteral("http://127.0.0.1:1/me.png")));
        QVERIFY(f.profile);
        // The photo has to reach the store before the page opens, otherwise the page would start
        // without one and the unchanged case would not be tested.
        QTRY_VERIFY(f.store()->photoUrl());
        EditProfilScreen *edit = openEdit(f);
        QVERIFY(edit);
        // Only the last name really changes. The cleared first name falls back to the stored one,
        // so the request carries Aziza and Valiyeva together.
        edit->firstNameEdit()->clear();
        edit->lastNameEdit()->setText(QStringLiteral("Valiyeva"));
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        {
            const QPointer<EditProfilScreen> guard(edit);
            QTRY_VERIFY(isClosedNow(guard));
        }
        // A count of zero means something only after all requests have ended, so the wait comes
        // before the counting.
        QVERIFY(networkIdle(*f.app.fixture.api));
        QCOMPARE(f.requestsTo("PATCH", "/auth/photo").size(), 0);
        const auto names = f.requestsTo("PATCH", "/auth/profile");
        QCOMPARE(names.size(), 1);
        QCOMPARE(names[0].json(), Json({{"firstName", "Aziza"}, {"lastName", "Valiyeva"}}));
        QCOMPARE(f.store()->photoUrl(), std::optional<QString>(QStringLiteral("http://127.0.0.1:1/me.png")));
    }

    // The chosen picture is made at most 512 × 512, copied into the program's folder and sent as
    // a JPEG data URI.
    void chosenPhotoIsReencoded_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<QSize>("expected");
        // The longer side is brought down to 512 and the other follows in proportion: 2400 × 1200
        // becomes 512 × 256. For 600 × 1500 the width is 600 × 512 / 1500 = 204.8, cut to 204. A
        // picture of 300 × 200 already fits and is not enlarged.
        QTest::newRow("large PNG") << QSize(2400, 1200) << QByteArray("PNG") << QSize(512, 256);
        QTest::newRow("tall JPEG") << QSize(600, 1500) << QByteArray("JPEG") << QSize(204, 512);
        QTest::newRow("small PNG kept") << QSize(300, 200) << QByteArray("PNG") << QSize(300, 200);
    }
    void chosenPhotoIsReencoded()
    {
        QFETCH(QSize, size);
        QFETCH(QByteArray, format);
        QFETCH(QSize, expected);
        QTemporaryDir chosen;
        // The extension follows the format, so PNG gives picked.png and JPEG gives picked.jpeg.
        const QString source =
            chosen.filePath(QStringLiteral("picked.") + QString::fromLatin1(format).toLower());
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x80, 0xC0));
        QVERIFY(picture.save(source, format.constData()));
        PickerScope picker(source);
        ProfileApp f(
            [](FakeBackend &backend) { backend.onJson("PATCH", "/auth/photo", 200, Json::object()); });
        QVERIFY(f.profile);
        EditProfilScreen *edit = openEdit(f);
        QVERIFY(edit);
        // Starts the pick directly, without the options sheet, and keeps the Task so that its end
        // can be awaited. photo() is read only after that.
        Task<> picking = edit->pickFromGallery();
        QTRY_VERIFY(picking.isDone());
        QVERIFY(edit->photo());
        // The page must point at the copy in the program's folder, not at the picked file.
        QVERIFY(ProfilState::isOwnPhotoFile(*edit->photo()));
        // The reader reports what the copy on disk really is: a JPEG even when the source was a
        // PNG.
        QImageReader copy(*edit->photo());
        QCOMPARE(copy.format(), QByteArray("jpeg"));
        QCOMPARE(copy.size(), expected);
        QVERIFY(!edit->avatar()->image().isNull());

        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        {
            const QPointer<EditProfilScreen> guard(edit);
            QTRY_VERIFY(isClosedNow(guard));
        }
        QVERIFY(networkIdle(*f.app.fixture.api));
        const auto sent = f.requestsTo("PATCH", "/auth/photo");
        QCOMPARE(sent.size(), 1);
        // The field photoBase64 holds the whole data URI, header included, and the store ends up
        // with the same text in place of the file path.
        const QString uri = QString::fromStdString(sent[0].json()["photoBase64"].get<std::string>());
        QVERIFY(uri.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        QCOMPARE(decoded(uri).size(), expected);
        QCOMPARE(f.store()->photoUrl(), std::optional<QString>(uri));
        // The file the teacher chose is untouched.
        QCOMPARE(QImageReader(source).size(), size);
    }

    // Remove then choose saves the new picture; choose then remove saves the removal, and the
    // removal is not offered twice.
    void removeAndChoose_data()
    {
        QTest::addColumn<bool>("removeFirst");
        QTest::newRow("remove, then choose") << true;
        QTest::newRow("choose, then remove") << false;
    }
    void removeAndChoose()
    {
        QFETCH(bool, removeFirst);
        QTemporaryDir chosen;
        const QString source = chosen.filePath(QStringLiteral("new.png"));
        // 64 × 64 is under the 512 limit, so the uploaded picture must come out at the same size.
        QImage picture(64, 64, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QVERIFY(picture.save(source));
        PickerScope picker(source);
        ProfileApp f(
            [](FakeBackend &backend) { backend.onJson("PATCH", "/auth/photo", 200, Json::object()); },
            teacherWithPhoto(QStringLiteral("https://cdn.example/old.png")));
        QVERIFY(f.profile);
        QTRY_VERIFY(f.store()->photoUrl());
        EditProfilScreen *edit = openEdit(f);
        QVERIFY(edit);
        // Removes the photo through the row in the options sheet. A failing QVERIFY in here leaves
        // only the lambda: the failure is recorded, but the test body goes on.
        auto remove = [&] {
            ModalLayer *options = edit->showPhotoOptions();
            auto *row = options->findChild<QAbstractButton *>(QStringLiteral("photoRemove"));
            QVERIFY(row);
            QTest::mouseClick(row, Qt::LeftButton);
            QVERIFY(options->isClosed());
        };
        // Picking goes on after the click returns, so this waits until photo() names a file in the
        // program's folder.
        auto choose = [&] {
            ModalLayer *options = edit->showPhotoOptions();
            QTest::mouseClick(options->findChild<QAbstractButton *>(QStringLiteral("photoFromGallery")),
                              Qt::LeftButton);
            QTRY_VERIFY(edit->photo() && ProfilState::isOwnPhotoFile(*edit->photo()));
        };
        if (removeFirst) {
            remove();
            QVERIFY(edit->removesPhoto());
            // With the photo gone the avatar falls back to the first letter of Aziza.
            QCOMPARE(edit->avatar()->fallbackText(), QStringLiteral("A"));
            // This sheet is opened only to look at its rows, and is closed again so that choose()
            // works with one of its own.
            ModalLayer *options = edit->showPhotoOptions();
            QVERIFY(!options->findChild<QAbstractButton *>(QStringLiteral("photoRemove")));
            options->close();
            choose();
            // Choosing has to clear the removal mark, so that the save sends the picture and not
            // an empty text.
            QVERIFY(!edit->removesPhoto());
        } else {
            choose();
            remove();
        }
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        {
            const QPointer<EditProfilScreen> guard(edit);
            QTRY_VERIFY(isClosedNow(guard));
        }
        QVERIFY(networkIdle(*f.app.fixture.api));
        const auto sent = f.requestsTo("PATCH", "/auth/photo");
        // One request in either order: the last action decides what is sent, and the earlier one
        // leaves no request of its own.
        QCOMPARE(sent.size(), 1);
        const QString photo = QString::fromStdString(sent[0].json()["photoBase64"].get<std::string>());
        if (removeFirst) {
            QVERIFY(photo.startsWith(QStringLiteral("data:image/jpeg;base64,")));
            QCOMPARE(decoded(photo).size(), QSize(64, 64));
        } else {
            // A removal travels as an empty photoBase64, and the store then holds no photo at all.
            QCOMPARE(photo, QString());
            QVERIFY(!f.store()->photoUrl());
        }
    }

    // A refused upload keeps the copy; the next save sends it again from there. A path in the
    // preferences outside the program's folder is never read.
    void failedUploadRetriesFromTheCopy()
    {
        QTemporaryDir chosen;
        const QString source = chosen.filePath(QStringLiteral("me.png"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::yellow);
        QVERIFY(picture.save(source));
        PickerScope picker(source);
        ProfileApp f([](FakeBackend &backend) {
            backend.onJson("PATCH", "/auth/photo", 500, Json{{"message", "disk"}});
        });
        QVERIFY(f.profile);
        EditProfilScreen *edit = openEdit(f);
        QVERIFY(edit);
        Task<> picking = edit->pickFromGallery();
        QTRY_VERIFY(picking.isDone());
        // Noted before the save, so the checks after the refusal can tell that the store and the
        // disk still have this very file.
        const QString copy = *edit->photo();
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        // The button being enabled again marks the end of the refused save.
        QTRY_VERIFY(edit->saveButton()->isEnabled());
        QCOMPARE(f.app.root->navigator()->top(), edit);
        QTRY_VERIFY(f.snack());
        QCOMPARE(f.snack()->text(), QStringLiteral("Xato: ApiException(500): disk"));
        // After a refusal the store holds the path of the copy, not a data URI. This is what lets
        // a later save find the picture.
        QCOMPARE(f.store()->photoUrl(), std::optional<QString>(copy));
        QVERIFY(QFile::exists(copy));
        // The body of the refused upload, kept to show that the retry sends exactly the same data.
        const QString first = QString::fromStdString(
            f.requestsTo("PATCH", "/auth/photo")[0].json()["photoBase64"].get<std::string>());

        // From here on the route accepts the photo. The same page saves again without a new pick.
        f.backend().onJson("PATCH", "/auth/photo", 200, Json::object());
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        {
            const QPointer<EditProfilScreen> guard(edit);
            QTRY_VERIFY(isClosedNow(guard));
        }
        QVERIFY(networkIdle(*f.app.fixture.api));
        const auto sent = f.requestsTo("PATCH", "/auth/photo");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(QString::fromStdString(sent[1].json()["photoBase64"].get<std::string>()), first);
        // Only the accepted upload replaces the path in the store with the data URI.
        QVERIFY(f.store()->photoUrl()->startsWith(QStringLiteral("data:image/jpeg")));

        // A stored path that points elsewhere: the page shows the letter and sends no photo.
        const QString outside = chosen.filePath(QStringLiteral("secret.png"));
        // A real, readable picture, so an empty avatar below comes from the path being turned down
        // and not from a broken file.
        QVERIFY(picture.save(outside));
        // Puts the outside path straight into the store, past the page and the copying it does.
        f.store()->updateProfile(false, {}, {}, outside);
        QTRY_COMPARE(f.store()->photoUrl(), std::optional<QString>(outside));
        EditProfilScreen *again = openEdit(f);
        QVERIFY(again);
        QVERIFY(again->avatar()->image().isNull());
        QTest::mouseClick(again->saveButton(), Qt::LeftButton);
        {
            const QPointer<EditProfilScreen> guard(again);
            QTRY_VERIFY(isClosedNow(guard));
        }
        QVERIFY(networkIdle(*f.app.fixture.api));
        // Still the two uploads from before: the save with the outside path added none.
        QCOMPARE(f.requestsTo("PATCH", "/auth/photo").size(), 2);
    }
};

TOVREL_REGISTER_TEST(EditProfilTest);
#include "edit_profil_test.moc"
