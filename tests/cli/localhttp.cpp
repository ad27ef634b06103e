#include "localhttp.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>
#include <stdexcept>

namespace {
int WaitMs(const QDeadlineTimer& deadline) {
    // Clamped to at least 1 ms: a passed deadline gives 0 and one that never expires gives -1,
    // which the wait calls would take as no limit.
    return static_cast<int>(qMax<qint64>(1, deadline.remainingTime()));
}
} // namespace

THttpReply LocalHttpRequest(quint16 port, const QByteArray& method, const QByteArray& target, const QByteArray& apiKey,
                            QDeadlineTimer deadline) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(WaitMs(deadline)))
        return {};
    socket.write(method + ' ' + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\nX-API-Key: " + apiKey +
                 "\r\nContent-Length: 0\r\n\r\n");
    QByteArray raw;
    while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        socket.waitForReadyRead(WaitMs(deadline));
        raw += socket.readAll();
    }
    raw += socket.readAll();
    // "HTTP/1.x NNN reason", headers, a blank line, the body.
    const qsizetype headerEnd = raw.indexOf("\r\n\r\n");
    if (!raw.startsWith("HTTP/1.") || raw.size() < 12 || headerEnd < 0)
        return {};
    THttpReply reply;
    // In "HTTP/1.0 200 OK" bytes 9 to 11 are "200"; the size check ensures they exist.
    reply.Status = raw.mid(9, 3).toInt();
    reply.Body = raw.mid(headerEnd + 4);
    return reply;
}

std::vector<quint16> FreeLocalPorts(int count) {
    std::vector<std::unique_ptr<QTcpServer>> held;
    std::vector<quint16> ports;
    for (int i = 0; i < count; ++i) {
        held.push_back(std::make_unique<QTcpServer>());
        if (!held.back()->listen(QHostAddress::LocalHost, 0))
            throw std::runtime_error("no free port on 127.0.0.1: " + held.back()->errorString().toStdString());
        ports.push_back(held.back()->serverPort());
    }
    // The servers close when held is destroyed here, so the ports are free again but no longer
    // reserved.
    return ports;
}
