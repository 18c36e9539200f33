/*
 * Turns the viewers reply into records, one per row in the same order; a reply that is not a list
 * gives none.
 */
#include "models/story_viewer.h"

QList<StoryViewer> StoryViewer::listFromJson(const json::Json &rows)
{
    QList<StoryViewer> viewers;
    if (!rows.is_array())
        return viewers;
    for (const json::Json &row : rows) {
        StoryViewer viewer;
        if (row.is_object()) {
            if (const json::Json *name = json::find(row, "name"); name && !name->is_null())
                viewer.name = json::textForm(*name);
            if (const json::Json *at = json::find(row, "viewedAt"); at && at->is_string())
                viewer.viewedAt = DateTime::parse(json::qstr(at->get<std::string>()));
        }
        // Appended even when nothing was read, so the number of records matches the rows.
        viewers << viewer;
    }
    return viewers;
}
