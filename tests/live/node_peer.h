#pragma once

#include "live_test_util.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpSocket>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

// The real socket.io server (npm socket.io, pinned in tools/npm) with the live-session REST routes
// on one loopback port, driven over its stdin and stdout. The test starts it as a child process;
// where it cannot start node (the Windows tests under wine) it asks the relay named by
// TOVREL_LIVE_PEER_RELAY ("host:port", tools/live_peer/peer_relay.js) for one over TCP.
class NodePeer {
public:
    using Json = nlohmann::ordered_json;

    // `extra` goes on the peer's command line, e.g. "--simulate".
    explicit NodePeer(int port = 0, const QStringList &extra = {})
    {
        const QString relay = relayAddress();
        if (relay.isEmpty())
            startProcess(port, extra);
        else
            connectToRelay(relay, port, extra);
        // Node loads socket.io first: seconds on a loaded machine.
        m_started = m_started && waitFor("listening", {}, 30000);
        if (m_started)
            m_port = int(m_lines.back().value("port", 0));
    }
    ~NodePeer()
    {
        if (m_socket) {
            m_socket->disconnectFromHost();
            if (m_socket->state() != QAbstractSocket::UnconnectedState)
                m_socket->waitForDisconnected(2000);
            return;
        }
        m_process->closeWriteChannel();
        if (!m_process->waitForFinished(2000))
            m_process->kill();
        m_process->waitForFinished(1000);
    }

    // Where a test may not start node itself: the relay's address, else empty.
    static QString relayAddress() { return qEnvironmentVariable("TOVREL_LIVE_PEER_RELAY"); }

    bool started() const { return m_started; }
    int port() const { return m_port; }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Sends a command and waits for its answer.
    Json command(Json command, int timeoutMs = 5000)
    {
        const int seq = ++m_seq;
        command["seq"] = seq;
        device()->write(QByteArray::fromStdString(command.dump()) + '\n');
        Json answer;
        waitFor(
            "ok", [&](const Json &line) { return line.value("seq", -1) == seq; }, timeoutMs, &answer);
        return answer;
    }

    // Every line of a type seen so far.
    QList<Json> seen(const char *type) const
    {
        QList<Json> lines;
        for (const Json &line : m_lines) {
            if (line.value("type", "") == type)
                lines.append(line);
        }
        return lines;
    }
    int count(const char *type) const { return int(seen(type).size()); }

    bool waitFor(const char *type, std::function<bool(const Json &)> matches, int timeoutMs = 5000,
                 Json *found = nullptr)
    {
        qsizetype checked = 0;
        return waitUntil(
            [&] {
                for (; checked < m_lines.size(); ++checked) {
                    const Json &line = m_lines[checked];
                    if (line.value("type", "") == type && (!matches || matches(line))) {
                        if (found)
                            *found = line;
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
    }
    bool waitForCount(const char *type, int count, int timeoutMs = 5000)
    {
        return waitUntil([&] { return this->count(type) >= count; }, timeoutMs);
    }

private:
    void startProcess(int port, const QStringList &extra)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProgram(QStandardPaths::findExecutable(QStringLiteral("node")));
        m_process->setArguments(
            QStringList{QStringLiteral(TOVREL_LIVE_PEER), QStringLiteral("--port"), QString::number(port)} +
            extra);
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] { readLines(); });
        m_process->start();
        m_started = m_process->waitForStarted(5000);
    }

    void connectToRelay(const QString &relay, int port, const QStringList &extra)
    {
        const qsizetype colon = relay.lastIndexOf(QLatin1Char(':'));
        m_socket = std::make_unique<QTcpSocket>();
        QObject::connect(m_socket.get(), &QTcpSocket::readyRead, [this] { readLines(); });
        m_socket->connectToHost(relay.left(colon), quint16(relay.mid(colon + 1).toUInt()));
        m_started = colon > 0 && m_socket->waitForConnected(5000);
        if (m_started) {
            Json args = Json::array();
            for (const QString &arg : extra)
                args.push_back(arg.toStdString());
            m_socket->write(QByteArray::fromStdString(Json{{"port", port}, {"args", args}}.dump()) + '\n');
        }
    }

    QIODevice *device() const
    {
        return m_socket ? static_cast<QIODevice *>(m_socket.get()) : m_process.get();
    }

    void readLines()
    {
        QIODevice *in = device();
        while (in->canReadLine()) {
            const QByteArray line = in->readLine().trimmed();
            if (line.isEmpty())
                continue;
            try {
                m_lines.append(Json::parse(line.toStdString()));
            } catch (const std::exception &) {
                qWarning("peer: %s", line.constData());
            }
        }
    }

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTcpSocket> m_socket;
    QList<Json> m_lines;
    int m_seq = 0;
    int m_port = 0;
    bool m_started = false;
};
