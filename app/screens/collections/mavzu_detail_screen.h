#pragma once

#include "async/task.h"
#include "screens/collections/collection_parts.h"
#include "widgets/page.h"

#include <QString>

#include <memory>
#include <optional>

class PremiumSwitch;
class QLabel;
class QVBoxLayout;

// One topic of a collection being authored: a direct video solution or subtopics that each get
// one. Edits go straight into the topic list's own objects; both forms are kept while editing.
class MavzuDetailScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 760;

    MavzuDetailScreen(std::shared_ptr<collection::MavzuData> mavzu, QString toplamId,
                      std::shared_ptr<collection::MavzuList> mavzular, bool isFree,
                      QWidget *parent = nullptr);
    ~MavzuDetailScreen() override;

    collection::MavzuData &mavzu() const { return *m_mavzu; }
    void setHasMavzucha(bool on);
    Task<> showAddMavzuchaSheet(std::optional<int> existing = std::nullopt);
    void deleteMavzucha(int position);
    // The topic's own video when `subtopic` is none, else that subtopic's.
    Task<> openVideo(std::optional<int> subtopic);
    // Writes the topic list into the stored collection, when the store holds it.
    Task<> autoSave();

    PremiumSwitch *modeSwitch() const { return m_switch; }

protected:
    void retranslate() override;

private:
    void refresh();

    std::shared_ptr<collection::MavzuData> m_mavzu;
    QString m_toplamId;
    std::shared_ptr<collection::MavzuList> m_mavzular;
    bool m_isFree;
    PremiumSwitch *m_switch = nullptr;
    QLabel *m_modeLine = nullptr;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyColumn = nullptr;
};
