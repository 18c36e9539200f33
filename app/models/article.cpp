/*
 * Converts articles and their blocks between JSON and values, and derives changed copies and new
 * ids. Article::fromJson hands each entry of "blocks" to ArticleBlock::fromJson. Defaults mostly
 * come from the freshly constructed value, which is passed back in as the fallback.
 */
#include "models/article.h"

#include "models/client_id.h"
#include "models/record_json.h"

ArticleBlock ArticleBlock::fromJson(const json::Json &object)
{
    record::requireRecord(object, "block");
    ArticleBlock block;
    // The block's own initial type is the fallback, so the default lives in the header alone.
    block.type = json::optionalText(object, "type", block.type);
    block.value = json::optionalText(object, "value");
    block.width = record::real(object, "width", 1.0);
    return block;
}

json::Json ArticleBlock::toJson() const
{
    json::Json o = json::Json::object();
    o["type"] = record::text(type);
    o["value"] = record::text(value);
    o["width"] = width;
    return o;
}

Article Article::fromJson(const json::Json &object)
{
    record::requireRecord(object, "article");
    Article article;
    article.title = json::optionalText(object, "title");
    article.status = json::optionalText(object, "status", article.status);
    article.blocks = record::objectList(object, "blocks", &ArticleBlock::fromJson);
    // Without a creation date the moment of reading is used, so two reads of the same object can
    // compare unequal.
    article.createdAt = record::optionalDate(object, "createdAt").value_or(DateTime::now());
    article.scheduledAt = record::optionalDate(object, "scheduledAt");
    article.subject = json::optionalText(object, "subject");
    article.id = json::optionalText(object, "id");
    const record::Counters counters = record::counters(object);
    article.likes = counters.likes;
    article.rating = counters.rating;
    article.views = counters.views;
    return article;
}

json::Json Article::toJson() const
{
    json::Json o = json::Json::object();
    o["title"] = record::text(title);
    o["status"] = record::text(status);
    o["blocks"] = record::listJson(blocks);
    o["createdAt"] = record::dateJson(createdAt);
    o["scheduledAt"] = record::dateJson(scheduledAt);
    o["subject"] = record::text(subject);
    return o;
}

// Starts from a full copy, so a field that ArticleChanges does not offer keeps its value.
Article Article::copyWith(const ArticleChanges &c) const
{
    Article copy = *this;
    record::take(copy.id, c.id);
    record::take(copy.title, c.title);
    record::take(copy.status, c.status);
    record::take(copy.blocks, c.blocks);
    // An empty scheduledAt in the changes cannot mean both "leave it" and "remove it", so the
    // separate clearScheduledAt flag carries the removal.
    record::schedule(copy.scheduledAt, c.scheduledAt, c.clearScheduledAt);
    record::take(copy.subject, c.subject);
    return copy;
}

// The stamp behind this id grows with every call in a run: if the last one was 1000 and the clock
// still says 1000, the next is 1001.
QString Article::newId()
{
    return clientMadeId("article_");
}
