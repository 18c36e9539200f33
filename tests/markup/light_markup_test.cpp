/*
 * Checks the conversion between light markup and text that carries a format mask for each
 * character, and the handling of delta JSON, the other form a stored text can have. Most tests are
 * tables: a slot ending in _data fills the rows and the slot of the same name runs once for each.
 * Reading and writing are first pinned by examples, then tied together by a random round trip. A
 * change to the separator or marker rules therefore has to be made in both the reader and the
 * writer.
 */
#include "support/test_main.h"

#include "utils/light_markup.h"
#include "utils/rich_delta.h"

#include <QRandomGenerator>

namespace {

// Spans as "text" with ":b", ":i", ":u" for their formats, joined by "|".
QString describe(const QList<MarkupSpan> &spans)
{
    // Flattens the spans so that a row can state its result as one string: plain "a " before bold
    // italic "b" becomes "a |b:bi".
    QStringList parts;
    for (const MarkupSpan &span : spans) {
        QString part = span.text;
        // A plain span gets no colon, so a colon followed by letters marks a formatted one. The
        // letters come in the fixed order b, i, u.
        if (span.bold || span.italic || span.underline) {
            part += u':';
            if (span.bold)
                part += u'b';
            if (span.italic)
                part += u'i';
            if (span.underline)
                part += u'u';
        }
        parts.append(part);
    }
    return parts.join(u'|');
}

} // namespace

class LightMarkupTest : public QObject {
    Q_OBJECT
private slots:
    void readsMarkup_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QString>("spans");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("italic between digits") << "2*3*4"
                                               << "2|3:i|4";
        // A marker without a partner is text, and the result stays one span.
        QTest::newRow("lone bold marker") << "a**b"
                                          << "a**b";
        QTest::newRow("lone underline marker") << "__x"
                                               << "__x";
        // The inner italic keeps the bold around it, so b carries both formats and the bold goes
        // on after it.
        QTest::newRow("italic inside bold") << "**a *b* c**"
                                            << "a :b|b:bi| c:b";
        QTest::newRow("italic inside bold, words") << "**one *two* three**"
                                                   << "one :b|two:bi| three:b";
        QTest::newRow("bold then plain") << "**Salom** dunyo"
                                         << "Salom:b| dunyo";
        QTest::newRow("bold and italic at once") << "***ab***"
                                                 << "ab:bi";
        QTest::newRow("bold inside italic") << "*a**b**c*"
                                            << "a:i|b:bi|c:i";
        // The three stars open both formats; the pair after a closes only the bold, which leaves b
        // italic.
        QTest::newRow("bold italic then italic") << "***a**b*"
                                                 << "a:bi|b:i";
        QTest::newRow("three levels") << "**a*b__c__*d**"
                                      << "a:b|b:bi|c:biu|d:b";
        // Three stars in a row that do two jobs: the first two close the bold, the third opens the
        // italic.
        QTest::newRow("bold then italic, touching") << "**ab***cd*"
                                                    << "ab:b|cd:i";
        QTest::newRow("underline inside bold") << "**ab__cd__**"
                                               << "ab:b|cd:bu";
        QTest::newRow("bracket text") << "[1] Kirish"
                                      << "[1] Kirish";
        // A line break does not end a format.
        QTest::newRow("across lines") << "*a\nb*"
                                      << "a\nb:i";
        QTest::newRow("a lone star between") << "a * b"
                                             << "a * b";
        // Two pairs of stars with nothing between them format no text, so all four are kept.
        QTest::newRow("stars without text between") << "a****b"
                                                    << "a****b";
        // The underscores have no partner inside the italic, so they are its text.
        QTest::newRow("empty italic around underline marks") << "*__*"
                                                             << "__:i";
        // Only one star closes, so it pairs with the nearest of the three and the other two stay
        // as text.
        QTest::newRow("bold of the triple lost") << "***a*"
                                                 << "**|a:i";
        QTest::newRow("identifier underlined") << "__init__"
                                               << "init:u";
        // Written before underscores were separated: still the text as typed.
        QTest::newRow("stored snake case") << "snake___case__"
                                           << "snake___case__";
        QTest::newRow("blank to fill in") << "Javob: ____ ."
                                          << "Javob: ____ .";
        // U+200B between an underscore and a marker keeps the two apart, and the reader drops it:
        // the result has "snake_" without the separator.
        QTest::newRow("separated underscore before a marker") << "snake_\u200B__case__"
                                                              << "snake_|case:u";
        QTest::newRow("separated underscore after a marker") << "__a__\u200B_"
                                                             << "a:u|_";
        QTest::newRow("separator kept away from underscores") << "a\u200Bb"
                                                              << "a\u200Bb";
    }

    void readsMarkup()
    {
        QFETCH(QString, markup);
        QFETCH(QString, spans);
        QCOMPARE(describe(readLightMarkup(markup)), spans);
        // Whatever is read, the characters of the text are kept or are markers.
        const MarkedText marked = readMarkedText(markup);
        // One mask for each character is what the writer and the round trip rely on.
        QCOMPARE(marked.masks.size(), marked.text.size());
    }

    void writesMarkup_data()
    {
        QTest::addColumn<QString>("text");
        // One number for each character, the sum of 1 for bold, 2 for italic and 4 for underline;
        // 3 is bold italic and 7 is all three.
        QTest::addColumn<QList<int>>("masks");
        QTest::addColumn<QString>("markup");
        QTest::newRow("plain") << "Salom" << QList<int>{0, 0, 0, 0, 0} << "Salom";
        QTest::newRow("bold word") << "Salom dunyo" << QList<int>{1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}
                                   << "**Salom** dunyo";
        QTest::newRow("bold then italic") << "abcd" << QList<int>{1, 1, 2, 2} << "**ab***cd*";
        // Going from 1 to 5 only adds the underline, so the bold stays open across both runs and
        // is closed last.
        QTest::newRow("bold then bold underlined") << "abcd" << QList<int>{1, 1, 5, 5} << "**ab__cd__**";
        QTest::newRow("bold and italic") << "ab" << QList<int>{3, 3} << "***ab***";
        QTest::newRow("all three") << "a" << QList<int>{7} << "***__a__***";
        // Characters past the end of the masks count as plain.
        QTest::newRow("masks short of the text") << "abc" << QList<int>{1} << "**a**bc";
        // Without the separator the three underscores in a row could not be told apart, and the
        // text would not read back.
        QTest::newRow("underscore before an underlined run")
            << "snake_case" << QList<int>{0, 0, 0, 0, 0, 0, 4, 4, 4, 4} << "snake_\u200B__case__";
        QTest::newRow("underscore after an underlined run") << "a_" << QList<int>{4, 0} << "__a__\u200B_";
        QTest::newRow("underlined underscore first") << "_a" << QList<int>{4, 4} << "__\u200B_a__";
        // Two typed underscores would look like a marker, so the writer splits them even where
        // nothing is formatted.
        QTest::newRow("two plain underscores") << "a__b" << QList<int>{0, 0, 0, 0} << "a_\u200B_b";
        // No separator here: the marker is made of stars and can't be confused with the
        // underscore.
        QTest::newRow("underscore by a bold run") << "a_b" << QList<int>{1, 0, 0} << "**a**_b";
        QTest::newRow("empty") << "" << QList<int>{} << "";
    }

    void writesMarkup()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, masks);
        QFETCH(QString, markup);
        QCOMPARE(writeLightMarkup(text, masks), markup);
    }

    // Reading what was written gives the same text and formats, for any text without asterisks.
    void readingInvertsWriting()
    {
        // A fixed seed gives the same texts in each run, so a failure can be repeated.
        QRandomGenerator random(20261215);
        // Underscores, and the invisible separator the writer puts between them, among the rest.
        const QString alphabet = QStringLiteral("abc xyz\n[]2;-__\u200B");
        for (int round = 0; round < 20000; ++round) {
            // The upper bound is excluded: lengths run from 0 to 17, and the empty text is among
            // them.
            const int length = random.bounded(0, 18);
            QString text;
            QList<int> masks;
            int mask = 0;
            for (int i = 0; i < length; ++i) {
                // The underscore stands twice in the alphabet and so comes up twice as often,
                // which makes the difficult neighbours frequent.
                text += alphabet[random.bounded(int(alphabet.size()))];
                // Runs of a format, as a teacher makes them, and single characters between.
                if (random.bounded(3) == 0)
                    mask = random.bounded(8);
                // The mask carries over from the character before unless it was drawn anew, from 0
                // to 7, so each combination of formats can occur.
                masks.append(mask);
            }
            const QString markup = writeLightMarkup(text, masks);
            const MarkedText read = readMarkedText(markup);
            if (read.text != text || read.masks != masks) {
                // Printed before QFAIL, which leaves the function; the markup shows whether the
                // writer or the reader went wrong.
                qWarning() << "text" << text << "masks" << masks << "markup" << markup << "read" << read.text
                           << read.masks;
                QFAIL("the markup did not read back as written");
            }
        }
    }

    void tellsDeltaFromMarkup_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("delta");
        QTest::newRow("delta") << R"([{"insert":"Salom\n"}])" << true;
        // Blanks and line breaks before the bracket are allowed.
        QTest::newRow("delta after blanks") << "  \n[{\"insert\":\"a\"}]" << true;
        // Any valid JSON array counts, even one without operations; its text is then empty, as the
        // last row of readsTheTextOfADelta_data shows.
        QTest::newRow("array of numbers") << "[2, 5]" << true;
        // Begins like an array but does not parse as JSON, so a maths interval typed by hand
        // remains markup.
        QTest::newRow("interval, no JSON") << "[2; 5)" << false;
        QTest::newRow("bracket heading") << "[1] Kirish" << false;
        QTest::newRow("object") << R"({"insert":"a"})" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("markup") << "**a**" << false;
    }

    void tellsDeltaFromMarkup()
    {
        QFETCH(QString, value);
        QFETCH(bool, delta);
        QCOMPARE(isDeltaJson(value), delta);
    }

    void readsTheTextOfADelta_data()
    {
        QTest::addColumn<QString>("delta");
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << R"([{"insert":"Salom\n"}])"
                                  << "Salom";
        // The line break inside the text becomes a blank and the one at the end is dropped; the
        // bold attribute leaves no trace.
        QTest::newRow("bold run and lines")
            << R"([{"insert":"Bir"},{"insert":"ikki","attributes":{"bold":true}},{"insert":"\nuch\n"}])"
            << "Birikki uch";
        // An insert that is an object has no text and is skipped. The blank before it is then at
        // the end and is trimmed too.
        QTest::newRow("formula dropped")
            << R"([{"insert":"x = "},{"insert":{"formula":"\\frac{1}{2}"}},{"insert":"\n"}])"
            << "x =";
        // Two layers of escapes: C++ turns \\\" into \", which JSON then reads as a quote. The tab
        // stays a tab, unlike a line break.
        QTest::newRow("escapes decoded") << "[{\"insert\":\"\\\"tirnoq\\\" \\\\ \\u00e9\\t!\\n\"}]"
                                         << "\"tirnoq\" \\ \u00e9\t!";
        QTest::newRow("no operations") << "[2, 5]"
                                       << "";
    }

    void readsTheTextOfADelta()
    {
        QFETCH(QString, delta);
        QFETCH(QString, text);
        QCOMPARE(deltaInsertText(delta), text);
    }
};

TOVREL_REGISTER_TEST(LightMarkupTest);
#include "light_markup_test.moc"
