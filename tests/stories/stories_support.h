#pragma once

#include "shell/shell_support.h"
#include "support/settled.h"

#include "screens/main_screen.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QLabel>

namespace stories_test {

using Json = nlohmann::ordered_json;

inline QByteArray pictureBytes(QSize size, const QColor &colour, const char *format = "PNG")
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline Json storyRow(const QString &id, const QString &title, Json data)
{
    data["id"] = id.toStdString();
    data["title"] = title.toStdString();
    Json row{{"id", id.toStdString()},
             {"title", title.toStdString()},
             {"type", "story"},
             {"status", "published"},
             {"data", data}};
    // The backend's row carries the moment it was made.
    if (data.contains("createdAt"))
        row["createdAt"] = data["createdAt"];
    return row;
}

// The open layer of that name in the application's window, or none.
inline ModalLayer *layer(const shell::ShellApp &app, const QString &name)
{
    for (ModalLayer *found : app.root->window()->findChildren<ModalLayer *>(name)) {
        if (!found->isClosed())
            return found;
    }
    return nullptr;
}

// The texts of the visible labels of that name under `root`.
inline QStringList labelTexts(const QWidget *root, const QString &name)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

} // namespace stories_test
