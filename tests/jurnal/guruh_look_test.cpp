/*
 * Feeds tables of inputs to the formatting and colour functions and compares what comes back, with
 * no screen object or backend created. A slot ending in _data declares typed columns and named
 * rows, and Qt Test runs the slot of the same name once per row. QFETCH there reads the columns by
 * name and type, so both slots must agree on them. The rows share no state; one further slot has
 * no table and covers a single UTC deadline.
 */
#include "support/test_main.h"

#include "screens/courses/guruh_student_picker_screen.h"
#include "screens/jurnal/guruh_look.h"
#include "screens/jurnal/jurnal_screen.h"
#include "screens/jurnal/sinf_screen.h"

#include <QTest>

// The pure rules the journal's cards rest on: colours from texts, initials and the three date forms.
class GuruhLookTest : public QObject {
    Q_OBJECT
private slots:
    void colours_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("present");
        // The expected value holds alpha in its top byte, so a six-digit text must come out with
        // FF there.
        QTest::addColumn<QRgb>("argb");
        const QRgb brand = 0xFF6C63FF;
        QTest::newRow("none is the brand") << QString() << false << brand;
        QTest::newRow("#RRGGBB is opaque") << "#10B981" << true << QRgb(0xFF10B981);
        QTest::newRow("outside the palette") << "#123456" << true << QRgb(0xFF123456);
        QTest::newRow("lower-case digits") << "#ec4899" << true << QRgb(0xFFEC4899);
        QTest::newRow("#AARRGGBB keeps its alpha") << "#8010B981" << true << QRgb(0x8010B981);
        // The decimal text is the whole ARGB number: 4279286145 equals 0xFF10B981, the same colour
        // as the #10B981 row.
        QTest::newRow("decimal text") << "4279286145" << true << QRgb(0xFF10B981);
        QTest::newRow("0x text") << "0xFF3B82F6" << true << QRgb(0xFF3B82F6);
        QTest::newRow("short #FFF is not transparent") << "#FFF" << true << brand;
        QTest::newRow("seven digits") << "#1234567" << true << brand;
        QTest::newRow("a word") << "qizil" << true << brand;
        // Dropping the hash wherever it stands would leave eight valid hex digits, 12345678, so
        // this row pins that such a text is refused.
        QTest::newRow("hash inside") << "12#345678" << true << brand;
        QTest::newRow("non-hex digits") << "#12345G" << true << brand;
        QTest::newRow("empty") << "" << true << brand;
    }
    void colours()
    {
        QFETCH(QString, text);
        QFETCH(bool, present);
        QFETCH(QRgb, argb);
        // The present column separates a missing text (nullopt) from an empty one; both must give
        // the brand colour.
        const QColor color = parseGuruhColor(present ? std::optional<QString>(text) : std::nullopt);
        // Comparing base-16 texts makes a failure print readable hex digits instead of decimal
        // numbers.
        QCOMPARE(QString::number(color.rgba(), 16), QString::number(argb, 16));
    }

    void initials_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("empty") << ""
                               << "G";
        QTest::newRow("lower case") << "kimyo"
                                    << "K";
        QTest::newRow("emoji stays whole") << QString::fromUtf8("🧪 Kimyo") << QString::fromUtf8("🧪");
        // The flag is two code points of two UTF-16 units each, so cutting after one unit or one
        // code point would break it.
        QTest::newRow("flag of two units pairs") << QString::fromUtf8("🇺🇿 Vatan") << QString::fromUtf8("🇺🇿");
        QTest::newRow("combining mark") << QString::fromUtf8("e\u0301lektr") << QString::fromUtf8("E\u0301");
        QTest::newRow("cyrillic") << QString::fromUtf8("шахмат") << QString::fromUtf8("Ш");
    }
    void initials()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        // The second argument is the fallback, which the row with an empty name expects back.
        QCOMPARE(nameInitial(name, QStringLiteral("G")), initial);
    }

    // Each screen keeps its own month list: June and July differ between the picker and the rest.
    void dates_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("text");
        const QDateTime newYearEve(QDate(2025, 12, 31), QTime(21, 5));
        const QDateTime spring(QDate(2026, 3, 1), QTime(9, 7));
        const QDateTime june(QDate(2026, 6, 5), QTime(9, 7));
        const QDateTime july(QDate(2026, 7, 9), QTime(0, 0));
        // The tab form pads hours and minutes but not the day: 1 March at 9:07 gives "1 mar 2026,
        // 09:07".
        QTest::newRow("tab 31 dek") << "tab" << newYearEve << "31 dek 2025, 21:05";
        QTest::newRow("tab 1 mar") << "tab" << spring << "1 mar 2026, 09:07";
        QTest::newRow("tab iyn") << "tab" << june << "5 iyn 2026, 09:07";
        QTest::newRow("class iyl") << "class" << july << "9 iyl 2026";
        // The deadline form drops the year and capitalises the month, unlike the other three.
        QTest::newRow("deadline") << "deadline" << spring << "1 Mar, 09:07";
        QTest::newRow("deadline Iyn") << "deadline" << june << "5 Iyn, 09:07";
        QTest::newRow("picker iyun") << "picker" << june << "5 iyun 2026";
        QTest::newRow("picker iyul") << "picker" << july << "9 iyul 2026";
        QTest::newRow("picker dek") << "picker" << QDateTime(QDate(2025, 12, 9), QTime(10, 0))
                                    << "9 dek 2025";
    }
    void dates()
    {
        QFETCH(QString, form);
        QFETCH(QDateTime, value);
        QFETCH(QString, text);
        // The value is rebuilt from its parts down to the minute, so seconds in a row would be
        // lost.
        const DateTime local = DateTime::local(value.date().year(), value.date().month(), value.date().day(),
                                               value.time().hour(), value.time().minute());
        QString shown;
        // A form not matched by the three comparisons falls through to the picker.
        if (form == QLatin1String("tab"))
            shown = JurnalScreen::fmtDateTime(local);
        else if (form == QLatin1String("class"))
            shown = SinfScreen::fmtDate(local);
        else if (form == QLatin1String("deadline"))
            shown = SinfScreen::fmtDeadline(local);
        else
            shown = GuruhStudentPickerScreen::fmtDateTime(local);
        QCOMPARE(shown, text);
    }

    // A deadline read from a UTC text shows its UTC clock, whatever the local zone.
    void deadlineKeepsItsZone()
    {
        // 23:59 is chosen near midnight: shown in a zone five hours ahead it would read 6 Mar,
        // 04:59, with another day as well.
        const std::optional<DateTime> deadline = DateTime::parse(u"2026-03-05T23:59:00.000Z");
        // QVERIFY leaves the slot on failure, so the dereference below is reached only with a
        // parsed value.
        QVERIFY(deadline && deadline->isUtc());
        QCOMPARE(SinfScreen::fmtDeadline(*deadline), QStringLiteral("5 Mar, 23:59"));
    }
};

TOVREL_REGISTER_TEST(GuruhLookTest);
#include "guruh_look_test.moc"
