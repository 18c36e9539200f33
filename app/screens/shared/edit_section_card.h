#pragma once

#include "widgets/app_icons.h"
#include "widgets/pressable.h"

#include <QColor>
#include <QString>

class QLabel;

// One section of a saved content's edit hub: an icon on a tinted tile, a title over a subtitle and
// a chevron; the whole card is the tap target and shrinks a little while pressed.
class EditSectionCard : public AnimatedTapCard {
    Q_OBJECT
public:
    static constexpr int kTile = 44;

    EditSectionCard(AppIcon icon, const QColor &accent, const QString &title, const QString &subtitle,
                    QWidget *parent = nullptr);
    void setSubtitle(const QString &subtitle);
    QLabel *subtitleLabel() const { return m_subtitle; }

private:
    QLabel *m_subtitle = nullptr;
};
