#pragma once

#include "async/task.h"
#include "models/imported_question.h"
#include "models/test_item.h"
#include "screens/tests/test_form_parts.h"
#include "screens/tests/test_save.h"
#include "widgets/page.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppTextField;
class PremiumSwitch;
class PriceModeCard;
class PromoCard;
class QLabel;
class TestState;
class TestTuzishScreen;
class IconView;

// The first step of a new standalone test: its topic, price, promo, when answers show and the
// time limit; then on to the composer, straight or through one of the two imports.
class TestBoshlashScreen : public Page {
    Q_OBJECT
public:
    static constexpr int kEntranceMs = 900;

    explicit TestBoshlashScreen(QWidget *parent = nullptr);

    bool hasData() const;
    // None while the limit is off or the minutes do not read as a whole number.
    std::optional<qint64> timeLimitValue() const;
    double priceValue() const;
    bool isFree() const { return m_free; }
    bool answersAtEnd() const { return m_answersAtEnd; }
    bool promo() const { return m_promo; }
    bool timeLimitOn() const { return m_timeLimitOn; }

    void setFree(bool free);
    void setAnswersAtEnd(bool atEnd);
    void setPromo(bool on);
    void setTimeLimitOn(bool on);

    Task<> goNext();
    Task<> goNextImport();
    Task<> goNextDocumentImport();
    // The unfinished test stored under "archived" for "archive", else "draft".
    Task<std::optional<QString>> saveTest(QString choice);

protected:
    bool mayLeave() override;
    void retranslate() override;

private:
    struct HandOver {
        QString testId;
        QString title;
        double price = 0;
        bool free = false;
        bool promo = false;
        QString subject;
        QPointer<TestState> store;
        std::optional<qint64> timeLimit;
        bool answersAtEnd = true;
    };

    std::optional<QString> check() const;
    HandOver handOver() const;
    static TestItem itemOf(const HandOver &given, std::optional<qint64> limit, bool atEnd);
    TestSaveHandler saveHandler(const HandOver &given);
    TestTuzishScreen *openComposer(const HandOver &given);
    using ImportStep = std::function<Task<std::optional<QList<ImportedQuestion>>>(QWidget *opener)>;
    Task<> goNextThrough(ImportStep step, bool confirm);
    void build();
    void refresh();
    QWidget *reveal(QWidget *section, int index);

    AppTextField *m_title = nullptr;
    AppTextField *m_price = nullptr;
    AppTextField *m_minutes = nullptr;
    test_form::PriceChoice m_priceChoice;
    QWidget *m_priceField = nullptr;
    PromoCard *m_promoCard = nullptr;
    test_form::SwitchRow m_answers;
    QLabel *m_timeTitle = nullptr;
    QLabel *m_timeText = nullptr;
    PremiumSwitch *m_timeSwitch = nullptr;
    QWidget *m_minutesField = nullptr;
    QList<QPair<QWidget *, int>> m_revealed;
    bool m_free = false;
    bool m_answersAtEnd = true;
    bool m_promo = false;
    bool m_timeLimitOn = false;
    bool m_leaving = false;
};
