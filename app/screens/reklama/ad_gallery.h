#pragma once

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

class ProgressRing;

namespace reklama {

// One stored picture of a gallery, loaded from the backend; a plain box while it cannot be shown.
class GalleryTile : public QWidget {
    Q_OBJECT
public:
    GalleryTile(QString key, const QImage &cached, QWidget *parent);
    const QString &key() const { return m_key; }
    bool hasPicture() const { return !m_picture.isNull(); }
    void setPicture(const QImage &picture);
    QAbstractButton *removeButton() const { return m_remove; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_key;
    QImage m_picture;
    QAbstractButton *m_remove = nullptr;
};

// The pictures of an advertisement in a wrapping row of square tiles, then the add tile, which
// shows a ring while uploads run.
class AdGallery : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTile = 90;
    static constexpr int kGap = 10;

    // `baseUrl` is the backend's, under which the keys are stored.
    AdGallery(QString baseUrl, QWidget *parent = nullptr);

    void setPictures(const QStringList &keys, bool uploading);
    QList<GalleryTile *> tiles() const { return m_tiles; }
    QAbstractButton *addTile() const { return m_add; }

    std::function<void()> onAdd;
    // The tile's key and where it stood when it was pressed.
    std::function<void(const QString &key, int index)> onRemove;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();
    void load(const QString &key);

    QString m_baseUrl;
    QStringList m_keys;
    QList<GalleryTile *> m_tiles;
    QAbstractButton *m_add = nullptr;
    ProgressRing *m_ring = nullptr;
    // Pictures already fetched (null for one that could not be had) and keys being fetched, so a
    // change of the list fetches no picture twice.
    QHash<QString, QImage> m_loaded;
    QSet<QString> m_fetching;
};

} // namespace reklama
