#pragma once

#include "data/content_data_store.h"
#include "models/test_toplam.h"
#include "services/json.h"

#include <QList>
#include <QString>

// One problem the similar-problem search found on the platform.
struct MasalaMatch {
    QString contentId;   // the other teacher's collection; empty when the reply named none
    QString teacherName; // empty when the reply named none

    static MasalaMatch fromJson(const json::Json &object);
    static QList<MasalaMatch> listFromJson(const json::Json &matches);
    bool operator==(const MasalaMatch &) const = default;
};

// Another teacher's collection as the search opens it: a record for display only and its videos.
struct ForeignMasalaContent {
    TestToplam display;
    QList<MavzuVideoData> entries;

    // Throws when a topic or one of its videos cannot be read.
    static ForeignMasalaContent fromJson(const QString &contentId, const json::Json &reply);
};
