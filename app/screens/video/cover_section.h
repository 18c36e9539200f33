#pragma once

#include "async/task.h"

#include <QAbstractButton>
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class ProgressRing;
class IconView;

// The cover of an uploaded video: the picture (16:9, contained, on black) with a remove button,
// or a placeholder while there is none; under it the two ways of choosing one.
class CoverImageSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 14;
    static constexpr int kPlaceholderHeight = 150;
    // The largest cover picture that is shown.
    static constexpr qint64 kMaxBytes = 8 * 1024 * 1024;

    explicit CoverImageSection(QWidget *parent = nullptr);

    // The cover as base64 of the picture's bytes; a text that is not strict base64 of a picture
    // shows the placeholder.
    void setCover(const QString &base64);
    void setLoading(bool loading);
    bool showsPicture() const { return !m_picture.isNull(); }
    // The placeholder's text now, empty while the picture shows.
    QString placeholderText() const;
    QAbstractButton *frameButton() const { return m_frame; }
    QAbstractButton *galleryButton() const { return m_gallery; }
    QAbstractButton *removeButton() const { return m_remove; }

    // The picture of a cover text, null when there is none to show.
    static QImage decodeCover(const QString &base64);

signals:
    void frameRequested();
    void galleryRequested();
    void removeRequested();

private:
    class Frame;
    void refresh();

    QImage m_picture;
    bool m_loading = false;
    Frame *m_frame_box = nullptr;
    QWidget *m_placeholder = nullptr;
    ProgressRing *m_ring = nullptr;
    IconView *m_placeholderIcon = nullptr;
    QLabel *m_placeholderLabel = nullptr;
    QAbstractButton *m_remove = nullptr;
    QAbstractButton *m_frame = nullptr;
    QAbstractButton *m_gallery = nullptr;
};

// Asks for the time of the cover frame as hh:mm:ss; completes with the seconds, at most
// `duration`, or nothing when the dialog is dismissed.
Task<std::optional<qint64>> askCoverTime(QWidget *anchor, qint64 duration);
