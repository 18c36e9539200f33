// The paper-test composer in the whole application against the fake backend: the import, the
// pages' editing on screen (delete, pictures, zoom and pan) and its dialogs.
#include "shell/shell_support.h"
#include "support/animation_clock.h"
#include "support/await.h"
#include "support/test_main.h"

#include "screens/courses/paper/test_toplam_yozish_screen.h"
#include "screens/tests/test_import_screen.h"
#include "state/profil_state.h"
#include "theme/animation.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QVariantAnimation>
#include <QWheelEvent>

using namespace papercomposer;

namespace {

// A plain one-colour picture; the tests use only its size. Its width over height is what they
// expect as the stored aspect, for example 300 × 100 for 3.0.
QString pngBase64(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(QColor(0x33, 0x66, 0x99));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

// The defaults mark the second option as correct. Passing an empty option list keeps that index,
// which lets the import test check that it is dropped for a written question.
ImportedQuestion composerScreenChoice(const QString &text,
                                      QStringList options = {QStringLiteral("A"), QStringLiteral("B")})
{
    ImportedQuestion q;
    q.questionText = text;
    q.variants = options;
    q.correctIndex = 1;
    q.difficulty = 3;
    return q;
}

// Texts count from 1, while the composer gives its ids from q_0, so the text ending in 1 belongs
// to q_0 in a fresh composer.
QList<ImportedQuestion> several(int count, const QString &prefix)
{
    QList<ImportedQuestion> list;
    for (int i = 0; i < count; ++i)
        list.append(composerScreenChoice(prefix + QString::number(i + 1)));
    return list;
}

// The kit's animation clock with one animation always running. The animation timer then never
// restarts (a restart counts the clock's whole time so far into the first step), and it never
// waits out pauses on a timer of its own, as it does while only pauses run.
struct SteppedClock {
    // Tests create this ahead of the ComposerFixture, so the clock is in place before the screen
    // starts any timer and is destroyed after it.
    SteppedClock()
    {
        keepAlive.setStartValue(0.0);
        keepAlive.setEndValue(1.0);
        keepAlive.setDuration(1000);
        // A loop count of -1 repeats without end, so advancing the clock by any amount leaves this
        // animation running.
        keepAlive.setLoopCount(-1);
        keepAlive.start();
    }
    void advance(int milliseconds) { clock.advance(milliseconds); }
    // Declared before keepAlive, so the clock exists when the animation starts and is destroyed
    // after it.
    TestAnimationClock clock;
    QVariantAnimation keepAlive;
};

struct ComposerFixture {
    // Routes let a test change the fake backend's answers for this application, as the
    // nameless-teacher test does.
    explicit ComposerFixture(QSize size = QSize(1280, 900),
                             const std::function<void(FakeBackend &)> &routes = {})
        : app(QStringLiteral("token-1"), size, std::nullopt, std::nullopt, routes)
    {
        // Turned off before the screen is pushed, so later checks see final states and not a
        // transition half way. The setting outlives the fixture, which is why the destructor turns
        // it on again.
        setAnimationsEnabled(false);
        // The main view has to be up first, because the composer is pushed on the application's
        // navigator.
        app.waitForMain();
        screen = new TestToplamYozishScreen;
        Navigator::app()->push(screen);
        // Tests press at fixed points and read boxes in preview coordinates, so they must not
        // start before the preview has its real width. 900 leaves room for the 850 wide page.
        shell::waitUntil(
            [this] { return screen && screen->isVisible() && screen->preview()->width() > 900; });
        QCoreApplication::processEvents();
    }
    ~ComposerFixture() { setAnimationsEnabled(true); }

    // Waits for the whole import and checks that no question was lost. A failing QCOMPARE leaves
    // only this helper; the calling test runs on.
    void import(const QList<ImportedQuestion> &questions)
    {
        const int before = int(screen->questions().size());
        await(screen->importQuestions(questions));
        QCOMPARE(int(screen->questions().size()), before + int(questions.size()));
    }
    // A dialog that is closing can still be found among the window's children, so closed layers
    // are passed over. Null means none is open, which the tests poll for in both directions.
    ModalLayer *layer(const QString &name) const
    {
        for (ModalLayer *found : app.window->findChildren<ModalLayer *>(name))
            if (!found->isClosed())
                return found;
        return nullptr;
    }
    // Empty while no bar is visible, so a test can poll this until the expected message appears.
    QString snack() const
    {
        for (QLabel *bar : app.window->findChildren<QLabel *>(QStringLiteral("snackBar")))
            if (bar->isVisible())
                return bar->text();
        return QString();
    }
    // Gives entries such as 2:q_5, number first. One comparison then covers the order, the
    // renumbering after a deletion and the ids that must not change.
    QStringList numbersAndIds() const
    {
        QStringList list;
        for (const QuestionData &q : screen->questions())
            list.append(QString::number(q.number) + QLatin1Char(':') + q.id);
        return list;
    }
    // The new name is polled for because it need not be there when updateProfile returns. Trimming
    // keeps the expected name right when one of the parts is empty.
    void setProfileName(const QString &first, const QString &last)
    {
        ProfilState *profil = screen->bound<ProfilState>();
        QVERIFY(profil);
        profil->updateProfile(false, first, last);
        QTRY_COMPARE(profil->fullName(), (first + QLatin1Char(' ') + last).trimmed());
    }
    PaperPreview *preview() const { return screen->preview(); }

    shell::ShellApp app;
    // A QPointer, because some tests close the composer; it turns null when the screen is
    // destroyed instead of dangling.
    QPointer<TestToplamYozishScreen> screen;
};

// Sends the event straight to the widget at its centre and returns after it was handled, so
// callers can check at once. A delta of 120 is one notch away from the user.
void wheel(QWidget *target, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// Goes through key events, not setText, so the field's typing handlers run for each character.
// Typing an empty text would send no key at all and leave the old content, hence the Backspace on
// the selection.
void typeOver(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// The share of pixels in `area` of a grab that are not white.
int inkedPixels(const QImage &image, const QRect &area)
{
    // The result is a number of pixels, so two results compare only for areas of the same size.
    // The area must lie inside the image.
    int inked = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, so both loops
    // include them.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 250)
                ++inked;
    return inked;
}

} // namespace

// Each slot run builds its own ComposerFixture, so ids start at q_0 again and no questions or
// dialogs carry over.
class ComposerScreenTest : public QObject {
    Q_OBJECT
private slots:
    // Numbers follow the count, ids the last id ever given; a choice question without options is
    // a written one; a picture that cannot be read leaves its question without one and the rest go on.
    void importsQuestions()
    {
        ComposerFixture c;
        c.import(several(5, QStringLiteral("Savol ")));
        c.screen->deleteQuestion(QStringLiteral("q_1"));
        c.screen->deleteQuestion(QStringLiteral("q_3"));
        // Deleting closes the gaps in the numbers but leaves the ids alone, so the third question
        // is still q_4.
        QCOMPARE(c.numbersAndIds(), (QStringList{"1:q_0", "2:q_2", "3:q_4"}));
        c.import(several(2, QStringLiteral("Yangi ")));
        // Three questions remain, yet the next id is q_5 and not q_3. Reusing an id would let a
        // picture key or a text block's anchor point at the wrong question.
        QCOMPARE(c.numbersAndIds(), (QStringList{"1:q_0", "2:q_2", "3:q_4", "4:q_5", "5:q_6"}));
        c.import(several(3, QStringLiteral("Yana ")));
        QCOMPARE(c.numbersAndIds().mid(5), (QStringList{"6:q_7", "7:q_8", "8:q_9"}));

        // Carries several-answer data and, from the helper, a correct index of 1. All of it must
        // be gone once the question turns out to have no options.
        ImportedQuestion written = composerScreenChoice(QStringLiteral("Yozma"), {});
        written.writtenAnswer = QStringLiteral("42");
        written.multiChoice = true;
        written.correctIndexes = {0};
        // One unreadable question picture and one unreadable option picture sit beside a readable
        // one, so a failure must stay with its own slot.
        ImportedQuestion bad = composerScreenChoice(QStringLiteral("Buzuq rasm"));
        bad.imageBase64 = QStringLiteral("@@not base64@@");
        bad.variantImages = {QStringLiteral("AAAA"), pngBase64(40, 20)};
        ImportedQuestion good = composerScreenChoice(QStringLiteral("Rasmli"), {"1/2", "3/4", "5/6"});
        good.imageBase64 = pngBase64(300, 100);
        good.multiChoice = true;
        good.correctIndexes = {0, 2};
        // Eight questions are in place by now, 5 - 2 + 2 + 3, so these three land at indexes 8, 9
        // and 10.
        c.import({written, bad, good});
        const QList<QuestionData> &all = c.screen->questions();
        const QuestionData &w = all.at(8);
        QVERIFY(!w.isChoice);
        QCOMPARE(w.correctIndex, -1);
        QVERIFY(w.correctIndexes.empty());
        QVERIFY(!w.multiChoice);
        // The written answer is the one part of the import that a question without options keeps
        // as its key.
        QCOMPARE(w.writtenAnswer, std::optional<QString>(QStringLiteral("42")));
        QVERIFY(w.variants.isEmpty() && w.variantImages.isEmpty());
        const QuestionData &b = all.at(9);
        QVERIFY(!b.imageBytes);
        // Without a picture the aspect stays at the neutral 1.0 and not at zero, which would break
        // a division by it.
        QCOMPARE(b.imageAspect, 1.0);
        QCOMPARE(b.variantImages.size(), 2);
        // The failed picture leaves an empty slot, so the second picture stays at index 1 with its
        // own aspect of 40 / 20 = 2.0.
        QVERIFY(!b.variantImages.at(0));
        QVERIFY(b.variantImages.at(1));
        QCOMPARE(b.variantImageAspects.at(1), 2.0);
        // No width means automatic size; there is one entry for each option whether or not its
        // picture was read.
        QCOMPARE(b.variantImageWidthsMm, (QList<std::optional<double>>{std::nullopt, std::nullopt}));
        const QuestionData &g = all.at(10);
        QCOMPARE(g.number, 11);
        QVERIFY(g.imageBytes);
        QCOMPARE(g.imageAspect, 3.0);
        QCOMPARE(g.correctIndexes, (std::set<int>{0, 2}));
        // The options came without pictures, yet the list still has one slot for each of the
        // three.
        QCOMPARE(g.variantImages.size(), 3);
        QCOMPARE(g.difficulty, 3);
    }

    // An import whose pictures are still being read when the composer closes adds nothing and
    // does not crash.
    void importAfterCloseChangesNothing()
    {
        ComposerFixture c;
        QList<ImportedQuestion> list = several(3, QStringLiteral("Kech "));
        // Larger pictures than elsewhere, to give the reading some work while the composer closes.
        for (ImportedQuestion &q : list)
            q.imageBase64 = pngBase64(800, 600);
        QPointer<TestToplamYozishScreen> screen = c.screen;
        // The task is kept and awaited only after the screen is popped, so the closing falls
        // between the call and its end.
        Task<> importing = screen->importQuestions(list);
        Navigator::app()->popScreen(screen);
        await(std::move(importing));
        // Either outcome is accepted: the screen is already destroyed, or it still exists and took
        // none of the questions.
        QVERIFY(!screen || screen->questions().isEmpty());
    }

    // The tool opens the import over the composer; leaving it changes nothing.
    void importToolOpensTheImport()
    {
        ComposerFixture c;
        c.screen->findChild<QAbstractButton *>(QStringLiteral("importTool"))->click();
        TestImportScreen *import = nullptr;
        // Polls until the navigator's top screen is an import screen and keeps the pointer for the
        // checks below. The inner parentheses hold the assignment together inside the macro.
        QTRY_VERIFY((import = qobject_cast<TestImportScreen *>(Navigator::app()->top())));
        QCOMPARE(import->activeSource(), ImportSourceType::kurslar);
        import->goBack();
        // Waits for the composer itself to be on top again, and not for a new one in its place.
        QTRY_COMPARE(Navigator::app()->top(), c.screen.data());
        QVERIFY(c.screen->questions().isEmpty());
    }

    // Hover shows the delete button only after 500 ms; leaving hides it; its press deletes the
    // item, renumbers, and clears the picture selection.
    void hoverDeletes()
    {
        SteppedClock clock;
        ComposerFixture c;
        c.import(several(4, QStringLiteral("Savol ")));
        // The selection is only a key, so it can be set although this question has no picture.
        // Deleting q_1 later must clear it.
        c.screen->selectImage(QStringLiteral("q_1#q"));
        const QRectF second = *c.preview()->itemBox(QStringLiteral("q_1"));
        QTest::mouseMove(c.preview(), second.center().toPoint());
        QTRY_COMPARE(c.preview()->hoveredItem(), QStringLiteral("q_1"));
        // 450 of the 500 ms have passed, so the button must still be hidden.
        clock.advance(450);
        QVERIFY(!c.preview()->deleteButton()->isVisible());
        // A point near the preview's corner, outside the items, which ends the hover.
        QTest::mouseMove(c.preview(), QPoint(2, 2));
        QTRY_VERIFY(c.preview()->hoveredItem().isEmpty());
        QTest::mouseMove(c.preview(), second.center().toPoint());
        // The second hover starts from zero. If the first 450 ms still counted, the button would
        // show now, at 900 in total.
        clock.advance(450);
        QVERIFY(!c.preview()->deleteButton()->isVisible());
        // Brings the second hover to 550 ms, past the limit.
        clock.advance(100);
        QTRY_VERIFY(c.preview()->deleteButton()->isVisible());
        QCOMPARE(c.preview()->deleteShownFor(), QStringLiteral("q_1"));
        // The circle reaches 8 beyond the item's top right corner.
        const QRect dot = c.preview()->deleteButton()->geometry();
        QVERIFY(qAbs(dot.center().x() - (second.right() + 8 - 10)) <= 1);
        QVERIFY(qAbs(dot.center().y() - (second.top() - 8 + 10)) <= 1);
        c.preview()->deleteButton()->click();
        // The two later questions move up one number and keep their ids.
        QCOMPARE(c.numbersAndIds(), (QStringList{"1:q_0", "2:q_2", "3:q_3"}));
        QVERIFY(!c.screen->selectedImageKey());
        QVERIFY(!c.preview()->deleteButton()->isVisible());

        // Text blocks go through the same hover and delete path as questions. This one stands
        // before question 1, and removing it must leave the three questions alone.
        c.screen->addTextBlock(QStringLiteral("I BO'LIM"), 1, 14);
        const QRectF block = *c.preview()->itemBox(QStringLiteral("txt_0"));
        QTest::mouseMove(c.preview(), block.center().toPoint());
        clock.advance(520);
        QTRY_VERIFY(c.preview()->deleteButton()->isVisible());
        c.preview()->deleteButton()->click();
        QVERIFY(c.screen->textBlocks().isEmpty());
        QCOMPARE(c.screen->questions().size(), 3);
    }

    // A closed composer's pending hover and badge timers change nothing.
    void timersAfterCloseChangeNothing()
    {
        SteppedClock clock;
        ComposerFixture c;
        c.import(several(1, QStringLiteral("Savol ")));
        // Starts the 500 ms wait for the delete button; the zoom below starts the badge's 2 s.
        // Both are still pending when the screen is popped.
        QTest::mouseMove(c.preview(), c.preview()->itemBox(QStringLiteral("q_0"))->center().toPoint());
        QTRY_VERIFY(!c.preview()->hoveredItem().isEmpty());
        c.screen->zoomBy(1.2);
        QVERIFY(c.screen->zoomBadgeVisible());
        QPointer<TestToplamYozishScreen> screen = c.screen;
        Navigator::app()->popScreen(screen);
        // Longer than both waits, so a timer that was not stopped would fire now.
        clock.advance(2500);
        // If the screen still exists it must be frozen as it was: the badge not yet taken away and
        // the delete button not shown.
        QVERIFY(!screen || (screen->zoomBadgeVisible() && !screen->preview()->deleteButton()->isVisible()));
    }

    void zooms_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<double>("zoom");
        // An empty text means that no badge may appear, because the press changed nothing.
        QTest::addColumn<QString>("badge");
        QTest::newRow("in") << 1.0 << QStringList{"+"} << 1.2 << "120%";
        QTest::newRow("in and out") << 1.0 << QStringList{"+", "-"} << 1.0 << "100%";
        // 4.5 × 1.2 = 5.4 is cut to 5, which is still a change and so shows the badge.
        QTest::newRow("to the top") << 4.5 << QStringList{"+"} << 5.0 << "500%";
        QTest::newRow("at the top") << 5.0 << QStringList{"+"} << 5.0 << "";
        QTest::newRow("at the bottom") << 0.1 << QStringList{"-"} << 0.1 << "";
        // One notch down divides by 1.08: 1 / 1.08 = 0.926, shown as 93 percent.
        QTest::newRow("ctrl wheel down") << 1.0 << QStringList{"wheel-down"} << 1 / 1.08 << "93%";
        QTest::newRow("ctrl wheel up") << 1.0 << QStringList{"wheel-up"} << 1.08 << "108%";
    }
    // The buttons zoom by 1.2 and Ctrl with the wheel by 1.08 within 0.1..5; each change shows the
    // badge for 2 s, a press that changes nothing shows none.
    void zooms()
    {
        QFETCH(double, start);
        QFETCH(QStringList, presses);
        QFETCH(double, zoom);
        QFETCH(QString, badge);
        SteppedClock clock;
        ComposerFixture c;
        // A new composer stands at zoom 1, so multiplying by the start value sets it.
        c.screen->zoomBy(start);
        QTRY_COMPARE(c.screen->zoom(), start);
        // The set-up zoom has shown a badge of its own. It has to run out first, or the rows that
        // expect none would see it.
        clock.advance(2500);
        QVERIFY(!c.screen->zoomBadgeVisible());
        for (const QString &press : presses) {
            if (press == QLatin1String("+"))
                c.screen->findChild<QAbstractButton *>(QStringLiteral("zoomIn"))->click();
            else if (press == QLatin1String("-"))
                c.screen->findChild<QAbstractButton *>(QStringLiteral("zoomOut"))->click();
            else
                wheel(c.preview(), press == QLatin1String("wheel-down") ? -120 : 120, Qt::ControlModifier);
        }
        // Compared with tolerance, since multiplying and dividing by 1.2 or 1.08 need not return
        // exactly the written value.
        QVERIFY(qFuzzyCompare(c.screen->zoom(), zoom));
        QVERIFY(qFuzzyCompare(c.screen->viewTransform().m11(), zoom));
        // Panning starts a little above 1, so a zoom that comes back to 100 percent with a
        // rounding error does not turn it on.
        QCOMPARE(c.screen->panEnabled(), zoom > 1.01);
        QCOMPARE(c.screen->zoomBadgeVisible(), !badge.isEmpty());
        if (badge.isEmpty())
            return;
        QCOMPARE(c.screen->zoomBadgeText(), badge);
        // The wheel with Ctrl is used up by the zoom; the pages must not scroll as well.
        QCOMPARE(c.screen->scrollOffset(), 0.0);
        // 1900 ms is inside the badge's 2 s and the further 150 ms pass it, so the check brackets
        // the limit from both sides.
        clock.advance(1900);
        QVERIFY(c.screen->zoomBadgeVisible());
        clock.advance(150);
        QVERIFY(!c.screen->zoomBadgeVisible());
        // The flag drops first; the widget itself is only required to be hidden 300 ms later.
        clock.advance(300);
        QVERIFY(!c.screen->findChild<QWidget *>(QStringLiteral("zoomBadge"))->isVisible());
    }

    // The wheel alone scrolls the pages within their length, and leaves the zoom.
    void wheelScrolls()
    {
        // A lower window than usual, and enough questions for at least two pages, so that there is
        // something to scroll.
        ComposerFixture c(QSize(1280, 700));
        c.import(several(90, QStringLiteral("Uzun savol matni ")));
        QVERIFY(c.screen->pages().pageCount() >= 2);
        // One notch towards the user moves the pages by 100.
        wheel(c.preview(), -120, Qt::NoModifier);
        QCOMPARE(c.screen->scrollOffset(), 100.0);
        QCOMPARE(c.screen->zoom(), 1.0);
        // Two notches back would lead to -100; the offset stops at the top.
        wheel(c.preview(), 240, Qt::NoModifier);
        QCOMPARE(c.screen->scrollOffset(), 0.0);
        // 200 notches ask for 20000, well beyond the pages' length, so the offset has to stop at
        // maxScroll().
        for (int i = 0; i < 200; ++i)
            wheel(c.preview(), -120, Qt::NoModifier);
        QCOMPARE(c.screen->scrollOffset(), c.preview()->maxScroll());
        // Rules out a pass in which the limit is so small that the comparison above says nothing.
        QVERIFY(c.preview()->maxScroll() > 1000);
    }

    void pans_data()
    {
        QTest::addColumn<int>("zoomIns");
        QTest::addColumn<bool>("onHandle");
        // Whether the drag is expected to shift the view. Resizing wins over panning even at a
        // zoom that allows it.
        QTest::addColumn<bool>("moves");
        QTest::newRow("at 100 %") << 0 << false << false;
        QTest::newRow("at 120 %") << 1 << false << true;
        QTest::newRow("at 120 % while resizing") << 1 << true << false;
    }
    // A drag moves the view only above 100 %, and never while a picture is being resized.
    void pans()
    {
        QFETCH(int, zoomIns);
        QFETCH(bool, onHandle);
        QFETCH(bool, moves);
        ComposerFixture c;
        ImportedQuestion q = composerScreenChoice(QStringLiteral("Rasm"));
        q.imageBase64 = pngBase64(200, 100);
        c.import({q});
        for (int i = 0; i < zoomIns; ++i)
            c.screen->zoomBy(kZoomStep);
        QPoint from(60, 400);
        if (onHandle) {
            c.screen->selectImage(QStringLiteral("q_0#q"));
            // Read after zooming and selecting, because imageBox() gives the place on screen at
            // the current zoom. Its bottom right corner is where the resize handle is caught.
            from = c.preview()->imageBox(QStringLiteral("q_0#q"))->bottomRight().toPoint();
        }
        const QTransform before = c.screen->viewTransform();
        QTest::mousePress(c.preview(), Qt::LeftButton, {}, from);
        // Decided by the press itself, before any movement.
        QCOMPARE(c.screen->isResizing(), onHandle);
        // Two moves, so the result shows that the distance is taken from the press point: -80 in
        // the end, not -50 and -80 added up.
        QTest::mouseMove(c.preview(), from + QPoint(0, -50));
        QTest::mouseMove(c.preview(), from + QPoint(0, -80));
        QTest::mouseRelease(c.preview(), Qt::LeftButton, {}, from + QPoint(0, -80));
        QVERIFY(!c.screen->isResizing());
        const QTransform after = c.screen->viewTransform();
        QCOMPARE(after.dy() != before.dy(), moves);
        // The view follows the pointer one to one at 120 percent too; the shift is not multiplied
        // by the zoom.
        if (moves)
            QCOMPARE(after.dy() - before.dy(), -80.0);
        QCOMPARE(after.m11(), before.m11());
    }

    void resizesPictures_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("dx");
        // The expected stored width, where -1 stands for the width drawn before plus the drag's
        // 7.41 mm.
        QTest::addColumn<double>("widthMm");
        QTest::newRow("30 units wider") << "q_0#q" << 30 << -1.0;
        // -400 units would take off about 98.8 mm and 200 in the next row would add 49.4, so both
        // drags run into a limit.
        QTest::newRow("stops at 10 mm") << "q_0#q" << -400 << 10.0;
        QTest::newRow("stops at 85 mm") << "q_0#q" << 200 << 85.0;
        QTest::newRow("an option's, 30 wider") << "q_0#v1" << 30 << -1.0;
    }
    // At zoom 1 on an 850 page the handle's drag adds dx / 4.0476 mm, within 10..85 mm; a double
    // click gives the automatic size back.
    void resizesPictures()
    {
        QFETCH(QString, key);
        QFETCH(int, dx);
        QFETCH(double, widthMm);
        ComposerFixture c;
        QCOMPARE(c.screen->pages().geometry().width, 850.0);
        // The page's 850 units stand for 210 mm, and 850 / 210 = 4.0476. A drag of 30 units is
        // therefore 7.41 mm.
        QVERIFY(qAbs(c.screen->unitsPerMm() - 4.0476) < 0.001);
        ImportedQuestion q = composerScreenChoice(QStringLiteral("Rasm"), {"A", "B"});
        q.imageBase64 = pngBase64(200, 100);
        // Both options have pictures, so the row for v1 also shows that the index picks the second
        // and not the first.
        q.variantImages = {pngBase64(50, 50), pngBase64(50, 50)};
        c.import({q});
        const QRectF image = *c.preview()->imageBox(key);
        // The width the automatic size gave, taken before the drag because the stored width is
        // still empty at this point.
        const double drawnMm = c.preview()->imageUnits(key)->width() / c.screen->unitsPerMm();
        // The first press selects the picture; the test then catches the handle of the selected
        // one.
        QTest::mousePress(c.preview(), Qt::LeftButton, {}, image.center().toPoint());
        QCOMPARE(c.screen->selectedImageKey(), std::optional<QString>(key));
        QTest::mouseRelease(c.preview(), Qt::LeftButton, {}, image.center().toPoint());
        QPoint at = image.bottomRight().toPoint();
        QTest::mousePress(c.preview(), Qt::LeftButton, {}, at);
        QVERIFY(c.screen->isResizing());
        // Only the horizontal distance changes, as the width is what gets stored.
        at.rx() += dx;
        QTest::mouseMove(c.preview(), at);
        QTest::mouseRelease(c.preview(), Qt::LeftButton, {}, at);
        QVERIFY(!c.screen->isResizing());
        const QuestionData &stored = c.screen->questions().first();
        const std::optional<double> set =
            key.endsWith(QLatin1String("#q")) ? stored.imageWidthMm : stored.variantImageWidthsMm.at(1);
        QVERIFY(set);
        if (widthMm < 0)
            QVERIFY2(qAbs(*set - (drawnMm + 7.41)) < 0.05, qPrintable(QString::number(*set - drawnMm)));
        else
            QCOMPARE(*set, widthMm);

        // Read again, since the picture has changed its size and the old centre may lie outside
        // it.
        const QRectF resized = *c.preview()->imageBox(key);
        QTest::mouseDClick(c.preview(), Qt::LeftButton, {}, resized.center().toPoint());
        const QuestionData &back = c.screen->questions().first();
        // Automatic size is stored as no width at all, not as the width that was computed for it.
        QVERIFY(!(key.endsWith(QLatin1String("#q")) ? back.imageWidthMm : back.variantImageWidthsMm.at(1)));
        // A press on the page outside any picture clears the selection.
        QTest::mousePress(c.preview(), Qt::LeftButton, {}, QPoint(c.preview()->width() / 2, 300));
        QVERIFY(!c.screen->selectedImageKey());
    }

    // Widths for malformed keys, missing questions or options change nothing.
    void ignoresBadImageKeys()
    {
        ComposerFixture c;
        c.import({composerScreenChoice(QStringLiteral("Bir"), {"A", "B"})});
        const QList<QuestionData> before = c.screen->questions();
        // In turn: no suffix, an unknown question, an option past the last, a negative one, an
        // unknown kind, a missing index, a missing id, and trailing characters after a valid key.
        for (const char *key : {"q_0", "q_7#q", "q_0#v2", "q_0#v-1", "q_0#x", "q_0#v", "#q", "q_0#q1"})
            c.screen->setImageWidth(QString::fromLatin1(key), 30);
        // Compares the whole questions, so a width that ended up at another question or option
        // would be noticed too.
        QCOMPARE(c.screen->questions(), before);
        // A well-formed key does reach its option, and the width is held to 85 mm here as well, so
        // the limit is not only the drag's. An option without a picture still takes a width.
        c.screen->setImageWidth(QStringLiteral("q_0#v1"), 200);
        QCOMPARE(c.screen->questions().first().variantImageWidthsMm.at(1), std::optional<double>(85));
    }

    void settingsDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("arrow"); // +1 up, -1 down, 0 none
        // What the composer must hold afterwards, kept apart from the field's text because the two
        // differ when the field is emptied.
        QTest::addColumn<double>("setting");
        QTest::addColumn<QString>("shown");
        QTest::newRow("top 75") << "margin"
                                << "top"
                                << "75" << 0 << 60.0 << "60";
        QTest::newRow("right 33") << "margin"
                                  << "right"
                                  << "33" << 0 << 33.0 << "33";
        QTest::newRow("bottom down at 0") << "margin"
                                          << "bottom"
                                          << "0" << -1 << 0.0 << "0";
        QTest::newRow("left up at 60") << "margin"
                                       << "left"
                                       << "60" << +1 << 60.0 << "60";
        // The field may stay empty while the user is about to type; the setting keeps its 20.
        QTest::newRow("left emptied") << "margin"
                                      << "left"
                                      << "" << 0 << 20.0 << "";
        // The arrow counts from the setting that is still in force and not from the empty field,
        // so 20 becomes 21.
        QTest::newRow("emptied, then up") << "margin"
                                          << "top"
                                          << "" << +1 << 21.0 << "21";
        QTest::newRow("question 45") << "spacing"
                                     << "question"
                                     << "45" << 0 << 40.0 << "40";
        QTest::newRow("column 45") << "spacing"
                                   << "column"
                                   << "45" << 0 << 40.0 << "40";
        QTest::newRow("page number 45") << "spacing"
                                        << "pageNumber"
                                        << "45" << 0 << 40.0 << "40";
        // Starts from a setting of 8, which the emptied field left as it was.
        QTest::newRow("page number down") << "spacing"
                                          << "pageNumber"
                                          << "" << -1 << 7.0 << "7";
    }
    // Every keystroke and arrow reaches the composer at once, clamped, and the field shows the
    // clamped value; an emptied field leaves the setting; tapping outside keeps every change.
    void settingsDialogs()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(int, arrow);
        QFETCH(double, setting);
        QFETCH(QString, shown);
        ComposerFixture c;
        c.import(several(2, QStringLiteral("Savol ")));
        const QString tool = dialog == QLatin1String("margin") ? "marginsTool" : "spacingTool";
        c.screen->findChild<QAbstractButton *>(tool)->click();
        ModalLayer *layer = nullptr;
        QTRY_VERIFY((layer = c.layer(dialog + QStringLiteral("Dialog"))));
        auto *edit = layer->findChild<QLineEdit *>(key);
        QVERIFY(edit);
        // The dialog opens with the current setting, shown without decimals.
        QCOMPARE(edit->text(), QString::number(settingValue(c.screen->settings(), key), 'f', 0));
        // Remembered to show further down that margins and spacing change the layout but not the
        // page's scale.
        const double k = c.screen->unitsPerMm();
        // Typing goes digit by digit: 75 first sets 7 and then 75, which is cut to 60 and written
        // back into the field.
        typeOver(edit, typed);
        if (arrow != 0)
            layer
                ->findChild<QAbstractButton *>(key +
                                               (arrow > 0 ? QStringLiteral("Up") : QStringLiteral("Down")))
                ->click();
        QCOMPARE(settingValue(c.screen->settings(), key), setting);
        QCOMPARE(edit->text(), shown);
        // The pages behind follow: the geometry is rebuilt from the new settings.
        const PageGeometry expected = PageGeometry::of(c.screen->settings(), 850);
        QCOMPARE(c.screen->pages().geometry().columnWidth, expected.columnWidth);
        QCOMPARE(c.screen->unitsPerMm(), k);
        // A tap on the scrim closes the dialog and keeps the change.
        QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!c.layer(dialog + QStringLiteral("Dialog")));
        QCOMPARE(settingValue(c.screen->settings(), key), setting);
    }

    void addsTextBlocks_data()
    {
        QTest::addColumn<double>("composerFont");
        // The size the dialog must offer: 6 is raised to its smallest choice of 8, while 18 is
        // taken over unchanged.
        QTest::addColumn<int>("preset");
        QTest::addColumn<QString>("before");
        // The id of the question the block is placed before; empty means that it follows all
        // questions. A blank number, 0 and 9 with three questions all end there and are not
        // refused.
        QTest::addColumn<QString>("anchor");
        QTest::newRow("6 pt, before 1") << 6.0 << 8 << "1"
                                        << "q_0";
        QTest::newRow("18 pt, before 2") << 18.0 << 18 << "2"
                                         << "q_1";
        QTest::newRow("empty number") << 12.0 << 12 << ""
                                      << "";
        QTest::newRow("number 0") << 12.0 << 12 << "0"
                                  << "";
        QTest::newRow("no such number") << 12.0 << 12 << "9"
                                        << "";
    }
    // The size is preselected from the composer's, 8..24; the block goes before the numbered
    // question, else after all; an empty text is refused and the dialog stays.
    void addsTextBlocks()
    {
        QFETCH(double, composerFont);
        QFETCH(int, preset);
        QFETCH(QString, before);
        QFETCH(QString, anchor);
        ComposerFixture c;
        c.import(several(3, QStringLiteral("Savol ")));
        c.screen->setFontSize(int(composerFont));
        c.screen->findChild<QAbstractButton *>(QStringLiteral("textTool"))->click();
        ModalLayer *layer = nullptr;
        QTRY_VERIFY((layer = c.layer(QStringLiteral("addTextDialog"))));
        auto *size = layer->findChild<ComboBox *>(QStringLiteral("blockFontSize"));
        QCOMPARE(size->value(), preset);
        auto *number = layer->findChild<QLineEdit *>(QStringLiteral("blockBefore"));
        // The range in the hint comes from the number of questions, three here.
        QCOMPARE(number->placeholderText(), QStringLiteral("Savol raqami (masalan 1..3)"));
        auto *text = layer->findChild<QTextEdit *>(QStringLiteral("blockText"));
        // Spaces alone count as empty, so nothing is added and the dialog stays open for another
        // try.
        text->setPlainText(QStringLiteral("   "));
        layer->findChild<QAbstractButton *>(QStringLiteral("addBlock"))->click();
        QVERIFY(c.screen->textBlocks().isEmpty());
        QVERIFY(c.layer(QStringLiteral("addTextDialog")));
        // Only the blanks at both ends are cut. The tags must come back as typed text, not be read
        // as markup.
        text->setPlainText(QStringLiteral("  I BO'LIM <b>x</b> "));
        typeOver(number, before);
        layer->findChild<QAbstractButton *>(QStringLiteral("addBlock"))->click();
        QTRY_VERIFY(!c.layer(QStringLiteral("addTextDialog")));
        QCOMPARE(c.screen->textBlocks().size(), 1);
        const PaperTextBlock &block = c.screen->textBlocks().first();
        QCOMPARE(block.text, QStringLiteral("I BO'LIM <b>x</b>"));
        QCOMPARE(block.id, QStringLiteral("txt_0"));
        QCOMPARE(block.fontSize, double(preset));
        // A block without an anchor holds no value, which value_or turns into the table's empty
        // string.
        QCOMPARE(block.beforeQuestionId.value_or(QString()), anchor);
    }

    // With no question the hint says the block goes at the end.
    void textDialogHintWithoutQuestions()
    {
        ComposerFixture c;
        ModalLayer *layer = c.screen->openAddTextDialog();
        QCOMPARE(layer->findChild<QLineEdit *>(QStringLiteral("blockBefore"))->placeholderText(),
                 QStringLiteral("Hozircha savol yo'q — oxiriga qo'shiladi"));
    }

    // Blank text falls back to the teacher's name, and nothing is drawn without one; the hint
    // shows the name or the sample; the mode switch changes the page behind the dialog at once.
    void watermark()
    {
        ComposerFixture c;
        // Set before the dialog opens, as the hint is read from the profile's name.
        c.setProfileName(QStringLiteral("Aziza"), QStringLiteral("Karimova"));
        c.screen->findChild<QAbstractButton *>(QStringLiteral("watermarkTool"))->click();
        ModalLayer *layer = nullptr;
        QTRY_VERIFY((layer = c.layer(QStringLiteral("watermarkDialog"))));
        auto *text = layer->findChild<QLineEdit *>(QStringLiteral("watermarkText"));
        QCOMPARE(text->placeholderText(), QStringLiteral("Aziza Karimova"));
        auto *toggle = layer->findChild<QAbstractButton *>(QStringLiteral("watermarkSwitch"));

        const QRectF page = c.preview()->onScreen(0, QRectF(QPointF(0, 0), c.screen->pages().pageSize(0)));
        // A square just inside the page's corner, out of reach of the single centred watermark;
        // the repeated one must leave ink here.
        const QRect corner = QRectF(page.left() + 10, page.top() + 10, 120, 120).toRect();
        const QRect middle = QRectF(page.center().x() - 150, page.center().y() - 25, 300, 50).toRect();
        // Grabs the preview anew on each call, so every check sees the page as it stands after the
        // last change.
        auto inked = [&](const QRect &area) { return inkedPixels(c.preview()->grab().toImage(), area); };
        // The middle is compared with this count, because the empty page may already have
        // something there; the corner must be fully white.
        const int emptyMiddle = inked(middle);
        QCOMPARE(inked(corner), 0);

        toggle->click();
        QVERIFY(c.screen->settings().watermarkEnabled);
        // The name goes into the settings along with the switch, which gives the blank text
        // something to fall back to.
        QCOMPARE(c.screen->settings().teacherName, QStringLiteral("Aziza Karimova"));
        QVERIFY(inked(middle) > emptyMiddle);
        QCOMPARE(inked(corner), 0);
        layer->findChild<QAbstractButton *>(QStringLiteral("modeMultiple"))->click();
        QCOMPARE(c.screen->settings().watermarkMode, WatermarkMode::Multiple);
        QVERIFY(inked(corner) > 0);
        // Going back has to remove the repeated marks, so the corner is white again.
        layer->findChild<QAbstractButton *>(QStringLiteral("modeSingle"))->click();
        QCOMPARE(inked(corner), 0);

        typeOver(text, QStringLiteral("NAMUNA"));
        QCOMPARE(c.screen->settings().watermarkText, QStringLiteral("NAMUNA"));
        // Closed with the cross: every change stays.
        layer->findChild<QAbstractButton *>(QStringLiteral("dialogClose"))->click();
        QTRY_VERIFY(!c.layer(QStringLiteral("watermarkDialog")));
        QVERIFY(c.screen->settings().watermarkEnabled);
        QCOMPARE(c.screen->settings().watermarkText, QStringLiteral("NAMUNA"));
    }

    // Blanks only with no teacher name: nothing is drawn, and the hint is the sample.
    void watermarkWithoutATeacherName()
    {
        // The fake backend answers the profile request with blank names, so the composer never
        // gets a name to fall back to.
        ComposerFixture c(QSize(1280, 900), [](FakeBackend &backend) {
            nlohmann::ordered_json nameless = shell::sampleTeacher();
            nameless["firstName"] = "";
            nameless["lastName"] = "";
            backend.onJson(QStringLiteral("GET"), QStringLiteral("/auth/me"), 200, nameless);
        });
        QVERIFY(c.screen->teacherName().isEmpty());
        const QRectF page = c.preview()->onScreen(0, QRectF(QPointF(0, 0), c.screen->pages().pageSize(0)));
        // The grab is limited to the page, so nothing around it can affect the comparison of whole
        // images.
        const QImage before = c.preview()->grab(page.toRect()).toImage();
        ModalLayer *layer = c.screen->openWatermarkDialog();
        QCOMPARE(layer->findChild<QLineEdit *>(QStringLiteral("watermarkText"))->placeholderText(),
                 QStringLiteral("Masalan: KARIMOV Aziz"));
        layer->findChild<QAbstractButton *>(QStringLiteral("watermarkSwitch"))->click();
        layer->findChild<QAbstractButton *>(QStringLiteral("modeMultiple"))->click();
        // Blanks are kept in the settings as typed; they count as no text only when the page is
        // drawn.
        typeOver(layer->findChild<QLineEdit *>(QStringLiteral("watermarkText")), QStringLiteral("   "));
        QVERIFY(c.screen->settings().watermarkEnabled);
        QCOMPARE(c.screen->settings().watermarkText, QStringLiteral("   "));
        layer->close();
        QTRY_VERIFY(!c.layer(QStringLiteral("watermarkDialog")));
        // Must match pixel for pixel although the watermark is switched on.
        QCOMPARE(c.preview()->grab(page.toRect()).toImage(), before);
        // The counter-check: the switch is still on from before, so typing a real text alone has
        // to change the page.
        typeOver(c.screen->openWatermarkDialog()->findChild<QLineEdit *>(QStringLiteral("watermarkText")),
                 QStringLiteral("NAMUNA"));
        QVERIFY(c.preview()->grab(page.toRect()).toImage() != before);
    }

    // The tool bar's switches name what a press does and show what is on.
    void toolBarSwitches()
    {
        ComposerFixture c;
        auto *answers = c.screen->findChild<QAbstractButton *>(QStringLiteral("answersTool"));
        auto *numbers = c.screen->findChild<QAbstractButton *>(QStringLiteral("pageNumbersTool"));
        // A button is named after what its next press does. Answers start hidden and page numbers
        // start on, so the two names differ in kind at first.
        QCOMPARE(answers->accessibleName(), QStringLiteral("Javoblarni ko'rsatish"));
        QCOMPARE(numbers->accessibleName(), QStringLiteral("Betlashni o'chirish"));
        answers->click();
        numbers->click();
        QVERIFY(c.screen->settings().showAnswers);
        QVERIFY(!c.screen->settings().pageNumbers);
        QCOMPARE(answers->accessibleName(), QStringLiteral("Javoblarni yashirish"));
        QCOMPARE(numbers->accessibleName(), QStringLiteral("Betlash"));
        auto *font = c.screen->findChild<ComboBox *>(QStringLiteral("fontChooser"));
        QCOMPARE(font->text(), QStringLiteral("Shrift: 12"));
        font->click();
        // The menu is polled for after the click.
        QTRY_VERIFY(font->menu());
        QCOMPARE(font->menu()->actions().size(), 13);
        // Index 10 is the eleventh of the 13 sizes and must be 16, so the list's order is checked
        // together with its length.
        font->menu()->actions().at(10)->trigger();
        QCOMPARE(c.screen->settings().fontSizePt, 16.0);
        QCOMPARE(font->text(), QStringLiteral("Shrift: 16"));
    }

    // Saving with no question says so; with questions it goes no further until printing exists.
    void saveNeedsQuestions()
    {
        ComposerFixture c;
        c.screen->save();
        // The composer is empty here, so the message must appear; it is polled for because it need
        // not be visible as soon as save() returns.
        QTRY_COMPARE(c.snack(), QStringLiteral("Avval savol import qiling — saqlash uchun savol yo'q"));
    }
};

// Needs the moc include below for the same reason as any Q_OBJECT class defined in a source file.
TOVREL_REGISTER_TEST(ComposerScreenTest);
#include "composer_screen_test.moc"
