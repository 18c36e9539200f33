/*
 * Holds a TextLabel against a plain QLabel that went through the same setup, by size hints and by
 * rendered pixels, so Qt's own label is the reference and no expected numbers or images are kept
 * here. A data row supplies a Setup, a function that Pair or the test runs on both labels, and
 * drawn() then resizes a label and renders it into an image. One test paints twice at one size;
 * the other paints, changes both labels alike, measures and paints again, so whatever a label
 * keeps between paints is tested too. Both labels share parent, style sheet and base font, which
 * leaves the label class as the difference between them.
 */
#include "support/test_main.h"

#include "theme/app_theme.h"
#include "widgets/text_label.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

#include <functional>

namespace {

using Setup = std::function<void(QLabel *)>;

const QString kEmojiStatus = QStringLiteral("🥇 ⏳ Davomda 🔴");
// Long enough to need several lines in the 150 to 240 pixel wide boxes of the wrapped rows, with
// emoji in the middle of the text as well as near its end.
const QString kLongText = QStringLiteral("Matematika bo'yicha olimpiada 📐 — ikkinchi bosqich, "
                                         "o'quvchilar javoblarini kutmoqda ⏳ va natijalar tez orada");

// A Qt label and a kit label under one parent, set up alike.
struct Pair {
    explicit Pair(const Setup &setup, const QString &parentSheet = {})
    {
        parent.setStyleSheet(parentSheet);
        qt = new QLabel(&parent);
        kit = new TextLabel(&parent);
        // The list type is spelled out because the two pointers have different types, QLabel and
        // TextLabel, from which a braced list can't deduce one.
        for (QLabel *label : std::initializer_list<QLabel *>{qt, kit}) {
            label->setTextFormat(Qt::PlainText);
            label->setFont(AppFonts::poppins(14, 500));
            // Runs after the common format and font, so a row can override them: the rich text row
            // replaces Qt::PlainText here.
            setup(label);
        }
        // The labels are measured and rendered without being shown, and a style sheet takes effect
        // when a widget is polished, so parent and labels are polished here before a test compares
        // them.
        parent.ensurePolished();
        qt->ensurePolished();
        kit->ensurePolished();
    }
    QWidget parent;
    QLabel *qt = nullptr;
    TextLabel *kit = nullptr;
};

// Renders the label at exactly the given size. A new QImage has undefined pixels, so it is cleared
// first; leaving out the window background flag then keeps unpainted pixels transparent, and two
// images are equal just when the labels painted the same.
QImage drawn(QLabel *label, const QSize &size)
{
    label->resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    label->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TextLabelTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppFonts::load(); }

    // The kit label draws and measures exactly what Qt's label does for the kit's plain texts.
    void drawsAndMeasuresAsQtDoes_data()
    {
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("parentSheet");
        QTest::addColumn<QSize>("box");
        // Builds the Setup of the rows that differ in text, alignment and wrapping. It captures by
        // value because the function runs later, in Pair, when these arguments are gone.
        const auto text = [](const QString &value, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter,
                             bool wrap = false) {
            return Setup([=](QLabel *label) {
                label->setText(value);
                label->setAlignment(align);
                label->setWordWrap(wrap);
            });
        };
        QTest::newRow("emoji, one line") << text(kEmojiStatus) << QString() << QSize(220, 30);
        QTest::newRow("emoji, clipped") << text(kEmojiStatus) << QString() << QSize(60, 12);
        QTest::newRow("centred") << text(QStringLiteral("12 ta"), Qt::AlignCenter) << QString()
                                 << QSize(90, 40);
        QTest::newRow("right, bottom") << text(QStringLiteral("📖 Kitob"), Qt::AlignRight | Qt::AlignBottom)
                                       << QString() << QSize(140, 44);
        QTest::newRow("wrapped") << text(kLongText, Qt::AlignLeft | Qt::AlignTop, true) << QString()
                                 << QSize(180, 160);
        QTest::newRow("wrapped, centred")
            << text(kLongText, Qt::AlignCenter, true) << QString() << QSize(240, 120);
        QTest::newRow("wrapped, cut by its box")
            << text(kLongText, Qt::AlignLeft | Qt::AlignTop, true) << QString() << QSize(150, 40);
        // Has both a bare line feed and a carriage return with line feed, so the two kinds of
        // break are measured and drawn in one text.
        QTest::newRow("line breaks") << text(QStringLiteral("Birinchi qator\nIkkinchi 🔴\r\nUchinchi"))
                                     << QString() << QSize(200, 90);
        QTest::newRow("colour from a style sheet")
            << text(kEmojiStatus) << QStringLiteral("QLabel { color: #10B981; }") << QSize(220, 30);
        // Three insets at once: the label's margin, the contents margins and the sheet's padding.
        // The contents margins differ on all four sides, so a swapped side would move the text.
        QTest::newRow("margins and a padding") << Setup([](QLabel *label) {
            label->setText(kEmojiStatus);
            label->setMargin(3);
            label->setContentsMargins(6, 2, 4, 1);
        }) << QStringLiteral("QLabel { padding: 2px 5px; }")
                                               << QSize(230, 36);
        QTest::newRow("palette tone") << Setup([](QLabel *label) {
            label->setText(QStringLiteral("Javob yo'q"));
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, QColor(0xEF, 0x44, 0x44));
            label->setPalette(palette);
        }) << QString() << QSize(150, 26);
        // The cases Qt keeps drawing itself.
        QTest::newRow("tabs") << text(QStringLiteral("A\tB\tC")) << QString() << QSize(160, 26);
        QTest::newRow("disabled") << Setup([](QLabel *label) {
            label->setText(kEmojiStatus);
            label->setEnabled(false);
        }) << QString() << QSize(220, 30);
        QTest::newRow("indented in a frame") << Setup([](QLabel *label) {
            label->setText(kEmojiStatus);
            label->setFrameStyle(QFrame::Box);
        }) << QString() << QSize(240, 34);
        QTest::newRow("rich text") << Setup([](QLabel *label) {
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<b>Qalin</b> matn"));
        }) << QString() << QSize(160, 26);
    }
    void drawsAndMeasuresAsQtDoes()
    {
        QFETCH(Setup, setup);
        QFETCH(QString, parentSheet);
        QFETCH(QSize, box);
        Pair pair(setup, parentSheet);
        QCOMPARE(pair.kit->sizeHint(), pair.qt->sizeHint());
        QCOMPARE(pair.kit->minimumSizeHint(), pair.qt->minimumSizeHint());
        // From no width at all to 333, which is wider than the widest box in the rows, 240.
        for (int width : {0, 40, 120, 333})
            QCOMPARE(pair.kit->heightForWidth(width), pair.qt->heightForWidth(width));
        QCOMPARE(drawn(pair.kit, box), drawn(pair.qt, box));
        // The second paint comes from what the first one kept.
        QCOMPARE(drawn(pair.kit, box), drawn(pair.qt, box));
    }

    // What a label kept for one text, font or box never stands for another.
    void changesAfterAPaintAreDrawn_data()
    {
        QTest::addColumn<Setup>("change");
        QTest::addColumn<QSize>("box");
        QTest::newRow("text") << Setup([](QLabel *label) { label->setText(QStringLiteral("⏳ Kutilmoqda")); })
                              << QSize(200, 30);
        QTest::newRow("font") << Setup([](QLabel *label) { label->setFont(AppFonts::poppins(20, 700)); })
                              << QSize(200, 30);
        // The change does nothing: what differs is the box, 200 by 30 in the first paint and 90 by
        // 60 in the second.
        QTest::newRow("box") << Setup([](QLabel *) {}) << QSize(90, 60);
        QTest::newRow("alignment") << Setup([](QLabel *label) { label->setAlignment(Qt::AlignRight); })
                                   << QSize(200, 30);
        QTest::newRow("wrap") << Setup([](QLabel *label) { label->setWordWrap(true); }) << QSize(70, 90);
    }
    void changesAfterAPaintAreDrawn()
    {
        QFETCH(Setup, change);
        QFETCH(QSize, box);
        Pair pair([](QLabel *label) { label->setText(kEmojiStatus); });
        // This paint gives the kit label something to keep; without it the later comparison would
        // see just a fresh label.
        QCOMPARE(drawn(pair.kit, QSize(200, 30)), drawn(pair.qt, QSize(200, 30)));
        change(pair.qt);
        change(pair.kit);
        // Measured before the second paint, so a size kept from the old text, font or wrapping
        // shows here and not just in the pixels.
        QCOMPARE(pair.kit->sizeHint(), pair.qt->sizeHint());
        QCOMPARE(pair.kit->heightForWidth(70), pair.qt->heightForWidth(70));
        QCOMPARE(drawn(pair.kit, box), drawn(pair.qt, box));
    }
};

TOVREL_REGISTER_TEST(TextLabelTest);
#include "text_label_test.moc"
