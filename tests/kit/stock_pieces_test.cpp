/*
 * Checks that Qt's own calendar, file dialog and inputs take on the program's language, font and
 * colours. The calendar and the dialog are opened through the program's own functions and then
 * looked up among the live widgets, since both appear only after the event loop has run. The
 * language comes from a callback given to stock::setEnglish(), which is shared by the whole
 * program and therefore has to be set before a piece is built and cleared after each test.
 */
#include "support/test_main.h"

#include "kit_support.h"

#include "theme/app_colors.h"

#include "utils/export_file.h"
#include "widgets/accessible_controls.h"
#include "widgets/date_pickers.h"
#include "widgets/field_look.h"
#include "widgets/modal_layer.h"
#include "widgets/stock_language.h"

#include <QAccessible>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Finds the dialog among the top-level windows, because the call that opens it hands back no
// pointer to it. Hidden dialogs are skipped, so null also means that a dialog has been closed,
// even if it is not yet deleted.
QFileDialog *openSaveDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

// Qt's stock pieces inside the program speak its language and wear its look.
class StockPiecesTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and data row, also after a failed one, so no
    // language choice leaks into the next. The save dialog test sets no language and relies on the
    // Uzbek default.
    void cleanup() { stock::setEnglish(nullptr); }

    void calendarSpeaksTheProgramsLanguage_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("language");
        QTest::newRow("Uzbek") << false << int(QLocale::Uzbek);
        QTest::newRow("English") << true << int(QLocale::English);
    }

    void calendarSpeaksTheProgramsLanguage()
    {
        QFETCH(bool, english);
        QFETCH(int, language);
        // Set before the picker is built. The lambda copies the flag, so it does not depend on
        // this function's variables.
        stock::setEnglish([english] { return english; });
        kit::Stage stage(QSize(600, 700));
        stage.show();
        const QDate day(2026, 12, 16);
        (void)showDatePicker(stage.window.get(), QStringLiteral("Kunni tanlang"), day, day.addYears(-1),
                             day.addYears(1));
        QCalendarWidget *calendar = nullptr;
        // The macro repeats the whole expression, assignment included, until the calendar exists,
        // and leaves the pointer set for the checks below.
        QTRY_VERIFY(
            (calendar = stage.window->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))));
        const QLocale expected = stock::locale();
        QCOMPARE(int(calendar->locale().language()), language);
        // QCalendarWidget gives its inner parts these "qt_calendar_" names. They are not part of
        // its public interface, so each lookup is checked for null before use.
        auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
        QVERIFY(month);
        QCOMPARE(month->text(), expected.standaloneMonthName(12));
        if (!english) {
            // The expected name comes from the same locale as the calendar's, so if both fell back
            // to English the comparison above would still pass. These two checks catch that.
            QVERIFY(month->text() != QStringLiteral("December"));
            QVERIFY(calendar->locale().dayName(1, QLocale::ShortFormat) != QStringLiteral("Mon"));
        }
        // The month arrows are named in the language, and a reader's press turns the month as a
        // click does.
        accessible::install();
        auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth"));
        auto *previous = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth"));
        QVERIFY(next && previous);
        QAccessibleInterface *nextArrow = QAccessible::queryAccessibleInterface(next);
        QAccessibleInterface *previousArrow = QAccessible::queryAccessibleInterface(previous);
        QCOMPARE(nextArrow->text(QAccessible::Name),
                 english ? QStringLiteral("Next month") : QStringLiteral("Keyingi oy"));
        QCOMPARE(previousArrow->text(QAccessible::Name),
                 english ? QStringLiteral("Previous month") : QStringLiteral("Oldingi oy"));
        // Starting in December 2026, the press leads to January, the click back to December and
        // the second press to November. The allowed range of a year either way keeps all of these
        // months reachable.
        nextArrow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(calendar->monthShown(), 1);
        QTest::mouseClick(previous, Qt::LeftButton);
        QCOMPARE(calendar->monthShown(), 12);
        previousArrow->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(calendar->monthShown(), 11);
        // The chosen day and the band over the days wear the brand colour.
        QCOMPARE(calendar->palette().color(QPalette::Highlight), AppAccent::violet);
        auto *band = calendar->findChild<QWidget *>(QStringLiteral("qt_calendar_navigationbar"));
        QVERIFY(band && band->styleSheet().contains(AppAccent::css(AppAccent::violet)));
        // The picker sits in a layer over the stage's window, so it is closed here, before the
        // stage goes away.
        for (ModalLayer *layer : stage.window->findChildren<ModalLayer *>())
            layer->close();
    }

    void saveDialogSpeaksTheProgramsLanguage()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("davomat.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.close();
        // With no share handler set, share() opens the save dialog, which is what this test needs.
        exportfile::setShareHandler(nullptr);
        kit::Stage stage;
        stage.show();
        (void)exportfile::share(stage.window.get(), path, QStringLiteral("Davomat"));
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openSaveDialog()));
        // A dialog drawn by the platform would not take the program's font and labels, so Qt's own
        // has to be in use.
        QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Faylni saqlash"));
        QCOMPARE(dialog->labelText(QFileDialog::Accept), QStringLiteral("Saqlash"));
        QCOMPARE(dialog->labelText(QFileDialog::Reject), QStringLiteral("Bekor qilish"));
        QCOMPARE(dialog->labelText(QFileDialog::FileName), QStringLiteral("Fayl nomi:"));
        QCOMPARE(dialog->font().family(), AppFonts::family());
        dialog->reject();
        // Rejecting saves nothing. The wait makes sure that no visible dialog is left for a later
        // test to find.
        QTRY_VERIFY(!openSaveDialog());
    }

    // A stock input styled as a field takes the theme's colours and shows an error in red.
    void stockInputsLookLikeFields()
    {
        kit::Stage stage;
        auto *edit = stage.hold(new QLineEdit);
        auto *combo = stage.hold(new QComboBox);
        applyFieldLook(edit);
        applyFieldLook(combo);
        stage.show();
        const AppColorScheme &colors = appColors(edit);
        // The casts give both entries the type QWidget *, which the braced list needs in order to
        // have a single element type.
        for (QWidget *input : {static_cast<QWidget *>(edit), static_cast<QWidget *>(combo)})
            QVERIFY2(input->styleSheet().contains(AppAccent::css(colors.accentSoft)),
                     qPrintable(input->styleSheet()));
        QVERIFY(!hasFieldError(edit));
        // The mark is switched on and off again, since an input must lose its error look once its
        // content is put right.
        markFieldError(edit, true);
        QVERIFY(hasFieldError(edit));
        markFieldError(edit, false);
        QVERIFY(!hasFieldError(edit));
    }
};

TOVREL_REGISTER_TEST(StockPiecesTest);
#include "stock_pieces_test.moc"
