/*
 * Fills a scrolling page with a fixed note under an app bar, using the same title for both.
 */
#include "screens/stand_ins/stand_in_page.h"

#include "widgets/app_bar.h"
#include "widgets/empty_state.h"

#include <QLabel>
#include <QVBoxLayout>

StandInPage::StandInPage(const QString &name, const QString &title, QWidget *parent)
    : Page({.body = Body::Scroll, .maxWidth = 900, .appBar = true, .backArrow = true}, parent)
{
    setObjectName(name);
    appBar()->setTitle(title);
    // The title may be data, such as the advertisement name ReklamaEditScreen passes, so markup in
    // it stays literal.
    appBar()->title()->setTextFormat(Qt::PlainText);
    m_note = new EmptyState(AppIcon::Sparkles, this);
    m_note->setTitle(title);
    m_note->setLine(QStringLiteral("Tez orada"));
    column()->addSpacing(48);
    column()->addWidget(m_note);
}
