#pragma once

// The pieces of the read-only content previews: the texts they compute, the video card, the
// question list and the advertisement bodies.

#include "async/task.h"
#include "data/content_data_store.h"
#include "models/date_time.h"
#include "models/lesson.h"
#include "models/question.h"
#include "models/reklama.h"
#include "models/test_toplam.h"
#include "models/video_lesson.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;
class QLabel;

namespace preview {

// "Bepul", or the whole price with its digits grouped by three and " so'm".
QString priceText(bool isFree, double price);
// DD.MM.YYYY HH:MM from the date's own fields.
QString dateTimeText(const DateTime &when);
// A question's points: no decimals when whole, else one, and " ball".
QString ballText(double ball);
// The second a chapter time "mm:ss" or "h:mm:ss" stands for; 0 for any other shape.
int chapterSeconds(const QString &time);
// "mm:ss" below an hour, else "h:mm:ss".
QString chapterTime(int seconds);
// The link that opens `videoId` in the browser, at `second` when above 0.
QString watchUrl(const QString &videoId, int second = 0);

// What the lesson preview shows: the hand-over maps' entries, else the record's own by the rules
// the lesson wizard stores them.
std::optional<VideoLesson> lessonVideo(const Lesson &lesson);
QList<Question> lessonQuestions(const Lesson &lesson);
// The collection's entries: the hand-over map's, else its own topics as its creation stores them.
QList<MavzuVideoData> collectionEntries(const TestToplam &collection);
// The questions of a test or live test: its own, else the hand-over map's.
QList<Question> testQuestions(const QString &id, const QList<Question> &own);

// "https://…/book/image/<key>" for a stored image key; empty for nothing or an old local path.
QString bookCoverUrl(const QString &baseUrl, const std::optional<QString> &bookImagePath);

// One video lesson: its picture with a play button, its link, description and chapters.
class VideoCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureHeight = 200;
    static constexpr int kFallbackHeight = 180;
    static constexpr qint64 kThumbnailMaxBytes = 4 * 1024 * 1024;

    enum class Picture { Loading, Thumbnail, Cover, Fallback };

    explicit VideoCard(VideoLesson video, QWidget *parent = nullptr);

    const VideoLesson &video() const { return m_video; }
    // Where the picture comes from, chosen at once; what shows once it came (the fallback when it failed).
    Picture source() const { return m_source; }
    Picture picture() const { return m_picture; }
    bool isPlaying() const { return m_playing; }
    bool chaptersOpen() const { return m_chaptersOpen; }

    // Opens the video in the browser, or copies the address of a video without an id.
    Task<> startPlayer();
    void copyUrl();
    // Opens the video at the chapter's second; nothing before play.
    Task<> seekToChapter(QString time);
    void setChaptersOpen(bool open);

signals:
    void pictureSettled();
    void launched(const QString &url);

private:
    Task<> loadThumbnail();
    void showPicture(const QImage &image, Picture kind);
    void rebuildChapters();

    VideoLesson m_video;
    Picture m_source = Picture::Fallback;
    Picture m_picture = Picture::Loading;
    bool m_playing = false;
    bool m_chaptersOpen = false;
    QWidget *m_media = nullptr;
    QWidget *m_chapterList = nullptr;
    QVBoxLayout *m_chapterRows = nullptr;
};

// A rounded box on the theme's soft accent colour.
QWidget *softBox(QWidget *parent);

// One card per question, numbered from 1, the answer key visible.
QWidget *questionList(const QList<Question> &questions, QWidget *parent);

// The advertisement as pupils see it, chosen by its kind. A book cover is fetched from `coverUrl`.
QWidget *reklamaBody(const Reklama &ad, const QString &coverUrl, QWidget *parent);

} // namespace preview
