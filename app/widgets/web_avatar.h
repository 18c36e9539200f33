#pragma once

#include "widgets/app_icons.h"
#include "widgets/web_image.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

class QNetworkReply;

// A round photo from a web address, cropped to fill, or a person icon on a tinted disc when there
// is no address, it is not http(s), or the picture cannot be had. The photo is fetched on a
// network client of its own, so no credential of the backend ever goes with it, and a reply that
// is too large, or a picture too large to decode, counts as no picture.
class WebAvatar : public QWidget {
    Q_OBJECT
public:
    // Larger replies are cut off; a pupil's photo is far smaller.
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;
    static constexpr int kMaxSide = webimage::kMaxSide;
    static constexpr int kAllocationLimitMb = webimage::kAllocationLimitMb;
    static constexpr double kIconShare = 0.55;
    static constexpr double kInitialsShare = 0.36;
    static constexpr double kDiscTint = 0.15;

    WebAvatar(int size, const QColor &iconColor, QWidget *parent = nullptr);
    // A fetch still running is aborted: its reply would otherwise live on until the end.
    ~WebAvatar() override;

    // True for an address of the http or https scheme with a host.
    static bool isWebAddress(const QString &address);
    // An address of the backend's own files ("/uploads/a.png") made whole against its base; any
    // other address unchanged.
    static QString resolvedAgainst(const QString &base, const QString &address);
    // The picture in `bytes` within the limits above; null otherwise.
    static QImage decodeLimited(const QByteArray &bytes);

    // Fetches the photo at `address` when it changed; anything else shows the icon.
    void setPhoto(const QString &address);
    QString photo() const { return m_photo; }
    // Shown, white on the brand gradient, in place of the icon whenever there is no picture.
    void setInitials(const QString &initials);
    QString initials() const { return m_initials; }
    bool hasPicture() const { return !m_image.isNull(); }
    // True while a fetch or the decode after it runs.
    bool isLoading() const;
    QSize sizeHint() const override { return QSize(m_size, m_size); }

signals:
    // The fetch for the current address ended, with or without a picture.
    void settled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Task<> finish(QNetworkReply *reply);

    int m_size;
    QColor m_iconColor;
    QString m_photo;
    QString m_initials;
    QImage m_image;
    QPointer<QNetworkReply> m_reply;
    // Counts the addresses set, so a decode that ends after another address came is dropped.
    quint64 m_fetches = 0;
    bool m_decoding = false;
};
