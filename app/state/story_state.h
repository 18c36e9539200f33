#pragma once

#include "models/story.h"
#include "state/content_state.h"

// The teacher's stories. They keep no load flags: a step that brought no rows stays silent.
class StoryState : public ContentListState<Story> {
    Q_OBJECT
public:
    StoryState(ApiService &api, QString subjectKey, QObject *parent = nullptr);

    QList<Story> stories() const { return m_items; }

    // Always published.
    Task<std::optional<QString>> addStory(Story story);
    // Removed only once the backend accepted the deletion.
    Task<std::optional<QString>> deleteStory(QString id);

protected:
    RowReader rowReader() const override;

private:
    using ContentState::hasError;
    using ContentState::isLoading;
    using ContentState::loadedOnce;
};
