#pragma once

#include "models/video_lesson.h"
#include "widgets/app_icons.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AnimationClock;
class IconView;
class PremiumSwitch;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class TextController;

// The pieces of a wizard's structure step that the course and lesson steps share: the step
// indicator, topic cards with their subtopic rows, and the buttons in them.

// Three numbered steps joined by lines; the steps before `active` are done.
class StepIndicator : public QWidget {
    Q_OBJECT
public:
    StepIndicator(QStringList labels, int active, QWidget *parent = nullptr);
};

// A full-width outlined action with a plus; disabled it is faded and does nothing.
class AddButton : public QWidget {
    Q_OBJECT
public:
    AddButton(const QString &label, bool compact, QWidget *parent = nullptr);
    std::function<void()> onTap;
    void setLabel(const QString &label);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_label;
    bool m_compact;
    bool m_hovered = false;
};

// A small icon that acts at once on a tap while it spins (edit) or shakes (delete).
class MiniIconAction : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTapMs = 420;
    MiniIconAction(const AppIcon &icon, const QColor &color, int size, bool spin, QWidget *parent = nullptr);
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void tap();
    IconView *m_icon = nullptr;
    AnimationClock *m_clock = nullptr;
    QColor m_color;
    bool m_spin;
    bool m_hovered = false;
};

// One pill of a topic's actions: an icon and a label in its colour on a faint tint, and an
// optional caption under them (a count).
class ActionPill : public QWidget {
    Q_OBJECT
public:
    ActionPill(bool compact, QWidget *parent = nullptr);
    std::function<void()> onTap;
    void present(const AppIcon &icon, const QString &label, const QColor &color);
    void setCaption(const QString &caption);
    QString label() const { return m_label; }
    QString caption() const { return m_caption; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool m_compact;
    bool m_hovered = false;
    AppIcon m_icon{AppIcon::PlayCircle};
    QString m_label;
    QString m_caption;
    QColor m_color;
};

// A topic card's subtopic rows over "+ Mavzucha qo'shish". Rows follow their entries by id: a
// removal takes its own row and leaves the others' fields as they are.
class SubtopicRows : public QWidget {
    Q_OBJECT
public:
    explicit SubtopicRows(QWidget *parent = nullptr);
    AddButton *addButton() const { return m_add; }
    QWidget *row(const QString &id) const { return m_byId.value(id); }
    // One row per id in this order, made by `make` the first time an id comes; rows of ids no
    // longer given go.
    void sync(const QStringList &ids, const std::function<QWidget *(const QString &)> &make);

    // A new row for `make`: its number badge ("subtopicBadge") and name field in `head`, which
    // the caller ends with its own buttons, and `column` under it for the rest.
    struct RowParts {
        QWidget *row = nullptr;
        QVBoxLayout *column = nullptr;
        QHBoxLayout *head = nullptr;
    };
    RowParts newRow(const QString &id, TextController *name);

private:
    QVBoxLayout *m_rows = nullptr;
    AddButton *m_add = nullptr;
    QHash<QString, QWidget *> m_byId;
};

// The video and test pills of a topic or subtopic.
class VideoTestButtons : public QWidget {
    Q_OBJECT
public:
    VideoTestButtons(bool compact, QWidget *parent = nullptr);
    std::function<void()> onVideo;
    std::function<void()> onTest;
    void setHasVideo(bool hasVideo);
    // The test pill shows a check while a test is composed.
    void setHasTest(bool hasTest);
    void setActive(bool enabled);
    bool isActive() const { return m_enabled; }
    QWidget *videoPill() const { return m_video; }
    QWidget *testPill() const { return m_test; }

private:
    QWidget *m_video = nullptr;
    QWidget *m_test = nullptr;
    bool m_enabled = true;
};

struct WizardSubtopicEntry {
    QString id;
    TextController *name = nullptr;
    std::optional<VideoLesson> video;
};

struct WizardTopicEntry {
    QString id;
    TextController *name = nullptr;
    bool hasSubtopics = false;
    std::vector<std::unique_ptr<WizardSubtopicEntry>> subtopics;
    std::optional<VideoLesson> video;

    bool hasName() const;
    WizardSubtopicEntry *subtopic(const QString &id) const;
};

// What a topic card reports; subtopics are named by their id, which a removal does not change.
struct TopicCardActions {
    std::function<void()> rename;
    std::function<void()> remove;
    std::function<void(bool)> setHasSubtopics;
    std::function<void()> addSubtopic;
    std::function<void()> video;
    std::function<void()> test;
    std::function<void(const QString &)> renameSubtopic;
    std::function<void(const QString &)> removeSubtopic;
    std::function<void(const QString &)> videoSubtopic;
    std::function<void(const QString &)> testSubtopic;
};

// One topic being laid out: its number, name field, edit and delete, the has-subtopics switch,
// and either its own video and test or its subtopic rows with "+ Mavzucha qo'shish".
class TopicCard : public QWidget {
    Q_OBJECT
public:
    // Which controls wait for a topic name. Creation names a topic before its video, test and
    // subtopics; an edit page lets a stored topic with a blank name open them too.
    struct NameRules {
        bool switchNeedsName = false;
        bool actionsNeedName = true;
    };
    TopicCard(WizardTopicEntry &entry, TopicCardActions actions, NameRules rules, QWidget *parent = nullptr);
    // Brings the card in line with its entry; `index` is its place in the list.
    void refresh(int index);
    QLineEdit *nameEdit() const { return m_nameEdit; }
    VideoTestButtons *ownButtons() const { return m_own; }
    AddButton *addSubtopicButton() const { return m_subArea->addButton(); }
    PremiumSwitch *subtopicSwitch() const { return m_switch; }
    QWidget *subtopicRow(const QString &id) const { return m_subArea->row(id); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QWidget *makeRow(WizardSubtopicEntry &sub);

    WizardTopicEntry &m_entry;
    TopicCardActions m_actions;
    NameRules m_rules;
    bool m_hovered = false;
    int m_index = 0;
    QLabel *m_badge = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    PremiumSwitch *m_switch = nullptr;
    VideoTestButtons *m_own = nullptr;
    SubtopicRows *m_subArea = nullptr;
};

// The name field of a topic or subtopic card, and its number badge.
QLineEdit *nameField(const QString &hint, QWidget *parent);
QLabel *numberBadge(QWidget *parent);

// Binds a line edit to a text controller in both directions.
void bindText(QLineEdit *edit, TextController *controller);
