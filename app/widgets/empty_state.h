#pragma once

#include "widgets/app_icons.h"

#include <QWidget>

class QLabel;

// What a list shows with nothing in it: an icon in a tinted circle, a title and a line.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCircle = 72;
    static constexpr int kIcon = 28;
    static constexpr double kTint = 0.12;
    static constexpr int kGap = 12;

    EmptyState(AppIcon icon, QWidget *parent = nullptr);
    void setTitle(const QString &title);
    void setLine(const QString &line);
    // The colour of the icon and its circle.
    void setColor(const QColor &color);
    // A progress circle in the badge instead of the icon, while the list is loading.
    void setBusy(bool busy);
    bool isBusy() const;
    QLabel *title() const { return m_title; }

private:
    class Badge;
    Badge *m_badge = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_line = nullptr;
};

class GradientButton;

// What a page shows when its data could not be loaded: a red error badge, a title, the error's
// text and a retry button, which reports `retry`.
class LoadErrorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonWidth = 220;

    explicit LoadErrorView(QWidget *parent = nullptr);
    void setTexts(const QString &title, const QString &retryLabel);
    void setMessage(const QString &message);
    QString message() const;
    GradientButton *retryButton() const { return m_retry; }

signals:
    void retry();

private:
    EmptyState *m_state = nullptr;
    QLabel *m_message = nullptr;
    GradientButton *m_retry = nullptr;
};
