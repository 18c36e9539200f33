// The graded sheet on its own: its texts for each kind of reply, the marked photo only when it
// decodes, the zoom's limits, and which buttons close it how.
#include "shell/shell_support.h"
#include "support/test_main.h"

#include "screens/courses/test_tekshirish_result_screen.h"
#include "theme/animation.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QTest>

namespace {

using Json = nlohmann::ordered_json;

// A small picture that is sure to decode; its content plays no part in the checks.
std::string pngBase64()
{
    QImage image(120, 160, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toBase64().toStdString();
}

// The texts a user would read, from name to message. Missing, hidden and empty labels are left
// out, so a row lists just what should be seen. isHidden() asks about the label itself, not
// whether its parents are on screen.
QStringList texts(QWidget *screen)
{
    QStringList list;
    for (const char *name : {"resultName", "resultTitle", "resultScore", "resultMessage"}) {
        auto *label = screen->findChild<QLabel *>(QLatin1String(name));
        if (label && !label->isHidden() && !label->text().isEmpty())
            list << label->text();
    }
    return list;
}

} // namespace

class ScanResultScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Animations are a global setting, so they are switched off once for the whole class and back
    // on after the last test.
    void initTestCase() { setAnimationsEnabled(false); }
    void cleanupTestCase() { setAnimationsEnabled(true); }

    // A null name stands for no pupil and "" for a pupil with an empty name; both lead to the same
    // two buttons. The own text of the sheet is expected where the reply has no message and either
    // found nothing or carries no picture.
    void shows_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QStringList>("buttons");
        const QString picture = QString::fromStdString(pngBase64());
        const QStringList pair{QStringLiteral("Tugatish"), QStringLiteral("Keyingi varaq")};
        const QStringList done{QStringLiteral("Tayyor")};
        QTest::newRow("found, with a pupil")
            << QStringLiteral(
                   R"({"found":true,"titleNumber":321,"correct":7,"gradable":9,"annotatedImageBase64":"%1"})")
                   .arg(picture)
            << "Ali Valiyev" << QStringList{"Ali Valiyev", "Titul: 321", "7 / 9 to'g'ri"} << true << done;
        QTest::newRow("found, an empty pupil name")
            << R"({"found":true,"titleNumber":321,"correct":7,"gradable":9})"
            << "" << QStringList{"Titul: 321", "7 / 9 to'g'ri", "Titul raqami bu kalitda yo'q."} << false
            << pair;
        QTest::newRow("found, no pupil, a message")
            << R"({"found":true,"titleNumber":100,"correct":0,"gradable":30,"message":"Rasm xira"})"
            << QString() << QStringList{"Titul: 100", "0 / 30 to'g'ri", "Rasm xira"} << false << pair;
        // The pupil's name isn't shown when nothing was found, yet it still decides the buttons:
        // one "Tayyor" instead of the pair.
        QTest::newRow("not found, a message")
            << R"({"found":false,"message":"Kalit boshqa"})"
            << "Ali" << QStringList{"Topilmadi", "Kalit boshqa"} << false << done;
        // The %1 is filled in by shows(). The picture is good, but with found false it isn't
        // shown, and the sheet's own text appears in spite of it.
        QTest::newRow("not found, no message")
            << R"({"found":false,"annotatedImageBase64":"%1"})" << QString()
            << QStringList{"Topilmadi", "Titul raqami bu kalitda yo'q."} << false << pair;
        // A picture that is not Base64, or Base64 of no picture: nothing in its place.
        QTest::newRow("found, the picture is not Base64")
            << R"({"found":true,"titleNumber":5,"correct":1,"gradable":2,"annotatedImageBase64":"@@not base64@@"})"
            << QString() << QStringList{"Titul: 5", "1 / 2 to'g'ri"} << false << pair;
        // The reply does carry a picture field, so the sheet's own text stays away even though
        // nothing can be drawn; compare the row with the empty name, which has no such field.
        QTest::newRow("found, the picture is no image")
            << R"({"found":true,"titleNumber":5,"correct":1,"gradable":2,"annotatedImageBase64":"aGVsbG8gd29ybGQ="})"
            << QString() << QStringList{"Titul: 5", "1 / 2 to'g'ri"} << false << pair;
    }
    void shows()
    {
        QFETCH(QString, reply);
        QFETCH(QString, name);
        QFETCH(QStringList, texts);
        QFETCH(bool, picture);
        QFETCH(QStringList, buttons);
        shell::ShellApp app(QStringLiteral("token-1"), QSize(900, 900));
        app.waitForMain();
        // Puts the picture into rows that still hold %1. The first row was filled by arg()
        // already, and as Base64 has no percent sign, nothing in it is replaced.
        const ScanResult result = ScanResult::fromJson(
            json::parse(reply.replace(QLatin1String("%1"), QString::fromStdString(pngBase64()))));
        auto *screen =
            new ScanResultScreen(result, name.isNull() ? std::nullopt : std::optional<QString>(name));
        Task<QVariant> closed = Navigator::app()->pushForResult(screen);
        QTRY_VERIFY(screen->isVisible());
        // Turns true for rows without a usable picture as well, so it means that decoding is over,
        // not that it succeeded.
        QTRY_VERIFY(screen->isDecoded());
        // The fetched column hides the helper of the same name, hence the leading colons.
        QCOMPARE(::texts(screen), texts);
        QCOMPARE(!screen->picture().isNull(), picture);
        QStringList shown;
        // The order follows the expected pair, "Tugatish" before "Keyingi varaq"; absent buttons
        // are null and skipped.
        for (QAbstractButton *button : {screen->finishButton(), screen->nextButton(), screen->doneButton()})
            if (button)
                shown << button->text();
        QCOMPARE(shown, buttons);
        for (QLabel *label : screen->findChildren<QLabel *>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // "Keyingi varaq" closes with true, "Tugatish" and "Tayyor" with false.
        const bool next = screen->nextButton() != nullptr;
        (next ? screen->nextButton() : screen->doneButton())->click();
        QTRY_VERIFY(closed.isDone());
        QCOMPARE(async::waitFor(closed), QVariant(next));
    }

    void zoomStaysWithinOneToFour()
    {
        shell::ShellApp app(QStringLiteral("token-1"), QSize(900, 900));
        app.waitForMain();
        const ScanResult result = ScanResult::fromJson({{"found", true},
                                                        {"titleNumber", 1},
                                                        {"correct", 1},
                                                        {"gradable", 1},
                                                        {"annotatedImageBase64", pngBase64()}});
        auto *screen = new ScanResultScreen(result);
        Navigator::app()->push(screen);
        QTRY_VERIFY(screen->isDecoded());
        QCOMPARE(screen->zoom(), 1.0);
        screen->setZoom(2.5);
        QCOMPARE(screen->zoom(), 2.5);
        // Out of range values are moved to the nearest limit rather than refused: 9 gives 4 and
        // 0.2 gives 1.
        screen->setZoom(9);
        QCOMPARE(screen->zoom(), 4.0);
        screen->setZoom(0.2);
        QCOMPARE(screen->zoom(), 1.0);
        auto *view = screen->findChild<QWidget *>(QStringLiteral("resultPicture"));
        QVERIFY(view && view->isVisible());
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        // Twelve wheel notches up, starting from zoom 1. If a notch multiplies the zoom, it needs
        // a factor of about 1.123 or more to reach 4 in twelve; a smaller step would need more
        // turns here. Going on past 4 must change nothing.
        for (int i = 0; i < 12; ++i) {
            QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            // sendEvent() delivers at once, so the zoom can be compared right after the loop
            // without waiting.
            QCoreApplication::sendEvent(view, &wheel);
        }
        QCOMPARE(screen->zoom(), 4.0);
    }
};

TOVREL_REGISTER_TEST(ScanResultScreenTest);
#include "scan_result_screen_test.moc"
