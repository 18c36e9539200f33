#include "screens/daromad/promo_screen.h"

#include "widgets/app_bar.h"
#include "widgets/empty_state.h"

#include <QLabel>
#include <QVBoxLayout>

PromoScreen::PromoScreen(QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = 900, .appBar = true, .backArrow = true}, parent)
{
    setObjectName(QStringLiteral("PromoScreen"));
    const QString title = QStringLiteral("Promo kodlar");
    appBar()->setTitle(title);
    auto *note = new EmptyState(AppIcon::Sparkles, this);
    note->setTitle(title);
    note->setLine(QStringLiteral("Tez orada"));
    column()->addSpacing(48);
    column()->addWidget(note);
}
