#pragma once

#include "models/guruh.h"
#include "widgets/page.h"

#include <QList>
#include <QSet>
#include <QString>

class LazyRows;
class AppTextField;
class GradientButton;
class QAbstractButton;
class QLabel;

// Adds some of the teacher's subscribers to a group; those already in it are left out.
class ObunachiTanlashScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 1100;

    ObunachiTanlashScreen(QString guruhId, QList<Subscriber> existingStudents, QWidget *parent = nullptr);
    const QString &guruhId() const { return m_guruhId; }
    const QList<Subscriber> &existingStudents() const { return m_existing; }
    const QSet<QString> &selectedIds() const { return m_selected; }
    const QString &query() const { return m_query; }
    AppTextField *searchField() const { return m_search; }
    GradientButton *addButton() const { return m_add; }
    QLabel *countChip() const { return m_chip; }
    // The tiles shown now, in the store's order.
    QList<QAbstractButton *> tiles() const { return m_tiles; }

    // The subscribers not in the group whose full name or code holds the query, ignoring case.
    static QList<Subscriber> offered(const QList<Subscriber> &subscribers, const QList<Subscriber> &existing,
                                     const QString &query);

    void toggle(const QString &id);
    // Hands the selected subscribers to the groups store, closes and says how many went.
    void addSelected();

protected:
    void retranslate() override;

private:
    void refresh();
    void setQuery(const QString &query);
    void showSelection();

    QString m_guruhId;
    QList<Subscriber> m_existing;
    QSet<QString> m_selected;
    QString m_query;
    AppTextField *m_search = nullptr;
    QLabel *m_chip = nullptr;
    QWidget *m_grid = nullptr;
    QWidget *m_empty = nullptr;
    GradientButton *m_add = nullptr;
    QList<QAbstractButton *> m_tiles;
    LazyRows *m_rows = nullptr;
};
