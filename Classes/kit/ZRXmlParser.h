#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QXmlStreamReader;

// The kit's event-driven XML reader. It keeps the names of the open
// elements and the character data seen since the most recent element start,
// lets a subclass rename elements and calls the subclass at every element
// start and end. Document type declarations and elements nested deeper than
// 256 levels are refused, and nothing outside the given bytes is ever read;
// CDATA sections count as character data.
//
// A reader is used on one thread at a time; readers share nothing.
class ZRXmlParser
{
public:
    // Attributes in document order: name, value.
    using Attributes = std::vector<std::pair<QString, QString>>;

    ZRXmlParser();
    virtual ~ZRXmlParser();
    ZRXmlParser(const ZRXmlParser &) = delete;
    ZRXmlParser &operator=(const ZRXmlParser &) = delete;

    // Runs with an empty stack and text; false on a parse error. No hooks.
    bool parseWithData(const QByteArray &data);
    // The package resource <name>.xml, or Documents/<name>.xml; both call
    // parserWillStart() before and parserIsFinished() after the run. A file
    // that cannot be read fails like a parse error.
    bool parseContentOfFileInBundle(const QString &name);
    bool parseContentOfFileInDocuments(const QString &name);
    // A local file path, a file: address or an http(s) address (one GET on
    // the calling thread, so not the main thread). No hooks.
    bool parseWithContentOfUrl(const QString &address);

    bool isParsingFailed() const { return m_parsingError; }
    // The description and position of the last error (line and column are
    // 0 when there was none).
    QString errorString() const { return m_errorString; }
    qint64 errorLine() const { return m_errorLine; }
    qint64 errorColumn() const { return m_errorColumn; }

    // YES when the innermost open elements are these names, the last one
    // innermost; YES for an empty list.
    bool xmlPathEndsWith(const QStringList &names) const;
    QString currentString() const { return m_currentString; }
    QString trimmedString() const { return m_currentString.trimmed(); }
    const QStringList &elementStack() const { return m_elementStack; }

protected:
    // Hooks, empty in the base. originalTag is the tag as written when
    // validateElement() renamed it, else a null text.
    virtual void parserWillStart();
    virtual void parserIsFinished(bool failed);
    virtual void startOfElement(
        const QString &name, const Attributes &attributes, const QString &originalTag);
    virtual void endOfElement(const QString &name);
    virtual QString validateElement(const QString &name);

private:
    bool run(const QByteArray &data);
    bool runFile(const QString &path);
    void fail(const QString &description, qint64 line, qint64 column);

    QStringList m_elementStack;
    QString m_currentString;
    bool m_parsingError = false;
    QString m_errorString;
    qint64 m_errorLine = 0;
    qint64 m_errorColumn = 0;
};
