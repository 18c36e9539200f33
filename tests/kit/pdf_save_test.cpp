/*
 * Checks how a path chosen for a PDF is completed and screened, and what happens when the write to
 * it fails. The path rules are tables of plain strings that touch no disk, each row passing
 * through one comparison. The write and private-folder tests do touch the disk and work inside a
 * QTemporaryDir, which removes its content when the test ends. The folder override outlives a
 * single call, so the test that sets it also puts it back.
 */
#include "support/test_main.h"

#include "support/await.h"

#include "utils/export_file.h"
#include "utils/pdf_save.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// The rules every screen that saves a PDF to a chosen path shares.
class PdfSaveTest : public QObject {
    Q_OBJECT
private slots:
    void chosenPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("withSuffix");
        QTest::addColumn<QString>("beside");
        QTest::newRow("plain") << "/home/u/Test"
                               << "/home/u/Test.pdf"
                               << "/home/u/k.pdf";
        // The suffix is matched without regard to case and left as typed, so this does not become
        // "Test.PDF.pdf".
        QTest::newRow("upper-case suffix kept") << "/home/u/Test.PDF"
                                                << "/home/u/Test.PDF"
                                                << "/home/u/k.pdf";
        QTest::newRow("windows path") << "C:\\Docs\\Test"
                                      << "C:\\Docs\\Test.pdf"
                                      << "C:\\Docs\\k.pdf";
        // The later separator wins: a backslash in a Linux folder name is no separator.
        QTest::newRow("backslash in a folder name") << "/home/u/a\\b/Test.pdf"
                                                    << "/home/u/a\\b/Test.pdf"
                                                    << "/home/u/a\\b/k.pdf";
        QTest::newRow("mixed, backslash last") << "C:/Docs\\Test"
                                               << "C:/Docs\\Test.pdf"
                                               << "C:/Docs\\k.pdf";
        // Only a PDF suffix counts as one. The ".2" is part of the name, so ".pdf" is added after
        // it instead of replacing it.
        QTest::newRow("dot in the name") << "/tmp/v1.2"
                                         << "/tmp/v1.2.pdf"
                                         << "/tmp/k.pdf";
    }

    void chosenPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, withSuffix);
        QFETCH(QString, beside);
        QCOMPARE(pdfsave::withPdfSuffix(path), withSuffix);
        // Takes the completed path and swaps its last part for the new name: "C:/Docs\Test.pdf" is
        // cut after the backslash, giving "C:/Docs\k.pdf".
        QCOMPARE(pdfsave::besidePath(withSuffix, QStringLiteral("k.pdf")), beside);
    }

    void reservedDeviceNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("reserved");
        QTest::newRow("CON.pdf") << "/tmp/CON.pdf" << true;
        QTest::newRow("nul lower case") << "C:\\x\\nul.pdf" << true;
        // The part before the first dot decides. Cutting only the last suffix would leave
        // "com1.test" and miss the reserved "com1".
        QTest::newRow("com1 with two dots") << "/tmp/com1.test.pdf" << true;
        QTest::newRow("lpt9") << "/tmp/LPT9" << true;
        QTest::newRow("console is a name") << "/tmp/console.pdf" << false;
        // The whole stem has to match, so a name that merely begins with "com1" stays usable.
        QTest::newRow("com10 is a name") << "/tmp/com10.pdf" << false;
        // Only the last part of the path is judged, not the folders above it.
        QTest::newRow("folder named con") << "/tmp/con/test.pdf" << false;
    }

    void reservedDeviceNames()
    {
        QFETCH(QString, path);
        QFETCH(bool, reserved);
        QCOMPARE(pdfsave::isReservedDeviceName(path), reserved);
    }

    void writeSafelyFallsBackToATimeStampedName()
    {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("Misollar.PDF"));
        // The path that comes back is the one really written, so equality with the target means no
        // fallback was used.
        QVERIFY(await(pdfsave::writeSafely("%PDF one", target)) == target);
        QFile first(target);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("%PDF one"));

        // A folder standing at the path makes the write fail even as root, as a held file does.
        const QString locked = dir.filePath(QStringLiteral("Band.pdf"));
        QVERIFY(QDir().mkpath(locked));
        const QString written = await(pdfsave::writeSafely("%PDF two", locked));
        // The text inside the brackets changes with the time of the run, so only the fixed start
        // and end of the name are compared.
        QVERIFY2(written.startsWith(dir.filePath(QStringLiteral("Band ("))) &&
                     written.endsWith(QLatin1String(").pdf")),
                 qPrintable(written));
        QFile second(written);
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(second.readAll(), QByteArray("%PDF two"));

        // Both writes failing reach the caller.
        const QString nowhere = dir.filePath(QStringLiteral("missing/x.pdf"));
        // The folder "missing" is never created, so neither the target nor a fallback name beside
        // it can be opened.
        QVERIFY_THROWS_EXCEPTION(ExportError, await(pdfsave::writeSafely("%PDF", nowhere)));
    }

    void privateFolderIsTheUsersOnly()
    {
        QTemporaryDir dir;
        exportfile::setFolderForTests(dir.path());
        const QString folder = exportfile::privateFolder();
        // Put back before the first check, because a failing QVERIFY returns from the function at
        // once and would leave the override pointing at a deleted folder.
        exportfile::setFolderForTests(std::nullopt);
        QVERIFY(folder.startsWith(dir.path()));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteGroup | QFileDevice::WriteOther;
        // Masks out the owner's bits, so the check fails if group or others hold read or write
        // access, whatever the owner may do.
        QCOMPARE(QFileInfo(folder).permissions() & others, QFileDevice::Permissions());
    }
};

TOVREL_REGISTER_TEST(PdfSaveTest);
#include "pdf_save_test.moc"
