#pragma once

#include "models/masala_search.h"
#include "widgets/app_icons.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class ChemTextField;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class TextController;

// Where one question block of a video solution stands.
enum class BlockStatus { editing, locked, checking, foundMatches, noMatches, saved };

// A tinted rounded action: a small icon and a bold label in one colour.
class SmallActionButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 10;
    static constexpr double kTint = 0.12;
    static constexpr int kIconSize = 14;
    static constexpr double kTextSize = 12;

    SmallActionButton(const QString &label, AppIcon icon, const QColor &color, QWidget *parent = nullptr);
    QColor color() const { return m_color; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AppIcon m_icon;
    QColor m_color;
};

// One problem found elsewhere: who placed it and, when the reply named its collection, "Ko'rish".
class MatchTile : public QWidget {
    Q_OBJECT
public:
    explicit MatchTile(const MasalaMatch &match, QWidget *parent = nullptr);
    QString shownText() const;
    // Null for a match without a collection id.
    QAbstractButton *viewButton() const { return m_view; }

signals:
    void viewRequested(const QString &contentId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_text = nullptr;
    QAbstractButton *m_view = nullptr;
};

// One question block: its rich field, the action its status offers and, after a search that
// found something, one row per match.
class SavolBlockCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLines = 6;
    static constexpr double kFontSize = 13;
    static constexpr double kFrozenOpacity = 0.6;
    static constexpr int kRadius = 14;
    static constexpr double kSavedBorderOpacity = 0.4;

    SavolBlockCard(TextController *text, const QString &hint, QWidget *parent = nullptr);

    void setState(BlockStatus status, const QList<MasalaMatch> &matches);
    BlockStatus status() const { return m_status; }
    ChemTextField *field() const { return m_field; }
    // The action shown now, null while a check runs or once the block is saved.
    QAbstractButton *action() const { return m_action; }
    QList<MatchTile *> matchTiles() const { return m_tiles; }
    // The saved label or the progress ring, when one shows.
    QWidget *statusMark() const { return m_mark; }

signals:
    void lockRequested();
    void checkRequested();
    void confirmRequested();
    void openRequested(const QString &contentId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void buildActionRow();

    BlockStatus m_status = BlockStatus::editing;
    ChemTextField *m_field = nullptr;
    QHBoxLayout *m_actionRow = nullptr;
    QVBoxLayout *m_matchColumn = nullptr;
    QAbstractButton *m_action = nullptr;
    QWidget *m_mark = nullptr;
    QList<MatchTile *> m_tiles;
};
