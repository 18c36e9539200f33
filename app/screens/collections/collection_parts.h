#pragma once

#include "async/task.h"
#include "models/test_toplam.h"
#include "models/video_lesson.h"
#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class IconButton;
class PremiumSwitch;
class QLabel;

// What the creation steps and the edit pages of a problem collection share.
namespace collection {

// The 20 emoji a collection may wear, in the order they are offered.
const QStringList &emojiChoices();
// The emoji sheet's columns for a window `width` wide.
int emojiSheetColumns(int width);
// The emoji sheet: the chosen emoji, or none when it was closed.
Task<std::optional<QString>> askEmoji(QPointer<QWidget> anchor, QString current);

// The texts of a name sheet.
struct NameSheetTexts {
    QString title;
    QString hint;
    QString button;
};
// The sheet of a topic's name; the new collection and its hub title a rename differently.
NameSheetTexts topicNameTexts(bool renaming, const QString &renameTitle);
// The sheet of a subtopic's name, new or renamed.
NameSheetTexts subtopicNameTexts(bool renaming);
// A sheet with one name field: the trimmed name, or none when it was closed. A blank name keeps
// the sheet open.
Task<std::optional<QString>> askName(QPointer<QWidget> anchor, NameSheetTexts texts, QString current);

// "Bekor" and a red "O'chirish"; true when confirmed.
Task<bool> confirmRemoval(QWidget *anchor, QString title, QString text);

// A cover from the gallery as base64 (JPEG of quality 60 within 600 × 400); none when the pick
// was cancelled. Throws with the reason when the file is no picture.
Task<std::optional<QString>> pickCover(QWidget *anchor);
// The picture of a stored cover; null when there is none or it does not decode.
QImage coverImage(const QString &base64);

// What a cover card says: the prompt and hint without a picture; with one, the label of the
// chip in its corner, or of a dark strip across its foot.
struct CoverPickerTexts {
    QString prompt;
    QString hint;
    QString change;
    bool strip = false;
};
// A full-width card that shows the cover picture, or invites to pick one; a tap asks for one.
class CoverPickerCard : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    CoverPickerCard(CoverPickerTexts texts, int height, QWidget *parent = nullptr);
    void setPicture(const QImage &picture);
    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    CoverPickerTexts m_texts;
    QImage m_picture;
};

// A small chip of a text in its colour on a tint of it.
QLabel *badge(const QString &text, const QColor &color, QWidget *parent);
struct Badge {
    QString text;
    QColor color;
};

// One topic in a list: its number on the brand gradient, its name, badges, a pencil, a red bin
// and a chevron; the rest of the tile opens it.
class TopicTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNumber = 40;
    static constexpr int kRadius = 14;

    struct Actions {
        std::function<void()> open;
        std::function<void()> rename;
        std::function<void()> remove;
    };
    TopicTile(int position, const QString &name, const QList<Badge> &badges, Actions actions,
              QWidget *parent = nullptr);
    IconButton *renameButton() const { return m_rename; }
    IconButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Actions m_actions;
    IconButton *m_rename = nullptr;
    IconButton *m_remove = nullptr;
};

// The cover of a collection: its picture cut to a softened square, else its emoji on the brand
// gradient.
class ItemCover : public QWidget {
    Q_OBJECT
public:
    ItemCover(const QString &emoji, const QString &coverBase64, int size, QWidget *parent = nullptr);
    void setCover(const QString &emoji, const QString &coverBase64);
    bool showsPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_emoji;
    QImage m_picture;
};

// What a video card shows: its icon and colour (the frame too), the title, up to three lines
// under it, and at its end a count pill or an icon.
struct VideoCardContent {
    AppIcon icon;
    QColor color;
    bool framed = false;
    QString title;
    QString link;
    QString description;
    QString chapters;
    std::optional<int> countPill;
    AppIcon trailing;
};
// A card that opens a video solution, pressed in a little under the pointer.
QWidget *videoCard(const VideoCardContent &content, std::function<void()> onTap, QWidget *parent);

// A subtopic: its number, name, a pencil and a red bin, over a green strip that opens its video
// solution.
struct SubtopicCardActions {
    std::function<void()> rename;
    std::function<void()> remove;
    std::function<void()> video;
};
QWidget *subtopicCard(int position, const QString &name, const QString &stripText, bool hasVideo,
                      SubtopicCardActions actions, QWidget *parent);

// The card that asks whether a topic is split into subtopics: the screen writes the line under
// the question and follows the switch.
struct SubtopicModeCard {
    QWidget *card = nullptr;
    QLabel *line = nullptr;
    PremiumSwitch *toggle = nullptr;
};
SubtopicModeCard subtopicModeCard(std::function<void(bool)> onChanged, QWidget *parent);

// A subtopic being authored, edited in place by the topic detail.
struct MavzuchaData {
    QString id;
    QString name;
    int videoCount = 0;
    std::optional<VideoLesson> video;
};

// A topic being authored: one direct video solution or subtopics, both kept until the save.
struct MavzuData {
    QString id;
    QString name;
    bool hasMavzucha = false;
    QList<MavzuchaData> mavzuchalar;
    int videoCount = 0;
    std::optional<VideoLesson> video;

    static std::shared_ptr<MavzuData> create(const QString &name);
    // The number of video solutions that count for the mode chosen now.
    int countedVideos() const;
};

// The topic list of a collection being authored, shared by the list and the topic detail.
using MavzuList = QList<std::shared_ptr<MavzuData>>;

// The topics as they are saved: the direct video only without subtopics; subtopics always.
QList<ToplamMavzu> buildTopics(const MavzuList &topics);
// Whether any video solution counts: a direct one without subtopics, or any subtopic's.
bool hasVideo(const MavzuList &topics);
// Hands the topics with their videos to the preview, under the collection's id.
void handOverTopics(const QString &collectionId, const MavzuList &topics);

// "Xato: " and a store's error text.
QString errorMessage(const QString &error);

} // namespace collection
