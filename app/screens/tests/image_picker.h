#pragma once

#include "async/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

enum class ImageSource { gallery, files };

// Where the cards get their pictures: a file dialog on the desktop, a fake in tests.
class ImagePicker {
public:
    virtual ~ImagePicker() = default;
    // The picked file's path, or none when the teacher cancelled.
    virtual Task<std::optional<QString>> pick(QPointer<QWidget> anchor, ImageSource source) = 0;

    static ImagePicker &current();
    // Null puts the desktop picker back.
    static void setCurrent(ImagePicker *picker);
};

class DesktopImagePicker : public ImagePicker {
public:
    Task<std::optional<QString>> pick(QPointer<QWidget> anchor, ImageSource source) override;
};
