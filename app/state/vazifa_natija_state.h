#pragma once

#include <QObject>

// Holds nothing yet; the root places it in the provider nest.
class VazifaNatijaState : public QObject {
    Q_OBJECT
public:
    explicit VazifaNatijaState(QObject *parent = nullptr) : QObject(parent) {}

signals:
    void changed();
};
