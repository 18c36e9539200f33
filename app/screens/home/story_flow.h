#pragma once

#include "models/story.h"

#include "async/task.h"
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class Page;
class QWidget;

// Adding a story from the home tab (picture or video, then its title) and deleting one. Every
// step after a wait goes on only while the home screen, or for the publish sheet the sheet, is
// still shown.
namespace story_flow {

inline constexpr int kPictureQuality = 90;
inline constexpr QSize kPictureBounds{1080, 1350};
// Inclusive: a file of exactly this size is uploaded.
inline constexpr qint64 kMaxVideoBytes = 20 * 1024 * 1024;
inline constexpr double kBytesPerMb = 1024 * 1024;
inline constexpr int kPreviewHeight = 120;

// Asks the teacher for a file: a file dialog unless a test puts its own; none when cancelled.
using Picker = std::function<Task<std::optional<QString>>(QWidget *anchor)>;
Picker &imagePicker();
Picker &videoPicker();

// The red message for a video of that size, or none when it may be uploaded.
std::optional<QString> videoSizeRefusal(qint64 bytes);
// The typed title without its outer blanks, or "Rasm" / "Video" when nothing is left.
QString storyTitle(const QString &typed, bool video);

// The whole add flow, from the media sheet to the publication.
Task<> showAddStoryDialog(Page *home);
// The delete sheet of the story with that id and title, then the deletion.
Task<> confirmDeleteStory(Page *home, QString id, QString title);

} // namespace story_flow
