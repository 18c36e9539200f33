/*
 * Declares the results sheet, whose members hold both the loaded data and the widgets that are
 * redrawn from it.
 */
#pragma once

#include "screens/contents/library_model.h"
#include "widgets/modal_layer.h"

#include <QColor>

class ApiService;
class QLabel;
class QVBoxLayout;

// How pupils did in one content: three figures and the results by score or by date, loaded once
// when the sheet opens.
class TestNatijalariSheet : public ModalLayer {
    Q_OBJECT
public:
    static constexpr double kHeightShare = 0.88;

    TestNatijalariSheet(QWidget *anchor, QString title, QString emoji, QString kindLabel, int questionCount,
                        QColor color, QString id, ApiService &api);

    int sortMode() const { return m_mode; }
    void setSortMode(int mode);
    int questionCount() const { return m_qCount; }
    bool isLoading() const { return m_loading; }
    QLabel *headerCount() const { return m_countLabel; }
    QList<QLabel *> figureValues() const { return m_figures; }
    QWidget *resultsBody() const { return m_body; }

private:
    Task<> loadReal();
    void rebuild();

    QString m_id;
    QColor m_color;
    ApiService &m_api;
    // The index of the chosen chip: 0 for "Ball", 1 for "Sana".
    int m_mode = 0;
    // Starts as the caller's count and is replaced by the reply's.
    int m_qCount;
    bool m_loading = true;
    // Has meaning only once m_loading is false.
    bool m_failed = false;
    QList<library::TestNatija> m_rows;
    QLabel *m_countLabel = nullptr;
    // Participants, average and best, in that order.
    QList<QLabel *> m_figures;
    QList<QWidget *> m_modeChips;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
};
