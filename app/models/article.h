#pragma once

#include "models/date_time.h"
#include "services/json.h"

#include <QList>
#include <QString>

#include <optional>

struct ArticleBlock {
    QString type = QStringLiteral("text"); // or "image"
    QString value;                         // the paragraph, or the picture as Base64
    double width = 1.0;                    // share of the available width

    static ArticleBlock fromJson(const json::Json &object);
    json::Json toJson() const;
    bool operator==(const ArticleBlock &) const = default;
};

struct ArticleChanges;

struct Article {
    QString id;
    QString title;
    QString status = QStringLiteral("draft");
    QList<ArticleBlock> blocks;
    DateTime createdAt;
    std::optional<DateTime> scheduledAt;
    QString subject;
    qint64 likes = 0;
    double rating = 0;
    qint64 views = 0;

    static Article fromJson(const json::Json &object);
    // Leaves out the id and the counters: the content row carries them.
    json::Json toJson() const;
    // Keeps createdAt and the counters.
    Article copyWith(const ArticleChanges &changes) const;

    static QString newId(); // "article_"

    bool operator==(const Article &) const = default;
};

struct ArticleChanges {
    std::optional<QString> id{};
    std::optional<QString> title{};
    std::optional<QString> status{};
    std::optional<QList<ArticleBlock>> blocks{};
    std::optional<DateTime> scheduledAt{};
    bool clearScheduledAt = false;
    std::optional<QString> subject{};
};
