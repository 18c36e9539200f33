#pragma once

#include "async/task.h"
#include "screens/courses/sheet_corners.h"
#include "services/errors.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>

class QVideoFrame;
class QVideoSink;

// The scanner's camera: the device's back camera, else its first, streaming its preview into a
// video sink and taking still pictures. The program's camera is Qt Multimedia's; tests put one
// of their own in its place.
class ScanCamera : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the camera and sends its preview frames to `sink`. Throws an AppError with the reason
    // when there is no camera or it cannot start. Releasing the camera is deleting it.
    virtual Task<> open(QVideoSink *sink) = 0;
    virtual bool isOpen() const = 0;
    // The preview's size; empty while it is not known.
    virtual QSize previewSize() const = 0;
    // A still picture of what the camera sees. Throws an AppError when it cannot be taken.
    virtual Task<QImage> capture() = 0;

    using Factory = std::function<ScanCamera *(QObject *parent)>;
    static ScanCamera *create(QObject *parent);
    // An empty factory puts the program's camera back.
    static void setFactory(Factory factory);
};

// One answer of a camera: a start, a still picture, or a failure's text; the first one counts.
class CameraOutcome : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void settle(const QString &error)
    {
        if (m_settled)
            return;
        m_settled = true;
        m_error = error;
        emit settled(error);
    }
    bool isSettled() const { return m_settled; }
    QString error() const { return m_error; }

signals:
    void settled(QString error);

private:
    bool m_settled = false;
    QString m_error;
};

// What the camera could not do, in words the teacher reads as they are.
class CameraError : public AppError {
public:
    using AppError::AppError;
    QString text() const override { return message(); }
};

// Whether this build has Qt Multimedia's frames and cameras at all.
bool scanCameraSupported();

// The corners of one preview frame: plane 0 is the luma of YUV420P, NV12 and NV21 frames; any other
// format is first turned into an 8-bit grey picture. Safe on any thread.
sheetcorners::Corners analyseVideoFrame(const QVideoFrame &frame);
// The frame as a picture for the preview, at most `maxSide` on its longer side. Safe on any thread.
QImage previewPicture(const QVideoFrame &frame, int maxSide);
