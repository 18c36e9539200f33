#pragma once

#include "models/guruh.h"

#include "screens/stand_ins/stand_in_page.h"
#include <QHash>
#include <QList>

#include <optional>

// Records a test's results subject by subject, for a group's pupils or for title numbers.
class TestNatijasiScreen : public StandInPage {
    Q_OBJECT
public:
    // Group mode with a group; title mode with title numbers instead.
    struct Args {
        std::optional<Guruh> guruh;
        QList<int> titulNumbers;
        QString subjectName;
        std::optional<int> questionCount;
        QHash<QString, int> correctCounts;
    };
    explicit TestNatijasiScreen(Args args, QWidget *parent = nullptr);
    const Args &args() const { return m_args; }
    bool isTitulMode() const { return !m_args.guruh; }

private:
    Args m_args;
};
