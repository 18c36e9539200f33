/*
 * Paints a page whose own effect is moving while the cards on it carry resting effects, and checks
 * both the picture and Qt's painter warnings. A message handler gathers the warnings during the
 * paint, and pixels of the grabbed window show whether each card was drawn in its moved place.
 */
#include "support/test_main.h"

#include "kit_support.h"

#include "widgets/pressable.h"
#include "widgets/transform_effect.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>

namespace {

// Globals, because a Qt message handler is a plain function and carries no data of its own.
QStringList painterWarnings;
QtMessageHandler forward = nullptr;

// Keeps painting warnings for the test and passes every other message to the earlier handler, if
// there was one.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg &&
        (message.contains(QLatin1String("Painter")) || message.contains(QLatin1String("paint device")) ||
         message.contains(QLatin1String("EffectSource"))))
        painterWarnings << message;
    else if (forward)
        forward(type, context, message);
}

QLabel *swatch()
{
    auto *label = new QLabel;
    label->setFixedSize(60, 60);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::red);
    label->setPalette(palette);
    return label;
}

} // namespace

// A page sliding in (a moving effect) over cards that carry effects of their own at rest.
class NestedEffectsTest : public QObject {
    Q_OBJECT
private slots:
    void movingPageOverRestingCardsPaintsCleanly()
    {
        TestAnimationClock clock;
        kit::Stage stage(QSize(500, 400));
        auto *page = stage.hold(new QWidget);
        auto *grid = new QGridLayout(page);
        QList<PressableScale *> cards;
        for (int i = 0; i < 6; ++i) {
            auto *card = new PressableScale(swatch(), page);
            grid->addWidget(card, i / 3, i % 3);
            cards << card;
        }
        stage.show();

        painterWarnings.clear();
        forward = qInstallMessageHandler(collect);
        TransformEffect *entrance = transformOf(page);
        entrance->setOpacity(0.9);
        entrance->setTranslation(QPointF(0, 20));
        QVERIFY(entrance->isEnabled());
        const QImage picture = stage.window->grab().toImage();
        // Repaints still waiting in the queue run while the warnings are being collected.
        QCoreApplication::processEvents();
        qInstallMessageHandler(forward);
        QCOMPARE(painterWarnings, QStringList());

        // Every card is painted, moved with the page.
        for (PressableScale *card : cards) {
            // mapTo knows the layout position only, so the effect's shift of 20 is added by hand.
            const QPoint centre =
                card->child()->mapTo(stage.window.get(), card->child()->rect().center()) + QPoint(0, 20);
            // The picture is in device pixels. Red at opacity 0.9 has a green of about 26 even
            // over white, well below 80.
            const QColor seen = picture.pixelColor(centre * picture.devicePixelRatio());
            QVERIFY2(seen.red() > 200 && seen.green() < 80, qPrintable(seen.name()));
        }

        // Once in place the page's effect steps aside as well.
        entrance->setOpacity(1);
        // The effect switches off once opacity and translation are both back to neutral.
        entrance->setTranslation(QPointF());
        QVERIFY(!entrance->isEnabled());
    }
};

TOVREL_REGISTER_TEST(NestedEffectsTest);
#include "nested_effects_test.moc"
