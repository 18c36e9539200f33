#pragma once

#include "formula/math_controller.h"
#include "screens/formula/formula_keyboard.h"
#include "widgets/page.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QHBoxLayout;
class QKeyEvent;
class QScrollArea;
class ShimmerButton;
namespace mathrender {
class MathView;
}

// A full page on which one formula is built: a live preview with the caret, caret and editing
// buttons, five tabs of keys and the physical keyboard. Pushed for a result: the trimmed clean
// LaTeX on "Tayyor", nothing when the formula is empty or the page is closed otherwise.
class FormulaEditorScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kKeyboardHeight = 268;
    static constexpr int kPillsHeight = 38;
    static constexpr int kDoneHeight = 48;
    static constexpr double kPreviewPx = 26;
    static constexpr int kPreviewRadius = 14;

    explicit FormulaEditorScreen(const QString &initialLatex = QString(), QWidget *parent = nullptr);

    // Pushes an editor on the navigator of `from`: the returned LaTeX, or an empty text for none.
    static Task<QString> edit(QWidget *from, const QString &initialLatex);

    const MathController &controller() const { return *m_c; }
    int selectedTab() const { return m_tab; }
    void selectTab(int index);
    FormulaKeyboard *keyboard() const { return m_keyboard; }
    mathrender::MathView *preview() const { return m_preview; }
    // What "Tayyor" returns now: the trimmed clean LaTeX, or an empty text for no result.
    QString result() const;

    // The physical keyboard: true when the key was taken, false when it is left to the platform.
    bool handleKey(QKeyEvent *event);
    void applyKey(const KeyAction &key);

protected:
    void retranslate() override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Task<> runKey(KeyAction key);
    void refresh();
    void done();
    void closeWithoutResult();
    // The selection click of touch platforms; the desktop has none.
    static void selectionClick() {}

    std::unique_ptr<MathController> m_c;
    int m_tab = 0;
    mathrender::MathView *m_preview = nullptr;
    QScrollArea *m_previewScroll = nullptr;
    QWidget *m_keyboardHost = nullptr;
    FormulaKeyboard *m_keyboard = nullptr;
    std::vector<QWidget *> m_pills;
    std::vector<QWidget *> m_navButtons;
    ShimmerButton *m_done = nullptr;
};
