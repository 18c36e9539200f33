/*
 * Hands out the picker that supplies picture files: the replacement if one is set, otherwise one
 * shared desktop dialog built on first use. The replacement is held as a plain pointer and never
 * deleted here, so its owner must keep it alive until it is unset.
 */
#include "screens/tests/image_picker.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace {
ImagePicker *g_picker = nullptr;
}

ImagePicker &ImagePicker::current()
{
    static DesktopImagePicker desktop;
    return g_picker ? *g_picker : desktop;
}

void ImagePicker::setCurrent(ImagePicker *picker)
{
    g_picker = picker;
}

Task<std::optional<QString>> DesktopImagePicker::pick(QPointer<QWidget> anchor, ImageSource source)
{
    // The gallery opens in the pictures folder; the files choice wherever the dialog last was.
    const QString start = source == ImageSource::gallery
                              ? QStandardPaths::writableLocation(QStandardPaths::PicturesLocation)
                              : QString();
    const QString path =
        QFileDialog::getOpenFileName(anchor, QStringLiteral("Rasm tanlang"), start,
                                     QStringLiteral("Rasmlar (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    if (path.isEmpty())
        co_return std::nullopt;
    co_return path;
}
