// The attendance grid, its mark picker and export sheets, the archive, and a page of each export.
#include "shots.h"

#include "shell/shell_support.h"

#include "screens/jurnal/davomat_arxiv_screen.h"
#include "screens/jurnal/davomat_screen.h"
#include "utils/davomat_export.h"
#include "utils/export_file.h"
#include "utils/pdf_report_writer.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// Every pupil gets the same user code and join date; the id is what tells them apart, because the
// marks in attendanceGroup are keyed by it.
Json attendancePupil(const char *id, const char *first, const char *last)
{
    return Json{{"id", id},
                {"userCode", "A1042"},
                {"firstName", first},
                {"lastName", last},
                {"joinedAt", "2026-01-12T10:00:00.000Z"},
                {"isOffline", false}};
}

// Builds the journal listing with one group in it. renderAttendance uses the result twice, as the
// backend's answer and as the source of the Guruh it opens, so the shell and the pushed screens
// show the same data.
Json attendanceGroup()
{
    Json data{{"createdAt", "2026-01-12T09:30:00.000"}, {"color", "#10B981"}};
    data["students"] = Json::array(
        {attendancePupil("s1", "Ali", "Valiyev"), attendancePupil("s2", "Malika", "Karimova"),
         attendancePupil("s3", "Jasur", "Tursunov-Abdurahmonov Baxtiyor o'g'li"),
         attendancePupil("s4", "Dilnoza", "Rahimova"), attendancePupil("s5", "Ўктам", "Зокиров")});
    Json days = Json::array();
    Json attendance = Json::object();
    const char *const marks[] = {"B/G", "B/S", "Y/R", "K/G", "B/", "", "/R", "B/G"};
    // Counts cells over the whole grid and is not reset for a new day. Five pupils against eight
    // marks shift the pattern daily: on 2 March s1 to s5 take marks 0 to 4, on 4 March s1 takes
    // mark 5, which is empty, and s2 takes mark 6, "/R". Over thirteen days each pupil meets all
    // eight entries.
    int n = 0;
    // Steps over even days, so the last date is 26 March and the grid has thirteen columns of
    // dates.
    for (int day = 2; day <= 27; day += 2) {
        const std::string text = QDate(2026, 3, day).toString(Qt::ISODate).toStdString();
        days.push_back(text);
        // The counter advances inside the condition, so an empty mark still uses up its turn. It
        // writes no key, which leaves the pupil without an entry for that date rather than with an
        // empty string.
        for (const char *id : {"s1", "s2", "s3", "s4", "s5"})
            if (const char *mark = marks[(n++) % 8]; *mark)
                attendance[id][text] = mark;
    }
    data["attendanceDates"] = days;
    data["attendance"] = attendance;
    return Json::array(
        {Json{{"id", "g1"}, {"type", "journal_class"}, {"title", "7-A sinf"}, {"data", data}}});
}

// Closed periods, latest first, and a last one without periodEnd, so the archive list also has to
// show a record whose end is absent.
Json archives()
{
    return Json::array({Json{{"id", "r2"}, {"periodStart", "2026-02-01"}, {"periodEnd", "2026-02-28"}},
                        Json{{"id", "r1"}, {"periodStart", "2026-01-01"}, {"periodEnd", "2026-01-31"}},
                        Json{{"id", "r0"}, {"periodStart", "2025-12-01"}}});
}

// The workbook's first rows drawn as a spreadsheet shows them: its cells with their fills.
QImage workbookPreview(const ReportTable &table)
{
    // Column 1 holds the names and is wider than the rest. With 4 columns the image is 170 + 44 *
    // 3 + 2 = 304 pixels wide. The two extra rows are the title and the header, and the two extra
    // pixels leave room for the last borders.
    const int cell = 44, name = 170, rowHeight = 24;
    const int columns = int(table.header.size());
    QImage image(name + cell * (columns - 1) + 2, rowHeight * int(table.rows.size() + 2) + 2,
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Left edges run 0, 44, 214, 258 and so on: everything after column 1 is pushed right by the
    // name width.
    const auto x = [&](int c) { return c == 0 ? 0 : c == 1 ? cell : cell + name + (c - 2) * cell; };
    const auto w = [&](int c) { return c == 1 ? name : cell; };
    QFont font(reportFontFamily());
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(4, 0, image.width(), rowHeight), Qt::AlignVCenter, table.title);
    // Row -1 stands for the header, so one loop draws both kinds. The offset of 2 puts the header
    // on the second line, under the title, and data row 0 on the third.
    for (int r = -1; r < table.rows.size(); ++r) {
        const QList<ReportCell> &row = r < 0 ? table.header : table.rows[r];
        for (int c = 0; c < columns; ++c) {
            const QRect box(x(c), rowHeight * (r + 2), w(c), rowHeight);
            // A row shorter than the header yields default cells here instead of an out-of-range
            // access.
            const ReportCell value = row.value(c);
            painter.fillRect(box, r < 0 ? table.headerFill : value.fill.value_or(Qt::white));
            painter.setPen(Qt::black);
            painter.drawRect(box);
            // The painter keeps its own copy of the font, so a change of weight takes effect only
            // after setFont is called again.
            font.setBold(r < 0);
            painter.setFont(font);
            painter.drawText(box.adjusted(4, 0, -2, 0),
                             Qt::AlignVCenter | (value.isNumber() ? Qt::AlignRight : Qt::AlignLeft),
                             value.text());
        }
    }
    return image;
}

// Returns how many pictures or steps failed, 0 when all went well. One app instance serves all
// window pictures: the grid stays on the navigator while the picker, the export sheets and the
// archive open over it, and the export pages are drawn last from the same group.
int renderAttendance(const ShotVariant &look)
{
    int failures = 0;
    shell::ShellApp app(QStringLiteral("token-1"), look.size);
    const Json groups = attendanceGroup();
    // The routes are in place before waitForMain, so the requests of the starting shell already
    // find their answers.
    app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my/journal"), 200, groups);
    app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/homework"), 200, Json::array());
    app.fixture.backend.onJson(QStringLiteral("GET"), QStringLiteral("/attendance-archives/group/g1"), 200,
                               archives());
    isDarkMode().setValue(look.dark);
    LocaleController::instance().setLocale(look.language);
    MainScreen *main = app.waitForMain();
    if (!main) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    main->selectTab(MainScreen::Journal);
    settle(500);

    // The parser is given the inner data object with the id and name added, since in the listing
    // those two sit on the outer entry. The lambda edits a copy and leaves groups as it was.
    const Guruh group = Guruh::fromJson([&] {
        Json g = groups[0]["data"];
        g["id"] = "g1";
        g["name"] = "7-A sinf";
        return g;
    }());
    auto *grid = new DavomatScreen(group);
    Navigator::app()->push(grid);
    settle();
    failures += !look.save(app.window.get(), QStringLiteral("attendance_grid"));

    // The cell's object name joins pupil id and date. This one already carries "/R", so the picker
    // opens on a marked cell. If the cell is not found, the lost picture counts as a failure.
    if (auto *cell = grid->findChild<QAbstractButton *>(QStringLiteral("cell_s2_2026-03-04"))) {
        cell->click();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("attendance_mark_picker"));
        closeLayers(app.window.get());
    } else {
        ++failures;
    }

    // Points the export at the temporary folder while its sheets are open; the override is cleared
    // after them.
    exportfile::setFolderForTests(QDir::tempPath());
    if (auto *download = grid->findChild<QAbstractButton *>(QStringLiteral("davomatDownload"))) {
        download->click();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("attendance_export_format"));
        // Choosing PDF in the format sheet leads on to the range sheet, which is the next picture.
        for (ModalLayer *sheet : app.window->findChildren<ModalLayer *>(QStringLiteral("ExportFormatSheet")))
            if (auto *pdf = sheet->findChild<QAbstractButton *>(QStringLiteral("exportPdf")))
                pdf->click();
        settle();
        failures += !look.save(app.window.get(), QStringLiteral("attendance_export_range"));
        closeLayers(app.window.get());
    }
    exportfile::setFolderForTests(std::nullopt);

    Navigator::app()->push(new DavomatArxivScreen(group));
    settle(500);
    failures += !look.save(app.window.get(), QStringLiteral("attendance_archive"));
    Navigator::app()->pop();

    // Grid of a group without dates, then without pupils.
    Guruh bare = group;
    // Changes a copy, because group still supplies the dates and pupils for the exports below. No
    // picture is taken of this screen; it is only shown and laid out.
    bare.attendanceDates.clear();
    Navigator::app()->push(new DavomatScreen(bare.copyWith({})));
    settle();
    Navigator::app()->pop();
    // The pop before this one removed the bare grid; this one removes the grid pushed at the
    // start.
    Navigator::app()->pop();

    // A page of each export, once per theme and language is enough: they do not follow either.
    if (!look.dark && look.language == QLatin1String("uz")) {
        DavomatExport input;
        // Rearranges the group's marks, pupil first and then day, into the map the export takes.
        for (const auto &[pupil, marks] : group.attendance)
            for (const auto &[day, mark] : marks)
                input.attendance[pupil].insert(day, mark);
        input.days = group.attendanceDates;
        // The range covers all of March, wider than the dates with lessons, and matches the period
        // text below.
        input.firstDay = QDate(2026, 3, 1);
        input.lastDay = QDate(2026, 3, 31);
        input.groupName = group.name;
        input.period = QStringLiteral("01.03.2026 — 31.03.2026");
        for (const Subscriber &s : group.students)
            input.pupils.append({s.id, s.firstName, s.lastName});
        failures +=
            !savePicture(look, workbookPreview(davomatTable(input)), QStringLiteral("attendance_xlsx"));
        QTemporaryDir dir;
        QFile pdf(dir.filePath(QStringLiteral("page.pdf")));
        if (pdf.open(QIODevice::WriteOnly)) {
            pdf.write(encodePdf(davomatTable(input)));
            // Closed before the converter starts, so the other process reads the whole file and
            // not what has been flushed so far.
            pdf.close();
        }
        // Blocks until the converter ends. With -singlefile it writes just the first page and adds
        // no page number to the name, so the result is page.png.
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("100"),
                                                       QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                                       pdf.fileName(), dir.filePath(QStringLiteral("page"))});
        // If the converter is not installed or fails, the image is null. That adds one failure and
        // the save is skipped.
        const QImage page(dir.filePath(QStringLiteral("page.png")));
        failures += page.isNull() || !savePicture(look, page, QStringLiteral("attendance_pdf"));
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(attendance, renderAttendance);
