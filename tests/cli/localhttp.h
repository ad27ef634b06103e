// Just enough HTTP to drive a REST API on this computer from a test: one request per connection, asked as
// HTTP/1.0 so that the reply is never chunked and ends when the server closes the connection.
#pragma once

#include <QByteArray>
#include <QDeadlineTimer>

#include <vector>

struct THttpReply {
    int Status = 0; // 0: no reply (nothing listening yet, or the deadline passed)
    QByteArray Body;
};

[[nodiscard]] THttpReply LocalHttpRequest(quint16 port, const QByteArray& method, const QByteArray& target,
                                          const QByteArray& apiKey, QDeadlineTimer deadline);

// count distinct ports on 127.0.0.1 that were free a moment ago: all are held at once while they are chosen, so
// none is handed out twice.
[[nodiscard]] std::vector<quint16> FreeLocalPorts(int count);
