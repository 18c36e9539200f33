/*
 * Builds the card's whole content first and then wraps it in a tap target. face() has to be a free
 * function because its result is an argument to the AnimatedTapCard base, before any
 * EditSectionCard member exists. The constructor afterwards looks up the subtitle label inside
 * that content, and setSubtitle writes to it.
 */
#include "screens/shared/edit_section_card.h"
#include "widgets/text_label.h"

#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/card_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

class IconTile : public QWidget {
public:
    IconTile(AppIcon icon, const QColor &accent, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_accent(accent)
    {
        setFixedSize(EditSectionCard::kTile, EditSectionCard::kTile);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppAccent::withOpacity(m_accent, 0.12));
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        // Insets of 11 px on each side of the 44 px tile leave a 22 px icon.
        paintIcon(painter, m_icon, QRectF(rect()).adjusted(11, 11, -11, -11), m_accent);
    }

private:
    AppIcon m_icon;
    QColor m_accent;
};

QLabel *line(const QString &text, double size, int weight, TextTone tone, QWidget *parent)
{
    auto *label = new TextLabel(text, parent);
    // Plain text keeps markup characters in a title or subtitle visible as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(AppFonts::poppins(size, weight));
    setTextTone(label, tone);
    return label;
}

QWidget *face(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle)
{
    auto *card = new SurfaceCard;
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    row->addWidget(new IconTile(icon, accent, card));
    auto *words = new QVBoxLayout;
    words->setSpacing(2);
    words->addWidget(line(title, 14, 700, TextTone::Primary, card));
    QLabel *sub = line(subtitle, 12, 500, TextTone::Secondary, card);
    // The constructor finds the label by this name. The two strings must match, or m_subtitle
    // stays null and setSubtitle dereferences it.
    sub->setObjectName(QStringLiteral("sectionSubtitle"));
    words->addWidget(sub);
    // The stretch gives the words all the spare width, which keeps the chevron at the far end of
    // the row.
    row->addLayout(words, 1);
    row->addWidget(new IconView(AppIcon::ChevronRight, 22, TextTone::Hint, card));
    card->column()->addLayout(row);
    return card;
}

} // namespace

EditSectionCard::EditSectionCard(AppIcon icon, const QColor &accent, const QString &title,
                                 const QString &subtitle, QWidget *parent)
    : AnimatedTapCard(face(icon, accent, title, subtitle), parent)
{
    m_subtitle = child()->findChild<QLabel *>(QStringLiteral("sectionSubtitle"));
    // The card as a whole carries the title for assistive tools; setSubtitle leaves this name
    // unchanged.
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
}

void EditSectionCard::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}
