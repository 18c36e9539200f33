#pragma once

#include "widgets/modal_layer.h"

#include <QAbstractButton>

#include <functional>

class QLabel;
class QVBoxLayout;

// The grey bar a sheet is dragged by, at the top of its card.
class DragHandle : public QWidget {
public:
    explicit DragHandle(QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A sheet at the foot of the window over the modal layer: a drag handle, a title and rows.
class BottomSheet : public ModalLayer {
    Q_OBJECT
public:
    static constexpr int kMargin = 12;
    static constexpr int kRadius = 24;
    static constexpr QMargins kPadding{16, 12, 16, 20};
    static constexpr QSize kHandle{40, 4};
    static constexpr int kHandleGap = 16;
    static constexpr int kTitleGap = 8;
    static constexpr int kTitleInset = 4;
    static constexpr double kTitleSize = 16;
    static constexpr int kRowGap = 8;

    BottomSheet(QWidget *anchor, const QString &title);
    QLabel *title() const { return m_title; }
    void addRow(QWidget *row);

private:
    QLabel *m_title = nullptr;
};

// A choice in a sheet: a leading emoji, a label and, on the current choice, a check mark. It asks
// whether it is current each time it paints, so it follows every change.
class SheetOptionRow : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kRadius = 14;
    static constexpr int kPadding = 14;
    static constexpr double kLeadingSize = 22;
    static constexpr int kLeadingGap = 12;
    static constexpr double kLabelSize = 15;
    static constexpr int kCheckSize = 22;
    static constexpr double kCurrentTint = 0.10;
    static constexpr double kCurrentBorder = 1.5;

    SheetOptionRow(const QString &leading, const QString &label, std::function<bool()> isCurrent,
                   QWidget *parent = nullptr);
    bool isCurrent() const { return m_isCurrent && m_isCurrent(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_leading;
    std::function<bool()> m_isCurrent;
};

// A sheet that takes a share of the window's height and is dragged by its handle between two
// shares; it has a handle and whatever the caller puts in its card.
class DraggableSheet : public ModalLayer {
    Q_OBJECT
public:
    DraggableSheet(QWidget *anchor, double initialShare, double minShare, double maxShare);
    // Drags the sheet's top by `dy` pixels (down is positive), within its two shares.
    void dragBy(int dy);
    // Gives the sheet a bottom sheet's title under its handle; the rows go in the returned column.
    QVBoxLayout *addTitledBody(const QString &title);
    double share() const { return cardHeightShare(); }

private:
    double m_minShare;
    double m_maxShare;
};
