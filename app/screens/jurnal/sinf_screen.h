#pragma once

#include "models/guruh.h"
#include "models/vazifa.h"
#include "widgets/page.h"

#include <QList>
#include <QString>

#include <optional>

class IconButton;
class QAbstractButton;
class QLabel;
class QVBoxLayout;
class StudentTile;

// The order of the class screen's pupils, one choice for every group.
enum class StudentSortMode { none, alphabetical, newestFirst, oldestFirst };

// The hub of one journal group: the buttons to its tools, its pupils in the remembered order and
// its homework. The group is looked up in the store on every refresh, by the id of the group the
// screen was opened with, which stands in when the store no longer holds it.
class SinfScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    static constexpr const char *kSortModeKey = "sinf_student_sort_mode";

    explicit SinfScreen(Guruh guruh, QWidget *parent = nullptr);

    // The group shown now: the store's copy, else the one the screen was opened with.
    const Guruh &guruh() const { return m_current; }
    StudentSortMode sortMode() const { return m_sortMode; }
    QList<StudentTile *> studentTiles() const { return m_studentTiles; }
    QList<QWidget *> vazifaTiles() const { return m_vazifaTiles; }

    // "5 mar 2026": the pupils' joined dates.
    static QString fmtDate(const DateTime &value);
    // "5 Mar, 09:07" in the zone the value carries.
    static QString fmtDeadline(const DateTime &value);
    // A copy in the given order; the group's own list stays as it is.
    static QList<Subscriber> sorted(const QList<Subscriber> &students, StudentSortMode mode);
    static QString sortModeName(StudentSortMode mode);
    // None, or a text naming no mode, is the stored order.
    static StudentSortMode sortModeFromName(const std::optional<QString> &name);

    void showSortMenu();
    // Shows the order at once, then remembers it.
    void setSortMode(StudentSortMode mode);
    void reload();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void loadSortMode();
    void open(QWidget *page);
    void rebuildStudents();
    void rebuildVazifalar(const QList<Vazifa> &items);

    Guruh m_opened;
    Guruh m_current;
    StudentSortMode m_sortMode = StudentSortMode::none;
    IconButton *m_refresh = nullptr;
    QLabel *m_studentsCount = nullptr;
    QLabel *m_vazifaCount = nullptr;
    QWidget *m_hintRow = nullptr;
    QWidget *m_studentsEmpty = nullptr;
    QWidget *m_vazifaEmpty = nullptr;
    QVBoxLayout *m_students = nullptr;
    QVBoxLayout *m_vazifalar = nullptr;
    QList<StudentTile *> m_studentTiles;
    QList<QWidget *> m_vazifaTiles;
};
