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

inline bool windowShows(QWidget *window, const QString &text)
{
    for (QLabel *label : window->findChildren<QLabel *>())
        if (label->isVisible() && label->text() == text)
            return true;
    return false;
}

// A themed window with a navigator, an opener page under the solution editor and its result.
struct SolutionStage {
    explicit SolutionStage(QSize size = QSize(900, 1400)) : fixture(QStringLiteral("token-1"))
    {
        new ThemeScope(&window);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator(&window);
        layout->addWidget(navigator);
        navigator->push(new QWidget);
        window.resize(size);
        window.show();
    }

    MasalalarVideoScreen *open(std::optional<VideoLesson> existing, bool paid)
    {
        result.reset();
        done = false;
        [](SolutionStage &stage, std::optional<VideoLesson> existing, bool paid) -> Task<> {
            stage.result = co_await MasalalarVideoScreen::open(stage.navigator->top(), std::move(existing),
                                                               *stage.fixture.api, paid);
            stage.done = true;
        }(*this, std::move(existing), paid);
        screen = qobject_cast<MasalalarVideoScreen *>(navigator->top());
        QCoreApplication::processEvents();
        return screen;
    }

    int requestsTo(const QString &route) const
    {
        int count = 0;
        for (const FakeBackend::Request &request : fixture.backend.requests())
            count += request.route == route;
        return count;
    }

    void typeLink(const QString &text) const
    {
        screen->linkEdit()->setFocus();
        QTest::keyClicks(screen->linkEdit(), text);
    }

    void tickRules() const
    {
        for (int i = 0; i < VideoDarsQoshishScreen::kRuleCount; ++i)
            if (!screen->ruleItem(i)->isChecked())
                QTest::mouseClick(screen->ruleItem(i), Qt::LeftButton);
    }

    // Types a question into a block's rich field as a person does.
    void typeQuestion(int block, const QString &text) const
    {
        QTextEdit *editor = screen->blockCard(block)->field()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }

    void clickAction(int block) const
    {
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

    ApiFixture fixture;
    QWidget window;
    Navigator *navigator = nullptr;
    QPointer<MasalalarVideoScreen> screen;
    std::optional<VideoLesson> result;
    bool done = false;
};

} // namespace collections
