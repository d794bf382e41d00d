#pragma once

#include "HttpClient.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <chrono>

// One HTTP/1.0 exchange with a server on this machine from `source`, a
// loopback address of the test's own: the socket is bound to it, as the
// app's client can't choose its address. The answer ends when the server
// closes the connection, or at `wait`. Status and body of the answer, or
// the socket's error.
inline HttpResponse rawExchangeFrom(
    const QHostAddress &source, quint16 port, const QByteArray &request, std::chrono::milliseconds wait)
{
    HttpResponse response;
    QTcpSocket socket;
    if (!socket.bind(source)) {
        response.error = socket.errorString();
        return response;
    }
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(30000)) {
        response.error = socket.errorString();
        return response;
    }
    socket.write(request);
    QByteArray reply;
    const QDeadlineTimer deadline(wait);
    while (!deadline.hasExpired() && socket.state() == QAbstractSocket::ConnectedState)
        if (socket.waitForReadyRead(1000))
            reply += socket.readAll();
    reply += socket.readAll();
    const qsizetype headerEnd = reply.indexOf("\r\n\r\n");
    const QList<QByteArray> statusLine = reply.left(reply.indexOf("\r\n")).split(' ');
    response.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
    response.body = headerEnd < 0 ? QByteArray() : reply.mid(headerEnd + 4);
    return response;
}
