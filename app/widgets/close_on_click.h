#pragma once

#include "widgets/modal_layer.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

// Closes its layer on any click on what it watches: a preview that a tap anywhere dismisses.
class CloseOnClick : public QObject {
public:
    explicit CloseOnClick(ModalLayer *layer) : QObject(layer), m_layer(layer) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_layer)
            m_layer->close();
        return false;
    }

private:
    QPointer<ModalLayer> m_layer;
};
