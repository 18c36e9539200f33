#include "screens/tests/composer_pictures.h"

#include "async/awaiters.h"
#include "widgets/web_image.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <memory>
#include <vector>

namespace composer_pictures {

namespace {

// What the cache may hold, in bytes of decoded pictures.
constexpr qsizetype kKeptBytes = 96 * 1024 * 1024;

struct Kept {
    QImage image;
    // Holds the stored text, so no other text can take its place under the same key.
    QString source;
};

// One decode in flight and the callers that wait for it.
struct Decode {
    bool done = false;
    QImage image;
    std::vector<std::coroutine_handle<>> waiters;

    struct Wait {
        std::shared_ptr<Decode> decode;
        bool await_ready() const noexcept { return decode->done; }
        void await_suspend(std::coroutine_handle<> waiter) { decode->waiters.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    void finish(QImage result)
    {
        image = std::move(result);
        done = true;
        const std::vector<std::coroutine_handle<>> woken = std::move(waiters);
        waiters.clear();
        for (const std::coroutine_handle<> waiter : woken)
            waiter.resume();
    }
};

QCache<QString, Kept> &cache()
{
    static QCache<QString, Kept> kept(kKeptBytes);
    return kept;
}

QHash<QString, std::shared_ptr<Decode>> &pending()
{
    static QHash<QString, std::shared_ptr<Decode>> decodes;
    return decodes;
}

int decodes = 0;

// A picked file by its path and its state on disk; a stored text by its shared data, which the
// kept entry holds on to (hashing megabytes of text at every rebuild would hold the window).
QString keyOf(const EntryImage &image, QSize bounds)
{
    const QString size = QStringLiteral("@%1x%2").arg(bounds.width()).arg(bounds.height());
    if (!image.path.isEmpty()) {
        const QFileInfo file(image.path);
        return QStringLiteral("f:%1:%2:%3")
                   .arg(image.path)
                   .arg(file.size())
                   .arg(file.lastModified().toMSecsSinceEpoch()) +
               size;
    }
    return QStringLiteral("b:%1:%2").arg(quintptr(image.base64.constData()), 0, 16).arg(image.base64.size()) +
           size;
}

QImage decodeNow(const EntryImage &image, QSize bounds)
{
    const QByteArray bytes = image.bytes();
    return webimage::decodeScaled(bytes, kMaxBytes, bounds, kMaxSide);
}

Task<> runDecode(QString key, EntryImage image, QSize bounds, std::shared_ptr<Decode> decode)
{
    ++decodes;
    // The file is read, and the text taken apart, on the worker too.
    auto job = [image, bounds] { return decodeNow(image, bounds); };
    // Named, job and task: this compiler destroys temporaries of a co_await expression twice.
    Task<QImage> decoding = async::onWorker(std::move(job));
    QImage result = co_await std::move(decoding);
    if (pending().value(key) == decode)
        pending().remove(key);
    if (!result.isNull())
        cache().insert(key, new Kept{result, image.base64}, std::max<qsizetype>(1, result.sizeInBytes()));
    decode->finish(std::move(result));
}

} // namespace

QSize shownBounds(int height, qreal devicePixelRatio)
{
    const qreal ratio = std::max<qreal>(1, devicePixelRatio);
    return QSize(int(std::ceil(kMaxShownWidth * ratio)), int(std::ceil(height * ratio)));
}

QImage kept(const EntryImage &image, QSize bounds)
{
    if (const Kept *entry = cache().object(keyOf(image, bounds)))
        return entry->image;
    return QImage();
}

Task<QImage> picture(EntryImage image, QSize bounds)
{
    const QString key = keyOf(image, bounds);
    if (const Kept *entry = cache().object(key))
        co_return entry->image;
    std::shared_ptr<Decode> decode = pending().value(key);
    if (!decode) {
        // Stored before anything is awaited, so a card built right after joins it.
        decode = std::make_shared<Decode>();
        pending().insert(key, decode);
        runDecode(key, std::move(image), bounds, decode);
    }
    Decode::Wait wait{decode};
    co_await wait;
    co_return decode->image;
}

int decodeCount()
{
    return decodes;
}

} // namespace composer_pictures
