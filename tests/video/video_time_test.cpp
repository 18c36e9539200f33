/*
 * Checks the functions that read, write and limit times in the video editor, mostly as tables of
 * input and expected output. Two formats are covered: mm:ss, whose reader turns what it cannot
 * read into 0, and hh:mm:ss, whose reader reports that the text is not a time. On top of mm:ss
 * come the preview windows, eight texts forming four pairs of start and end, which defaultPreview
 * fills and buildPreview turns into segments or into a message. Only typingIntoAField uses a
 * widget; the rest calls the functions directly.
 */
#include "support/test_main.h"

#include "screens/video/video_time.h"

#include <QLineEdit>
#include <QTest>

using namespace videotime;

namespace {

// Takes at most eight values, as nothing checks the index against the size of the array. Fewer
// values leave the remaining texts empty.
PreviewTexts texts(std::initializer_list<const char *> values)
{
    PreviewTexts out;
    int i = 0;
    for (const char *value : values)
        out[i++] = QString::fromUtf8(value);
    return out;
}

// An empty text means that segments were built, so rows can state success and refusal in one
// column.
QString messageOf(const std::variant<PreviewSegments, QString> &built)
{
    const QString *message = std::get_if<QString>(&built);
    return message ? *message : QString();
}

// The wording is compared exactly, so a change to the message in the editor has to be repeated
// here.
const QString kTooLong =
    QStringLiteral("Kechirasiz! \"Preview\" hammasi bo'lib 50 soniyadan oshmaslik kerak");
const QString kTooShort =
    QStringLiteral("Kechirasiz! \"Preview\" hammasi bo'lib 20 soniyadan kam bo'lmasligi kerak");

} // namespace

class VideoTimeTest : public QObject {
    Q_OBJECT
private slots:
    void mmSsReadsAndWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("mm:ss") << "05:30" << qint64(330);
        QTest::newRow("short parts") << "1:5" << qint64(65);
        // Exactly two parts are required. Text with no colon, or with two of them, counts as 0
        // instead of being read in part.
        QTest::newRow("no colon") << "45" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("three parts") << "01:02:03" << qint64(0);
        // Each part is read on its own: an unreadable one counts as 0 and the other still counts,
        // so ab:10 is 10 s and 02:x is 120 s.
        QTest::newRow("minutes not a number") << "ab:10" << qint64(10);
        QTest::newRow("seconds not a number") << "02:x" << qint64(120);
        // Seconds are not limited to 59; 00:75 is simply 75 s.
        QTest::newRow("seconds past 59") << "00:75" << qint64(75);
        // The number fits 64 bits, so it is read and then held at 1,000,000,000 minutes, which
        // makes 60,000,000,000 s.
        QTest::newRow("huge minutes are held far from an overflow")
            << "99999999999999999:00" << qint64(60'000'000'000);
        // Twenty nines do not fit 64 bits, so reading the minutes fails and they count as 0, not
        // as the upper limit. The 7 seconds remain.
        QTest::newRow("minutes beyond any integer") << "99999999999999999999:07" << qint64(7);
    }
    void mmSsReadsAndWrites()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        QCOMPARE(parseMmSs(text), seconds);
    }

    void mmSsFormats()
    {
        QCOMPARE(formatMmSs(5), QStringLiteral("00:05"));
        QCOMPARE(formatMmSs(330), QStringLiteral("05:30"));
        // Minutes do not roll over into hours in this format; they grow to a third digit instead.
        QCOMPARE(formatMmSs(6000), QStringLiteral("100:00"));
        // 754 s is 12 * 60 + 34, and the hours are written even when they are zero.
        QCOMPARE(formatHhMmSs(754), QStringLiteral("00:12:34"));
        QCOMPARE(formatHhMmSs(3 * 3600 + 5), QStringLiteral("03:00:05"));
    }

    void timestampInputRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one digit") << "5"
                                   << "5";
        QTest::newRow("two digits") << "12"
                                    << "12";
        // The colon appears with the third digit, and the minutes are padded with a zero to two
        // places.
        QTest::newRow("three digits") << "123"
                                      << "01:23";
        QTest::newRow("four digits") << "1234"
                                     << "12:34";
        // The last four digits win, so a further digit pushes out the oldest: 12345 becomes 23:45.
        QTest::newRow("five keep two minute digits") << "12345"
                                                     << "23:45";
        QTest::newRow("pasted with letters") << "a1b2c3d4"
                                             << "12:34";
        // The colon already in the field is dropped before the digits are counted, which is why a
        // formatted time can simply be typed on.
        QTest::newRow("a digit after a full time") << "12:345"
                                                   << "23:45";
        QTest::newRow("nothing left") << "ab:"
                                      << "";
    }
    void timestampInputRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(timestampInput(typed), shown);
    }

    // The rule as the teacher meets it: digits typed one by one into a real field.
    void typingIntoAField()
    {
        QLineEdit mmss;
        // The rule works on the field's whole text after each change. A fourth digit, 4, would
        // make 01:234, whose last four digits give 12:34.
        applyInputRule(&mmss, &timestampInput);
        QStringList seen;
        for (const char key : {'1', '2', '3'}) {
            QTest::keyClick(&mmss, key);
            seen << mmss.text();
        }
        QCOMPARE(seen, (QStringList{"1", "12", "01:23"}));
        // The rewritten text is longer than what was typed, so the cursor must be moved to the
        // end; otherwise the next digit would land in the middle.
        QCOMPARE(mmss.cursorPosition(), 5);

        QLineEdit hms;
        hms.setText(QStringLiteral("00:00:00"));
        applyInputRule(&hms, &hhMmSsInput);
        // The cursor goes behind the last digit, so that new digits push the zeros out on the
        // left: 00:00:00 with 1 and 3 typed becomes 00:00:13.
        hms.end(false);
        seen.clear();
        for (const char key : {'1', '3', '0'}) {
            QTest::keyClick(&hms, key);
            seen << hms.text();
        }
        QCOMPARE(seen, (QStringList{"00:00:01", "00:00:13", "00:01:30"}));
        // Starting from an empty field must lead to the same kind of text: four digits are padded
        // to 00:12:34.
        hms.clear();
        for (const char key : {'1', '2', '3', '4'})
            QTest::keyClick(&hms, key);
        QCOMPARE(hms.text(), QStringLiteral("00:12:34"));
        QCOMPARE(parseHhMmSs(hms.text()), std::optional<qint64>(754));
    }

    void hhMmSsReading_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("seconds"); // -1: not a time
        QTest::newRow("zero") << "00:00:00" << qint64(0);
        // Minutes may pass 59 here too: 75 * 60 = 4500 s.
        QTest::newRow("minutes past 59") << "00:75:00" << qint64(4500);
        QTest::newRow("hours") << "01:02:03" << qint64(3723);
        QTest::newRow("two parts") << "12:34" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
        // Stricter than mm:ss: one bad part makes the whole text no time, instead of counting as
        // 0.
        QTest::newRow("a letter") << "00:0a:00" << qint64(-1);
        // Ten nines exceed a 32-bit integer; such a part is refused, not held at a limit.
        QTest::newRow("too long a part") << "9999999999:00:00" << qint64(-1);
    }
    void hhMmSsReading()
    {
        QFETCH(QString, text);
        QFETCH(qint64, seconds);
        const std::optional<qint64> parsed = parseHhMmSs(text);
        // -1 is free to stand for "not a time", as the valid rows start at 0.
        QCOMPARE(parsed.value_or(-1), seconds);
        QCOMPARE(hhMmSsInput(QStringLiteral("1234567")), QStringLiteral("23:45:67"));
        QCOMPARE(hhMmSsInput(QString()), QString());
    }

    void defaultWindows_data()
    {
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<QStringList>("windows");
        // Half of 41 is 20.5 and the third window starts at 21, while a quarter, 10.25, starts at
        // 10: the starts are rounded to the nearest second.
        QTest::newRow("41 s") << qint64(41) << QStringList{"00:00", "00:10", "00:10", "00:20",
                                                           "00:21", "00:31", "00:31", "00:41"};
        QTest::newRow("600 s") << qint64(600) << QStringList{"00:00", "00:10", "02:30", "02:40",
                                                             "05:00", "05:10", "09:50", "10:00"};
        // For 8 s the starts are 0, 2 and 4, and the last would be 8 - 10 = -2, so it is held at
        // 0. The ends are held at 8.
        QTest::newRow("short video clamps to its length")
            << qint64(8)
            << QStringList{"00:00", "00:08", "00:02", "00:08", "00:04", "00:08", "00:00", "00:08"};
    }
    void defaultWindows()
    {
        QFETCH(qint64, duration);
        QFETCH(QStringList, windows);
        const PreviewTexts filled = defaultPreview(duration);
        QCOMPARE(QStringList(filled.begin(), filled.end()), windows);
    }

    void previewTotals_data()
    {
        QTest::addColumn<PreviewTexts>("windows");
        QTest::addColumn<QString>("message");
        QTest::addColumn<qint64>("total");
        // The four lengths are added up, and both limits are included: 20 and 50 pass, 19 and 51
        // are refused.
        QTest::newRow("10+10+0+0 is enough")
            << texts({"00:00", "00:10", "01:00", "01:10", "", "", "", ""}) << QString() << qint64(20);
        QTest::newRow("fifty exactly")
            << texts({"00:00", "00:25", "01:00", "01:25", "", "", "", ""}) << QString() << qint64(50);
        QTest::newRow("19 refused") << texts({"00:00", "00:19", "", "", "", "", "", ""}) << kTooShort
                                    << qint64(19);
        QTest::newRow("51 refused") << texts({"00:00", "00:51", "", "", "", "", "", ""}) << kTooLong
                                    << qint64(51);
        // The end "45" reads as 0, so the first window has no length and the second supplies the
        // 20 s.
        QTest::newRow("a text without a colon counts 0")
            << texts({"00:00", "45", "00:00", "00:20", "", "", "", ""}) << QString() << qint64(20);
        // Without the floor at zero the backwards window would bring 70 s down to 40.
        QTest::newRow("a backwards window does not lower the total")
            << texts({"00:00", "00:35", "00:00", "00:35", "01:00", "00:30", "", ""}) << kTooLong
            << qint64(70);
        // Running from 60 back to 30 counts as 0, not -30, and is reported as too short.
        QTest::newRow("a backwards window alone is no preview")
            << texts({"01:00", "00:30", "", "", "", "", "", ""}) << kTooShort << qint64(0);
    }
    void previewTotals()
    {
        QFETCH(PreviewTexts, windows);
        QFETCH(QString, message);
        QFETCH(qint64, total);
        const auto built = buildPreview(windows);
        QCOMPARE(messageOf(built), message);
        // Built by hand from the texts, because a refused row returns just a message and its total
        // could not be checked otherwise.
        PreviewSegments read;
        read.start1 = parseMmSs(windows[0]);
        read.end1 = parseMmSs(windows[1]);
        read.start2 = parseMmSs(windows[2]);
        read.end2 = parseMmSs(windows[3]);
        read.start3 = parseMmSs(windows[4]);
        read.end3 = parseMmSs(windows[5]);
        read.start4 = parseMmSs(windows[6]);
        read.end4 = parseMmSs(windows[7]);
        QCOMPARE(previewTotal(read), total);
        // std::get throws when the variant holds the other type, so the segments are read for
        // accepted rows alone.
        if (message.isEmpty())
            QVERIFY(std::get<PreviewSegments>(built) == read); // the values as read, unsorted
    }
};

Q_DECLARE_METATYPE(PreviewTexts)

TOVREL_REGISTER_TEST(VideoTimeTest);
#include "video_time_test.moc"
