#pragma once

#include "models/answer_key_summary.h"
#include "widgets/page.h"

#include "async/task.h"
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class ApiService;
class GradientButton;
class IconButton;
class ProgressRing;
class QAbstractButton;
class QLabel;
class QVBoxLayout;

// The answer keys the teacher's printings registered, newest first. A card opens the key's
// checking screen; select mode deletes several keys at once.
class TestTekshirishScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 900;

    explicit TestTekshirishScreen(QWidget *parent = nullptr);

    const std::optional<QList<AnswerKeySummary>> &keys() const { return m_keys; }
    const std::optional<QString> &error() const { return m_error; }
    bool isSelectMode() const { return m_selectMode; }
    const QSet<QString> &selectedIds() const { return m_selected; }
    // The cards shown now, in list order.
    QList<QAbstractButton *> keyCards() const { return m_cards; }
    IconButton *selectModeButton() const { return m_selectButton; }
    IconButton *refreshButton() const { return m_refresh; }
    GradientButton *deleteSelectedButton() const { return m_deleteSelected; }

    // Also the refresh action and F5 over a listed key.
    Task<> load();
    void setSelectMode(bool on);
    void toggleSelected(const QString &keyId);
    // Asks, then deletes the selected keys one after another.
    Task<> deleteSelected();

signals:
    void loaded();
    void deletionFinished();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void rebuildCards();
    void openKey(const AnswerKeySummary &key);
    ApiService *api() const;

    std::optional<QList<AnswerKeySummary>> m_keys;
    std::optional<QString> m_error;
    bool m_selectMode = false;
    QSet<QString> m_selected;
    quint64 m_loadSerial = 0;

    QLabel *m_errorLabel = nullptr;
    ProgressRing *m_progress = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QList<QAbstractButton *> m_cards;
    IconButton *m_selectButton = nullptr;
    IconButton *m_refresh = nullptr;
    GradientButton *m_deleteSelected = nullptr;
    QWidget *m_footer = nullptr;
};
