#pragma once

#include <QWidget>

class IconButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The bar at the top of a page: on the surface colour, a title not centred, an optional subtitle
// under it, an optional back arrow before them and actions after them.
class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPaddingX = 20;
    static constexpr int kPaddingY = 14;
    static constexpr int kBackIcon = 22;

    explicit AppBar(bool backArrow, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QLabel *title() const { return m_title; }
    IconButton *backButton() const { return m_back; }
    void addAction(QWidget *action);
    // A small widget on the title's line, before or after it, e.g. a status dot.
    void setTitleMark(QWidget *mark, bool before = false);

signals:
    void backRequested();

private:
    QHBoxLayout *m_row = nullptr;
    QVBoxLayout *m_titles = nullptr;
    IconButton *m_back = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
};
