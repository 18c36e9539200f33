// The advertisement forms: the placement entry, the book form empty and filled, the audience cards
// with their prices, the save-type sheet, the congratulation and the video picker's looks; the
// centre and the school form empty and filled with their gallery, the edit screen of each kind
// and the library's advertisement cards with a book cover.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/contents/contents_screen.h"
#include "screens/reklama/ad_flow.h"
#include "screens/reklama/ad_video_picker.h"
#include "screens/reklama/kitob_reklama_screen.h"
#include "screens/reklama/markaz_reklama_screen.h"
#include "screens/reklama/reklama_edit_screen.h"
#include "screens/reklama/reklama_joylash_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "state/reklama_state.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using Json = nlohmann::ordered_json;

// The sample library and advertisements supply the data to browse; the two routes added here
// answer the saving of a form and the upload of a video.
void adsRoutes(FakeBackend &backend)
{
    sample::installLibrary(backend);
    sample::installAds(backend);
    // Sends back the posted advertisement with an id added, as a server would after storing it.
    // Nothing is kept, so it does not turn up in the library later.
    backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [](const FakeBackend::Request &request) {
        Json row = request.json();
        row["id"] = "ad-shot";
        return FakeBackend::json(201, row);
    });
    // The upload look stays while the picture is taken.
    backend.on(QStringLiteral("POST"), QStringLiteral("/upload/video"), [](const FakeBackend::Request &) {
        FakeBackend::Response reply = FakeBackend::json(200, Json{{"url", "https://cdn.example/v.mp4"}});
        // The picture of the running upload is taken about a second after it starts, so eight
        // seconds leave a wide margin.
        reply.delayMs = 8000;
        return reply;
    });
}

// Fields are found by object name and widget type, and the result is used without a null test.
// Renaming a field or changing its class in the form has to be matched here, or the run crashes.
void fillBook(KitobReklamaScreen *form)
{
    form->findChild<AppTextField *>(QStringLiteral("bookNameField"))
        ->edit()
        ->setText(QStringLiteral("Algebra asoslari"));
    form->findChild<QuillRichField *>(QStringLiteral("bookDescriptionField"))
        ->editor()
        ->setPlainText(QStringLiteral("7–9-sinflar uchun mashqlar va yechimlar bilan qo'llanma"));
    form->findChild<AppTextField *>(QStringLiteral("bookPriceField"))
        ->edit()
        ->setText(QStringLiteral("45 000"));
}

// The centre and the school share one form class and the same field names, so the flag changes
// just the texts and figures typed in. As in fillBook, the names and types have to match the
// form's.
void fillCentre(MarkazReklamaScreen *form, bool school)
{
    form->findChild<AppTextField *>(QStringLiteral("markazNameField"))
        ->edit()
        ->setText(school ? QStringLiteral("Zukko xususiy maktabi") : QStringLiteral("Ilm markazi"));
    form->findChild<QuillRichField *>(QStringLiteral("markazDescriptionField"))
        ->editor()
        ->setPlainText(school ? QStringLiteral("1–11-sinflar, ingliz tili va robototexnika to'garaklari")
                              : QStringLiteral("Matematika, fizika va ingliz tili kurslari"));
    form->findChild<AppTextField *>(QStringLiteral("markazAddressField"))
        ->edit()
        ->setText(QStringLiteral("Toshkent, Chilonzor 5"));
    form->findChild<AppTextField *>(QStringLiteral("markazPhoneField"))
        ->edit()
        ->setText(QStringLiteral("90 123 45 67"));
    form->findChild<AppTextField *>(QStringLiteral("markazTelegramField"))
        ->edit()
        ->setText(QStringLiteral("https://t.me/ilm_markazi"));
    form->findChild<AppTextField *>(QStringLiteral("markazPriceField"))
        ->edit()
        ->setText(school ? QStringLiteral("1 200 000") : QStringLiteral("350 000"));
    form->findChild<QLineEdit *>(QStringLiteral("markazDaysField"))
        ->setText(school ? QStringLiteral("30") : QStringLiteral("7"));
}

// Pictures of the centre for the gallery: coloured boards with a few shapes.
QStringList galleryPictures(const QTemporaryDir &dir)
{
    // One picture per colour, saved as markaz_1.jpg to markaz_3.jpg. The returned paths are good
    // only while the caller keeps dir, because the folder is deleted with it.
    const QList<QColor> colours{QColor(0x0E, 0xA5, 0xE9), QColor(0xF5, 0x9E, 0x0B), QColor(0x10, 0xB9, 0x81)};
    QStringList paths;
    for (int i = 0; i < colours.size(); ++i) {
        QImage image(QSize(320, 240), QImage::Format_RGB32);
        image.fill(colours.at(i));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 200));
        // The light board sits 10 pixels lower in each picture, at 60, 70 and 80, so the pictures
        // differ in more than colour.
        painter.drawRoundedRect(QRectF(40, 60 + i * 10, 240, 90), 14, 14);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawEllipse(QPointF(250, 190), 34, 34);
        // Painting has to be finished before the image is saved, while the painter is still in
        // scope.
        painter.end();
        const QString path =
            dir.filePath(QStringLiteral("markaz_") + QString::number(i + 1) + QStringLiteral(".jpg"));
        image.save(path, "JPG", 90);
        paths << path;
    }
    return paths;
}

void adsScrollTo(Page *page, const QString &name)
{
    // An unknown name leaves the page where it is; the wait still follows.
    if (QWidget *target = page->findChild<QWidget *>(name))
        page->scrollArea()->ensureWidgetVisible(target, 0, 40);
    settle(300);
}

void adsScrollDown(Page *page)
{
    page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
    settle(300);
}

// Walks through the advertisement screens in one running app and returns the number of pictures
// that could not be saved. Each stage pops back to the root page before the next begins, so they
// do not depend on each other's pages. The waits let pages, replies and scrolling settle before a
// picture is taken.
int renderAds(const ShotVariant &look)
{
    int failures = 0;
    // The routes are handed to the constructor so that the app's backend has them before the first
    // page asks for data.
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, adsRoutes);
    LocaleController::instance().setLocale(look.language);
    // Without the main page there is no place to push screens, so the run ends as a single
    // failure.
    if (!app.waitForMain())
        return 1;
    QWidget *window = app.window.get();
    Navigator *navigator = app.root->navigator();

    navigator->push(new ReklamaJoylashScreen);
    settle(1600);
    failures += !look.save(window, QStringLiteral("ad_entry"));

    auto *form = new KitobReklamaScreen;
    navigator->push(form);
    settle(600);
    failures += !look.save(window, QStringLiteral("ad_book_empty"));

    fillBook(form);
    clickNamed(form, QStringLiteral("audienceAll"));
    clickNamed(form, QStringLiteral("dayChip_3"));
    // Brings the top of the form back into view with a margin of 40 pixels, since the audience and
    // day controls were used just before.
    form->scrollArea()->ensureWidgetVisible(form->findChild<QWidget *>(QStringLiteral("bookNameField")), 0,
                                            40);
    settle(300);
    failures += !look.save(window, QStringLiteral("ad_book_filled"));
    adsScrollDown(form);
    failures += !look.save(window, QStringLiteral("ad_book_audience_prices"));

    // The choice is changed after the price picture and before the main button is pressed, so the
    // pictures that follow belong to a subscribers advertisement.
    clickNamed(form, QStringLiteral("audienceSubscribers"));
    clickNamed(form, QStringLiteral("adMainButton"));
    settle(500);
    failures += !look.save(window, QStringLiteral("ad_save_type_sheet"));
    // If the sheet did not open, the click is left out and the run goes on to the next picture.
    if (ModalLayer *sheet = openLayer(window, QStringLiteral("adSaveTypeSheet")))
        clickNamed(sheet, QStringLiteral("saveType_published"));
    settle(1200);
    failures += !look.save(window, QStringLiteral("ad_congrats"));
    // The open layers are closed before the pages under them are popped.
    closeLayers(window);
    settle(300);
    // Leaves the root page in place; the form must not be used after this.
    while (navigator->depth() > 1)
        navigator->pop();
    settle(300);

    // The picker's looks, one under another on a form of their own.
    auto *page = new KitobReklamaScreen;
    navigator->push(page);
    settle(400);
    ApiService &api = *app.fixture.api;
    // Three pickers on one page: one given an uploaded file's address, one given a video link, and
    // one with no video, which starts an upload below.
    auto *file = new reklama::AdVideoPicker(QStringLiteral("Yuklangan video"), api,
                                            QStringLiteral("https://cdn.example/v.mp4"), true, {}, page);
    auto *link = new reklama::AdVideoPicker(QStringLiteral("YouTube havolasi"), api,
                                            QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), false, {}, page);
    auto *uploading =
        new reklama::AdVideoPicker(QStringLiteral("Yuklanayotgan video"), api, std::nullopt, false, {}, page);
    // Each insertion at 0 pushes the earlier ones down, so the order on the page is file, link,
    // uploading, with the form's own fields after them.
    page->column()->insertWidget(0, uploading);
    page->column()->insertWidget(0, link);
    page->column()->insertWidget(0, file);
    // The folder has to last until the upload has read the file in it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dars.mp4"));
    QFile video(path);
    if (video.open(QIODevice::WriteOnly)) {
        // Sets the length to 2,097,152 bytes without writing content; the upload needs a file of
        // some size, not one that plays.
        video.resize(2 * 1024 * 1024);
        video.close();
    }
    // The chooser is shared by the whole program, so the present one is kept and put back after
    // the picture.
    const reklama::Chooser saved = reklama::videoChooser();
    // Answers with the prepared path at once, where a file dialog would wait for a person. The
    // coroutine reads path from the lambda object, so the lambda has to stay installed until the
    // coroutine has finished.
    reklama::videoChooser() = [path](QWidget *) -> Task<std::optional<QString>> { co_return path; };
    uploading->pickAndUploadVideo();
    settle(800);
    // The pickers were inserted at the top, so the page is scrolled there.
    page->scrollArea()->verticalScrollBar()->setValue(0);
    settle(200);
    failures += !look.save(window, QStringLiteral("ad_video_picker_states"));
    reklama::videoChooser() = saved;
    while (navigator->depth() > 1)
        navigator->pop();
    settle(300);

    // The centre form empty, then filled with three pictures uploaded to the gallery; the school
    // form the same way.
    QTemporaryDir pictures;
    const QStringList galleryFiles = galleryPictures(pictures);
    const reklama::ManyChooser savedGallery = reklama::galleryChooser();
    reklama::galleryChooser() = [galleryFiles](QWidget *) -> Task<QStringList> { co_return galleryFiles; };
    // The centre comes first, then the school, with the picture names prefixed to match.
    for (const bool school : {false, true}) {
        const QString prefix = school ? QStringLiteral("ad_school_") : QStringLiteral("ad_centre_");
        auto *centre = new MarkazReklamaScreen(school);
        navigator->push(centre);
        settle(600);
        failures += !look.save(window, prefix + QStringLiteral("empty"));
        fillCentre(centre, school);
        centre->pickGalleryImages();
        // A longer wait than for plain pages, to give the three gallery uploads time to finish.
        settle(1500);
        adsScrollTo(centre, QStringLiteral("markazNameField"));
        failures += !look.save(window, prefix + QStringLiteral("filled"));
        // The gallery gets a close picture once, on the centre form.
        if (!school) {
            adsScrollTo(centre, QStringLiteral("galleryAdd"));
            failures += !look.save(window, QStringLiteral("ad_centre_gallery"));
        }
        clickNamed(centre, QStringLiteral("audienceAll"));
        adsScrollDown(centre);
        failures += !look.save(window, prefix + QStringLiteral("audience_days"));
        while (navigator->depth() > 1)
            navigator->pop();
        settle(300);
    }
    reklama::galleryChooser() = savedGallery;

    // The library's advertisement cards: a content ad, a book ad with its cover, a centre and a
    // school; then the edit screen of each kind, opened from there.
    auto *library = new ContentsScreen;
    navigator->push(library);
    // The cards are loaded after the screen opens, so the category is chosen once there is
    // something to filter.
    shell::waitUntil([&] { return !library->cards().isEmpty(); });
    library->selectCategory(library::Cat::reklama);
    settle(1500);
    failures += !look.save(window, QStringLiteral("ad_library_cards"));
    // Advertisement ids from the sample data, each with its picture's name. An id missing from the
    // state is passed over without a picture, so the two have to be kept in step.
    const QList<std::pair<QString, QString>> edits{{QStringLiteral("r1"), QStringLiteral("ad_edit_content")},
                                                   {QStringLiteral("r2"), QStringLiteral("ad_edit_book")},
                                                   {QStringLiteral("r4"), QStringLiteral("ad_edit_school")}};
    auto *ads = library->bound<ReklamaState>();
    for (const auto &[id, name] : edits) {
        // The conditional makes a list of its own, empty when there is no state. The edit screen
        // can therefore change the state without disturbing this loop.
        for (const Reklama &ad : ads ? ads->items() : QList<Reklama>()) {
            if (ad.id != id)
                continue;
            navigator->push(new ReklamaEditScreen(ad));
            settle(600);
            failures += !look.save(window, name);
            navigator->pop();
            settle(300);
        }
    }
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(ads, renderAds);
