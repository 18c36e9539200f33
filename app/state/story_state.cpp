/*
 * Loads, publishes and deletes stories on top of the generic content list. Adding goes through the
 * shared createEntry, while deletion is done here: the backend is asked first and the story leaves
 * m_items only after it agreed.
 */
#include "state/story_state.h"

StoryState::StoryState(ApiService &api, QString subjectKey, QObject *parent)
    : ContentListState(api, std::move(subjectKey), LoadStyle::Quiet, parent)
{
}

StoryState::RowReader StoryState::rowReader() const
{
    // The subject is captured by value, so the reader needs nothing from this object when it runs.
    return [subject = m_subjectKey](const Json &row) -> std::optional<Story> {
        if (!hasType(row, "story"))
            return std::nullopt;
        // A row without an id is still read; the empty optional leaves that case to
        // Story::fromJson.
        std::optional<QString> id;
        if (json::isPresent(row, "id"))
            id = json::requiredText(row, "id");
        return Story::fromJson(row, id, subject);
    };
}

Task<std::optional<QString>> StoryState::addStory(Story story)
{
    const QString subject = m_subjectKey;
    Task<std::optional<QString>> task =
        createEntry(story.title, QStringLiteral("story"), QStringLiteral("published"),
                    withSubject(story.toJson()), std::nullopt, std::nullopt,
                    [story, subject](const QString &id) { return story.copyWith(id, subject); });
    co_return co_await std::move(task);
}

Task<std::optional<QString>> StoryState::deleteStory(QString id)
{
    QPointer<StoryState> self(this);
    ApiService &api = m_api;
    try {
        co_await api.deleteContent(id);
    } catch (...) {
        co_return errorText(std::current_exception());
    }
    // The deletion has already succeeded here, so a vanished object still reports no error.
    if (!self)
        co_return std::nullopt;
    noteWrite();
    m_items.removeIf([&id](const Story &story) { return story.id == id; });
    emit changed();
    co_return std::nullopt;
}
