#include "screens/jurnal/jurnal_screen.h"

#include "l10n/app_localizations.h"
#include "state/guruh_state.h"
#include "widgets/form_controls.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kSpacing = 16;
} // namespace

JurnalScreen::JurnalScreen(QWidget *parent) : Page({}, parent)
{
    setObjectName(QStringLiteral("JurnalScreen"));
    column()->setSpacing(kSpacing);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("jurnalTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading2);
    m_search = new AppTextField(AppIcon::Search, this);
    m_search->setObjectName(QStringLiteral("jurnalSearch"));
    m_search->setHint(QStringLiteral("Guruh qidirish..."));
    column()->addWidget(m_title);
    column()->addWidget(m_search);
    connect(m_search->edit(), &QLineEdit::textChanged, this,
            [this](const QString &text) { m_query = text.toLower().trimmed(); });
    retranslate();
    // The tab starts the group load once, with the store of the set it first sits under.
    whenBound<GuruhState>([](GuruhState &groups) { groups.load(); });
}

void JurnalScreen::retranslate()
{
    m_title->setText(tr2(this, QStringLiteral("Jurnal"), QStringLiteral("Journal")));
}
