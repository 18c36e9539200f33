#pragma once

#include "models/journal_stats.h"
#include "models/vazifa.h"
#include "screens/jurnal/journal_parts.h"

#include "async/task.h"
#include <QPointer>
#include <QStringList>

#include <exception>
#include <optional>

// Who completed a homework, who is on it and who missed it; stars for full scores and warnings
// for those who missed it. The backend's figures are read again after every star and warning.
class VazifaStatistikaScreen : public StatisticsPage {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;
    enum Tab { Completed = 0, Pending = 1, Missed = 2 };

    explicit VazifaStatistikaScreen(Vazifa vazifa, QWidget *parent = nullptr);
    const Vazifa &vazifa() const { return m_vazifa; }

    const std::optional<HomeworkStats> &data() const { return m_data; }
    int tab() const { return m_tab; }
    bool isWarnMode() const { return m_warnMode; }
    const QStringList &warnSelection() const { return m_selection; }

    void selectTab(int tab);
    void toggleTicked(const QString &studentId);
    Task<> giveStar(HomeworkStatPupil pupil);
    Task<> showWarningDialog();

    // A backend error's own message; any other error's text without "Exception: ".
    static QString errMsg(const std::exception_ptr &error);

protected:
    void retranslate() override;
    Task<std::function<void()>> fetch(ApiService &api) override;
    void buildContent(QVBoxLayout *body) override;
    bool hasData() const override { return m_data.has_value(); }

private:
    QString emptyCategory() const;

    Vazifa m_vazifa;
    std::optional<HomeworkStats> m_data;
    int m_tab = Completed;
    bool m_warnMode = false;
    QStringList m_selection;
};
