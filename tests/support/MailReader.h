#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// Reads an Internet message (as the SMTP sink receives it or an .eml file
// holds it) into its headers and decoded MIME parts, for checking what a
// test sent. Handles one level of multipart, base64, quoted-printable and
// RFC 2047 header words.
struct MailPart
{
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray contentType; // "type/subtype", lower case
    QString fileName;
    QByteArray body; // decoded
};

struct ReadMail
{
    QMap<QByteArray, QByteArray> headers;
    QString subject;
    QList<MailPart> parts; // one part for a message that is not multipart

    static ReadMail parse(const QByteArray &message);
    static QString decodeWords(const QByteArray &header);
};
