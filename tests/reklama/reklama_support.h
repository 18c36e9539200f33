/*
 * Shared tools for the advertisement tests: default backend routes, sample files and pictures,
 * replacements for the file choosers, and readers for what the application shows and sends. A test
 * usually passes baseRoutes, or a function that calls it, to the application it starts, then acts
 * on the screens and reads the result back through helpers such as snackText and requestsTo.
 * Choosers swaps global functions, so it must be alive while a screen opens a chooser, and it puts
 * the old ones back when destroyed.
 */
#pragma once

#include "shell/shell_support.h"
#include "support/settled.h"

#include "screens/reklama/ad_flow.h"
#include "screens/reklama/kitob_reklama_screen.h"
#include "widgets/modal_layer.h"
#include "widgets/navigator.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>

namespace reklama_test {

using Json = nlohmann::ordered_json;

// The message is read from the accessible name, not from the label's text. No snack bar gives an
// empty string, so a test can check for silence and poll for a message in the same way.
inline QString snackText(const shell::ShellApp &app)
{
    auto *snack = app.window->findChild<QLabel *>(QStringLiteral("snackBar"));
    return snack ? snack->accessibleName() : QString();
}

// The open layer of that name in the window, or none.
inline ModalLayer *layer(const shell::ShellApp &app, const QString &name)
{
    // A closed layer can still be among the window's children, so finding one by name does not
    // mean that it is open.
    for (ModalLayer *found : app.root->window()->findChildren<ModalLayer *>(name)) {
        if (!found->isClosed())
            return found;
    }
    return nullptr;
}

// The application with an empty library and the book price table of the tests.
inline void baseRoutes(FakeBackend &backend)
{
    // A test that needs rows registers this route again after calling baseRoutes.
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/contents/my"), 200, Json::array());
    // The same length has different prices by kind: 7 days cost 25000 for book and 40000 for
    // center. A lookup therefore has to match both the kind and the days.
    backend.onJson(QStringLiteral("GET"), QStringLiteral("/teacher/ad/pricing"), 200,
                   Json::array({Json{{"adType", "boost"}, {"durationDays", 3}, {"price", 1}},
                                Json{{"adType", "book"}, {"durationDays", 1}, {"price", 5000}},
                                Json{{"adType", "book"}, {"durationDays", 3}, {"price", 12000}},
                                Json{{"adType", "book"}, {"durationDays", 7}, {"price", 25000}},
                                Json{{"adType", "center"}, {"durationDays", 7}, {"price", 40000}},
                                Json{{"adType", "center"}, {"durationDays", 30}, {"price", 120000}}}));
    // Creating an ad echoes the sent body with a fixed id, so two ads created in one test would
    // share the id ad-new.
    backend.on(QStringLiteral("POST"), QStringLiteral("/contents"), [](const FakeBackend::Request &request) {
        Json row = request.json();
        row["id"] = "ad-new";
        return FakeBackend::json(201, row);
    });
}

// A file of `size` bytes that takes no room on disk.
inline QString sparseFile(const QTemporaryDir &dir, const QString &name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // Sets the length without writing any data. The file lives as long as dir, which removes its
    // content when destroyed.
    file.resize(size);
    return path;
}

// The format is passed to save(), so the file holds a PNG whatever suffix the name has.
inline QString pictureFile(const QTemporaryDir &dir, const QString &name, const QColor &colour)
{
    QImage image(QSize(40, 30), QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "PNG");
    return path;
}

// Every chooser answers with the next path the test set, or nothing.
struct Choosers {
    // Saves each current chooser before replacing it. The member initialisers below have already
    // run at this point, so the shared values exist when the lambdas copy them.
    Choosers()
    {
        // The lambda holds the shared pointer, not a copy of the path, so a value set after
        // construction is what the next opening returns. It stays valid even if the lambda
        // outlives this object.
        auto make = [](std::shared_ptr<std::optional<QString>> next) {
            return [next](QWidget *) -> Task<std::optional<QString>> { co_return *next; };
        };
        savedPicture = reklama::pictureChooser();
        savedPdf = reklama::pdfChooser();
        savedVideo = reklama::videoChooser();
        reklama::pictureChooser() = make(picture);
        reklama::pdfChooser() = make(pdf);
        reklama::videoChooser() = make(video);
        savedGallery = reklama::galleryChooser();
        // Captures copies of the two pointers under their own names and not this, for the same
        // reason.
        reklama::galleryChooser() = [gallery = gallery,
                                     asked = galleryAsked](QWidget *) -> Task<QStringList> {
            ++*asked;
            co_return *gallery;
        };
    }
    // Puts back what the constructor found. Objects that overlap must therefore be destroyed in
    // reverse order, as nested scopes do.
    ~Choosers()
    {
        reklama::pictureChooser() = savedPicture;
        reklama::pdfChooser() = savedPdf;
        reklama::videoChooser() = savedVideo;
        reklama::galleryChooser() = savedGallery;
    }
    // An empty optional, the starting value, stands for a chooser that returned no file.
    std::shared_ptr<std::optional<QString>> picture = std::make_shared<std::optional<QString>>();
    std::shared_ptr<std::optional<QString>> pdf = std::make_shared<std::optional<QString>>();
    std::shared_ptr<std::optional<QString>> video = std::make_shared<std::optional<QString>>();
    reklama::Chooser savedPicture;
    reklama::Chooser savedPdf;
    reklama::Chooser savedVideo;
    // The pictures the gallery chooser answers with, and how often it was opened.
    std::shared_ptr<QStringList> gallery = std::make_shared<QStringList>();
    std::shared_ptr<int> galleryAsked = std::make_shared<int>(0);
    reklama::ManyChooser savedGallery;
};

// The same 40 by 30 picture as pictureFile makes, but in memory, for use as a reply body.
inline QByteArray pngBytes(const QColor &colour)
{
    QImage image(QSize(40, 30), QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The keys of a JSON object in their order.
inline QStringList keysOf(const Json &object)
{
    // The order is the one in which the keys were inserted, because Json is ordered_json; the
    // plain json type would sort them.
    QStringList keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys << QString::fromStdString(it.key());
    return keys;
}

// The 26 keys an advertisement's JSON form writes, in order.
inline const QStringList &reklamaKeys()
{
    // Compared with keysOf as a whole list, so a key that is added, dropped or moved in the
    // written form must be changed here too.
    static const QStringList keys{"id",
                                  "name",
                                  "subtitle",
                                  "status",
                                  "emoji",
                                  "createdAt",
                                  "scheduledAt",
                                  "contentId",
                                  "contentType",
                                  "audience",
                                  "reklamaType",
                                  "bookImagePath",
                                  "address",
                                  "phone",
                                  "telegram",
                                  "referalCode",
                                  "discountPercent",
                                  "muddatKun",
                                  "subject",
                                  "bookPdfKey",
                                  "bookPdfPageCount",
                                  "bookVideoUrl",
                                  "bookVideoIsUploadedFile",
                                  "centerImageKeys",
                                  "centerVideoUrl",
                                  "centerVideoIsUploadedFile"};
    return keys;
}

// The route must match exactly: /contents does not find /contents/kitob. Matches keep the order in
// which the backend lists them.
inline QList<FakeBackend::Request> requestsTo(const FakeBackend &backend, const QString &method,
                                              const QString &route)
{
    QList<FakeBackend::Request> found;
    for (const FakeBackend::Request &request : backend.requests()) {
        if (request.method == method && request.route == route)
            found << request;
    }
    return found;
}

} // namespace reklama_test
