#pragma once

#include "models/guruh.h"
#include "models/journal_stats.h"
#include "screens/jurnal/journal_parts.h"

#include <QList>

// A group's learning statistics as the backend computes them: the header figures and one card per
// pupil. Read-only; nothing is kept between openings.
class GuruhStatistikaScreen : public StatisticsPage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;

    explicit GuruhStatistikaScreen(Guruh guruh, QWidget *parent = nullptr);
    const Guruh &guruh() const { return m_guruh; }
    const QList<GroupStatPupil> &pupils() const { return m_pupils; }

protected:
    void retranslate() override;
    Task<std::function<void()>> fetch(ApiService &api) override;
    void buildContent(QVBoxLayout *body) override;
    // The pupils of an earlier load stay; an empty group is data too.
    bool hasData() const override { return true; }

private:
    Guruh m_guruh;
    QList<GroupStatPupil> m_pupils;
};
