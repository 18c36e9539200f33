/*
 * Pauses, layer handling and sample objects shared by the screenshot renderers. The pauses here go
 * through settle(), which scales them by one shared factor, so setSettleShare() has to run before
 * the shots it should affect.
 */
#include "shots.h"

#include "models/question.h"
#include "models/video_lesson.h"
#include "shell/shell_support.h"
#include "widgets/modal_layer.h"

#include <QAbstractButton>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

// With 0.5, settle(300) waits 150 ms; fractions of a millisecond are cut off.
double pauseShare = 1;

} // namespace

void settle(int ms)
{
    shell::waitUntil([] { return false; }, int(ms * pauseShare));
}

void setSettleShare(double share)
{
    pauseShare = share;
}

void closeLayers(QWidget *window)
{
    for (ModalLayer *layer : window->findChildren<ModalLayer *>())
        if (!layer->isClosed())
            layer->close();
    settle(200);
}

ModalLayer *openLayer(QWidget *window, const QString &name)
{
    for (ModalLayer *layer : window->findChildren<ModalLayer *>(name))
        if (!layer->isClosed())
            return layer;
    return nullptr;
}

// Pauses even when nothing was clicked; false means that no such button exists or within is null.
bool clickNamed(QWidget *within, const QString &name)
{
    auto *button = within ? within->findChild<QAbstractButton *>(name) : nullptr;
    if (button)
        button->click();
    settle();
    return button != nullptr;
}

bool savePicture(const ShotVariant &look, const QImage &image, const QString &name)
{
    QWidget window;
    window.resize(look.size);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(&window);
    label->setAlignment(Qt::AlignCenter);
    // The image is scaled to fit 24 pixels inside the look's size, keeping its proportions: a 400
    // by 800 look leaves 376 by 776.
    label->setPixmap(QPixmap::fromImage(
        image.scaled(look.size - QSize(24, 24), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(label);
    window.show();
    settle(50);
    return look.save(&window, name);
}

Question shotQuestion(const QString &text)
{
    Question q;
    q.id = text;
    q.text = text;
    return q;
}

VideoLesson shotVideo(const QString &id)
{
    VideoLesson video;
    video.id = id;
    video.youtubeUrl = QStringLiteral("https://youtu.be/") + id;
    return video;
}
