#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>

#include <optional>

class AppTextField;
class GuruhCard;
class LazyRows;
class QAbstractButton;
class QLabel;
class QVBoxLayout;

// What the picker closes with: one group and some of its pupils, in the group's stored order.
struct GuruhStudentSelection {
    QString guruhId;
    QString guruhName;
    QList<Subscriber> students;
};
Q_DECLARE_METATYPE(GuruhStudentSelection)

// Picks one journal group, then some of its pupils. The back arrow leaves an open group for the
// group list, and the list for the caller without a value.
class GuruhStudentPickerScreen : public Page {
    Q_OBJECT
public:
    explicit GuruhStudentPickerScreen(QWidget *parent = nullptr);

    const std::optional<Guruh> &openGuruh() const { return m_open; }
    const QSet<QString> &selectedIds() const { return m_selected; }
    const QString &query() const { return m_query; }
    AppTextField *searchField() const { return m_search; }
    QAbstractButton *selectAllButton() const { return m_selectAll; }
    QAbstractButton *okButton() const { return m_ok; }
    QList<GuruhCard *> guruhCards() const { return m_cards; }
    // The pupil tiles shown now, in display order.
    QList<QAbstractButton *> pupilTiles() const { return m_tiles; }

    // The group's pupils sorted by lower-cased full name, then kept when they contain the query.
    static QList<Subscriber> shownStudents(const Guruh &guruh, const QString &query);
    // "5 mar 2026".
    static QString fmtDateTime(const DateTime &value);

    void openGuruhAt(const Guruh &guruh);
    void toggle(const QString &studentId);
    void toggleAll();
    // Closes with the selection; nothing happens without a group or a pupil chosen.
    void confirm();

protected:
    bool mayLeave() override;
    void retranslate() override;

private:
    void refresh();
    void rebuildGroups();
    void rebuildPupils();
    void setQuery(const QString &text);
    bool allShownSelected() const;
    void updateButtons();

    std::optional<Guruh> m_open;
    QSet<QString> m_selected;
    QString m_query;
    QWidget *m_groupsView = nullptr;
    QVBoxLayout *m_groups = nullptr;
    QWidget *m_noGroups = nullptr;
    QWidget *m_pupilsView = nullptr;
    AppTextField *m_search = nullptr;
    QLabel *m_count = nullptr;
    QAbstractButton *m_selectAll = nullptr;
    QVBoxLayout *m_pupils = nullptr;
    QLabel *m_noPupils = nullptr;
    QWidget *m_footer = nullptr;
    QAbstractButton *m_ok = nullptr;
    QList<GuruhCard *> m_cards;
    QList<QAbstractButton *> m_tiles;
    LazyRows *m_rows = nullptr;
};
