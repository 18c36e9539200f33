/*
 * Reads article rows into records and sends article changes to the backend through the steps of
 * ContentListState. A load calls the reader for each row; adding and updating change the list only
 * after the backend accepts, while deleting removes the entry first and puts it back on refusal. A
 * failed request comes back as an error text.
 */
#include "state/article_state.h"

ArticleState::ArticleState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Flags, parent)
{
}

ArticleState::RowReader ArticleState::rowReader() const
{
    // Captures nothing of the store, since the rows may be read on a worker.
    return [](const Json &row) -> std::optional<Article> {
        if (!hasType(row, "article"))
            return std::nullopt;
        // The row's id, status and counters go into a copy of the data; the record reads them.
        Json data = rowDataWithIdAndStatus(row);
        // The row's counters replace those inside the data; one missing from the row becomes null
        // even if the data has it.
        for (const char *key : {"likes", "rating", "views"}) {
            const Json *value = json::find(row, key);
            data[key] = value ? *value : Json();
        }
        return Article::fromJson(data);
    };
}

Task<std::optional<QString>> ArticleState::addArticle(Article article)
{
    const QString subject = m_subjectKey;
    // The task is named before it is awaited because temporaries in a co_await expression are
    // destroyed twice here.
    Task<std::optional<QString>> task =
        createEntry(article.title, QStringLiteral("article"), article.status, withSubject(article.toJson()),
                    std::nullopt, std::nullopt, [article, subject](const QString &id) {
                        return article.copyWith({.id = id, .subject = subject});
                    });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> ArticleState::updateArticle(Article article)
{
    Json fields = Json::object();
    fields["title"] = json::utf8(article.title);
    fields["status"] = json::utf8(article.status);
    fields["data"] = withSubject(article.toJson());
    // Gives the local record the same subject that withSubject puts into the data sent.
    Article entry = article.copyWith({.subject = m_subjectKey});
    Task<std::optional<QString>> task =
        saveEntry(article.id, std::move(fields), std::move(entry), replaceOrPrepend());
    co_return co_await std::move(task);
}

Task<std::optional<QString>> ArticleState::updateArticleStatus(QString id, QString status,
                                                               std::optional<DateTime> scheduledAt)
{
    const Article *found = find(id);
    if (!found)
        co_return std::nullopt;
    // Going to "published" without a date clears the old one; "scheduled" without a date does not
    // ask for that.
    const bool clear = !scheduledAt && status != QLatin1String("scheduled");
    // Copied before any wait, because found points into the list and a load may replace it.
    Article copy = found->copyWith({.status = status, .scheduledAt = scheduledAt, .clearScheduledAt = clear});
    Task<std::optional<QString>> task = updateArticle(std::move(copy));
    co_return co_await std::move(task);
}

Task<std::optional<QString>> ArticleState::deleteArticle(QString id)
{
    Task<std::optional<QString>> task = deleteEntry(std::move(id));
    co_return co_await std::move(task);
}
