/*
 * Builds a page header in the constructor: a row with an optional back button and then a title
 * column that takes the spare width, so widgets added by addAction land at the right end. The back
 * button does not navigate; its click is passed on as backRequested for the owner to handle.
 */
#include "widgets/app_bar.h"
#include "widgets/text_label.h"

#include "theme/app_theme.h"
#include "widgets/form_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AppBar::AppBar(bool backArrow, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AppBar"));
    setThemeRole(this, ThemeRole::Surface);
    m_row = new QHBoxLayout(this);
    // The left margin is 10 with the arrow and 20 without it.
    m_row->setContentsMargins(backArrow ? kPaddingX / 2 : kPaddingX, kPaddingY, kPaddingX, kPaddingY);
    if (backArrow) {
        m_back = new IconButton(AppIcon::ArrowBack, kBackIcon, this);
        m_back->setObjectName(QStringLiteral("appBarBack"));
        m_back->setTone(TextTone::Primary);
        m_back->setAccessibleName(QStringLiteral("Orqaga"));
        m_row->addWidget(m_back);
        connect(m_back, &QAbstractButton::clicked, this, &AppBar::backRequested);
    }
    auto *titles = new QVBoxLayout;
    m_titles = titles;
    titles->setSpacing(2);
    m_title = new TextLabel(this);
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    AppTextStyles::apply(m_title, TextStyleName::Heading3);
    m_subtitle = new TextLabel(this);
    m_subtitle->setObjectName(QStringLiteral("appBarSubtitle"));
    AppTextStyles::apply(m_subtitle, TextStyleName::Body2);
    m_subtitle->hide();
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    m_row->addLayout(titles, 1);
}

void AppBar::setTitle(const QString &title)
{
    m_title->setText(title);
}

void AppBar::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    // A hidden label takes no room in the layout, so the title stands alone in the column.
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void AppBar::addAction(QWidget *action)
{
    action->setParent(this);
    m_row->addWidget(action, 0, Qt::AlignVCenter);
}

void AppBar::setTitleMark(QWidget *mark, bool before)
{
    // The title leaves the column and comes back inside a row at index 0, above the subtitle. The
    // stretch at the row's end keeps title and mark side by side.
    m_titles->removeWidget(m_title);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    mark->setParent(this);
    if (before)
        line->addWidget(mark, 0, Qt::AlignVCenter);
    line->addWidget(m_title);
    if (!before)
        line->addWidget(mark, 0, Qt::AlignVCenter);
    line->addStretch(1);
    m_titles->insertLayout(0, line);
}
