// The advertisement forms: the placement entry, the book form empty and filled, the audience cards
// with their prices, the save-type sheet, the congratulation and the video picker's looks.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "screens/reklama/ad_flow.h"
#include "screens/reklama/ad_video_picker.h"
#include "screens/reklama/kitob_reklama_screen.h"
#include "screens/reklama/reklama_joylash_screen.h"
#include "screens/rich/quill_rich_field.h"
#include "widgets/form_controls.h"
#include "widgets/navigator.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using Json = nlohmann::ordered_json;

void routes(FakeBackend &backend)
{
    sample::installLibrary(backend);
    sample::installAds(backend);
    backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [](const FakeBackend::Request &request) {
        Json row = request.json();
        row["id"] = "ad-shot";
        return FakeBackend::json(201, row);
    });
    // The upload look stays while the picture is taken.
    backend.on(QStringLiteral("POST"), QStringLiteral("/upload/video"), [](const FakeBackend::Request &) {
        FakeBackend::Response reply = FakeBackend::json(200, Json{{"url", "https://cdn.example/v.mp4"}});
        reply.delayMs = 8000;
        return reply;
    });
}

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

void scrollDown(Page *page)
{
    page->scrollArea()->verticalScrollBar()->setValue(page->scrollArea()->verticalScrollBar()->maximum());
    settle(300);
}

int renderAds(const ShotVariant &look)
{
    int failures = 0;
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, routes);
    LocaleController::instance().setLocale(look.language);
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
    form->scrollArea()->ensureWidgetVisible(form->findChild<QWidget *>(QStringLiteral("bookNameField")), 0,
                                            40);
    settle(300);
    failures += !look.save(window, QStringLiteral("ad_book_filled"));
    scrollDown(form);
    failures += !look.save(window, QStringLiteral("ad_book_audience_prices"));

    clickNamed(form, QStringLiteral("audienceSubscribers"));
    clickNamed(form, QStringLiteral("adMainButton"));
    settle(500);
    failures += !look.save(window, QStringLiteral("ad_save_type_sheet"));
    if (ModalLayer *sheet = openLayer(window, QStringLiteral("adSaveTypeSheet")))
        clickNamed(sheet, QStringLiteral("saveType_published"));
    settle(1200);
    failures += !look.save(window, QStringLiteral("ad_congrats"));
    closeLayers(window);
    settle(300);
    while (navigator->depth() > 1)
        navigator->pop();
    settle(300);

    // The picker's looks, one under another on a form of their own.
    auto *page = new KitobReklamaScreen;
    navigator->push(page);
    settle(400);
    ApiService &api = *app.fixture.api;
    auto *file = new reklama::AdVideoPicker(QStringLiteral("Yuklangan video"), api,
                                            QStringLiteral("https://cdn.example/v.mp4"), true, {}, page);
    auto *link = new reklama::AdVideoPicker(QStringLiteral("YouTube havolasi"), api,
                                            QStringLiteral("https://youtu.be/dQw4w9WgXcQ"), false, {}, page);
    auto *uploading =
        new reklama::AdVideoPicker(QStringLiteral("Yuklanayotgan video"), api, std::nullopt, false, {}, page);
    page->column()->insertWidget(0, uploading);
    page->column()->insertWidget(0, link);
    page->column()->insertWidget(0, file);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dars.mp4"));
    QFile video(path);
    if (video.open(QIODevice::WriteOnly)) {
        video.resize(2 * 1024 * 1024);
        video.close();
    }
    const reklama::Chooser saved = reklama::videoChooser();
    reklama::videoChooser() = [path](QWidget *) -> Task<std::optional<QString>> { co_return path; };
    uploading->pickAndUploadVideo();
    settle(800);
    page->scrollArea()->verticalScrollBar()->setValue(0);
    settle(200);
    failures += !look.save(window, QStringLiteral("ad_video_picker_states"));
    reklama::videoChooser() = saved;
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(ads, renderAds);
