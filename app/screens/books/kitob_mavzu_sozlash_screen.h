#pragma once

#include "models/misollar_formula_state.h"
#include "widgets/premium_scaffold.h"

#include <functional>
#include <memory>

class TextController;

// The settings of one workbook topic: its exercises, their count, the printed table and the
// answers. Every control writes into the topic at once; "Saqlash" only marks it configured and
// closes the screen, Back keeps the edits without the mark.
class KitobMavzuSozlashScreen : public PremiumScaffold {
    Q_OBJECT
public:
    static constexpr int kMinRows = 3;
    static constexpr int kMaxRows = 20;
    static constexpr int kMinColumns = 6;
    static constexpr int kMaxColumns = 15;
    static constexpr int kMinFont = 8;
    static constexpr int kMaxFont = 16;

    KitobMavzuSozlashScreen(std::shared_ptr<KitobMavzuSettings> topic, int number, QWidget *parent = nullptr);

    const KitobMavzuSettings &topic() const { return *m_topic; }
    // A widget of the current page by its object name; null when the page shows none.
    QWidget *part(const QString &objectName) const;
    void save();

private:
    void rebuild();
    void change(const std::function<void()> &apply);

    std::shared_ptr<KitobMavzuSettings> m_topic;
    TextController *m_chainCountCtrl = nullptr;
};
