/*
 * Pins the edge cases of small helpers for prices, layout widths, difficulty labels and dates,
 * mostly as tables. Qt Test runs a slot once for each row added by the slot of the same name
 * ending in _data, and QFETCH finds columns by name, so the names in both must match. Many slots
 * are named after the function they test, which is why the calls carry a leading ::, without which
 * the name would find the slot itself. The formatter, window width and centring tests also use
 * real widgets, built afresh in each run.
 */
#include "support/test_main.h"

#include "utils/activity_tile.h"
#include "utils/difficulty_label.h"
#include "utils/price_formatter.h"
#include "utils/responsive.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <limits>

class UtilitiesTest : public QObject {
    Q_OBJECT
private slots:
    void formatPrice_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("letters only") << "abc"
                                      << "";
        QTest::newRow("blanks only") << "   "
                                     << "";
        QTest::newRow("one digit") << "5"
                                   << "5";
        QTest::newRow("three digits") << "123"
                                      << "123";
        QTest::newRow("four digits") << "1000"
                                     << "1 000";
        QTest::newRow("six digits") << "100000"
                                    << "100 000";
        QTest::newRow("seven digits") << "1234567"
                                      << "1 234 567";
        QTest::newRow("with currency") << "12 500 so'm"
                                       << "12 500";
        // Grouping works on the text, in threes from the right, and not on a parsed number, which
        // would lose the zeros.
        QTest::newRow("leading zeros stay") << "0012"
                                            << "0 012";
        // The point goes but the digit behind it stays, so the result reads as ten times the
        // amount.
        QTest::newRow("point dropped") << "15000.0"
                                       << "150 000";
        // U+0663 is an Arabic-Indic three and U+00B2 a superscript two. QChar::isDigit() accepts
        // the first, so the filter has to be limited to 0 to 9.
        QTest::newRow("non-ASCII digits dropped") << QString::fromUtf8("1\u0663\u00B22") << "12";
    }
    void formatPrice()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(::formatPrice(input), expected);
    }

    void parsePrice_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<double>("expected");
        QTest::newRow("grouped") << "1 234" << 1234.0;
        QTest::newRow("empty") << "" << 0.0;
        // The whole text must be a number: the leading 12 is not used. The result 0 therefore
        // stands for unreadable text as well as for an empty one.
        QTest::newRow("letters") << "12a" << 0.0;
        QTest::newRow("decimal") << "12.5" << 12.5;
        // The input is made by formatPrice, so this row breaks if the two functions stop agreeing
        // on the separator.
        QTest::newRow("six digits formatted") << ::formatPrice("987654") << 987654.0;
        QTest::newRow("comma is not a point") << "1,5" << 0.0;
    }
    void parsePrice()
    {
        QFETCH(QString, input);
        QFETCH(double, expected);
        QCOMPARE(::parsePrice(input), expected);
    }

    void formatterEditStep_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("caret");
        // The typed column holds the whole field after the edit, not the key pressed. Here "1 000"
        // has lost its last zero, and the remaining digits 100 need no separator.
        QTest::newRow("last digit deleted") << "1 00"
                                            << "100" << 3;
        QTest::newRow("only digit deleted") << ""
                                            << "" << 0;
        QTest::newRow("letter into empty") << "a"
                                           << "" << 0;
        QTest::newRow("digit inserted in the middle") << "15 234"
                                                      << "15 234" << 6;
        QTest::newRow("inserted after first digit") << "15234"
                                                    << "15 234" << 6;
        QTest::newRow("pasted with junk") << "12a3,4"
                                          << "1 234" << 5;
    }
    void formatterEditStep()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, caret);
        // The edit comes in with its caret at 1, but the expected caret is the length of the new
        // text in each row: the formatter moves it to the end and does not keep its place.
        const auto value = PriceFormatter::formatEditUpdate({QStringLiteral("1 000"), 5}, {typed, 1});
        QCOMPARE(value.text, shown);
        QCOMPARE(value.caret, caret);
    }

    // The rule as a person meets it in a real field: typing, pasting and deleting.
    void formatterInLineEdit()
    {
        QLineEdit edit;
        // QLineEdit does not take ownership of a validator, so the field is passed as its parent
        // to have it deleted along with the field.
        edit.setValidator(new PriceFormatter(&edit));
        QTest::keyClicks(&edit, QStringLiteral("1234"));
        QCOMPARE(edit.text(), QStringLiteral("1 234"));
        QCOMPARE(edit.cursorPosition(), 5);
        // Typing 5 after the first digit gives "15 234" with the caret at 6, not 2. The Backspace
        // that follows therefore removes the final 4, and 1523 is grouped again as "1 523".
        edit.setCursorPosition(1);
        QTest::keyClick(&edit, Qt::Key_5);
        QCOMPARE(edit.text(), QStringLiteral("15 234"));
        QCOMPARE(edit.cursorPosition(), 6);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), QStringLiteral("1 523"));
        edit.clear();
        QTest::keyClicks(&edit, QStringLiteral("x"));
        QCOMPARE(edit.text(), QString());
        QCOMPARE(edit.cursorPosition(), 0);
    }

    void isDesktopWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("720") << 720.0 << true;
        QTest::newRow("719.9") << 719.9 << false;
        QTest::newRow("1280") << 1280.0 << true;
        QTest::newRow("0") << 0.0 << false;
        // Comparisons with NaN are false, so a test for at least 720 gives narrow, while a negated
        // test for less than 720 would give wide.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << false;
    }
    void isDesktopWidth()
    {
        QFETCH(double, width);
        QFETCH(bool, wide);
        QCOMPARE(::isDesktopWidth(width), wide);
    }

    void isDesktopWidthOfWindow()
    {
        QWidget window;
        auto *child = new QWidget(&window);
        window.resize(720, 400);
        // The child is never resized, so the answer has to come from the width of its window.
        QVERIFY(::isDesktopWidth(child));
        window.resize(719, 400);
        QVERIFY(!::isDesktopWidth(child));
    }

    void responsiveColumnCount_data()
    {
        QTest::addColumn<int>("maxColumns");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("cellWidth");
        QTest::addColumn<int>("expected");
        QTest::newRow("two fit") << 2 << 900.0 << 420.0 << 2;
        // 839 / 420 is about 1.998 and is cut down to 1; rounding would give two columns that do
        // not fit.
        QTest::newRow("one short of two") << 2 << 839.0 << 420.0 << 1;
        // 100 / 320 cuts down to 0, which is raised to 1 so that a grid has a column to lay out.
        QTest::newRow("never zero") << 3 << 100.0 << 320.0 << 1;
        QTest::newRow("capped") << 2 << 5000.0 << 420.0 << 2;
        QTest::newRow("exactly two cells") << 3 << 840.0 << 420.0 << 2;
        // The cap has to apply before the quotient becomes an int, since converting an infinite
        // double to int is undefined. The same holds for the zero cell width below, where 500 / 0
        // is infinite.
        QTest::newRow("infinite width") << 4 << std::numeric_limits<double>::infinity() << 100.0 << 4;
        QTest::newRow("zero cell width") << 3 << 500.0 << 0.0 << 3;
        QTest::newRow("NaN width") << 3 << std::numeric_limits<double>::quiet_NaN() << 100.0 << 1;
    }
    void responsiveColumnCount()
    {
        QFETCH(int, maxColumns);
        QFETCH(double, width);
        QFETCH(double, cellWidth);
        QFETCH(int, expected);
        QCOMPARE(::responsiveColumnCount(maxColumns, width, cellWidth), expected);
    }

    void responsiveCenter_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("padded");
        QTest::addColumn<QRect>("expected");
        QTest::newRow("narrow takes all") << 300 << false << QRect(0, 0, 300, 50);
        // The spare width is split evenly: (1000 - 480) / 2 = 260 on the left.
        QTest::newRow("wide is centred") << 1000 << false << QRect(260, 0, 480, 50);
        // The limit of 480 includes the padding: the child gets 480 - 10 - 10 = 460 and starts at
        // 260 + 10 = 270.
        QTest::newRow("padding inside the limit") << 1000 << true << QRect(270, 8, 460, 50);
    }
    void responsiveCenter()
    {
        QFETCH(int, width);
        QFETCH(bool, padded);
        QFETCH(QRect, expected);
        auto *child = new QWidget;
        child->setFixedHeight(50);
        ResponsiveCenter center(child, 480,
                                padded ? std::optional<QMargins>(QMargins(10, 8, 10, 8)) : std::nullopt);
        center.resize(width, 400);
        // A hidden widget gets its pending resize and layout when shown, so the child's geometry
        // is read after this.
        center.show();
        QCOMPARE(child->geometry(), expected);
        // QRect::bottom() is top + height - 1, hence the + 1. With padding that is 57 + 1 + 8 =
        // 66, without it 49 + 1 = 50.
        QCOMPARE(center.heightForWidth(width), expected.bottom() + 1 + (padded ? 8 : 0));
    }

    void difficultyLabel_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("expected");
        QTest::newRow("1") << 1 << "Eng oson";
        QTest::newRow("2") << 2 << "Oson";
        QTest::newRow("3") << 3 << "O'rtacha";
        QTest::newRow("4") << 4 << "Qiyin";
        QTest::newRow("5") << 5 << "Eng qiyin";
        // Levels outside 1 to 5 give an empty text and are not moved to the nearest label.
        QTest::newRow("0") << 0 << "";
        QTest::newRow("6") << 6 << "";
        QTest::newRow("negative") << -1 << "";
    }
    void difficultyLabel()
    {
        QFETCH(int, level);
        QFETCH(QString, expected);
        QCOMPARE(::difficultyLabel(level), expected);
    }

    void formatDate_data()
    {
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("padding") << QDateTime(QDate(2026, 3, 5), QTime(9, 7)) << "05.03.2026 | 09:07";
        // Seconds are dropped, not rounded; rounding 23:59:59 up would move the text into the next
        // year.
        QTest::newRow("year end") << QDateTime(QDate(2025, 12, 31), QTime(23, 59, 59))
                                  << "31.12.2025 | 23:59";
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << "01.01.2026 | 00:00";
        // The value's own fields are printed with no change to local time, which east of UTC could
        // turn 22:30 into the next day.
        QTest::newRow("UTC fields as they are")
            << QDateTime(QDate(2026, 6, 1), QTime(22, 30), Qt::UTC) << "01.06.2026 | 22:30";
        // Day, month, hour and minute are padded to two digits, but the year is not padded to
        // four: 999 does not become 0999.
        QTest::newRow("short year unpadded")
            << QDateTime(QDate(999, 2, 3), QTime(4, 5)) << "03.02.999 | 04:05";
    }
    void formatDate()
    {
        QFETCH(QDateTime, value);
        QFETCH(QString, expected);
        QCOMPARE(::formatDate(value), expected);
    }
};

TOVREL_REGISTER_TEST(UtilitiesTest);
#include "utilities_test.moc"
