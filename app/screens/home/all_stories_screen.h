#pragma once

#include "models/story.h"
#include "widgets/page.h"

#include <QList>

class QGridLayout;

// Every story as a grid of cards; it shows the list it was given, not later changes.
class AllStoriesScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;
    static constexpr int kMaxColumns = 8;
    static constexpr int kCellWidth = 140;
    static constexpr int kGap = 10;
    static constexpr double kAspect = 0.72;
    static constexpr int kMargin = 16;

    explicit AllStoriesScreen(QList<Story> stories, QWidget *parent = nullptr);

    const QList<Story> &stories() const { return m_stories; }
    int columns() const { return m_columns; }

protected:
    void retranslate() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void reflow();

    QList<Story> m_stories;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
    int m_columns = 0;
};
