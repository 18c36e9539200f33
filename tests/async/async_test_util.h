#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>

#include <chrono>

// Ends the run loudly when a wait hangs, instead of leaving it to the test timeout.
class HangGuard {
public:
    explicit HangGuard(std::chrono::milliseconds limit = std::chrono::seconds(10))
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [] { qFatal("a wait did not end"); });
        m_timer.start(limit);
    }

private:
    QTimer m_timer;
};

// Emits what a test tells it to; its signals carry a value, none, or a reference.
class Emitter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void sendNumber(int value) { emit number(value); }
    void sendPing() { emit ping(); }
    void sendText(const QString &value) { emit text(value); }

signals:
    void number(int value);
    void ping();
    void text(const QString &value);
};

class DerivedEmitter : public Emitter {
    Q_OBJECT
public:
    using Emitter::Emitter;
};
