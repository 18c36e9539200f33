#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

struct PdfBookChanges;

// A PDF book for sale, read from the whole content row; only the file keys and the preview
// travel in "data".
struct PdfBook {
    QString id;
    QString title;
    QString description;
    QString status = QStringLiteral("draft");
    QString pdfKey;
    qint64 pageCount = 0;
    std::optional<QString> coverKey;
    QList<qint64> previewPageIndexes; // page numbers from 1
    std::optional<double> price;      // none: free
    DateTime createdAt;
    std::optional<DateTime> scheduledAt;
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;

    static PdfBook fromContentJson(const json::Json &row);
    json::Json toJson() const; // the row's "data"
    PdfBook copyWith(const PdfBookChanges &changes) const;

    bool isFree() const { return !price || *price == 0; }

    bool operator==(const PdfBook &) const = default;
};

struct PdfBookChanges {
    std::optional<QString> id{};
    std::optional<QString> title{};
    std::optional<QString> description{};
    std::optional<QString> status{};
    std::optional<DateTime> scheduledAt{};
    bool clearScheduledAt = false;
};
