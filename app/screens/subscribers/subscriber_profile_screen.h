#pragma once

#include "async/task.h"
#include "models/subscriber.h"
#include "widgets/page.h"

#include <QList>
#include <QString>

class ApiService;
class QGridLayout;
class QLabel;
class QVBoxLayout;

// One subscriber: the initials, the name and the code to copy, the purchases' summary, the
// activity and the contents bought. It shows the list's record at once and loads the detail once.
class SubscriberProfileScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxContent = 720;
    static constexpr int kMargin = 16;
    static constexpr double kCellWidth = 320;
    static constexpr int kHeaderHeight = 220;

    explicit SubscriberProfileScreen(Subscriber subscriber, QWidget *parent = nullptr);

    const Subscriber &subscriber() const { return m_subscriber; }
    // Puts the code on the clipboard and says so.
    void copyCode();
    // The value of a summary row by its label, and the activity figures, for the checks.
    QString summaryValue(const QString &label) const;
    QStringList activityValues() const;
    QString levelText() const;
    QList<QWidget *> purchaseTiles() const { return m_purchaseTiles; }
    int purchaseColumns() const { return m_columns; }
    bool summarySideBySide() const { return m_sideBySide; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void retranslate() override;

private:
    Task<> load(ApiService &api);
    void rebuild();
    void layoutCards();

    Subscriber m_subscriber;
    QWidget *m_header = nullptr;
    QLabel *m_initials = nullptr;
    QLabel *m_name = nullptr;
    QWidget *m_codePill = nullptr;
    QLabel *m_code = nullptr;
    QWidget *m_cards = nullptr;
    QGridLayout *m_cardsLayout = nullptr;
    QWidget *m_summary = nullptr;
    QWidget *m_activity = nullptr;
    QLabel *m_purchasesHeading = nullptr;
    QWidget *m_purchases = nullptr;
    QGridLayout *m_purchasesLayout = nullptr;
    QList<QWidget *> m_purchaseTiles;
    int m_columns = 0;
    bool m_sideBySide = false;
};
