#include "support/test_main.h"

#include "kit_support.h"

#include "widgets/premium_scaffold.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {

// A card with a field that stays and a button that each rebuild makes anew. The rebuild moves
// the focus to whichever of the two did not hold it, as a rebuild that opens or closes a part may.
class RebuiltCard : public PremiumScaffold {
public:
    RebuiltCard() : PremiumScaffold(QStringLiteral("Sozlamalar"))
    {
        field = new QLineEdit;
        field->setObjectName(QStringLiteral("stayingField"));
        body()->addWidget(field);
        part = new QWidget;
        new QVBoxLayout(part);
        body()->addWidget(part);
        makeButton();
    }

    void change(const QWidget *within)
    {
        rebuildKeepingFocus([] {},
                            [this] {
                                const bool onField = field->hasFocus();
                                makeButton();
                                if (onField)
                                    button->setFocus(Qt::OtherFocusReason);
                                else
                                    field->setFocus(Qt::OtherFocusReason);
                            },
                            within);
    }

    QLineEdit *field = nullptr;
    QWidget *part = nullptr;
    QPointer<QPushButton> button;

private:
    void makeButton()
    {
        if (button) {
            button->setProperty("leaving", true);
            button->hide();
            button->deleteLater();
        }
        button = new QPushButton(QStringLiteral("Qo'shish"));
        button->setObjectName(QStringLiteral("rebuiltButton"));
        part->layout()->addWidget(button);
        // A layout shows a new child of a shown widget only later; the focus needs it shown.
        button->show();
    }
};

} // namespace

class PremiumScaffoldTest : public QObject {
    Q_OBJECT
private slots:
    // The focus comes back to the rebuilt control when it was below the given root (the card
    // unless one is named); a focus outside that root is left where the rebuild put it.
    void rebuildGivesTheFocusBackOnlyBelowItsRoot_data()
    {
        QTest::addColumn<bool>("startOnField");
        QTest::addColumn<bool>("rootIsPart");
        QTest::addColumn<bool>("endOnField");
        QTest::newRow("button, card root: back on the new button") << false << false << false;
        QTest::newRow("button, part root: back on the new button") << false << true << false;
        QTest::newRow("field, card root: back on the field") << true << false << true;
        QTest::newRow("field, part root: left on the button") << true << true << false;
    }

    void rebuildGivesTheFocusBackOnlyBelowItsRoot()
    {
        QFETCH(bool, startOnField);
        QFETCH(bool, rootIsPart);
        QFETCH(bool, endOnField);
        kit::Stage stage(QSize(600, 500));
        auto *card = stage.hold(new RebuiltCard);
        stage.show();
        stage.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(stage.window.get()));
        if (startOnField)
            card->field->setFocus(Qt::TabFocusReason);
        else
            card->button->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(startOnField ? card->field->hasFocus() : card->button->hasFocus());

        QPointer<QPushButton> before = card->button;
        card->change(rootIsPart ? card->part : nullptr);
        QVERIFY(card->button != before);
        QCOMPARE(QApplication::focusWidget(),
                 endOnField ? static_cast<QWidget *>(card->field) : static_cast<QWidget *>(card->button));
    }
};

TOVREL_REGISTER_TEST(PremiumScaffoldTest);
#include "premium_scaffold_test.moc"
