/*
 * Drives the article editor through clicks and keys against a fake server and checks the bodies it
 * sends. A test builds an EditorApp with the rows the library starts from, opens the editor empty
 * or on a stored article, and saves through the sheet of save types: a new article goes out as a
 * POST to "/contents", a stored one as a PATCH to its own route. Screens stack as main, library,
 * editor, so the depth is 3 while editing and 1 after a successful save. Much of this is
 * asynchronous, so checks come after a wait, above all those that nothing happened.
 */
#include "support/test_main.h"

#include "library_support.h"

#include "screens/contents/maqola_qoshish_screen.h"
#include "screens/rich/chem_text_field.h"
#include "screens/tests/image_picker.h"
#include "state/article_state.h"
#include "widgets/app_bar.h"
#include "widgets/form_controls.h"
#include "widgets/web_image.h"

#include <QBuffer>
#include <QCalendarWidget>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextEdit>

#include <memory>

using namespace library_test;

namespace {

// Hands out the queued paths, one per pick; none once the queue is empty.
struct FakePicker : ImagePicker {
    // The picker in use is one global setting, so there should be one FakePicker, and thus one
    // EditorApp, alive at a time.
    FakePicker() { ImagePicker::setCurrent(this); }
    // Clearing the setting keeps the global pointer from outliving this object.
    ~FakePicker() override { ImagePicker::setCurrent(nullptr); }
    Task<std::optional<QString>> pick(QPointer<QWidget>, ImageSource source) override
    {
        // The source is noted before the queue is looked at, so a pick that yields nothing still
        // shows up here; tests wait for this list to grow to know a pick took place.
        sources.append(source);
        if (paths.isEmpty())
            co_return std::nullopt;
        co_return paths.takeFirst();
    }
    QStringList paths;
    QList<ImageSource> sources;
};

// Encodes a picture of one colour in memory, so no test needs a picture file from the source tree.
QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives the base64 text that an image block stores. The same colour always gives the same text,
// which lets tests compare pictures by value.
std::string pictureValue(QColor color = Qt::darkCyan)
{
    return png(QSize(120, 80), color).toBase64().toStdString();
}

// Text blocks carry a width too. Tests compare whole arrays of blocks, so leaving the key out here
// would make equal articles look different.
Json textBlock(const std::string &value)
{
    return Json{{"type", "text"}, {"value", value}, {"width", 1.0}};
}

Json pictureBlock(const std::string &value, double width = 1.0)
{
    return Json{{"type", "image"}, {"value", value}, {"width", width}};
}

// Starts from the library's usual article row and puts the blocks into its data. The fixed title
// "Eski maqola" is what the tests expect to see in the title field.
Json articleRow(const std::string &id, Json blocks, const char *status = "draft", Json scheduledAt = nullptr)
{
    Common c = st(status);
    c.scheduledAt = scheduledAt;
    Json row = article(id, "Eski maqola", c);
    row["data"]["blocks"] = std::move(blocks);
    return row;
}

// The application with the library open, ready to push the article editor over it.
struct EditorApp {
    // The library comes up first, because the store is taken from its screen. The POST handler
    // keeps `this` and reads `gate` and `failing` only when a request arrives, so a test can
    // change them at any time before saving.
    explicit EditorApp(Json rows = Json::array())
        : lib(std::move(rows)), store(lib.screen->bound<ArticleState>())
    {
        lib.backend().on(QStringLiteral("POST"), QStringLiteral("/contents"),
                         [this](const FakeBackend::Request &r) {
                             // The gate comes before the choice of answer, so a held request is
                             // decided by the value `failing` has when the gate opens.
                             if (gate)
                                 gate->wait();
                             if (failing)
                                 return FakeBackend::json(500, Json{{"message", "Server band"}});
                             // A creation is answered with its own body plus the id "srv_1".
                             Json row = r.json();
                             row["id"] = "srv_1";
                             return FakeBackend::json(201, row);
                         });
        // The reply to an update holds no article, and neither `gate` nor `failing` touches it;
        // tests of failing or held saves therefore use new articles.
        lib.backend().onPrefix(
            QStringLiteral("PATCH"), QStringLiteral("/contents/"),
            [](const FakeBackend::Request &) { return FakeBackend::json(200, Json::object()); });
    }

    // The helpers below act on the editor opened last, as each call replaces `editor`. After that
    // screen is closed the pointer must not be used until another one is opened.
    MaqolaQoshishScreen *open(std::optional<Article> article = std::nullopt)
    {
        editor = new MaqolaQoshishScreen(std::move(article));
        Navigator::app()->push(editor);
        shell::waitUntil([this] { return editor->isVisible(); });
        lib.settle();
        return editor;
    }
    // Returns null if the article does not turn up in time, so callers check the result before
    // using it. The article is copied out of the store, so the editor does not depend on the list
    // staying as it is.
    MaqolaQoshishScreen *openStored(const QString &id)
    {
        // The library waits for the courses' list; the articles' store may take its rows later.
        std::optional<Article> stored;
        shell::waitUntil(
            [&] {
                for (const Article &a : store->items())
                    if (a.id == id)
                        stored = a;
                return stored.has_value();
            },
            LibraryApp::kWaitMs);
        return stored ? open(*stored) : nullptr;
    }

    // The index counts all blocks, pictures included, and must be that of a text block.
    QTextEdit *edit(int block) const { return editor->textField(block)->editor(); }
    // Focus arrives through the event loop, so it is awaited. The focused block decides where the
    // next picture goes.
    void focus(int block) const
    {
        edit(block)->setFocus(Qt::MouseFocusReason);
        shell::waitUntil([&] { return edit(block)->hasFocus(); });
        lib.settle();
    }
    void type(int block, const QString &text) const
    {
        focus(block);
        QTest::keyClicks(edit(block), text);
        lib.settle();
    }
    // Shortens the order of the blocks to first letters: text, picture, text becomes "t", "i",
    // "t".
    QStringList types() const
    {
        QStringList out;
        for (const ArticleBlock &b : editor->blocks())
            out << b.type.left(1);
        return out;
    }
    // A path has to be queued in `picker` beforehand. One picture adds two blocks, itself and an
    // empty text after it, hence the wait for two more; with nothing queued the wait runs out and
    // the result is false.
    bool addPicture(const QString &source = QStringLiteral("sourceGallery"))
    {
        const int before = int(editor->blocks().size());
        editor->addImageButton()->click();
        ModalLayer *sheet = lib.waitLayer(QStringLiteral("imageSourceSheet"));
        if (!sheet)
            return false;
        auto *row = sheet->findChild<QAbstractButton *>(source);
        if (!row)
            return false;
        row->click();
        // Re-encoding a large photograph runs on a worker.
        return shell::waitUntil([&] { return editor->blocks().size() == before + 2; }, 30000);
    }
    // The counter gives each file a name of its own, p1.png, p2.png and so on. The default colour
    // differs from that of pictureValue(), so an added picture never equals a stored one by
    // accident. The files go away with `folder`.
    QString picturePath(QSize size, QColor color = Qt::darkMagenta)
    {
        const QString path = folder.filePath(QStringLiteral("p%1.png").arg(++pictures));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(png(size, color));
        return path;
    }
    // Opens the save-type sheet.
    ModalLayer *saveSheet()
    {
        // When the editor refuses the article no sheet opens and the result is null, which
        // choose() passes on as false.
        editor->saveButton()->click();
        return lib.waitLayer(QStringLiteral("saveTuriSheet"));
    }
    // True means that the tile was pressed, not that anything was saved. With "scheduled" the date
    // picker follows and still has to be confirmed.
    bool choose(const QString &status)
    {
        ModalLayer *sheet = saveSheet();
        if (!sheet)
            return false;
        auto *tile = sheet->findChild<QAbstractButton *>(QStringLiteral("saveTuri_") + status);
        if (!tile)
            return false;
        tile->click();
        return true;
    }
    // Gives the body of the latest matching request. If an earlier request already matches, the
    // wait ends at once, so a test that saves twice needs another sign that the second one went
    // out. The request is looked up again after settling, which takes in any that came later.
    std::optional<Json> waitBody(const QString &method, const QString &route)
    {
        shell::waitUntil([&] { return lib.last(method, route).has_value(); }, 15000);
        lib.settle();
        if (const auto r = lib.last(method, route))
            return r->json();
        return std::nullopt;
    }
    int depth() const { return Navigator::app()->depth(); }
    bool waitSnack(const QString &piece) const
    {
        return shell::waitUntil([&] { return lib.snack().contains(piece); }, 15000);
    }

    // Must stay the first member: the constructor takes `store` from its screen, and members are
    // built in the order they are declared.
    LibraryApp lib;
    // The store outlives the library, which a save closes.
    QPointer<ArticleState> store;
    FakePicker picker;
    QTemporaryDir folder;
    int pictures = 0;
    MaqolaQoshishScreen *editor = nullptr;
    bool failing = false;
    // Null lets creations be answered at once; a test sets a gate to hold the reply back.
    std::shared_ptr<ReplyGate> gate;
};

// The form in which a chosen day is saved: 10 January 2030 becomes "2030-01-10T00:00:00.000", with
// no time zone at the end.
QString localMidnight(QDate day)
{
    return day.toString(Qt::ISODate) + QStringLiteral("T00:00:00.000");
}

} // namespace

// Each test function, and each row of a _data function, builds a new EditorApp, so no article,
// picture or server setting passes from one to the next.
class ArticleEditorTest : public QObject {
    Q_OBJECT
private slots:
    void opensEmptyOrWithTheArticle()
    {
        EditorApp app(
            Json::array({articleRow("a1", Json::array({textBlock("Kirish"), pictureBlock(pictureValue()),
                                                       Json{{"type", "quote"}, {"value", "Iqtibos"}}}))}));
        MaqolaQoshishScreen *fresh = app.open();
        QCOMPARE(fresh->appBar()->title()->text(), QStringLiteral("Maqola yoki post qo'shish"));
        // A new article starts with a single empty text block, ready to be typed into.
        QCOMPARE(app.types(), QStringList{"t"});
        QVERIFY(fresh->titleEdit()->text().isEmpty());
        Navigator::app()->pop();
        MaqolaQoshishScreen *edited = app.openStored(QStringLiteral("a1"));
        QVERIFY2(edited, "the stored article never loaded");
        QCOMPARE(edited->appBar()->title()->text(), QStringLiteral("Maqola yoki postni tahrirlash"));
        QCOMPARE(edited->titleEdit()->text(), QStringLiteral("Eski maqola"));
        // Any type but a picture is read as text.
        QCOMPARE(app.types(), (QStringList{"t", "i", "t"}));
        QCOMPARE(edited->blocks().at(2).value, QStringLiteral("Iqtibos"));
        // The picture is decoded in the background, so it can appear some time after its block
        // does.
        QVERIFY(shell::waitUntil([&] { return !edited->picture(1).isNull(); }, 15000));
    }

    // The new picture goes right after the active block, followed by a new empty text; what stood
    // behind moves on by two. With block 2 active they take places 3 and 4, and the old picture
    // moves from 3 to 5.
    void insertionRule_data()
    {
        QTest::addColumn<int>("focused");
        QTest::addColumn<QStringList>("expected");
        // The article: text, picture, text, picture, text; "N" is the new picture.
        QTest::newRow("no focus: after the first block")
            << -1 << QStringList{"t", "N", "t", "i", "t", "i", "t"};
        // Block 2 is the text between the two old pictures.
        QTest::newRow("a middle block") << 2 << QStringList{"t", "i", "t", "N", "t", "i", "t"};
        QTest::newRow("the last block") << 4 << QStringList{"t", "i", "t", "i", "t", "N", "t"};
    }
    void insertionRule()
    {
        QFETCH(int, focused);
        QFETCH(QStringList, expected);
        // Both old pictures share this value, so an image block with any other value is the new
        // one.
        const std::string old = pictureValue();
        EditorApp app(
            Json::array({articleRow("a1", Json::array({textBlock("A"), pictureBlock(old), textBlock("B"),
                                                       pictureBlock(old), textBlock("C")}))}));
        MaqolaQoshishScreen *editor = app.openStored(QStringLiteral("a1"));
        QVERIFY2(editor, "the stored article never loaded");
        // The value -1 stands for no focus: no block is clicked, and the editor falls back to its
        // first block.
        if (focused >= 0)
            app.focus(focused);
        app.picker.paths << app.picturePath(QSize(64, 48));
        QVERIFY(app.addPicture());
        QStringList shown;
        const QList<ArticleBlock> blocks = editor->blocks();
        for (const ArticleBlock &b : blocks)
            shown << (b.type == QLatin1String("image") && b.value != QString::fromStdString(old)
                          ? QStringLiteral("N")
                          : b.type.left(1));
        QCOMPARE(shown, expected);
        // With block 2 focused the picture is at 3, so the text checked below is block 4.
        const int added = int(expected.indexOf(QStringLiteral("N")));
        // The new text block after the picture is empty and becomes the active one.
        QVERIFY(blocks.at(added + 1).value.isEmpty());
        QCOMPARE(editor->activeBlock(), added + 1);
        QCOMPARE(blocks.at(added).width, 1.0);
    }

    // The texts on either side of the picture stay two blocks; they are not joined into one.
    void deletingAPictureKeepsBothTexts()
    {
        EditorApp app(
            Json::array({articleRow("a1", Json::array({textBlock("Birinchi"), pictureBlock(pictureValue()),
                                                       textBlock("Ikkinchi")}))}));
        MaqolaQoshishScreen *editor = app.openStored(QStringLiteral("a1"));
        QVERIFY2(editor, "the stored article never loaded");
        QVERIFY(editor->deleteButton(1));
        // The deleted picture's index passes to the text behind it, so index 1 means "Ikkinchi"
        // from here on.
        editor->deleteButton(1)->click();
        app.lib.settle();
        QCOMPARE(app.types(), (QStringList{"t", "t"}));
        QVERIFY(app.choose(QStringLiteral("draft")));
        const std::optional<Json> body =
            app.waitBody(QStringLiteral("PATCH"), QStringLiteral("/contents/a1"));
        QVERIFY(body);
        QVERIFY((*body)["data"]["blocks"] == Json::array({textBlock("Birinchi"), textBlock("Ikkinchi")}));
    }

    // Follows widths from the stored article to the sliders, from a moved slider to the saved
    // body, and back into an editor opened again.
    void widthsSurviveSavingAndReopening()
    {
        EditorApp app(
            Json::array({articleRow("a1", Json::array({textBlock("Matn"), pictureBlock(pictureValue(), 0.5),
                                                       pictureBlock(pictureValue(Qt::red), 0.85)}))}));
        MaqolaQoshishScreen *editor = app.openStored(QStringLiteral("a1"));
        QVERIFY2(editor, "the stored article never loaded");
        // The pairs checked in this test, 0.4 at 1, 0.5 at 3 and 0.85 at 10, all fit a width of
        // 0.35 plus 0.05 for each step of the slider.
        QCOMPARE(editor->widthSlider(1)->value(), 3);
        QCOMPARE(editor->widthSlider(2)->value(), 10);
        // Dragged to the narrowest and one step wider.
        editor->widthSlider(2)->setValue(editor->widthSlider(2)->minimum() + 1);
        QCOMPARE(editor->blocks().at(2).width, 0.4);
        QVERIFY(app.choose(QStringLiteral("published")));
        const std::optional<Json> body =
            app.waitBody(QStringLiteral("PATCH"), QStringLiteral("/contents/a1"));
        QVERIFY(body);
        QCOMPARE((*body)["data"]["blocks"][1]["width"].get<double>(), 0.5);
        QCOMPARE((*body)["data"]["blocks"][2]["width"].get<double>(), 0.4);
        // The save closes the editor and the library, and that has to be over before another
        // editor is pushed. Reopening still works because `store` outlives the library.
        QTRY_COMPARE(app.depth(), 1);
        MaqolaQoshishScreen *again = app.openStored(QStringLiteral("a1"));
        QVERIFY2(again, "the stored article never loaded");
        QCOMPARE(again->widthSlider(1)->value(), 3);
        QCOMPARE(again->widthSlider(2)->value(), 1);
        QCOMPARE(again->blocks().at(2).width, 0.4);
    }

    // An empty message means that the save must go through; otherwise it is the text expected in
    // the snack bar. The setup word picks what the body of the article holds.
    void validations_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // The text is in order here, so only the title of blanks can be what is refused.
        QTest::newRow("empty title") << "   "
                                     << "text"
                                     << "Maqola yoki post nomini kiriting";
        QTest::newRow("a block never written") << "Sarlavha"
                                               << ""
                                               << "Maqola yoki post matnini yozing";
        QTest::newRow("blanks and line breaks") << "Sarlavha"
                                                << "blank"
                                                << "Maqola yoki post matnini yozing";
        QTest::newRow("typed and erased") << "Sarlavha"
                                          << "erased"
                                          << "Maqola yoki post matnini yozing";
        QTest::newRow("a picture only") << "Sarlavha"
                                        << "picture"
                                        << "";
        QTest::newRow("a formula only") << "Sarlavha"
                                        << "formula"
                                        << "";
    }
    // Refused articles must show the message and open no sheet; accepted ones are saved as drafts,
    // and the blocks they send are counted.
    void validations()
    {
        QFETCH(QString, title);
        QFETCH(QString, setup);
        QFETCH(QString, message);
        // A formula followed by a line break, written as a list of inserts. A block's value is a
        // string, so the list is stored in its dumped form.
        const Json formula =
            Json::array({Json{{"insert", Json{{"formula", "x^{2}"}}}}, Json{{"insert", "\n"}}});
        EditorApp app(Json::array({articleRow("a1", Json::array({textBlock(formula.dump())}))}));
        // The formula comes in with a stored article instead of being typed. That is why this case
        // saves with a PATCH and the others with a POST.
        MaqolaQoshishScreen *editor =
            setup == QLatin1String("formula") ? app.openStored(QStringLiteral("a1")) : app.open();
        QVERIFY2(editor, "the stored article never loaded");
        editor->titleEdit()->setText(title);
        if (setup == QLatin1String("text")) {
            app.type(0, QStringLiteral("Salom"));
        } else if (setup == QLatin1String("blank")) {
            app.type(0, QStringLiteral("   "));
            QTest::keyClick(app.edit(0), Qt::Key_Return);
            QTest::keyClick(app.edit(0), Qt::Key_Return);
            QTest::keyClicks(app.edit(0), QStringLiteral("  "));
            app.lib.settle();
            // Blanks and line breaks do give the block a value, so a check for an empty string
            // would let this article through; the refusal has to look at the content.
            QVERIFY(!editor->blocks().first().value.isEmpty());
        } else if (setup == QLatin1String("erased")) {
            // The block is empty again after having been edited, which must count the same as
            // never written.
            app.type(0, QStringLiteral("ab"));
            QTest::keyClick(app.edit(0), Qt::Key_Backspace);
            QTest::keyClick(app.edit(0), Qt::Key_Backspace);
            app.lib.settle();
        } else if (setup == QLatin1String("picture")) {
            app.picker.paths << app.picturePath(QSize(40, 30));
            // The article is now an empty text, the picture and another empty text; the two texts
            // are dropped on saving, which leaves one block.
            QVERIFY(app.addPicture());
        }
        editor->saveButton()->click();
        app.lib.settle();
        if (!message.isEmpty()) {
            QVERIFY(app.waitSnack(message));
            // The message alone is not enough: the sheet must not open over an article that was
            // refused.
            QVERIFY(!app.lib.openLayer(QStringLiteral("saveTuriSheet")));
            return;
        }
        ModalLayer *sheet = app.lib.waitLayer(QStringLiteral("saveTuriSheet"));
        QVERIFY(sheet);
        sheet->findChild<QAbstractButton *>(QStringLiteral("saveTuri_draft"))->click();
        const QString route =
            setup == QLatin1String("formula") ? QStringLiteral("/contents/a1") : QStringLiteral("/contents");
        const std::optional<Json> body = app.waitBody(
            setup == QLatin1String("formula") ? QStringLiteral("PATCH") : QStringLiteral("POST"), route);
        QVERIFY(body);
        // Empty text blocks are left out; a picture or a formula is kept.
        const Json blocks = (*body)["data"]["blocks"];
        QCOMPARE(blocks.size(), std::size_t(1));
        QCOMPARE(blocks[0]["type"].get<std::string>(), setup == QLatin1String("picture") ? "image" : "text");
    }

    // The status is used twice: as the end of the tile's object name and as the value expected in
    // the body.
    void saveTypes_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("publish") << "published";
        QTest::newRow("schedule") << "scheduled";
        QTest::newRow("draft") << "draft";
        QTest::newRow("archive") << "archived";
    }
    // Each tile's status and date in the body a new article is created with.
    void saveTypes()
    {
        QFETCH(QString, status);
        EditorApp app;
        MaqolaQoshishScreen *editor = app.open();
        // The title is trimmed on saving, so the blanks at both ends must be gone from the body.
        editor->titleEdit()->setText(QStringLiteral("  Yangi maqola  "));
        app.type(0, QStringLiteral("Salom"));
        // The text is read back from the editor, so the test does not have to know in what form a
        // typed block is kept.
        const QString typed = editor->blocks().first().value;
        QVERIFY(app.choose(status));
        // Ten days ahead is inside the range the date picker allows, which ends 365 days from
        // today.
        const QDate day = QDate::currentDate().addDays(10);
        // Only scheduling has a second step: the request goes out once a day is confirmed.
        if (status == QLatin1String("scheduled")) {
            ModalLayer *picker = app.lib.waitLayer(QStringLiteral("DatePicker"));
            QVERIFY(picker);
            auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
            calendar->setSelectedDate(day);
            picker->findChild<QAbstractButton *>(QStringLiteral("datePickerConfirm"))->click();
        }
        const std::optional<Json> body = app.waitBody(QStringLiteral("POST"), QStringLiteral("/contents"));
        QVERIFY(body);
        QCOMPARE((*body)["title"].get<std::string>(), "Yangi maqola");
        QCOMPARE((*body)["type"].get<std::string>(), "article");
        QCOMPARE(QString::fromStdString((*body)["status"].get<std::string>()), status);
        const Json data = (*body)["data"];
        // The status is written in two places, at the top of the row and inside its data, and the
        // two have to agree.
        QCOMPARE(QString::fromStdString(data["status"].get<std::string>()), status);
        QVERIFY(data["blocks"] == Json::array({textBlock(typed.toStdString())}));
        if (status == QLatin1String("scheduled"))
            QCOMPARE(QString::fromStdString(data["scheduledAt"].get<std::string>()), localMidnight(day));
        else
            QVERIFY(data["scheduledAt"].is_null());
        QVERIFY(app.waitSnack(QStringLiteral("Maqola yoki post saqlandi ✅")));
        // Back on the main screen, the library closed as well.
        QTRY_COMPARE(app.depth(), 1);
        // Counted after the screens have closed, so a second creation sent along the way would
        // show.
        QCOMPARE(app.lib.count(QStringLiteral("POST"), QStringLiteral("/contents")), 1);
    }

    // Publishing, drafting or archiving a scheduled article drops its date; scheduling sets one.
    void updatesOfAScheduledArticle_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("publish") << "published";
        QTest::newRow("reschedule") << "scheduled";
        QTest::newRow("archive") << "archived";
    }
    void updatesOfAScheduledArticle()
    {
        QFETCH(QString, status);
        // The stored date has a time of nine o'clock, while a chosen day is saved as midnight, so
        // an old date that was kept cannot pass for a new one.
        EditorApp app(Json::array(
            {articleRow("a1", Json::array({textBlock("Matn")}), "scheduled", "2030-01-10T09:00:00.000")}));
        MaqolaQoshishScreen *editor = app.openStored(QStringLiteral("a1"));
        QVERIFY2(editor, "the stored article never loaded");
        editor->titleEdit()->setText(QStringLiteral("Yangi nom"));
        QVERIFY(app.choose(status));
        // The last day the picker allows, so this covers the end of the range as well.
        const QDate day = QDate::currentDate().addDays(365);
        if (status == QLatin1String("scheduled")) {
            ModalLayer *picker = app.lib.waitLayer(QStringLiteral("DatePicker"));
            QVERIFY(picker);
            picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))->setSelectedDate(day);
            picker->findChild<QAbstractButton *>(QStringLiteral("datePickerConfirm"))->click();
        }
        const std::optional<Json> body =
            app.waitBody(QStringLiteral("PATCH"), QStringLiteral("/contents/a1"));
        QVERIFY(body);
        QCOMPARE((*body)["title"].get<std::string>(), "Yangi nom");
        QCOMPARE(QString::fromStdString((*body)["status"].get<std::string>()), status);
        const Json data = (*body)["data"];
        // A text that was loaded and not edited goes back exactly as it was stored.
        QVERIFY(data["blocks"] == Json::array({textBlock("Matn")}));
        if (status == QLatin1String("scheduled"))
            QCOMPARE(QString::fromStdString(data["scheduledAt"].get<std::string>()), localMidnight(day));
        else
            QVERIFY(data["scheduledAt"].is_null());
        QTRY_COMPARE(app.depth(), 1);
    }

    // Opens the picker from the sheet, checks its limits, cancels it, and then saves through the
    // sheet that is still open underneath.
    void datePickerRangeAndCancel()
    {
        EditorApp app;
        MaqolaQoshishScreen *editor = app.open();
        editor->titleEdit()->setText(QStringLiteral("Reja"));
        app.type(0, QStringLiteral("Matn"));
        QVERIFY(app.choose(QStringLiteral("scheduled")));
        // The layer may be deleted once it closes, so a guarded pointer is needed for the check
        // after the cancel.
        QPointer<ModalLayer> picker = app.lib.waitLayer(QStringLiteral("DatePicker"));
        QVERIFY(picker);
        auto *calendar = picker->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"));
        const QDate today = QDate::currentDate();
        // The preset day is that of the moment 24 hours from now, not simply the next date; the
        // two can differ on a day with 25 hours.
        QCOMPARE(calendar->selectedDate(), QDateTime::currentDateTime().addSecs(24 * 3600).date());
        QCOMPARE(calendar->minimumDate(), today);
        QCOMPARE(calendar->maximumDate(), today.addDays(365));
        picker->findChild<QAbstractButton *>(QStringLiteral("datePickerCancel"))->click();
        QTRY_VERIFY(!picker || picker->isClosed());
        app.lib.settle();
        // The sheet stays, nothing is sent, and another tile still saves.
        ModalLayer *sheet = app.lib.openLayer(QStringLiteral("saveTuriSheet"));
        QVERIFY(sheet);
        QCOMPARE(app.lib.count(QStringLiteral("POST"), QStringLiteral("/contents")), 0);
        // Cancelling has to release the editor, or it would refuse to save from then on.
        QVERIFY(!editor->isBusy());
        sheet->findChild<QAbstractButton *>(QStringLiteral("saveTuri_draft"))->click();
        const std::optional<Json> body = app.waitBody(QStringLiteral("POST"), QStringLiteral("/contents"));
        QVERIFY(body);
        QCOMPARE((*body)["status"].get<std::string>(), "draft");
    }

    // Escape closes the sheet without a choice, and the editor stays on top, free to save again.
    void dismissedSheetSavesNothing()
    {
        EditorApp app;
        MaqolaQoshishScreen *editor = app.open();
        editor->titleEdit()->setText(QStringLiteral("Sarlavha"));
        app.type(0, QStringLiteral("Matn"));
        QPointer<ModalLayer> sheet = app.saveSheet();
        QVERIFY(sheet);
        QTest::keyClick(sheet, Qt::Key_Escape);
        QTRY_VERIFY(!sheet || sheet->isClosed());
        app.lib.settle();
        // Zero means something here because the application was left to settle first.
        QCOMPARE(app.lib.count(QStringLiteral("POST"), QStringLiteral("/contents")), 0);
        QCOMPARE(Navigator::app()->top(), editor);
        QVERIFY(!editor->isBusy());
    }

    // The server refuses the first creation. The editor must keep its title and blocks, picture
    // included, and then manage the same save without any new input.
    void failedSaveKeepsTheInput()
    {
        EditorApp app;
        app.failing = true;
        MaqolaQoshishScreen *editor = app.open();
        editor->titleEdit()->setText(QStringLiteral("Sarlavha"));
        app.type(0, QStringLiteral("Matn"));
        app.picker.paths << app.picturePath(QSize(50, 50));
        QVERIFY(app.addPicture());
        // Taken before the save, so the comparison below covers the type, value and width of the
        // blocks as a whole.
        const QList<ArticleBlock> before = editor->blocks();
        QVERIFY(app.choose(QStringLiteral("published")));
        QVERIFY(app.waitSnack(QStringLiteral("Server band")));
        app.lib.settle();
        QCOMPARE(Navigator::app()->top(), editor);
        QCOMPARE(editor->titleEdit()->text(), QStringLiteral("Sarlavha"));
        QCOMPARE(editor->blocks(), before);
        QVERIFY(!editor->isBusy());
        // The button has a busy state of its own; left on, it would block the second try.
        QVERIFY(!editor->saveButton()->isBusy());
        // Saving again works.
        app.failing = false;
        QVERIFY(app.choose(QStringLiteral("published")));
        QVERIFY(app.waitSnack(QStringLiteral("Maqola yoki post saqlandi")));
        QTRY_COMPARE(app.depth(), 1);
        // One refused creation and one accepted one.
        QCOMPARE(app.lib.count(QStringLiteral("POST"), QStringLiteral("/contents")), 2);
    }

    // The reply is held back while the user leaves the editor, then let through. It must not bring
    // up a message or close the library, which is now the screen on top.
    void replyAfterTheEditorClosedChangesNothing()
    {
        EditorApp app;
        // Has to be in place before the save, since the handler looks for it when the request
        // comes in.
        app.gate = std::make_shared<ReplyGate>();
        MaqolaQoshishScreen *editor = app.open();
        editor->titleEdit()->setText(QStringLiteral("Sarlavha"));
        app.type(0, QStringLiteral("Matn"));
        QVERIFY(app.choose(QStringLiteral("published")));
        // The request is on record as soon as it arrives, even though its reply is held, so this
        // wait can end with the gate shut.
        QVERIFY(shell::waitUntil(
            [&] { return app.lib.last(QStringLiteral("POST"), QStringLiteral("/contents")).has_value(); }));
        QTRY_VERIFY(editor->saveButton()->isBusy());
        // A second press does nothing while the save runs (the reply is held: no wait for the network).
        editor->saveButton()->click();
        drainEvents();
        QVERIFY(!app.lib.openLayer(QStringLiteral("saveTuriSheet")));
        // Only this guarded pointer may be used to ask whether the editor still exists; `editor`
        // is left dangling once it is deleted.
        QPointer<MaqolaQoshishScreen> guard(editor);
        editor->appBar()->backButton()->click();
        QTRY_COMPARE(Navigator::app()->top(), static_cast<QWidget *>(app.lib.screen));
        // Opened only after the library is back on top, so the reply is sure to come after the
        // editor was closed.
        app.gate->open();
        // The reply has to be fully dealt with before the checks below can show that it changed
        // nothing.
        QVERIFY(networkIdle(*app.lib.app.fixture.api));
        QTRY_VERIFY(!guard);
        QCOMPARE(Navigator::app()->top(), static_cast<QWidget *>(app.lib.screen));
        // The main screen and the library. The usual end of a successful save would have closed
        // the library too and left 1.
        QCOMPARE(app.depth(), 2);
        QVERIFY(!app.lib.snack().contains(QStringLiteral("saqlandi")));
    }

    void picturesAreBoundedAndFromBothSources_data()
    {
        QTest::addColumn<QString>("row");
        // The source travels as a plain int and is turned back into an ImageSource for the
        // comparison.
        QTest::addColumn<int>("source");
        QTest::newRow("gallery") << "sourceGallery" << int(ImageSource::gallery);
        QTest::newRow("files") << "sourceFiles" << int(ImageSource::files);
    }
    // Goes through three picks from one source: a large picture, none at all, and a file that is
    // not a picture. Only the first may change the article.
    void picturesAreBoundedAndFromBothSources()
    {
        QFETCH(QString, row);
        QFETCH(int, source);
        EditorApp app;
        MaqolaQoshishScreen *editor = app.open();
        // Larger than the editor keeps, so the picture has to be scaled down before it is stored.
        app.picker.paths << app.picturePath(QSize(4000, 3000));
        QVERIFY(app.addPicture(row));
        QCOMPARE(app.picker.sources, QList<ImageSource>{ImageSource(source)});
        const std::optional<QByteArray> bytes = webimage::decodeBase64(editor->blocks().at(1).value);
        QVERIFY(bytes);
        const QImage decoded = QImage::fromData(*bytes);
        // The longer side is brought down to 2048 and the shape is kept: 2048 / 4000 is 0.512, and
        // 3000 times 0.512 is 1536.
        QCOMPARE(decoded.size(), QSize(2048, 1536));
        QVERIFY(shell::waitUntil([&] { return !editor->picture(1).isNull(); }, 15000));
        // Nothing picked: nothing added, no message.
        QCOMPARE(app.types(), (QStringList{"t", "i", "t"}));
        editor->addImageButton()->click();
        ModalLayer *sheet = app.lib.waitLayer(QStringLiteral("imageSourceSheet"));
        QVERIFY(sheet);
        sheet->findChild<QAbstractButton *>(row)->click();
        // The queue is empty, so this pick returns nothing. The second entry in the list proves
        // that the picker was really asked before the blocks are checked.
        QTRY_COMPARE(app.picker.sources.size(), 2);
        app.lib.settle();
        QCOMPARE(app.types(), (QStringList{"t", "i", "t"}));
        QVERIFY(app.lib.snack().isEmpty());
        // A file that is no picture gives nothing either.
        const QString junk = app.folder.filePath(QStringLiteral("junk.png"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        // Closing writes the bytes out, so the editor reads the whole file and not an empty one.
        file.close();
        app.picker.paths << junk;
        editor->addImageButton()->click();
        sheet = app.lib.waitLayer(QStringLiteral("imageSourceSheet"));
        sheet->findChild<QAbstractButton *>(row)->click();
        QTRY_COMPARE(app.picker.sources.size(), 3);
        // Gives the work that follows a pick time to end, so a wrongly added block would be there
        // to see.
        QVERIFY(networkIdle(*app.lib.app.fixture.api));
        QCOMPARE(app.types(), (QStringList{"t", "i", "t"}));
    }

    // An editor that cannot show a picture must still not lose it: saving returns the stored value
    // and width as they came.
    void undecodableBlockIsSavedUnchanged()
    {
        const std::string junk = QByteArray("not a picture").toBase64().toStdString();
        // The two blocks fail at different stages: the first is proper base64 whose bytes are no
        // picture, the second is not base64 at all.
        EditorApp app(Json::array({articleRow("a1", Json::array({textBlock("Matn"), pictureBlock(junk, 0.6),
                                                                 pictureBlock("%%% no base64", 0.7)}))}));
        MaqolaQoshishScreen *editor = app.openStored(QStringLiteral("a1"));
        QVERIFY2(editor, "the stored article never loaded");
        // Waits until both blocks are known to be broken, so the save happens after decoding has
        // failed and not before it was tried.
        QVERIFY(shell::waitUntil([&] { return editor->showsBroken(1) && editor->showsBroken(2); }, 15000));
        QVERIFY(app.choose(QStringLiteral("draft")));
        const std::optional<Json> body =
            app.waitBody(QStringLiteral("PATCH"), QStringLiteral("/contents/a1"));
        QVERIFY(body);
        QVERIFY((*body)["data"]["blocks"] == Json::array({textBlock("Matn"), pictureBlock(junk, 0.6),
                                                          pictureBlock("%%% no base64", 0.7)}));
    }
};

// The moc source that follows defines what Q_OBJECT declared in the class above, so it has to stay
// below the class.
TOVREL_REGISTER_TEST(ArticleEditorTest);
#include "article_editor_test.moc"
