#pragma once

#include "async/task.h"
#include "models/date_time.h"
#include "models/test_toplam.h"
#include "screens/collections/collection_parts.h"
#include "widgets/page.h"

#include <QString>

#include <memory>
#include <optional>

class GradientButton;
class QVBoxLayout;

// What the first step hands to the topics step.
struct MavzularArgs {
    QString id;
    QString name;
    QString emoji;
    QString coverImage;
    QString description;
    double price = 0;
    bool isFree = false;
    bool oneTimeReferralEnabled = false;
};

// The second step of a new problem collection: its topics, each opened in the topic detail for
// its video solutions; a save type creates the whole collection in one request.
class MavzularScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;
    static constexpr int kTileGap = 10;

    explicit MavzularScreen(MavzularArgs args, QWidget *parent = nullptr);
    ~MavzularScreen() override;

    const MavzularArgs &args() const { return m_args; }
    const collection::MavzuList &mavzular() const { return *m_mavzular; }
    bool hasData() const { return !m_mavzular->isEmpty(); }
    bool hasVideo() const { return collection::hasVideo(*m_mavzular); }
    bool isSaving() const { return isBusy(); }

    Task<> showAddMavzuSheet(std::shared_ptr<collection::MavzuData> existing = nullptr);
    Task<> deleteMavzu(int position);
    Task<> openMavzu(int position);
    Task<> showSaveTuri();
    // The chosen save type: creates the collection and, once it is stored, congratulates.
    Task<> onSelect(QString status, std::optional<QDate> day);
    // The collection as it is created, with `status` and the scheduled moment.
    TestToplam buildRecord(const QString &status, std::optional<DateTime> scheduledAt) const;
    // Hands the topics over and creates the collection; the store's error text or none.
    Task<std::optional<QString>> doSave(QString status, std::optional<DateTime> scheduledAt);

    QWidget *saveBarButton() const { return m_saveBottom; }
    QWidget *saveAppBarButton() const { return m_saveTop; }

protected:
    bool mayLeave() override;
    void retranslate() override;

private:
    void refresh();
    Task<> leave();

    MavzularArgs m_args;
    std::shared_ptr<collection::MavzuList> m_mavzular;
    bool m_leaving = false;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listColumn = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_saveTop = nullptr;
    QWidget *m_saveBottom = nullptr;
};
