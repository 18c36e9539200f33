#pragma once

#include "async/task.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ApiService;
class AppTextField;
class IconView;
class QAbstractButton;
class QLabel;

namespace reklama {

// Attaches one video to an advertisement: a file uploaded to the backend, or a YouTube link the
// backend accepted. Every change to attached or empty is reported to the owner.
class AdVideoPicker : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 500LL * 1024 * 1024;
    static constexpr int kSnackMs = 3000;

    using Changed = std::function<void(std::optional<QString> url, bool isUploadedFile)>;

    AdVideoPicker(const QString &caption, ApiService &api, std::optional<QString> url, bool isUploadedFile,
                  Changed onChanged, QWidget *parent = nullptr);

    std::optional<QString> url() const { return m_url; }
    bool isUploadedFile() const { return m_isUploadedFile; }
    bool isUploading() const { return m_uploading; }
    double progress() const { return m_progress; }

    void pickAndUploadVideo();
    void submitYoutubeUrl();
    void removeVideo();

private:
    void emitChange();
    void refresh();
    Task<> upload();
    Task<> checkLink(QString link);

    ApiService &m_api;
    Changed m_onChanged;
    std::optional<QString> m_url;
    bool m_isUploadedFile = false;
    bool m_uploading = false;
    bool m_checking = false;
    double m_progress = 0;

    QWidget *m_attached = nullptr;
    QLabel *m_attachedText = nullptr;
    IconView *m_attachedIcon = nullptr;
    QWidget *m_progressRow = nullptr;
    class Ring;
    Ring *m_ring = nullptr;
    QLabel *m_progressText = nullptr;
    QWidget *m_empty = nullptr;
    AppTextField *m_link = nullptr;
};

} // namespace reklama
