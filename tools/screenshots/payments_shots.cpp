// The payments screen with its reminder dialog and debtor sheets, the receipt form, the group
// settings with their sheets, and the pages of the debt report.
#include "shots.h"

#include "shell/shell_support.h"

#include "models/debt_report.h"
#include "screens/jurnal/guruh_sozlamalari_screen.h"
#include "screens/jurnal/tolov_cheki_yaratish_screen.h"
#include "screens/jurnal/tolovlar_screen.h"
#include "utils/debt_report_export.h"
#include "utils/pdf_report_writer.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Gives a date relative to today as yyyy-MM-dd; a negative offset lies in the past. Because the
// sample data is built from it, a paid pupil stays paid and a lapsed one stays lapsed on whatever
// day the pictures are made.
std::string day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate).toStdString();
}

// An empty code marks the pupil as offline: `*code == 0` looks at the first character, which for
// "" is the terminator. The string must therefore not be null.
Json paymentPupil(const char *id, const char *first, const char *last, const char *code)
{
    return Json{{"id", id},
                {"userCode", code},
                {"firstName", first},
                {"lastName", last},
                {"joinedAt", "2026-01-31T10:00:00.000"},
                {"isOffline", *code == 0}};
}

// The reply is an array with one journal entry, the pupils nested under its `data`. The pupil ids
// s1 to s4 are the ones the debt report and the parent-status routes refer to, so they must change
// together.
Json paymentGroup()
{
    Json data{{"createdAt", "2026-01-12T09:30:00.000"}, {"color", "#10B981"}};
    data["students"] = Json::array({paymentPupil("s1", "Ali", "Valiyev", "A1042"),
                                    paymentPupil("s2", "Malika", "Karimova", "M2210"),
                                    paymentPupil("s3", "Jasur", "Tursunov-Abdurahmonov Baxtiyor o'g'li", ""),
                                    paymentPupil("s4", "Ўктам", "Зокиров", "Z0042")});
    return Json::array(
        {Json{{"id", "g1"}, {"type", "journal_class"}, {"title", "7-A sinf"}, {"data", data}}});
}

Json receipts()
{
    // `amount` is a Json value so that a receipt can carry null instead of a number. An empty note
    // leaves the key out altogether rather than sending an empty string.
    auto receipt = [](const char *name, const char *subject, Json amount, int from, int until,
                      const char *note) {
        Json r{{"studentName", name},     {"teacherFullName", "Dilshod Karimov"},
               {"subjectName", subject},  {"amount", amount},
               {"paidDate", day(from)},   {"validFrom", day(from)},
               {"validUntil", day(until)}};
        if (*note)
            r["note"] = note;
        return r;
    };
    // Three different cases for the list: a receipt still valid for 27 days, one that ended ten
    // days ago with an amount that is not whole, and one with no subject, no amount and a long
    // note.
    return Json::array(
        {receipt("Ali Valiyev", "Matematika", 300000, -3, 27, "Naqd pul"),
         receipt("Malika Karimova", "Matematika", 250000.6, -40, -10, ""),
         receipt("Jasur Tursunov-Abdurahmonov Baxtiyor o'g'li", "", nullptr, -20, 10,
                 "Bank kartasi orqali, ikki oylik chegirma bilan to'langan; qolgan qismi keyingi oyda")});
}

// Covers the three states of a pupil: valid until a coming day, lapsed ten days ago, and null for
// the two who have no payment at all.
Json debtReport()
{
    return Json::array(
        {Json{{"guruhStudentId", "s1"}, {"studentName", "Ali Valiyev"}, {"latestValidUntil", day(27)}},
         Json{{"guruhStudentId", "s2"}, {"studentName", "Malika Karimova"}, {"latestValidUntil", day(-10)}},
         Json{{"guruhStudentId", "s3"},
              {"studentName", "Jasur Tursunov-Abdurahmonov Baxtiyor o'g'li"},
              {"latestValidUntil", nullptr}},
         Json{{"guruhStudentId", "s4"}, {"studentName", "Ўктам Зокиров"}, {"latestValidUntil", nullptr}}});
}

// Passed to the application's constructor, so the replies are in place before a screen sends its
// first request. The paths carry the group id g1 and the pupil ids, which have to agree with
// paymentGroup().
void paymentsRoutes(FakeBackend &b)
{
    b.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200, paymentGroup());
    b.onJson(QStringLiteral("GET"), QStringLiteral("/homework"), 200, Json::array());
    b.onJson(QStringLiteral("GET"), QStringLiteral("/journal-payments/group/g1"), 200, receipts());
    b.onJson(QStringLiteral("GET"), QStringLiteral("/journal-payments/group/g1/auto-reminder"), 200,
             Json{{"enabled", true}});
    b.onJson(QStringLiteral("GET"), QStringLiteral("/journal-payments/group/g1/debt-report"), 200,
             debtReport());
    b.onJson(QStringLiteral("GET"), QStringLiteral("/journal-payments/group/g1/warning-template"), 200,
             Json{{"subjectText", "Matematika"}});
    b.onJson(QStringLiteral("GET"), QStringLiteral("/attendance-telegram/group-status/g1"), 200,
             Json{{"groupCode", "TG-7A42"}, {"telegramGroupLinked", true}, {"botEnabled", false}});
    // The four pupils get four shapes of reply: linked with name and phone, not linked, an empty
    // object, and not linked but with a parent's name.
    b.onJson(QStringLiteral("GET"), QStringLiteral("/attendance-telegram/parent-status/s1"), 200,
             Json{{"parentTelegramLinked", true},
                  {"parentFullName", "Valiyev Karim"},
                  {"parentPhone", "+998901112233"}});
    b.onJson(QStringLiteral("GET"), QStringLiteral("/attendance-telegram/parent-status/s2"), 200,
             Json{{"parentTelegramLinked", false}});
    b.onJson(QStringLiteral("GET"), QStringLiteral("/attendance-telegram/parent-status/s3"), 200,
             Json::object());
    b.onJson(QStringLiteral("GET"), QStringLiteral("/attendance-telegram/parent-status/s4"), 200,
             Json{{"parentTelegramLinked", false}, {"parentFullName", "Зокирова Нигора"}});
    b.onJson(QStringLiteral("POST"), QStringLiteral("/attendance-telegram/parent-link-code"), 200,
             Json{{"deepLink", "https://t.me/tovrel_ota_ona_bot?start=link_s2_8f3c0a9d27b14e6f9a1c"},
                  {"botEnabled", true}});
}

// Every page of the debt report as the teacher would print it.
int renderReportPages(const ShotVariant &look)
{
    int failures = 0;
    DebtExport input;
    input.groupName = QStringLiteral("7-A sinf");
    input.today = QDate::currentDate();
    const DateTime today = localMidnightToday();
    Json rows = debtReport();
    // Forty more rows make the table longer. Every third one has lapsed: i = 0 ended yesterday and
    // i = 3 four days ago, while i = 1 runs for two more days. With the four sample pupils that
    // makes 44 rows.
    for (int i = 0; i < 40; ++i)
        rows.push_back(Json{{"guruhStudentId", "x" + std::to_string(i)},
                            {"studentName", "O'quvchi " + std::to_string(i + 1)},
                            {"latestValidUntil", day(i % 3 == 0 ? -i - 1 : i + 1)}});
    const DebtReport report = DebtReport::fromJson(rows);
    // Rows go through DebtReport, so the split into dated and never paid is the model's own.
    // `validUntil` is dereferenced without a check, which holds only as long as datedRows()
    // returns rows that have a date.
    for (const DebtReportRow &row : report.datedRows())
        input.rows.append({row.studentName,
                           QDate(row.validUntil->year(), row.validUntil->month(), row.validUntil->day())
                               .toString(QStringLiteral("dd.MM.yyyy")),
                           row.isDebtor(today)});
    // These rows have no date to print, so a word goes into the date column and the debtor flag is
    // set directly.
    for (const DebtReportRow &row : report.neverPaidRows())
        input.rows.append({row.studentName, QStringLiteral("Qarzdor"), true});
    QTemporaryDir dir;
    QFile pdf(dir.filePath(QStringLiteral("report.pdf")));
    if (pdf.open(QIODevice::WriteOnly)) {
        pdf.write(encodePdf(debtReportTable(input)));
        pdf.close();
    }
    // No page range is given, so each page of the report becomes a numbered file of its own, at
    // 100 dpi.
    QProcess::execute(QStringLiteral("pdftoppm"),
                      {QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-png"), pdf.fileName(),
                       dir.filePath(QStringLiteral("page"))});
    // pdftoppm pads its page numbers to equal length, so sorting by name also gives the order of
    // the pages.
    const QStringList pages =
        QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    // Without this check a report that could not be written or rasterised would pass as a success,
    // since the loop below would have nothing to count.
    if (pages.isEmpty())
        return 1;
    for (int i = 0; i < pages.size(); ++i) {
        const QImage page(dir.filePath(pages[i]));
        failures += page.isNull() ||
                    !savePicture(look, page, QStringLiteral("payments_report_pdf_page%1").arg(i + 1));
    }
    return failures;
}

int renderPayments(const ShotVariant &look)
{
    int failures = 0;
    // Set before the application and its screens are built, so they find the value from the start.
    qputenv("TOVREL_PARENTS_BOT", "tovrel_ota_ona_bot");
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, paymentsRoutes);
    isDarkMode().setValue(look.dark);
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    main->selectTab(MainScreen::Journal);
    settle(500);
    // The group is made from the same JSON the backend serves. In the journal entry the id and
    // title sit outside `data`, so they are added here; the id must be g1 for the payment routes
    // to match.
    const Guruh group = Guruh::fromJson([] {
        Json g = paymentGroup()[0]["data"];
        g["id"] = "g1";
        g["name"] = "7-A sinf";
        return g;
    }());
    QWidget *window = app.window.get();

    auto *payments = new TolovlarScreen(group);
    Navigator::app()->push(payments);
    settle(600);
    failures += !look.save(window, QStringLiteral("payments_list"));

    // clickNamed() reports whether the click was made, so a renamed button shows up as a failure.
    // Each dialog is closed before the next click, which keeps the pictures apart.
    failures += !clickNamed(payments, QStringLiteral("tolovlarReminder"));
    failures += !look.save(window, QStringLiteral("payments_reminder_dialog"));
    closeLayers(window);

    failures += !clickNamed(payments, QStringLiteral("tolovlarWarn"));
    failures += !look.save(window, QStringLiteral("payments_warn_bulk"));
    // The same sheet is used for the next steps, whose order matters: single mode first, then the
    // tick on s2, the pupil whose payment has lapsed, and only then the send button that leads to
    // the channels.
    ModalLayer *debtors = openLayer(window, QStringLiteral("WarnDebtorsSheet"));
    failures += !clickNamed(debtors, QStringLiteral("modeSingle"));
    failures += !clickNamed(debtors, QStringLiteral("tick_s2"));
    failures += !look.save(window, QStringLiteral("payments_warn_single"));
    failures += !clickNamed(debtors, QStringLiteral("warnSend"));
    failures += !look.save(window, QStringLiteral("payments_warn_channels"));
    closeLayers(window);

    failures += !clickNamed(payments, QStringLiteral("tolovlarExport"));
    failures += !look.save(window, QStringLiteral("payments_export_format"));
    closeLayers(window);

    auto *form = new TolovChekiYaratishScreen(group);
    Navigator::app()->push(form);
    settle();
    failures += !look.save(window, QStringLiteral("payments_receipt_form"));
    if (auto *student = form->findChild<QComboBox *>(QStringLiteral("chekStudent"))) {
        student->setCurrentIndex(1);
        // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
        // user. Emitting it by hand lets a handler connected to that signal run as well.
        emit student->activated(1);
    }
    if (auto *amount = form->findChild<QLineEdit *>(QStringLiteral("chekAmount")))
        amount->setText(QStringLiteral("1250000"));
    settle(100);
    failures += !look.save(window, QStringLiteral("payments_receipt_form_filled"));
    // Two pops, because the receipt form was pushed on top of the payments screen; settle() lets
    // the first finish before the second begins.
    Navigator::app()->pop();
    settle();
    Navigator::app()->pop();
    settle();

    auto *settings = new GuruhSozlamalariScreen(group);
    Navigator::app()->push(settings);
    settle(600);
    failures += !look.save(window, QStringLiteral("payments_group_settings"));
    // The tile is found by the pupil id in its name; s2 is a pupil whose parent is not linked. The
    // buttons have names without an id, so they are looked up inside this tile rather than in the
    // whole screen.
    if (QWidget *tile = settings->findChild<QWidget *>(QStringLiteral("parentTile_s2"))) {
        failures += !clickNamed(tile, QStringLiteral("tileGenerate"));
        // Leaves time for the reply with the link code to arrive and be shown.
        settle(300);
        failures += !look.save(window, QStringLiteral("payments_link_sheet"));
        closeLayers(window);
        failures += !clickNamed(tile, QStringLiteral("tileEdit"));
        failures += !look.save(window, QStringLiteral("payments_parent_sheet"));
        closeLayers(window);
    } else {
        ++failures;
    }
    failures += !clickNamed(settings, QStringLiteral("editSubject"));
    failures += !look.save(window, QStringLiteral("payments_subject_sheet"));
    closeLayers(window);
    Navigator::app()->pop();
    settle();
    // The environment belongs to the whole process, so the variable is removed before control goes
    // back to the caller.
    qunsetenv("TOVREL_PARENTS_BOT");

    // The report's pages follow neither theme nor language: once is enough.
    if (!look.dark && look.language == QLatin1String("uz") && look.size.width() > 1000)
        failures += renderReportPages(look);
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(payments, renderPayments);
