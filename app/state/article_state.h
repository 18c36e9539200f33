/*
 * Holds one subject's articles as a list that loads rebuild and the coroutines below change.
 */
#pragma once

#include "models/article.h"
#include "state/content_state.h"

// The teacher's articles and posts.
class ArticleState : public ContentListState<Article> {
    Q_OBJECT
public:
    ArticleState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    // Returns a list of its own, so a later load does not alter what the caller holds.
    QList<Article> items() const { return m_items; }

    Task<std::optional<QString>> addArticle(Article article);
    Task<std::optional<QString>> updateArticle(Article article);
    // An unknown id sends nothing and gives no error text.
    Task<std::optional<QString>> updateArticleStatus(QString id, QString status,
                                                     std::optional<DateTime> scheduledAt = std::nullopt);
    Task<std::optional<QString>> deleteArticle(QString id);

protected:
    RowReader rowReader() const override;
};
