#pragma once

#include "models/misollar_formula_state.h"
#include "services/json.h"
#include "widgets/premium_scaffold.h"

#include "async/task.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class ApiService;
class TextController;
class QVBoxLayout;

// The workbook generator: a book name, 2 to 200 topics, the binding margin and where the answers
// go, with the backend's page estimate kept up to date. It opens a topic's settings, the preview
// and the template library, saves the composition as a template and asks before unsaved changes
// are left.
class KitobTayyorlashScreen : public PremiumScaffold {
    Q_OBJECT
public:
    static constexpr int kMinTopics = 2;
    static constexpr int kMaxTopics = 200;
    static constexpr int kStartTopics = 10;
    static constexpr double kMinBindingCm = 0.5;
    static constexpr double kMaxBindingCm = 2.5;
    static constexpr double kBindingStep = 0.5;
    static constexpr double kStartBindingCm = 2.0;

    explicit KitobTayyorlashScreen(QWidget *parent = nullptr);
    ~KitobTayyorlashScreen() override;

    int topicCount() const { return int(m_topics.size()); }
    const KitobMavzuSettings &topic(int index) const { return *m_topics[index]; }
    // What the row of a topic shows as its name.
    QString topicRowName(int index) const;
    bool allConfigured() const;
    bool changed() const { return m_changed; }
    std::optional<qint64> estimatedPages() const { return m_estimatedPages; }
    bool estimating() const { return m_estimating; }
    bool bindingEnabled() const { return m_bindingOn; }
    double bindingCm() const { return m_bindingCm; }
    bool combinedAnswers() const { return m_combined; }
    QString bookName() const;

    // The operations of the screen's controls, also for tests.
    void setTopicCount(int count);
    Task<> openTopicSettings(int index);
    void duplicateTopic(int index);
    Task<> deleteTopic(int index);
    void reorderTopics(int oldIndex, int newIndex);
    void openPreview();
    Task<bool> saveBook();
    Task<> openLibrary();
    // Applies a stored template's payload; throws TypeError when its topics cannot be read.
    void applyTemplate(const json::Json &payload);

    // The template payload of the current composition.
    json::Json templatePayload(const QString &title) const;

    // A widget of the current page by its object name; null when the page shows none.
    QWidget *part(const QString &objectName) const;

protected:
    bool mayLeave() override;

private:
    void build();
    void rebuildRows();
    void refreshState();
    void markDirty();
    // After a change of the book's settings: marked unsaved, redrawn and estimated again;
    void settingsChanged();
    // after a change of the topics, their rows rebuilt as well;
    void topicsChanged();
    // and after a change of their number, the count row following.
    void countChanged();
    void syncNameControllers();
    void copyNamesIntoTopics();
    json::Json topicsJson() const;
    Task<> refreshPageEstimate();
    Task<> askToLeave();
    ApiService *api() const;

    QList<std::shared_ptr<KitobMavzuSettings>> m_topics;
    QList<TextController *> m_nameControllers;
    TextController *m_bookName = nullptr;
    TextController *m_topicCountCtrl = nullptr;
    bool m_bindingOn = false;
    double m_bindingCm = kStartBindingCm;
    bool m_combined = true;
    bool m_changed = false;
    std::optional<qint64> m_estimatedPages;
    bool m_estimating = false;
    quint64 m_estimateCounter = 0;
    bool m_asking = false;
    bool m_leaving = false;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowsHolder = nullptr;
    class Parts;
    std::unique_ptr<Parts> m_parts;
};
