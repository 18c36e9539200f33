/*
 * Builds the part of an information step that the wizards' subclasses have in common, and tells
 * whether the form holds input worth keeping. The constructor prepares the page and the
 * description's controller; a subclass then adds its blocks in reading order and calls finishForm
 * last, because that hands the collected blocks to the entrance. The block methods keep their
 * widgets as members, which formDiffers reads later, so the picture, name and price blocks must
 * all exist by then. Leaving passes through mayLeave, and a save on the way out through the
 * callback that exitSave returns.
 */
#include "screens/wizard/wizard_info_page.h"

#include "l10n/app_localizations.h"
#include "screens/rich/quill_rich_field.h"
#include "screens/rich/typing_sparkle_field.h"
#include "screens/wizard/wizard_info.h"
#include "theme/app_theme.h"
#include "utils/text_controller.h"
#include "widgets/app_bar.h"
#include "widgets/app_icons.h"
#include "widgets/form_controls.h"
#include "widgets/premium_controls.h"
#include "widgets/promo_card.h"
#include "widgets/snack_bar.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

constexpr int kWizardInfoPagePadding = 20;
constexpr int kWizardInfoPageSectionGap = 22;
constexpr int kWizardInfoPageNextHeight = 54;
constexpr int kTopNextHeight = 40;
constexpr int kWizardInfoPageSpinner = 22;

} // namespace

WizardInfoPage::WizardInfoPage(int maxWidth, QWidget *parent)
    : Page(
          [maxWidth] {
              Page::Options options;
              options.body = Page::Body::Scroll;
              options.appBar = true;
              options.backArrow = true;
              // The limit includes the padding of both sides, so a maxWidth of 600 gives 640 here.
              options.maxWidth = maxWidth + 2 * kWizardInfoPagePadding;
              return options;
          }(),
          parent)
{
    column()->setSpacing(kWizardInfoPageSectionGap);
    // Created before any block, because addNameBlock passes it to the rich field.
    m_description = new TextController(QString(), this);
    auto *top = wizardShimmerButton(tr2(this, QStringLiteral("Keyingi"), QStringLiteral("Next")), false,
                                    kTopNextHeight, appBar());
    top->setObjectName(QStringLiteral("goNextTop"));
    // goNext is pure virtual here; the lambda calls it only on a tap, when the subclass is
    // complete, so its override runs.
    top->onTap = [this] { goNext(); };
    appBar()->addAction(top);
}

// Wraps the heading and body in one box, so that the entrance moves them together. The order of
// calls is both the order on the page and the order in m_sections, which sets when each box
// appears.
void WizardInfoPage::addSection(const QString &label, QWidget *body)
{
    auto *box = new QWidget(columnWidget());
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    if (!label.isEmpty())
        col->addWidget(wizardSectionLabel(label, box));
    body->setParent(box);
    col->addWidget(body);
    column()->addWidget(box);
    m_sections.append(box);
}

void WizardInfoPage::addPictureBlock(const QString &label, QStringList choices)
{
    // Must be read before the list is moved away below. An empty list gives an empty string;
    // formDiffers later compares the selection with this value.
    m_firstEmoji = choices.value(0);
    m_emoji = new EmojiChooser(std::move(choices));
    m_emoji->setObjectName(QStringLiteral("emojiChooser"));
    addSection(label, m_emoji);
}

void WizardInfoPage::addNameBlock(const QString &label, const QString &nameAccessible,
                                  const QString &nameHint, const QString &descriptionHint)
{
    auto *basics = new QWidget;
    auto *basicsCol = new QVBoxLayout(basics);
    basicsCol->setContentsMargins(0, 0, 0, 0);
    basicsCol->setSpacing(12);
    auto *nameField = new AppTextField(AppIcon::Title, basics);
    m_name = nameField->edit();
    m_name->setObjectName(QStringLiteral("contentName"));
    m_name->setAccessibleName(nameAccessible);
    nameField->setHint(nameHint);
    auto *sparkle =
        new TypingSparkleField(nameField, m_name->font(), QMargins(48, 18, 16, 18), AppAccent::violet);
    sparkle->follow(m_name);
    basicsCol->addWidget(new FocusGlow(sparkle, basics));
    auto *rich = new QuillRichField(m_description, descriptionHint, QuillRichField::kDefaultHeight, basics);
    rich->setObjectName(QStringLiteral("contentDescription"));
    rich->setAccessibleName(descriptionHint);
    basicsCol->addWidget(rich);
    addSection(label, basics);
}

void WizardInfoPage::addPriceBlocks(const QString &priceHint)
{
    m_price = new PriceChoice(priceHint);
    addSection(QStringLiteral("Narx"), m_price);
    m_promo = new PromoCard;
    m_promo->setObjectName(QStringLiteral("promoCard"));
    // These two calls match the starting fields: m_price begins as paid and m_promoOn as false.
    m_promo->setIsPaid(true);
    m_promo->setPromoEnabled(false);
    // The flag keeps its value while a free content hides the card.
    m_promo->onChanged = [this](bool on) {
        m_promoOn = on;
        m_promo->setPromoEnabled(on);
    };
    addSection(QString(), m_promo);
    m_price->onChanged = [this] { m_promo->setIsPaid(!m_price->isFree()); };
}

void WizardInfoPage::finishForm()
{
    auto *bottom = wizardShimmerButton(tr2(this, QStringLiteral("Keyingi"), QStringLiteral("Next")), false,
                                       kWizardInfoPageNextHeight, nullptr);
    bottom->setObjectName(QStringLiteral("goNext"));
    bottom->onTap = [this] { goNext(); };
    m_nextBottom = bottom;
    m_nextSpinner = new ProgressRing(kWizardInfoPageSpinner, AppAccent::white, bottom->child());
    m_nextSpinner->setObjectName(QStringLiteral("nextSpinner"));
    m_nextSpinner->hide();
    // Inserted as the second item of the button's own row; the cast relies on that row being a box
    // layout.
    static_cast<QBoxLayout *>(bottom->child()->layout())->insertWidget(1, m_nextSpinner);
    addSection(QString(), bottom);
    column()->addStretch();
    // Comes after the last addSection, since only the boxes already in m_sections take part in the
    // entrance.
    revealSections(this, m_sections);
}

// A name or description of spaces alone counts as untouched, while any character in the price
// counts.
bool WizardInfoPage::formDiffers(bool countDescription) const
{
    if (!m_name->text().trimmed().isEmpty())
        return true;
    if (countDescription && !m_description->text().trimmed().isEmpty())
        return true;
    if (!m_price->priceEdit()->text().isEmpty() || m_emoji->selected() != m_firstEmoji)
        return true;
    return m_price->isFree() || m_promoOn;
}

void WizardInfoPage::showError(const QString &text)
{
    showSnackBar(this, text, SnackKind::Error);
}

// The callback can outlive the page, so it holds a guarded pointer and returns `gone` once the
// page is destroyed.
ExitSave WizardInfoPage::exitSave(QString gone)
{
    QPointer<WizardInfoPage> self(this);
    return [self, gone](QString type) -> Task<std::optional<QString>> {
        if (!self)
            co_return gone;
        // Held until the coroutine ends, so the page stays busy through the whole save. Without a
        // hold the result is an empty string, not nullopt, which would mean that the content was
        // stored.
        BusyHold hold = self->holdBusy();
        if (!hold)
            co_return QString();
        co_return co_await self->saveForExit(type);
    };
}

// Before finishForm there is no closing button, so only the flag changes.
void WizardInfoPage::setGoing(bool going)
{
    m_going = going;
    if (!m_nextBottom)
        return;
    // Shows the spinner exactly when going and every other direct child exactly when not: for the
    // label, going = true gives true == false, so it hides.
    for (QWidget *part : m_nextBottom->child()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        part->setVisible(going == (part == m_nextSpinner));
}

// With unsaved input the answer is false at once; the question opened here decides later whether
// the page closes.
bool WizardInfoPage::mayLeave()
{
    if (!isDirty())
        return true;
    askBeforeLeaving();
    return false;
}
