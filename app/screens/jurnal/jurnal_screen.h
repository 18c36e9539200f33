#pragma once

#include <QString>
#include <QWidget>

class AppTextField;
class QLabel;

// The second tab: the teacher's journal groups, found by name.
class JurnalScreen : public QWidget {
    Q_OBJECT
public:
    explicit JurnalScreen(QWidget *parent = nullptr);

    AppTextField *searchField() const { return m_search; }
    // The search text lower-cased, then trimmed.
    const QString &query() const { return m_query; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLabel *m_title = nullptr;
    AppTextField *m_search = nullptr;
    QString m_query;
};
