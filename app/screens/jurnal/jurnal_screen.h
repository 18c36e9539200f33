#pragma once

#include "widgets/page.h"

#include <QString>

class AppTextField;
class QLabel;

// The second tab: the teacher's journal groups, found by name.
class JurnalScreen : public Page {
    Q_OBJECT
public:
    explicit JurnalScreen(QWidget *parent = nullptr);

    AppTextField *searchField() const { return m_search; }
    // The search text lower-cased, then trimmed.
    const QString &query() const { return m_query; }

protected:
    void retranslate() override;

private:
    QLabel *m_title = nullptr;
    AppTextField *m_search = nullptr;
    QString m_query;
};
