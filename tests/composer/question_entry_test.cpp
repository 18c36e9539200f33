// The question entry: the rules it loads by, its checks and the saved form it gives.
#include "support/test_main.h"

#include "screens/tests/question_entry.h"

#include <QTemporaryDir>

namespace {

// Builds a question as the store would return it. Indexes and marks are passed through unchecked,
// so a row can ask for index 9 with five answers. The difficulty is always 3, which
// storedQuestionsOpen compares.
Question questionEntryStored(QuestionType type, const QStringList &answers, qint64 correct = 0,
                             bool multi = false, QList<qint64> marks = {})
{
    Question q;
    q.id = QStringLiteral("s1");
    q.text = QStringLiteral("Savol");
    q.type = type;
    for (int i = 0; i < answers.size(); ++i)
        q.answers.append(Answer{QStringLiteral("a%1").arg(i), answers.at(i), {}, {}});
    q.correctIndex = correct;
    q.multiChoice = multi;
    q.correctIndexes = marks;
    q.difficulty = 3;
    return q;
}

// Gives n distinct texts. The letters start over after ten, and the running number keeps the texts
// apart: item 10 has the letter of item 0 but ends in 10.
QStringList letters(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out.append(QuestionEntry::letters().at(i % 10) + QString::number(i));
    return out;
}

// A filled single-choice entry with variants A to D.
std::unique_ptr<QuestionEntry> filled(const QString &id = QStringLiteral("q1"))
{
    // The variants read 3, 4, 5 and 6. The correct index is left at its default, which passes the
    // checks, as the row "valid" shows. Tests start from this entry and spoil one thing at a time.
    auto e = std::make_unique<QuestionEntry>(id);
    e->questionCtrl->setText(QStringLiteral("2+2?"));
    for (int i = 0; i < 4; ++i)
        e->variantCtrls[i]->setText(QString::number(i + 3));
    e->difficulty = 2;
    return e;
}

// Fills the empty slots within the count and leaves existing texts alone, so that validate() does
// not stop at an empty variant before the check a test is after.
void fillVariants(QuestionEntry &e)
{
    for (int i = 0; i < e.variantCount; ++i)
        if (e.variantCtrls[i]->text().isEmpty())
            e.variantCtrls[i]->setText(QuestionEntry::letters().at(i));
}

} // namespace

// Works on entries directly, without a screen. An entry has ten variant slots, of which the first
// variantCount are in use. Text in a slot beyond the count may stay there, but it is neither
// checked nor saved, and many of these tests turn on that difference.
class QuestionEntryTest : public QObject {
    Q_OBJECT
private slots:
    void validationOrder_data()
    {
        // A small list of steps applied from left to right to a filled entry, parted by
        // semicolons. Each step is "key" or "key=value"; an empty string changes nothing.
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("requireDifficulty");
        QTest::addColumn<QString>("message");
        QTest::newRow("valid") << "" << true << "";
        QTest::newRow("blank question") << "question=   " << true << "Savol matni bo'sh bo'lmasin";
        // Two things are wrong at once, and the variant's message comes first.
        QTest::newRow("empty C before missing difficulty")
            << "C=;difficulty=0" << true << "C varianti bo'sh bo'lmasin";
        // The picture counts as soon as it is set. Its path is one the test never creates, so the
        // check does not depend on reading the file.
        QTest::newRow("image stands for text") << "C=;imageC" << true << "";
        // Switching to multiple choice does not carry over the single-choice mark; the list of
        // marks starts empty.
        QTest::newRow("multi without marks") << "multi" << true << "Kamida bitta to'g'ri javobni tanlang";
        // Four variants are in use, so valid marks run from 0 to 3. Mark 5 is stored by the toggle
        // but counts as no answer.
        QTest::newRow("multi mark beyond count")
            << "multi;mark=5" << true << "Kamida bitta to'g'ri javobni tanlang";
        QTest::newRow("multi mark in use") << "multi;mark=1" << true << "";
        // The four variants are filled, yet in written mode just the written answer is asked for.
        QTest::newRow("written without answer") << "written" << true << "To'g'ri javob yozilmagan";
        QTest::newRow("written ignores empty variants") << "written;C=;answer=4" << true << "";
        QTest::newRow("difficulty last") << "difficulty=0" << true << "Savol qiyinlik darajasini belgilang";
        QTest::newRow("difficulty not asked") << "difficulty=0" << false << "";
        // A count of 3 means slots 0 to 2 are checked. D is slot 3, so its empty text does no
        // harm.
        QTest::newRow("slot beyond count unchecked") << "count=3;D=" << true << "";
    }
    void validationOrder()
    {
        QFETCH(QString, change);
        QFETCH(bool, requireDifficulty);
        QFETCH(QString, message);
        auto e = filled();
        for (const QString &step : change.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // The key is the part before the first equals sign and the value is all that follows.
            // A step without a sign, such as "multi", gets an empty value, and the blanks in
            // "question=   " are kept.
            const QString key = step.section(QLatin1Char('='), 0, 0);
            const QString value = step.section(QLatin1Char('='), 1);
            // A key of one character names a variant, and its position among the letters gives the
            // slot. The letter must exist: indexOf would give -1 for another one and the access
            // would leave the slots.
            if (key == QLatin1String("question"))
                e->questionCtrl->setText(value);
            else if (key.size() == 1)
                e->variantCtrls[QuestionEntry::letters().indexOf(key)]->setText(value);
            else if (key == QLatin1String("imageC"))
                e->variantImages[2] = EntryImage::file(QStringLiteral("/nowhere.png"));
            else if (key == QLatin1String("multi"))
                e->setMode(true, true);
            else if (key == QLatin1String("mark"))
                e->toggleCorrect(value.toInt());
            else if (key == QLatin1String("written"))
                e->setMode(false, false);
            else if (key == QLatin1String("answer"))
                e->writtenAnswerCtrl->setText(value);
            else if (key == QLatin1String("difficulty"))
                e->difficulty = value.toInt();
            else if (key == QLatin1String("count"))
                e->variantCount = value.toInt();
        }
        // validate() returns no value when the entry is in order, which is turned into the empty
        // message of the table.
        QCOMPARE(e->validate(requireDifficulty).value_or(QString()), message);
    }

    void builtQuestions()
    {
        // Written answer: one answer "_a0", no marks, whatever the hidden variants hold.
        auto written = filled(QStringLiteral("q3"));
        written->setMode(false, false);
        written->writtenAnswerCtrl->setText(QStringLiteral("  4 "));
        // Marks left over from another mode are planted directly, to show that toQuestion() leaves
        // them out.
        written->correctIndexes = {1, 2};
        Question w = written->toQuestion();
        QCOMPARE(w.type, QuestionType::writtenAnswer);
        QCOMPARE(w.answers.size(), 1);
        // An answer's id is the entry's id, "_a" and the position of the answer.
        QCOMPARE(w.answers.first().id, QStringLiteral("q3_a0"));
        QCOMPARE(w.answers.first().text, QStringLiteral("4"));
        QCOMPARE(w.correctIndex, 0);
        QVERIFY(w.correctIndexes.isEmpty());
        QVERIFY(!w.multiChoice);
        QCOMPARE(w.difficulty, 2);

        // Multiple choice: marks ascending, marks beyond the count left out, slots beyond it too.
        auto multi = filled(QStringLiteral("q4"));
        multi->setMode(true, true);
        multi->variantCtrls[5]->setText(QStringLiteral("hidden"));
        // The toggles come as 3, 1 and 7 with four variants in use. Mark 7 is dropped and the rest
        // sorted, which gives {1, 3}.
        multi->toggleCorrect(3);
        multi->toggleCorrect(1);
        multi->toggleCorrect(7);
        Question m = multi->toQuestion();
        QCOMPARE(m.type, QuestionType::textVariants);
        QVERIFY(m.multiChoice);
        QCOMPARE(m.correctIndexes, (QList<qint64>{1, 3}));
        QCOMPARE(m.answers.size(), 4);
        QCOMPARE(m.answers.at(2).id, QStringLiteral("q4_a2"));

        // Single choice: no mark list, the index kept within the count, texts trimmed.
        auto single = filled(QStringLiteral("q5"));
        single->variantCtrls[1]->setText(QStringLiteral("  4  "));
        single->correctIndex = 1;
        // A leftover mark list that single choice must ignore; the index alone decides.
        single->correctIndexes = {2};
        Question s = single->toQuestion();
        QVERIFY(!s.multiChoice);
        QVERIFY(s.correctIndexes.isEmpty());
        QCOMPARE(s.correctIndex, 1);
        QCOMPARE(s.answers.at(1).text, QStringLiteral("4"));
        // The entry was never given a ball, so 1.0 is what a question gets by default.
        QCOMPARE(s.ball, 1.0);
    }

    // Rules for the mark when a variant goes: a mark above the removed slot moves down by one, a
    // mark below it stays. A removed single-choice mark falls back to slot 0, while a removed
    // multiple-choice mark just leaves the list.
    void removingVariants_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("correct");
        QTest::addColumn<QList<int>>("marks");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("correctAfter");
        QTest::addColumn<QList<int>>("marksAfter");
        // Mark 5 lies above removed slot 4 and becomes 4.
        QTest::newRow("single, E out, F marked") << false << 6 << 5 << QList<int>{} << 4 << 4 << QList<int>{};
        // The marked variant itself goes, so the first variant takes the mark.
        QTest::newRow("single, marked E out") << false << 6 << 4 << QList<int>{} << 4 << 0 << QList<int>{};
        // A stored question may have more than six: the mark must follow its text.
        QTest::newRow("single, before the mark") << false << 8 << 6 << QList<int>{} << 4 << 5 << QList<int>{};
        QTest::newRow("single, after the mark") << false << 8 << 2 << QList<int>{} << 6 << 2 << QList<int>{};
        // With slot 3 removed, mark 2 stays, 4 becomes 3 and 7 becomes 6.
        QTest::newRow("multi, D out of nine")
            << true << 9 << 0 << QList<int>{2, 4, 7} << 3 << 0 << QList<int>{2, 3, 6};
        // Mark 2 is the removed slot and disappears; mark 4 becomes 3.
        QTest::newRow("multi, marked one out")
            << true << 5 << 0 << QList<int>{2, 4} << 2 << 0 << QList<int>{3};
    }
    void removingVariants()
    {
        QFETCH(bool, multi);
        QFETCH(int, count);
        QFETCH(int, correct);
        QFETCH(QList<int>, marks);
        QFETCH(int, removed);
        QFETCH(int, correctAfter);
        QFETCH(QList<int>, marksAfter);
        QuestionEntry e(QStringLiteral("q1"));
        // The fields are set directly and not through setMode(), because a switch to single choice
        // lowers the count to six and the rows with eight variants would lose two.
        e.multiChoice = multi;
        e.variantCount = count;
        for (int i = 0; i < count; ++i) {
            // Every slot gets its own letter and its own picture, so the loop below can tell where
            // each came from and that the two moved together.
            e.variantCtrls[i]->setText(QuestionEntry::letters().at(i));
            e.variantImages[i] = EntryImage::stored(QStringLiteral("img") + QString::number(i));
        }
        e.correctIndex = correct;
        e.correctIndexes = marks;
        // Taken before the removal, because the texts move between slots. The multiple-choice rows
        // are compared by their marks instead.
        const QString markedText = multi ? QString() : e.variantCtrls[correct]->text();
        e.removeVariant(removed);
        QCOMPARE(e.variantCount, count - 1);
        QCOMPARE(e.correctIndex, correctAfter);
        QCOMPARE(e.correctIndexes, marksAfter);
        for (int i = 0; i < count - 1; ++i) {
            // Slots below the removed one keep their content and the rest take that of the next
            // slot: with 4 removed, slot 4 now holds what 5 held.
            const int source = i < removed ? i : i + 1;
            QCOMPARE(e.variantCtrls[i]->text(), QuestionEntry::letters().at(source));
            QCOMPARE(e.variantImages[i]->base64, QStringLiteral("img") + QString::number(source));
        }
        // The slot that became free must be emptied, or raising the count again would bring back a
        // second copy of the last variant.
        QVERIFY(e.variantCtrls[count - 1]->text().isEmpty());
        QVERIFY(!e.variantImages[count - 1]);
        // When the marked variant was removed there is no text left for the mark to follow.
        if (!multi && correct != removed)
            QCOMPARE(e.variantCtrls[e.correctIndex]->text(), markedText);
    }

    void modeSwitchesKeepTextsAndMarks()
    {
        QuestionEntry e(QStringLiteral("q1"));
        e.setMode(true, true);
        e.variantCount = 8;
        for (int i = 0; i < 8; ++i)
            e.variantCtrls[i]->setText(QuestionEntry::letters().at(i));
        // Toggled as 6 and then 1, and the entry keeps that order, as compared below. Sorting
        // happens in toQuestion().
        e.toggleCorrect(6);
        e.toggleCorrect(1);
        e.correctIndex = 2;
        // Single choice entered from another mode is limited to six variants, so the count drops
        // from 8 to 6. The texts in slots 6 and 7 stay where they are.
        e.setMode(true, false);
        QCOMPARE(e.variantCount, 6);
        e.setMode(false, false);
        QVERIFY(!e.hasVariants);
        // Returning to multiple choice does not bring back the old count of eight; the hidden
        // texts reappear when the count is raised.
        e.setMode(true, true);
        QCOMPARE(e.variantCount, 6);
        e.variantCount += 1;
        QCOMPARE(e.variantCtrls[6]->text(), QStringLiteral("G"));
        QCOMPARE(e.correctIndexes, (QList<int>{6, 1}));
        QCOMPARE(e.correctIndex, 2);
        // Two multiple-choice variants stay two in single choice.
        QuestionEntry two(QStringLiteral("q2"));
        two.setMode(true, true);
        two.variantCount = 2;
        two.setMode(true, false);
        QCOMPARE(two.variantCount, 2);
        QuestionEntry one(QStringLiteral("q3"));
        // Multiple choice needs at least two variants, so a count of one is raised to two.
        one.variantCount = 1;
        one.setMode(true, true);
        QCOMPARE(one.variantCount, 2);
    }

    // Lowering the count below the single-choice mark clears it; a tap on the mode in force
    // changes nothing.
    void aLoweredCountClearsTheMarkItHides_data()
    {
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("correct");
        QTest::addColumn<int>("markAfter");
        // H is slot 7. After the count falls to six, the slots in use end at 5, so the mark is
        // cleared and not moved to a neighbour.
        QTest::newRow("mark on H of eight") << 8 << 7 << int(QuestionEntry::kNoMark);
        QTest::newRow("mark on G of ten") << 10 << 6 << int(QuestionEntry::kNoMark);
        // F is slot 5, the last one still in use, and keeps its mark.
        QTest::newRow("mark on F of eight") << 8 << 5 << 5;
        // Five variants lie under the limit of six, so neither count nor mark changes.
        QTest::newRow("mark on C of five") << 5 << 2 << 2;
    }
    void aLoweredCountClearsTheMarkItHides()
    {
        QFETCH(int, answers);
        QFETCH(int, correct);
        QFETCH(int, markAfter);
        auto e = QuestionEntry::fromQuestion(
            questionEntryStored(QuestionType::textVariants, letters(answers), correct), QStringLiteral("q1"));
        QCOMPARE(e->variantCount, std::max(answers, 4));
        // The entry is already in single choice, so this call must not apply the limit: eight
        // variants stay eight.
        e->setMode(true, false);
        QCOMPARE(e->variantCount, std::max(answers, 4));
        QCOMPARE(e->correctIndex, correct);
        QVERIFY(!e->validate(true));
        // Going to multiple choice and back is a real change of mode, and now the limit applies:
        // eight become six, five stay five.
        e->setMode(true, true);
        e->setMode(true, false);
        QCOMPARE(e->variantCount, std::min(std::max(answers, 4), 6));
        QCOMPARE(e->correctIndex, markAfter);
        if (markAfter == QuestionEntry::kNoMark) {
            QCOMPARE(e->validate(true).value_or(QString()),
                     QStringLiteral("Kamida bitta to'g'ri javobni tanlang"));
            // With no mark, even the first variant is not taken as correct.
            QVERIFY(!e->isCorrect(0));
            // In single choice a toggle sets the mark, which makes the entry valid again for the
            // check after this block.
            e->toggleCorrect(3);
        }
        QVERIFY(!e->validate(true));
        // Through the written mode and back nothing is lowered.
        const int mark = e->correctIndex;
        e->setMode(false, false);
        e->setMode(true, false);
        QCOMPARE(e->correctIndex, mark);
    }

    void duplicateIsIndependent()
    {
        auto source = filled();
        source->questionImage = EntryImage::file(QStringLiteral("/pictures/a.png"));
        source->timeEnabled = true;
        source->timeSeconds = -1;
        source->customTimeCtrl->setText(QStringLiteral("90"));
        source->setMode(true, true);
        source->toggleCorrect(1);
        auto copy = QuestionEntry::duplicateOf(*source, QStringLiteral("q9"));
        QCOMPARE(copy->id, QStringLiteral("q9"));
        QCOMPARE(copy->questionImage, source->questionImage);
        QCOMPARE(copy->customTimeCtrl->text(), QStringLiteral("90"));
        QCOMPARE(copy->difficulty, 2);
        // The copy is changed in its marks, a text and its picture. If the two entries shared a
        // text control or a list, the comparisons of the source below would fail.
        copy->toggleCorrect(2);
        copy->variantCtrls[0]->setText(QStringLiteral("changed"));
        copy->questionImage.reset();
        QCOMPARE(source->correctIndexes, QList<int>{1});
        QCOMPARE(source->variantCtrls[0]->text(), QStringLiteral("3"));
        QVERIFY(source->questionImage);
    }

    void snapshotRoundTrip()
    {
        auto source = filled();
        source->setMode(true, true);
        source->variantCount = 7;
        // Marks are set out of order, and a count above six is used, so that a snapshot which
        // sorted the marks or applied the single-choice limit would show.
        source->toggleCorrect(5);
        source->toggleCorrect(0);
        source->timeEnabled = true;
        source->timeSeconds = 120;
        source->variantImages[1] = EntryImage::stored(QStringLiteral("QUJD"));
        auto back = QuestionEntry::fromSnapshot(source->toSnapshot(), QStringLiteral("q2"));
        // Compares snapshot with snapshot, so a field that toSnapshot() leaves out goes unnoticed
        // here; a new field needs a check of its own. The ids differ while the snapshots are
        // equal, so the id is not part of them.
        QCOMPARE(back->toSnapshot(), source->toSnapshot());
        QCOMPARE(back->id, QStringLiteral("q2"));
    }

    void storedQuestionsOpen_data()
    {
        QTest::addColumn<Question>("question");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("correct");
        QTest::addColumn<QList<int>>("marks");
        // Counts the stored answers that did not fit the ten slots.
        QTest::addColumn<int>("dropped");
        // Fewer than four answers still open with four slots, the last two of them empty.
        QTest::newRow("two answers") << questionEntryStored(QuestionType::textVariants, letters(2), 1) << 4
                                     << 1 << QList<int>{} << 0;
        // Index 9 lies beyond five answers and is brought back to the last one, 4.
        QTest::newRow("index beyond answers")
            << questionEntryStored(QuestionType::textVariants, letters(5), 9) << 5 << 4 << QList<int>{} << 0;
        // With no answers there is nothing to point at, so index 3 becomes 0 although four empty
        // slots are shown.
        QTest::newRow("no answers") << questionEntryStored(QuestionType::textVariants, {}, 3) << 4 << 0
                                    << QList<int>{} << 0;
        // Beyond a mode's own limit, every answer that fits the ten slots stays.
        QTest::newRow("eight single")
            << questionEntryStored(QuestionType::textVariants, letters(8), 7) << 8 << 7 << QList<int>{} << 0;
        // Ten of the twelve answers are kept. Mark 11 belonged to a dropped answer and goes with
        // it, leaving 1 and 9.
        QTest::newRow("twelve multi")
            << questionEntryStored(QuestionType::textVariants, letters(12), 0, true, {1, 11, 9}) << 10 << 0
            << QList<int>{1, 9} << 2;
        // The mark on 11 is brought back to the last kept slot, 9, and is not cleared.
        QTest::newRow("twelve single") << questionEntryStored(QuestionType::textVariants, letters(12), 11)
                                       << 10 << 9 << QList<int>{} << 2;
        QTest::newRow("written") << questionEntryStored(QuestionType::writtenAnswer, {QStringLiteral("42")})
                                 << 4 << 0 << QList<int>{} << 0;
    }
    void storedQuestionsOpen()
    {
        QFETCH(Question, question);
        QFETCH(int, count);
        QFETCH(int, correct);
        QFETCH(QList<int>, marks);
        QFETCH(int, dropped);
        auto e = QuestionEntry::fromQuestion(question, QStringLiteral("q1"));
        QCOMPARE(e->variantCount, count);
        QCOMPARE(e->correctIndex, correct);
        QCOMPARE(e->correctIndexes, marks);
        QCOMPARE(e->droppedAnswers, dropped);
        QCOMPARE(e->difficulty, 3);
        if (question.type == QuestionType::writtenAnswer) {
            QVERIFY(!e->hasVariants);
            QCOMPARE(e->writtenAnswerCtrl->text(), QStringLiteral("42"));
        } else {
            // Saved again, every kept answer and mark comes back.
            const Question again = e->toQuestion();
            // Slots that were added to reach four are saved as well: two stored answers come back
            // as four.
            QCOMPARE(again.answers.size(), count);
            for (int i = 0; i < std::min(10, int(question.answers.size())); ++i)
                QCOMPARE(again.answers.at(i).text, question.answers.at(i).text);
            // The numbers are those of the "twelve multi" row; another multiple-choice row would
            // need its own expectation here.
            if (question.multiChoice)
                QCOMPARE(again.correctIndexes, (QList<qint64>{1, 9}));
        }
    }

    void storedImagesComeBackUnchanged()
    {
        // The pictures pass through the entry, a snapshot, a second entry and toQuestion(). The
        // stored text itself is compared, so encoding it anew in another form would fail.
        Question q = questionEntryStored(QuestionType::textVariants, letters(4), 2);
        q.imageBase64 = QStringLiteral("iVBORw0KGgo=");
        q.answers[1].imageBase64 = QStringLiteral("R0lGODlh");
        auto e = QuestionEntry::fromQuestion(q, QStringLiteral("q1"));
        auto reopened = QuestionEntry::fromSnapshot(e->toSnapshot(), QStringLiteral("q1"));
        const Question again = reopened->toQuestion();
        QCOMPARE(again.imageBase64, q.imageBase64);
        QCOMPARE(again.answers.at(1).imageBase64, q.answers.at(1).imageBase64);
        QVERIFY(again.answers.at(0).imageBase64.isEmpty());
    }

    void pickedFilesAreReadWhenBuilt()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("p.png"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first byte lies outside ASCII, so handling the content as text on the way would
        // damage it and the comparison below would notice.
        file.write("\x89PNG-bytes");
        file.close();
        auto e = filled();
        e->questionImage = EntryImage::file(path);
        // This file is never created. toQuestion() must still give a question and not fail on it.
        e->variantImages[3] = EntryImage::file(folder.filePath(QStringLiteral("gone.png")));
        const Question q = e->toQuestion();
        QCOMPARE(QByteArray::fromBase64(q.imageBase64.toLatin1()), QByteArray("\x89PNG-bytes"));
        // A file deleted since it was picked saves an empty picture.
        QVERIFY(q.answers.at(3).imageBase64.isEmpty());
    }

    void importedQuestionsOpen()
    {
        // The import carries more than an entry takes over: eight variants, multiple-choice marks
        // and a picture. The checks below tell what is kept and what is left behind.
        ImportedQuestion eight;
        eight.questionText = QStringLiteral("Q");
        eight.variants = letters(8);
        eight.correctIndex = 7;
        eight.multiChoice = true;
        eight.correctIndexes = {1, 2};
        eight.imageBase64 = QStringLiteral("AAAA");
        eight.difficulty = 4;
        auto e = QuestionEntry::fromImported(eight, QStringLiteral("q1"));
        // An import is limited to six variants, unlike a stored question, which keeps up to ten.
        QCOMPARE(e->variantCount, 6);
        // H is not among the six slots: no neighbour takes its mark, the check asks for one.
        QCOMPARE(e->correctIndex, QuestionEntry::kNoMark);
        fillVariants(*e);
        QCOMPARE(e->validate(true).value_or(QString()),
                 QStringLiteral("Kamida bitta to'g'ri javobni tanlang"));
        // The way through a snapshot applies the same rule for the mark as the direct one.
        QCOMPARE(QuestionEntry::snapshotOfImported(eight).correctIndex, QuestionEntry::kNoMark);
        ImportedQuestion withinSix = eight;
        // Slot 4 is among the six that are kept, so the mark stays in both ways.
        withinSix.correctIndex = 4;
        QCOMPARE(QuestionEntry::fromImported(withinSix, QStringLiteral("q4"))->correctIndex, 4);
        QCOMPARE(QuestionEntry::snapshotOfImported(withinSix).correctIndex, 4);
        ImportedQuestion pastItsVariants = eight;
        // Index 9 never matched one of the three variants, so it is brought back to the last, 2.
        // This differs from the case above, where the index was valid and its variant was cut off.
        pastItsVariants.variants = letters(3);
        pastItsVariants.correctIndex = 9;
        QCOMPARE(QuestionEntry::fromImported(pastItsVariants, QStringLiteral("q5"))->correctIndex, 2);
        // An import always opens here as single choice without marks or picture, although the
        // question had all three.
        QVERIFY(!e->multiChoice);
        QVERIFY(e->correctIndexes.isEmpty());
        QVERIFY(!e->questionImage);
        QCOMPARE(e->difficulty, 4);
        const QSnapshot s = QuestionEntry::snapshotOfImported(eight);
        QCOMPARE(s.variantTexts.size(), 6);
        // The two ways differ in this: fromImported() keeps the difficulty of 4, while the
        // snapshot leaves it at 0, the value for which validate() asks for a difficulty.
        QCOMPARE(s.difficulty, 0);

        ImportedQuestion written;
        written.hasVariants = false;
        written.writtenAnswer = QStringLiteral("H2O");
        auto w = QuestionEntry::fromImported(written, QStringLiteral("q2"));
        QVERIFY(!w->hasVariants);
        QCOMPARE(w->writtenAnswerCtrl->text(), QStringLiteral("H2O"));
        // A written question still has four variant slots ready for a change of mode.
        QCOMPARE(w->variantCount, 4);
        QVERIFY(QuestionEntry::snapshotOfImported(written).writtenAnswer == QStringLiteral("H2O"));
    }
};

TOVREL_REGISTER_TEST(QuestionEntryTest);
#include "question_entry_test.moc"
