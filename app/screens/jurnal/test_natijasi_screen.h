#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class GradientButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// Records a test's results subject by subject, for a group's pupils (sent to the backend) or for
// scanned title numbers (shared as text).
class TestNatijasiScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1000;

    // Group mode with a group; title mode with title numbers instead.
    struct Args {
        std::optional<Guruh> guruh;
        QList<int> titulNumbers;
        QString subjectName;
        std::optional<int> questionCount;
        QHash<QString, int> correctCounts;
    };
    struct Row {
        QString id;
        QString name;
    };

    explicit TestNatijasiScreen(Args args, QWidget *parent = nullptr);
    const Args &args() const { return m_args; }
    bool isTitulMode() const { return !m_args.guruh; }

    const QList<Row> &rows() const { return m_rows; }
    int slotCount() const { return int(m_slots.size()); }
    QList<int> activeSubjectIndexes() const;
    QLineEdit *slotName(int slot) const { return m_slots[slot].name; }
    QLineEdit *slotCount(int slot) const { return m_slots[slot].count; }
    QLineEdit *slotBall(int slot) const { return m_slots[slot].ball; }
    QLineEdit *correctInput(int row, int slot) const { return m_cells[row][slot].input; }
    double scoreFor(int row, int slot) const;
    double totalFor(int row) const;
    // What the page shows of a score: whole numbers bare, others with one decimal.
    static QString scoreText(double score);
    // The points filter: "," becomes "."; a text that is not digits with at most one "." keeps
    // the previous one.
    static QString filterDecimal(const QString &previous, const QString &next);
    // The text shared in title mode.
    QString shareText() const;
    GradientButton *sendButton() const { return m_send; }
    Task<> send();

protected:
    void retranslate() override;

private:
    struct Slot {
        QLineEdit *name = nullptr;
        QLineEdit *count = nullptr;
        QLineEdit *ball = nullptr;
        QLabel *number = nullptr;
        QString lastBall;
        bool isFilled() const;
        std::optional<double> ballPerQuestion() const;
    };
    struct Cell {
        QLineEdit *input = nullptr;
        QLabel *score = nullptr;
        QWidget *box = nullptr;
    };

    void addSubjectSlot();
    void ensureTrailingSlot();
    void onSubjectChanged();
    void refresh();
    void applyDefaultSubject();
    // Whether the row's correct count for the slot is above the slot's question count.
    bool exceedsCount(int row, int slot) const;
    bool hasImpossibleCount() const;

    Args m_args;
    QList<Row> m_rows;
    QList<Slot> m_slots;
    QList<QList<Cell>> m_cells; // per row, per slot
    QList<QLabel *> m_headers;  // per slot
    QList<QLabel *> m_totals;   // per row
    bool m_sending = false;
    bool m_defaultApplied = false;

    QLabel *m_title = nullptr;
    QLabel *m_subjectsHint = nullptr;
    QLabel *m_resultsHint = nullptr;
    QLabel *m_countHeader = nullptr;
    QGridLayout *m_subjectGrid = nullptr;
    QLabel *m_notice = nullptr;
    QWidget *m_results = nullptr;
    QGridLayout *m_scoreGrid = nullptr;
    QLabel *m_totalHeader = nullptr;
    GradientButton *m_send = nullptr;
};
