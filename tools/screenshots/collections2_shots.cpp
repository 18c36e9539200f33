// A new problem collection step by step (cover, emoji sheet, topics, topic detail, save type,
// exit dialog, congratulation) and the edit hub of the sample library's olympiad collection with
// its topics, topic and information pages.
#include "shots.h"

#include "sample_data.h"
#include "shell/shell_support.h"

#include "l10n/locale_controller.h"
#include "screens/collections/collection_parts.h"
#include "screens/collections/masalalar_screen.h"
#include "screens/collections/mavzu_detail_screen.h"
#include "screens/collections/mavzular_screen.h"
#include "screens/collections/test_toplam_edit_screen.h"
#include "screens/wizard/wizard_info.h"
#include "state/test_toplam_state.h"
#include "theme/animation.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include <cstdio>

namespace {

// Passed to ShellApp so that the sample library is served from the start.
void installRoutes(FakeBackend &backend)
{
    sample::installLibrary(backend);
    // A creation is answered, so the congratulation follows it.
    backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [](const FakeBackend::Request &) {
        return FakeBackend::json(201, nlohmann::ordered_json{{"id", "masala_shot"}});
    });
}

// Lessons made here differ only in their id; link, description and the two chapters are the same.
VideoLesson shotVideo(const char *id)
{
    VideoLesson video;
    video.id = QString::fromLatin1(id);
    video.youtubeUrl = QStringLiteral("https://youtu.be/dQw4w9WgXcQ");
    video.description = QStringLiteral("1 dan 100 gacha nechta tub son bor?");
    video.chapters = {{QStringLiteral("00:00"), QStringLiteral("Shart")},
                      {QStringLiteral("02:10"), QStringLiteral("Yechim")}};
    return video;
}

// Names a topic in the open name sheet and submits it.
void nameTopic(QWidget *window, const QString &name)
{
    // If the sheet is not open nothing is named, and the check on the number of topics further
    // down then skips the sample content.
    ModalLayer *sheet = openLayer(window, QStringLiteral("nameSheet"));
    if (!sheet)
        return;
    if (auto *edit = sheet->findChild<QLineEdit *>(QStringLiteral("nameField")))
        edit->setText(name);
    clickNamed(sheet, QStringLiteral("nameSubmit"));
}

// Moves the first scroll area found in the screen to its end, then lets the layout settle so the
// caller can take its picture.
void collections2ScrollDown(QWidget *screen)
{
    if (auto *scroll = screen->findChild<QScrollArea *>())
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    settle();
}

// Walks through a new collection and then a saved one in a single app. The steps depend on each
// other: the first step must accept its input before the topics step opens, and the topics must
// exist before they can be filled. A missing screen ends the run early with one more failure.
int renderCollections2(const ShotVariant &look)
{
    // Without animations a picture shows the final state of a sheet or page, not a point on the
    // way there.
    setAnimationsEnabled(false);
    isDarkMode().setValue(look.dark);
    shell::ShellApp app(QStringLiteral("token-1"), look.size, std::nullopt, std::nullopt, installRoutes);
    LocaleController::instance().setLocale(look.language);
    if (!app.waitForMain()) {
        std::printf("FAILED: no main screen for %s\n", qPrintable(look.suffix));
        return 1;
    }
    int failures = 0;
    QWidget *window = app.window.get();
    // Adds to failures by reference, so each picture that cannot be saved is counted without a
    // check at the call.
    auto save = [&](const QString &name) { failures += !look.save(window, name); };

    // Step 1.
    auto *step1 = new MasalalarScreen;
    Navigator::app()->push(step1);
    settle(600);
    save(QStringLiteral("collection_new"));
    step1->nameEdit()->setText(QStringLiteral("Olimpiada masalalari"));
    step1->priceChoice()->priceEdit()->setText(QStringLiteral("30 000"));
    step1->openEmojiSheet();
    settle();
    save(QStringLiteral("collection_emoji_sheet"));
    closeLayers(window);
    settle();
    step1->setGalleryMode(true);
    settle();
    save(QStringLiteral("collection_gallery"));
    // Back from the gallery before scrolling, so the price picture is taken in the mode the screen
    // opened with.
    step1->setGalleryMode(false);
    collections2ScrollDown(step1);
    save(QStringLiteral("collection_price"));
    step1->goBack();
    settle();
    save(QStringLiteral("collection_exit_dialog"));
    // Confirming the exit brings up a second question about the place. It is closed unanswered
    // below, so step1 stays on the navigator and goNext can still be called on it.
    clickNamed(openLayer(window, QStringLiteral("exitDialog")), QStringLiteral("exitYes"));
    settle();
    save(QStringLiteral("collection_exit_place"));
    closeLayers(window);
    settle();

    // Step 2.
    step1->goNext();
    settle();
    auto *step2 = qobject_cast<MavzularScreen *>(Navigator::app()->top());
    // The cast fails when the first step did not move on and something else is on top.
    if (!step2) {
        std::printf("FAILED: no topics step for %s\n", qPrintable(look.suffix));
        return failures + 1;
    }
    save(QStringLiteral("collection_topics_empty"));
    step2->showAddMavzuSheet();
    settle();
    // Only fills the field, so the sheet can be pictured with a name in it. nameTopic then sets
    // the same text again and submits it.
    if (ModalLayer *sheet = openLayer(window, QStringLiteral("nameSheet")))
        if (auto *edit = sheet->findChild<QLineEdit *>(QStringLiteral("nameField")))
            edit->setText(QStringLiteral("Sonlar nazariyasi"));
    save(QStringLiteral("collection_topic_sheet"));
    nameTopic(window, QStringLiteral("Sonlar nazariyasi"));
    settle();
    for (const char *name : {"Kombinatorika", "Geometrik masalalar"}) {
        step2->showAddMavzuSheet();
        settle(100);
        nameTopic(window, QString::fromUtf8(name));
        settle(100);
    }
    // All three topics must have been created, or the indexes below would not be valid. The third
    // is left without content, so the list shows a topic of each kind: with a video, with
    // subtopics, and empty.
    if (step2->mavzular().size() == 3) {
        // A reference into the step's own data, so what is set here is what openMavzu shows.
        collection::MavzuData &first = *step2->mavzular().at(0);
        first.video = shotVideo("v1");
        first.videoCount = 1;
        collection::MavzuData &second = *step2->mavzular().at(1);
        second.hasMavzucha = true;
        // In both entries the count agrees with the video: 1 with a lesson, 0 with nullopt.
        second.mavzuchalar = {
            {QStringLiteral("mavzucha_1"), QStringLiteral("O'rin almashtirishlar"), 1, shotVideo("v2")},
            {QStringLiteral("mavzucha_2"), QStringLiteral("Guruhlashlar"), 0, std::nullopt}};
    }
    step2->openMavzu(0);
    settle();
    save(QStringLiteral("collection_topic_direct"));
    Navigator::app()->pop();
    settle();
    step2->openMavzu(1);
    settle();
    save(QStringLiteral("collection_topic_subtopics"));
    Navigator::app()->pop();
    settle();
    // Taken after both topics were visited, when the list is on top again.
    save(QStringLiteral("collection_topics"));
    step2->showSaveTuri();
    settle();
    save(QStringLiteral("collection_save_type"));
    closeLayers(window);
    settle(100);
    // Makes the choice directly instead of through the sheet just closed. It leads to the POST
    // that installRoutes answers with 201, and the longer settle leaves time for the
    // congratulation to follow.
    step2->onSelect(QStringLiteral("published"), std::nullopt);
    settle(600);
    save(QStringLiteral("collection_congrats"));
    closeLayers(window);
    Navigator::app()->popToFirst();
    settle();

    // The edit hub of a saved collection.
    TestToplamState *store = nullptr;
    // This page is pushed only to reach the collections state bound to it; no picture is taken of
    // it.
    auto *probe = new TestToplamMavzularPage(QStringLiteral("m1"));
    Navigator::app()->push(probe);
    // Polls until the state is bound and its list holds "m1", since the library arrives after the
    // page has opened. The lambda sets store by reference for the code below.
    shell::waitUntil([&] {
        store = probe->bound<TestToplamState>();
        if (!store)
            return false;
        for (const TestToplam &item : store->items())
            if (item.id == QLatin1String("m1"))
                return true;
        return false;
    });
    // store is still read after this, so the state has to outlive the page it was found through.
    Navigator::app()->popScreen(probe);
    settle(100);
    // Holds a copy of the collection, which the edit hub is then built from, so later changes to
    // the store's list do not touch it.
    std::optional<TestToplam> item;
    if (store)
        for (const TestToplam &entry : store->items())
            if (entry.id == QLatin1String("m1"))
                item = entry;
    if (!item) {
        std::printf("FAILED: no sample collection for %s\n", qPrintable(look.suffix));
        return failures + 1;
    }
    auto *hub = new TestToplamEditScreen(*item);
    Navigator::app()->push(hub);
    settle();
    save(QStringLiteral("collection_edit_hub"));
    hub->openTopics();
    settle();
    save(QStringLiteral("collection_edit_topics"));
    if (auto *page = qobject_cast<TestToplamMavzularPage *>(Navigator::app()->top())) {
        // value() gives a default topic with its own default id if the collection has fewer
        // topics, where an index would go out of range. In the sample, topic 0 is shown as the
        // direct kind and topic 1 as the one with subtopics.
        page->openTopic(item->topics.value(0).id);
        settle();
        save(QStringLiteral("collection_edit_topic_direct"));
        Navigator::app()->pop();
        settle();
        page->openTopic(item->topics.value(1).id);
        settle();
        save(QStringLiteral("collection_edit_topic_subtopics"));
        Navigator::app()->pop();
        settle();
    }
    // Leaves the topics page so that the hub is on top again before its information page is
    // opened.
    Navigator::app()->pop();
    settle();
    hub->openInfo();
    settle();
    save(QStringLiteral("collection_edit_info"));
    // The top screen is now the page openInfo pushed; scrolling it brings the price part into
    // view.
    collections2ScrollDown(Navigator::app()->top());
    save(QStringLiteral("collection_edit_info_price"));
    Navigator::app()->popToFirst();
    settle();
    return failures;
}

} // namespace

TOVREL_REGISTER_SHOTS(collections2, renderCollections2);
