#pragma once

#include "services/json.h"
#include "widgets/premium_scaffold.h"

#include "async/task.h"

#include <optional>

class ApiService;

// The workbook templates saved on the backend: opening one closes the screen with its payload
// (as JSON text), which the generator applies; a template can be deleted after a question.
class KitobKutubxonaScreen : public PremiumScaffold {
    Q_OBJECT
public:
    explicit KitobKutubxonaScreen(QWidget *parent = nullptr);

    bool loading() const { return m_loading; }
    std::optional<QString> errorText() const { return m_error; }
    QStringList templateIds() const;

    Task<> open(QString id);
    Task<> remove(QString id);

    // "dd.MM.yyyy, HH:mm" in local time, or empty when the value is no date-time.
    static QString dateLine(const json::Json &createdAt);

private:
    Task<> load();
    void rebuild();
    const json::Json *templateById(const QString &id) const;

    bool m_loading = true;
    std::optional<QString> m_error;
    json::Json m_templates = json::Json::array();
};
