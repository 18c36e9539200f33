// The print options dialog on the composer: the order of its checks and their texts, where the
// error shows and what clears it, the stepper's bounds, the group's pupils as the variants and
// the warnings before printing.
#include "print_support.h"
#include "support/test_main.h"

#include "screens/courses/paper/page_layout.h"
#include "screens/jurnal/guruh_card.h"
#include "widgets/animated_difficulty_stars.h"
#include "widgets/form_controls.h"

using namespace printtest;
using namespace printoptions;

namespace {

// A label that is missing or hidden reads as an empty text, so one comparison checks both wording
// and visibility. isVisibleTo asks about the label relative to its layer, whatever the state of
// the window around it.
QString shownText(const StudentCountDialog *dialog, const char *name)
{
    auto *label = dialog->layer()->findChild<QLabel *>(QString::fromLatin1(name));
    return label && label->isVisibleTo(dialog->layer()) ? label->text() : QString();
}

// The type defaults to a button, the most frequent use; other widgets are named in the call, as in
// part<QLineEdit>. A wrong name or type gives null.
template <typename W = QAbstractButton> W *part(const StudentCountDialog *dialog, const char *name)
{
    return dialog->layer()->findChild<W *>(QString::fromLatin1(name));
}

// Sends a real mouse click to the star's widget, so the widget's own input handling is tested
// together with the dialog.
void tapStar(const StudentCountDialog *dialog, int star)
{
    QTest::mouseClick(part<AnimatedDifficultyStars>(dialog, "printStars")->starWidget(star), Qt::LeftButton);
}

} // namespace

class PrintOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void validation_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("groupSize"); // -1: no group
        QTest::addColumn<QString>("smart"); // empty: selection off
        QTest::addColumn<int>("star");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("variants");

        QTest::newRow("empty count") << 10 << "" << -1 << "" << 0 << kCountError << 0;
        QTest::newRow("0") << 10 << "0" << -1 << "" << 0 << kCountError << 0;
        // The field takes two digits: the third key of "100" is dropped, which leaves 10 variants
        // and no error.
        QTest::newRow("100 cannot be typed: 10") << 10 << "100" << -1 << "" << 0 << "" << 10;
        QTest::newRow("99") << 10 << "99" << -1 << "" << 0 << "" << 99;
        // With a group of 3 chosen, the typed 5 is ignored and there is one variant for each
        // pupil.
        QTest::newRow("a group outweighs the typed count") << 10 << "5" << 3 << "" << 0 << "" << 3;
        QTest::newRow("a group without pupils") << 10 << "" << 0 << "" << 0 << kNoPupilError << 0;
        // This row and the next mark the limit: 900 pupils pass and 901 are refused. The two-digit
        // field cannot reach it, only a group can.
        QTest::newRow("900 pupils") << 10 << "" << 900 << "" << 0 << "" << 900;
        QTest::newRow("901 pupils") << 10 << "" << 901 << "" << 0 << kTooManyError << 0;
        // Both the count and the star are missing here; the count's error has to win, which fixes
        // the order of the checks.
        QTest::newRow("the count is checked before the selection")
            << 10 << "" << -1 << "4" << 0 << kCountError << 0;
        QTest::newRow("selection without a star") << 10 << "5" << -1 << "4" << 0 << kNoStarError << 0;
        // A selection must leave out at least one question, so with 10 questions the highest count
        // is 9, the number named in the error.
        QTest::newRow("selection of all 10") << 10 << "5" << -1 << "10" << 3 << smartCountError(9) << 0;
        QTest::newRow("selection of 0") << 10 << "5" << -1 << "0" << 3 << smartCountError(9) << 0;
        QTest::newRow("selection of 9 at level 2") << 10 << "5" << -1 << "9" << 2 << "" << 5;
    }
    void validation()
    {
        QFETCH(int, questions);
        QFETCH(QString, typed);
        QFETCH(int, groupSize);
        QFETCH(QString, smart);
        QFETCH(int, star);
        QFETCH(QString, error);
        QFETCH(int, variants);

        Composer c;
        // The dialog is made directly and not through the composer's save, so the number of
        // questions is simply the row's value and nothing has to be imported.
        auto *dialog = new StudentCountDialog(c.screen, questions, QString());
        QVERIFY(dialog);
        QPointer<ModalLayer> layer = dialog->layer();
        // The task is started here and awaited only after the dialog has been operated; awaiting
        // it at once would block before the button could be pressed.
        Task<std::optional<PdfSettings>> result = dialog->exec();
        typeInto(part<QLineEdit>(dialog, "printCount"), typed);
        // 0 is a chosen group without pupils, which has its own error; only -1 skips the choice.
        if (groupSize >= 0)
            dialog->chooseGroup(group(groupSize));
        if (!smart.isEmpty()) {
            part(dialog, "smartSwitch")->click();
            typeInto(part<QLineEdit>(dialog, "smartCount"), smart);
            // Star 0 means that none is tapped, leaving the level unset for the row that expects
            // the missing-star error.
            if (star > 0)
                tapStar(dialog, star);
        }
        part(dialog, "printOk")->click();
        // After an error the dialog stays open for correction. Closing its layer then ends the
        // task without settings, which is how the caller learns that nothing is to be printed.
        if (!error.isEmpty()) {
            QVERIFY(layer && !layer->isClosed());
            QCOMPARE(dialog->error(), std::optional<QString>(error));
            QCOMPARE(shownText(dialog, "printCountError"), error);
            // Above the button too, but only while the selection is shown.
            QCOMPARE(shownText(dialog, "printErrorAbove"), smart.isEmpty() ? QString() : error);
            layer->close();
            QVERIFY(!await(std::move(result)));
            return;
        }
        const std::optional<PdfSettings> settings = await(std::move(result));
        QVERIFY(settings);
        QCOMPARE(settings->studentCount, variants);
        QCOMPARE(settings->guruhId.has_value(), groupSize >= 0);
        if (groupSize >= 0) {
            QCOMPARE(settings->studentIds->size(), groupSize);
            QCOMPARE(settings->studentIds->value(0), QStringLiteral("p1"));
            // Choosing the group filled the blank name.
            QCOMPARE(settings->name, QStringLiteral("9-A"));
        } else {
            // With neither a typed name nor a group, the name is made from the number of variants.
            QCOMPARE(settings->name, defaultName(variants));
        }
        QCOMPARE(settings->smartCount.has_value(), !smart.isEmpty());
        if (!smart.isEmpty()) {
            // The selection is returned as typed and the level as tapped; with the switch off the
            // count must be absent altogether, not 0.
            QCOMPARE(*settings->smartCount, smart.toInt());
            QCOMPARE(*settings->preferredDifficulty, star);
        }
    }

    // A star, the switch or a group clears the error; typing leaves it.
    void errorClearing()
    {
        Composer c;
        auto *dialog = new StudentCountDialog(c.screen, 4, QString());
        QVERIFY(dialog);
        Task<std::optional<PdfSettings>> result = dialog->exec();
        QAbstractButton *ok = part(dialog, "printOk");
        ok->click();
        QCOMPARE(dialog->error(), std::optional<QString>(kCountError));
        // The count is valid from here on, yet the old error stays until another control clears it
        // or the button checks again.
        typeInto(part<QLineEdit>(dialog, "printCount"), QStringLiteral("7"));
        QTest::keyClicks(part<QLineEdit>(dialog, "printName"), QStringLiteral("Kimyo"));
        QCOMPARE(dialog->error(), std::optional<QString>(kCountError));
        part(dialog, "smartSwitch")->click();
        QVERIFY(!dialog->error());
        // The count of 7 passes now, so the check moves on to the selection. Its count is still
        // empty and no star is tapped; the count's error comes first, with 4 - 1 = 3 as the limit.
        ok->click();
        QCOMPARE(dialog->error(), std::optional<QString>(smartCountError(3)));
        tapStar(dialog, 4);
        QVERIFY(!dialog->error());
        QCOMPARE(shownText(dialog, "printLevelName"), QStringLiteral("Qiyin"));
        // The star cleared the message but not its cause: the selection's count is still empty, so
        // pressing the button brings an error back for the group to clear.
        ok->click();
        QVERIFY(dialog->error());
        dialog->chooseGroup(group(2, QStringLiteral("10-B")));
        QVERIFY(!dialog->error());
        // A name already typed stays; the count field is off while a group is chosen.
        QCOMPARE(part<QLineEdit>(dialog, "printName")->text(), QStringLiteral("Kimyo"));
        QVERIFY(!part<QLineEdit>(dialog, "printCount")->isEnabled());
        QCOMPARE(shownText(dialog, "printGroupText"), QStringLiteral("10-B — 2 ta o'quvchi"));
        // Closing the layer ends the task with no settings, even though a group and a name had
        // been filled in.
        dialog->layer()->close();
        QVERIFY(!await(std::move(result)));
    }

    // The stepper keeps to 1..questionCount − 1 and writes past what the keyboard may type.
    void stepper()
    {
        Composer c;
        auto *dialog = new StudentCountDialog(c.screen, 10, QString());
        QVERIFY(dialog);
        Task<std::optional<PdfSettings>> result = dialog->exec();
        part(dialog, "smartSwitch")->click();
        auto *count = part<QLineEdit>(dialog, "smartCount");
        // The first step down gives 1 and the second stays there: a selection of no questions is
        // not reachable with the buttons.
        part(dialog, "smartMinus")->click();
        QCOMPARE(count->text(), QStringLiteral("1"));
        part(dialog, "smartMinus")->click();
        QCOMPARE(count->text(), QStringLiteral("1"));
        // Twelve steps up from 1 would reach 13; the stepper stops at 9, one less than the 10
        // questions.
        for (int i = 0; i < 12; ++i)
            part(dialog, "smartPlus")->click();
        QCOMPARE(count->text(), QStringLiteral("9"));
        // The letter is not accepted, so only "5" arrives, and the next step counts on from the
        // typed value.
        typeInto(count, QStringLiteral("x5"));
        QCOMPARE(count->text(), QStringLiteral("5"));
        part(dialog, "smartPlus")->click();
        QCOMPARE(count->text(), QStringLiteral("6"));
        dialog->layer()->close();
        await(std::move(result));
    }

    // One question leaves the selection off; the dialog still confirms, with the chip chosen.
    void singleQuestion()
    {
        Composer c;
        auto *dialog = new StudentCountDialog(c.screen, 1, QString());
        QVERIFY(dialog);
        Task<std::optional<PdfSettings>> result = dialog->exec();
        // With one question the range 1 to questionCount - 1 is empty, so there is no valid count
        // to offer.
        QVERIFY(!part(dialog, "smartSwitch")->isEnabled());
        // The setter has to refuse as well, since a call from code does not pass through the
        // disabled switch.
        dialog->setSmartOn(true);
        QVERIFY(!dialog->smartOn());
        part(dialog, "sheets4")->click();
        typeInto(part<QLineEdit>(dialog, "printCount"), QStringLiteral("30"));
        // Return in the count field confirms the dialog just as the button does, so no click is
        // needed before awaiting the result.
        QTest::keyClick(part<QLineEdit>(dialog, "printCount"), Qt::Key_Return);
        const std::optional<PdfSettings> settings = await(std::move(result));
        QVERIFY(settings);
        QCOMPARE(settings->name, QStringLiteral("Test (30 ta o'quvchi)"));
        QCOMPARE(settings->sheetsPerPage, 4);
        QVERIFY(!settings->smartCount && !settings->preferredDifficulty);
    }

    // The group tile opens the journal's picker; its pupils come back as the variants.
    void pickerGroup()
    {
        // The backend serves a journal with one class of two pupils, so the real picker screen is
        // exercised and not a group handed in by the test.
        Composer c([](FakeBackend &backend) {
            using Json = nlohmann::ordered_json;
            Json data{{"createdAt", "2026-03-05T09:00:00.000"}};
            data["students"] = Json::array();
            for (const char *id : {"s1", "s2"})
                data["students"].push_back({{"id", id},
                                            {"userCode", ""},
                                            {"firstName", id},
                                            {"lastName", "X"},
                                            {"joinedAt", "2026-01-01T10:00:00.000"},
                                            {"isOffline", false}});
            Json row{{"id", "g7"}, {"type", "journal_class"}, {"title", "7-V"}};
            row["data"] = data;
            backend.onJson("GET", "/contents/my/journal", 200, Json::array({row}));
        });
        auto *dialog = new StudentCountDialog(c.screen, 3, QString());
        Task<std::optional<PdfSettings>> result = dialog->exec();
        part(dialog, "printGroupTile")->click();
        GuruhStudentPickerScreen *picker = nullptr;
        // The picker being on top is not enough: its cards appear only after the journal has been
        // answered, and clicking earlier would find none.
        QVERIFY(shell::waitUntil([&] {
            picker = qobject_cast<GuruhStudentPickerScreen *>(Navigator::app()->top());
            return picker && !picker->guruhCards().isEmpty();
        }));
        // The picker is not hidden under the dialog.
        QVERIFY(!dialog->layer()->isVisible());
        picker->guruhCards().first()->click();
        QVERIFY(shell::waitUntil([&] { return picker->pupilTiles().size() == 2; }));
        picker->toggleAll();
        picker->confirm();
        // The dialog was hidden while the picker was open and must come back by itself, with the
        // group already filled in.
        QVERIFY(shell::waitUntil([&] { return dialog->layer()->isVisible(); }));
        QCOMPARE(part<QLineEdit>(dialog, "printName")->text(), QStringLiteral("7-V"));
        part(dialog, "printOk")->click();
        const std::optional<PdfSettings> settings = await(std::move(result));
        QVERIFY(settings);
        QCOMPARE(settings->studentCount, 2);
        QCOMPARE(settings->guruhId, std::optional<QString>(QStringLiteral("g7")));
        // The ids come back in the order the journal served them, and the count of 2 follows from
        // the group, since no count was typed.
        QCOMPARE(settings->studentIds, std::optional<QStringList>(QStringList{"s1", "s2"}));
    }

    // Past 120 questions or 10 options, and every question taller than a page, are named before
    // printing; the teacher may still print.
    void warnings()
    {
        QList<QuestionData> questions;
        // 121 questions is one past the limit. Their text is kept to one letter so that no
        // question is too tall and only the number can cause the warning.
        for (int i = 0; i < 121; ++i) {
            QuestionData q;
            q.id = QStringLiteral("q_%1").arg(i);
            q.number = i + 1;
            q.text = QStringLiteral("S");
            q.variants = {"a", "b"};
            questions.append(q);
        }
        QCOMPARE(printWarning(questions, {}, PaperLayoutSettings()), kSheetLimitWarning);
        QList<QuestionData> wide = questions.mid(0, 3);
        // Three questions are far below the limit on their number, so the 11 options of the second
        // alone must raise the same warning.
        wide[1].variants = QStringList(11, QStringLiteral("x"));
        QCOMPARE(printWarning(wide, {}, PaperLayoutSettings()), kSheetLimitWarning);
        QList<QuestionData> tall = questions.mid(0, 3);
        // 400 repeats of a 21-character phrase joined by spaces make 8799 characters, more than a
        // page holds. It is the third question, hence "3-savol" in the text.
        tall[2].text = QStringList(400, QStringLiteral("Juda uzun savol matni")).join(QLatin1Char(' '));
        QCOMPARE(printWarning(tall, {}, PaperLayoutSettings()),
                 QStringLiteral("3-savol bir betga sig'maydi"));
        // The same three questions unchanged give no warning, which shows that the cases above
        // come from the one field each of them alters.
        QVERIFY(printWarning(questions.mid(0, 3), {}, PaperLayoutSettings()).isEmpty());

        Composer c;
        QList<ImportedQuestion> imported = several(2);
        // The same long text goes through the import as the third question, so the dialog must
        // show the warning the direct call gave.
        imported.append(choice(tall[2].text, {"a", "b"}, 0));
        c.import(imported);
        StudentCountDialog *dialog = c.openDialog();
        QVERIFY(dialog);
        QCOMPARE(shownText(dialog, "printWarning"), QStringLiteral("3-savol bir betga sig'maydi"));
        QVERIFY(part(dialog, "printOk")->isEnabled());
        part(dialog, "printClose")->click();
        QVERIFY(shell::waitUntil([&] { return !c.layer(QStringLiteral("printOptionsDialog")); }));
        // Leaving the dialog by its close button must not start a run.
        QVERIFY(!c.screen->isGenerating());
    }
};

TOVREL_REGISTER_TEST(PrintOptionsTest);
#include "print_options_test.moc"
