#pragma once

#include "async/task.h"
#include "screens/wizard/wizard_dialogs.h"
#include "widgets/page.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class EmojiChooser;
class PriceChoice;
class PromoCard;
class QLineEdit;
class ShimmerButton;
class TextController;

// The information step of a content wizard: the picture, the name with its description, paid or
// free with the price, the promo card, the content's own blocks, and Next in the app bar and at
// the end. Every attempt to leave with unsaved input goes through the step's exit question.
class WizardInfoPage : public Page {
    Q_OBJECT
public:
    QLineEdit *nameEdit() const { return m_name; }
    TextController *description() const { return m_description; }
    EmojiChooser *emoji() const { return m_emoji; }
    PriceChoice *price() const { return m_price; }
    PromoCard *promo() const { return m_promo; }
    bool promoOn() const { return m_promoOn; }
    // Next's request is running.
    bool isGoing() const { return m_going; }

    virtual Task<> goNext() = 0;
    virtual bool isDirty() const = 0;
    // The exit question's save: none once stored, else the text to show.
    virtual Task<std::optional<QString>> saveForExit(QString saveType) = 0;

protected:
    WizardInfoPage(int maxWidth, QWidget *parent);

    // Adds a block of the entrance under its heading (none for an empty one).
    void addSection(const QString &label, QWidget *body);
    // The shared blocks, each added where the step wants it.
    void addPictureBlock(const QString &label, QStringList choices);
    void addNameBlock(const QString &label, const QString &nameAccessible, const QString &nameHint,
                      const QString &descriptionHint);
    // Paid or free under "Narx", then the promo card.
    void addPriceBlocks(const QString &priceHint);
    // Closes the form: the closing Next, then the entrance of every block.
    void finishForm();
    // What the teacher typed differs from a fresh form; the description counts when asked.
    bool formDiffers(bool countDescription) const;
    void showError(const QString &text);
    // The save handed to the exit question; `gone` when the step closed meanwhile.
    ExitSave exitSave(QString gone);
    // Asks the step's own exit question.
    virtual void askBeforeLeaving() = 0;

    bool mayLeave() override;
    // Next's request runs (or ends): the closing Next shows a spinner in place of its label.
    void setGoing(bool going);

    bool m_going = false;

private:
    ShimmerButton *m_nextBottom = nullptr;
    QWidget *m_nextSpinner = nullptr;
    QString m_firstEmoji;
    QLineEdit *m_name = nullptr;
    TextController *m_description = nullptr;
    EmojiChooser *m_emoji = nullptr;
    PriceChoice *m_price = nullptr;
    PromoCard *m_promo = nullptr;
    bool m_promoOn = false;
    QList<QWidget *> m_sections;
};
