#pragma once

#include "async/task.h"
#include "screens/tests/question_entry.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class ChemTextField;
class DifficultyBtn;
class QLabel;
class QVBoxLayout;
class ShakeIconButton;
class ToggleChevronButton;

// A one-pixel line in the theme's divider colour.
QWidget *newDivider(Qt::Orientation orientation, QWidget *parent);

// Asks where a picture comes from and picks it; none when the teacher cancelled anywhere.
Task<SlotImage> pickImageSource(QPointer<QWidget> anchor);
// The difficulty dialog: a level from 1 to 5, or none when cancelled.
Task<std::optional<int>> pickDifficultyLevel(QPointer<QWidget> anchor, int initial);

// A picked picture across the full width, cropped to cover, with a close button.
class ImagePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 10;
    static constexpr int kClose = 24;
    ImagePreview(const EntryImage &image, int height, QWidget *parent = nullptr);
    std::function<void()> onRemove;
    bool loaded() const { return !m_picture.isNull(); }
    // The picture as kept for its shown size; null until it is decoded.
    const QImage &picture() const { return m_picture; }
    QWidget *closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    Task<> showPicture(EntryImage image, int shownHeight);

    QImage m_picture;
    QWidget *m_close = nullptr;
};

// The editor of one question in the composer; every change goes straight into the entry.
class QuestionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRadius = 16;
    static constexpr int kPadding = 14;
    static constexpr int kTile = 28;
    static constexpr int kQuestionImageHeight = 110;
    static constexpr int kVariantImageHeight = 80;
    static constexpr int kColumnGap = 10;
    static constexpr int kWideColumns = 4;

    // `done`: what the card's done button does; a card without one shows none.
    QuestionCard(int index, QuestionEntry *entry, bool desktop, bool isLive, QWidget *parent = nullptr,
                 std::function<void()> done = {});

    std::function<void()> onDelete;
    // Given only to the active card of the wide layout.
    std::function<void()> onDone;
    std::function<void(bool)> onExpandedChanged;

    QuestionEntry *entry() const { return m_entry; }
    bool isExpanded() const { return m_expanded; }
    void toggle();
    QString timeLabel() const;
    DifficultyBtn *difficultyButton() const { return m_difficulty; }

    // Rebuilds the body from the entry.
    void refresh();
    Task<> pickDifficulty();
    Task<> pickQuestionImage();
    Task<> pickVariantImage(int slot);
    void removeVariant(int slot);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QWidget *buildBody();
    QWidget *buildVariantRow(int slot);
    QWidget *buildTimeSelector();
    QWidget *buildBottom();

    int m_index;
    QuestionEntry *m_entry;
    bool m_desktop;
    bool m_isLive;
    bool m_expanded = true;
    QWidget *m_header = nullptr;
    QLabel *m_modeBadge = nullptr;
    QLabel *m_timeBadge = nullptr;
    ToggleChevronButton *m_chevron = nullptr;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_body = nullptr;
    DifficultyBtn *m_difficulty = nullptr;
};

// A finished question in the wide layout's right column; resting on it shows the whole question.
class DoneQuestionCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPreviewDelayMs = 500;
    static constexpr int kPreviewGap = 12;
    static constexpr int kRadius = 12;
    static constexpr int kTile = 22;

    DoneQuestionCard(int index, QuestionEntry *entry, QWidget *parent = nullptr);
    ~DoneQuestionCard() override;

    std::function<void()> onTap;
    std::function<void()> onDelete;
    std::function<void()> onDuplicate;

    QWidget *preview() const { return m_preview; }
    bool previewPending() const;
    QString previewText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void scheduleShow();
    void showPreview();
    void hidePreview();
    void placePreview();

    int m_index;
    QuestionEntry *m_entry;
    QLabel *m_text = nullptr;
    class QTimer *m_timer = nullptr;
    QPointer<QWidget> m_preview;
};

// The read-only panel of a whole question.
class QuestionPreviewCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;
    static constexpr int kMaxHeight = 420;
    static constexpr int kRadius = 16;
    QuestionPreviewCard(int index, const QuestionEntry &entry, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A stored rich value as one line of plain text: a delta's text, else the value itself.
QString plainTextPreview(const QString &value);
