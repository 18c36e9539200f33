/*
 * Lets tests work the solution editor as a person would, with key presses and mouse clicks on its
 * question blocks and save button. SolutionStage adds these actions to the shared video stage and
 * finds each widget through the open screen, so the stage must be opened first.
 */
#pragma once

#include "video/video_support.h"

#include "screens/collections/masalalar_video_screen.h"
#include "screens/rich/chem_text_field.h"
#include "utils/text_controller.h"
#include "widgets/premium_controls.h"

#include <QLabel>
#include <QTextEdit>

namespace collections {

using Json = nlohmann::ordered_json;

inline const QString kLink = QStringLiteral("https://youtu.be/AAAAAAAAAAA");
inline const QString kProblem = QStringLiteral("20 g CaCO3 parchalanganda qancha CO2 ajraladi?");

// Counts only labels that are visible and match the whole text, so hidden labels or longer
// sentences don't pass.
inline bool windowShows(QWidget *window, const QString &text)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

// The video stage around the solution editor, with the question blocks' and save's hands.
struct SolutionStage : video::EditorStageOf<MasalalarVideoScreen> {
    using EditorStageOf::EditorStageOf;

    // Types a question into a block's rich field as a person does.
    void typeQuestion(int block, const QString &text) const
    {
        QTextEdit *editor = screen->blockCard(block)->field()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    void clickAction(int block) const
    {
        // A block may have no action button, so the pointer is checked before the click.
        QAbstractButton *action = screen->blockCard(block)->action();
        QVERIFY(action && action->isVisible());
        QTest::mouseClick(action, Qt::LeftButton);
    }

    void clickSave() const
    {
        auto *button = static_cast<ShimmerButton *>(screen->saveButtonWidget());
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
    }
};

} // namespace collections
