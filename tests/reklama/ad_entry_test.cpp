#include <QtTest>

#include "support/test_main.h"

#include "reklama_support.h"
#include "support/animation_clock.h"

#include "screens/reklama/markaz_reklama_screen.h"
#include "screens/reklama/reklama_joylash_screen.h"
#include "theme/animation.h"

using namespace reklama_test;

class AdEntryTest : public QObject {
    Q_OBJECT

private slots:
    // Each card opens its form; the centre and the school open the same one.
    void cardsOpenTheirForms_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("isSchool");
        QTest::newRow("book") << "adTypeBook"
                              << "KitobReklamaScreen" << false;
        QTest::newRow("centre") << "adTypeCentre"
                                << "MarkazReklamaScreen" << false;
        QTest::newRow("school") << "adTypeSchool"
                                << "MarkazReklamaScreen" << true;
    }
    void cardsOpenTheirForms()
    {
        QFETCH(QString, card);
        QFETCH(QString, screen);
        QFETCH(bool, isSchool);
        shell::ShellApp app(QStringLiteral("token-1"), QSize(1100, 900), std::nullopt, std::nullopt,
                            baseRoutes);
        app.waitForMain();
        TestAnimationClock clock;
        auto *entry = new ReklamaJoylashScreen;
        app.root->navigator()->push(entry);
        clock.advance(ReklamaJoylashScreen::kEntranceMs);
        auto *button = entry->findChild<AdTypeCard *>(card);
        QVERIFY(button);
        // Two quick taps: the second joins the first run, and one form opens.
        QTest::mouseClick(button, Qt::LeftButton);
        clock.advance(AdTypeCard::kTapMs / 2);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(app.root->navigator()->depth(), 2);
        clock.advance(AdTypeCard::kTapMs * 3);
        QCOMPARE(app.root->navigator()->depth(), 3);
        QWidget *top = app.root->navigator()->top();
        QCOMPARE(top->objectName(), screen);
        if (auto *markaz = qobject_cast<MarkazReklamaScreen *>(top))
            QCOMPARE(markaz->isSchool, isSchool);
        // The card runs back once it opened its form.
        QTRY_COMPARE(button->tapClock()->value(), 0.0);
        // Back on the entry, the entrance does not play again.
        app.root->navigator()->pop();
        QTRY_COMPARE(app.root->navigator()->top(), entry);
        QCOMPARE(entry->entrance()->value(), 1.0);
        QVERIFY(!entry->entrance()->isRunning());
    }

    // Staggered: the banner within the first 40 %, the last card from 36 % to 76 %.
    void entranceIsStaggered()
    {
        using R = ReklamaJoylashScreen;
        QCOMPARE(R::reveal(0, 0).opacity, 0.0);
        QCOMPARE(R::reveal(0, 0).shift, 26.0);
        QCOMPARE(R::reveal(0, 0.4).opacity, 1.0);
        QCOMPARE(R::reveal(4, 0.36).opacity, 0.0);
        QVERIFY(R::reveal(4, 0.5).opacity > 0 && R::reveal(4, 0.5).opacity < 1);
        QCOMPARE(R::reveal(4, 0.76).opacity, 1.0);
        QCOMPARE(R::reveal(4, 0.76).shift, 0.0);
    }
};

TOVREL_REGISTER_TEST(AdEntryTest);
#include "ad_entry_test.moc"
