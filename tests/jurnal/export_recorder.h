#pragma once

#include "utils/export_file.h"

#include <QList>
#include <QTemporaryDir>

// Writes exports into a fresh folder and records what the share step was handed, instead of
// opening a save dialog.
struct ShareRecorder {
    ShareRecorder()
    {
        exportfile::setShareHandler([this](QPointer<QWidget>, QString path, QString text) -> Task<> {
            shared.append({path, text});
            co_return;
        });
        exportfile::setFolderForTests(folder.path());
    }
    ~ShareRecorder()
    {
        exportfile::setShareHandler({});
        exportfile::setFolderForTests(std::nullopt);
    }
    ShareRecorder(const ShareRecorder &) = delete;
    ShareRecorder &operator=(const ShareRecorder &) = delete;

    QTemporaryDir folder;
    QList<std::pair<QString, QString>> shared;
};
