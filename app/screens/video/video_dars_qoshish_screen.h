#pragma once

#include "async/task.h"
#include "models/video_lesson.h"
#include "screens/video/video_time.h"
#include "widgets/page.h"

#include <QList>
#include <QMetaType>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <optional>

class ApiService;
class AnimationClock;
class CoverImageSection;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;
class TextController;

Q_DECLARE_METATYPE(VideoLesson)

// Edits one video of a course or lesson: a YouTube link (or the uploaded file of an existing
// record), chapters, a description, the free preview windows of a paid video, the cover of an
// uploaded file and the five content rules. A save hands the new record to the opener; leaving by
// the back arrow hands back nothing. It uploads nothing and stores nothing itself.
// The video solution of a problem collection is the same editor with another flavour.
class VideoDarsQoshishScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kDebounceMs = 700;
    static constexpr int kMaxWidth = 700;
    static constexpr int kEntranceMs = 900;
    static constexpr int kRuleCount = 5;
    // A gallery picture is re-encoded at this quality, at most this wide.
    static constexpr int kGalleryQuality = 80;
    static constexpr int kGalleryMaxWidth = 1280;
    // The largest picture file read from the disk.
    static constexpr qint64 kGalleryMaxBytes = 32 * 1024 * 1024;

    VideoDarsQoshishScreen(std::optional<VideoLesson> existingVideo, ApiService &api, bool isPaid,
                           QWidget *parent = nullptr);

    // Where the editors of a lesson's video and of a problem's video solution differ.
    struct Flavour {
        QString newTitle;
        QString editTitle;
        QString linkHeading;
        QString descriptionHint;
        // The link cannot be typed while an uploaded file is held (else typing drops the file).
        bool lockLinkForFile = true;
        // A free video's link is checked only when it is saved.
        bool checkPaidOnly = true;
        // The cover may be taken from a frame of the uploaded video.
        bool coverFromFrame = true;
        // An edited record shows the rules ticked (else it shows none and needs none).
        bool rulesWhenEditing = true;
        bool savedBadge = true;
        // The chapters come after the description (else before).
        bool chaptersLast = false;
    };
    static Flavour lessonFlavour();
    ~VideoDarsQoshishScreen() override;

    // Pushes the editor over `opener` and completes with the saved video, or nothing.
    static Task<std::optional<VideoLesson>> open(QWidget *opener, std::optional<VideoLesson> existingVideo,
                                                 ApiService &api, bool isPaid);

    // Asks the teacher for a picture file; a file dialog unless a test puts its own.
    using ImagePicker = std::function<Task<std::optional<QString>>(QWidget *)>;
    static ImagePicker &imagePicker();

    // A complete link of the video service somewhere in the text.
    static bool containsFullYoutubeLink(const QString &text);
    // The uploaded file's key: the last path segment of its link up to its last ".".
    static std::optional<QString> videoKeyOf(const QString &link);

    bool isEditing() const { return m_existing.has_value(); }
    QLineEdit *linkEdit() const { return m_link; }
    std::optional<qint64> duration() const { return m_duration; }
    bool isChecking() const { return m_checksRunning > 0; }
    bool canSave() const;
    QString saveHint() const;
    const QString &coverText() const { return m_cover; }
    bool isCoverLoading() const { return m_coverLoading; }
    std::optional<QString> videoKey() const { return m_videoKey; }
    bool holdsUploadedFile() const { return m_uploaded && m_uploadedLink.has_value(); }
    bool previewSectionShown() const;
    bool linkGroupLocked() const;
    QLineEdit *previewEdit(int index) const { return m_previewEdits[index]; }
    videotime::PreviewTexts previewTexts() const;
    int chapterCount() const { return int(m_chapters.size()); }
    QLineEdit *chapterTime(int row) const;
    QLineEdit *chapterTitle(int row) const;
    QAbstractButton *chapterRemove(int row) const;
    QAbstractButton *ruleItem(int index) const { return m_ruleItems[index]; }
    QAbstractButton *doneButton() const { return m_done; }
    QWidget *saveButtonWidget() const;
    TextController *descriptionController() const { return m_description; }
    CoverImageSection *coverSection() const { return m_coverSection; }

    void addTimestamp();
    void removeTimestamp(int row);
    void removeUploadedVideo();
    void removeCover();
    Task<> checkDuration();
    Task<> pickCoverFromVideoFrame();
    Task<> pickCoverFromGallery();
    Task<> save();

signals:
    // The record a save built, just before the screen closes with it.
    void saved(const VideoLesson &video);

protected:
    VideoDarsQoshishScreen(Flavour flavour, std::optional<VideoLesson> existingVideo, ApiService &api,
                           bool isPaid, QWidget *parent);
    // Pushes the editor `make` builds over `opener`; completes with its saved video, or nothing.
    static Task<std::optional<VideoLesson>> pushEditor(QWidget *opener,
                                                       std::function<VideoDarsQoshishScreen *()> make);
    // A flavour's own sections go here, under the uploaded file and its cover.
    QVBoxLayout *extraSlot() const { return m_extraSlot; }
    ApiService &api() const { return m_api; }
    const std::optional<VideoLesson> &existingVideo() const { return m_existing; }
    // The message that stops a save before the link is checked, or nothing.
    virtual std::optional<QString> refuseSave() const { return std::nullopt; }
    // The flavour's last word on the record a save built.
    virtual void completeRecord(VideoLesson &video) const { Q_UNUSED(video); }
    void showMsg(const QString &text);
    void refresh();
    void retranslate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct ChapterRow;
    void onUrlChanged(const QString &text);
    void fillDefaultPreview(qint64 duration);
    void buildLinkGroup();
    void buildPreviewSection();
    void buildChapters();
    void buildRules();
    void buildSave();
    ChapterRow *rowOf(QObject *remove) const;
    void placeChapters();

    Flavour m_flavour;
    std::optional<VideoLesson> m_existing;
    ApiService &m_api;
    bool m_isPaid;

    QLineEdit *m_link = nullptr;
    QTimer *m_debounce = nullptr;
    TextController *m_description = nullptr;
    QList<ChapterRow *> m_chapters;
    std::optional<qint64> m_duration;
    int m_checksRunning = 0;
    std::array<QLineEdit *, 8> m_previewEdits{};
    std::array<bool, kRuleCount> m_rules{};
    bool m_uploaded = false;
    std::optional<QString> m_uploadedLink;
    std::optional<QString> m_videoKey;
    QString m_cover;
    bool m_coverLoading = false;
    bool m_galleryBusy = false;
    AnimationClock *m_entrance = nullptr;

    QWidget *m_linkGroup = nullptr;
    QWidget *m_linkVeil = nullptr;
    QWidget *m_uploadedNote = nullptr;
    QWidget *m_linkBox = nullptr;
    QLabel *m_linkBoxText = nullptr;
    QAbstractButton *m_done = nullptr;
    QWidget *m_checkingLine = nullptr;
    QWidget *m_previewSection = nullptr;
    QLabel *m_previewParagraph = nullptr;
    QWidget *m_fileCard = nullptr;
    QVBoxLayout *m_extraSlot = nullptr;
    QWidget *m_rulesPanel = nullptr;
    CoverImageSection *m_coverSection = nullptr;
    QWidget *m_chapterCard = nullptr;
    QVBoxLayout *m_chapterLayout = nullptr;
    QWidget *m_chapterEmpty = nullptr;
    std::array<QAbstractButton *, kRuleCount> m_ruleItems{};
    QWidget *m_saveShimmer = nullptr;
    QWidget *m_saveIdle = nullptr;
    QLabel *m_hint = nullptr;
    QLabel *m_savedBadge = nullptr;
};
