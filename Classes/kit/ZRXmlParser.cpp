#include "ZRXmlParser.h"

#include "AddressText.h"
#include "Console.h"
#include "HttpClient.h"
#include "ZRFileUtility.h"
#include "ZRLogging.h"

#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// Replies nest a few levels; a document nested without bound would build a
// record chain too deep to release without exhausting the stack.
constexpr int kMaxDepth = 256;

void report(const QString &message)
{
    Console::warning(lcKit, message);
    ZRLogging::error(message);
}

// Replies repeat a few element names many thousand times. Handing out one
// shared copy of each name spares an allocation at every tag, and the
// records that keep the names as keys share that copy too.
class ElementNames
{
public:
    QString operator()(QStringView name)
    {
        for (const QString &known : m_names) {
            if (known == name)
                return known;
        }
        QString added = name.toString();
        // A document of ever new names gets no further help.
        if (m_names.size() < kMaxNames)
            m_names.push_back(added);
        return added;
    }

private:
    static constexpr size_t kMaxNames = 64;
    std::vector<QString> m_names;
};

} // namespace

ZRXmlParser::ZRXmlParser() = default;
ZRXmlParser::~ZRXmlParser() = default;

bool ZRXmlParser::parseWithData(const QByteArray &data)
{
    return run(data);
}

bool ZRXmlParser::parseContentOfFileInBundle(const QString &name)
{
    const QString path = ZRFileUtility::pathForResource(name, QStringLiteral("xml"));
    parserWillStart();
    const bool ok = path.isEmpty() ? (fail(QStringLiteral("No such resource: %1.xml").arg(name), 0, 0), false)
                                   : runFile(path);
    parserIsFinished(!ok);
    return ok;
}

bool ZRXmlParser::parseContentOfFileInDocuments(const QString &name)
{
    parserWillStart();
    const bool ok = runFile(QStringLiteral("%1/%2.xml").arg(ZRFileUtility::basePath(), name));
    parserIsFinished(!ok);
    return ok;
}

bool ZRXmlParser::parseWithContentOfUrl(const QString &address)
{
    const QUrl url(address);
    if (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) {
        const HttpResponse response = HttpClient::get(url);
        if (!response.isSuccess()) {
            fail(QStringLiteral("Cannot read '%1': %2")
                     .arg(AddressText::withoutSecrets(url),
                         response.error.isEmpty() ? QStringLiteral("HTTP status %1").arg(response.status)
                                                  : response.error),
                0, 0);
            return false;
        }
        return run(response.body);
    }
    return runFile(url.isLocalFile() ? url.toLocalFile() : address);
}

bool ZRXmlParser::runFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        fail(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()), 0, 0);
        return false;
    }
    return run(file.readAll());
}

bool ZRXmlParser::run(const QByteArray &data)
{
    m_elementStack.clear();
    m_currentString.clear();
    m_parsingError = false;
    m_errorString.clear();
    m_errorLine = m_errorColumn = 0;

    ElementNames names;
    QXmlStreamReader reader(data);
    // Names as written, prefixes included; no namespace bookkeeping.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Replies never need one, and a document type may declare
            // entities that expand without bound.
            fail(QStringLiteral("Document type declarations are not accepted"), reader.lineNumber(),
                reader.columnNumber());
            return false;
        case QXmlStreamReader::StartElement: {
            if (m_elementStack.size() >= kMaxDepth) {
                fail(QStringLiteral("Elements nested deeper than %1 levels are not accepted").arg(kMaxDepth),
                    reader.lineNumber(), reader.columnNumber());
                return false;
            }
            const QString tag = names(reader.qualifiedName());
            const QString name = validateElement(tag);
            Attributes attributes;
            const QXmlStreamAttributes found = reader.attributes();
            attributes.reserve(found.size());
            for (const QXmlStreamAttribute &attribute : found)
                attributes.emplace_back(attribute.qualifiedName().toString(), attribute.value().toString());
            m_elementStack.append(name);
            m_currentString.clear();
            startOfElement(name, attributes, name == tag ? QString() : tag);
            break;
        }
        case QXmlStreamReader::Characters:
            // Text, white space and CDATA sections alike. The first piece
            // is copied at its own size: records keep these texts, and an
            // append would round each one up to a growing buffer.
            if (m_currentString.isEmpty())
                m_currentString = reader.text().toString();
            else
                m_currentString.append(reader.text());
            break;
        case QXmlStreamReader::EndElement: {
            const QString name = validateElement(names(reader.qualifiedName()));
            if (m_elementStack.isEmpty() || m_elementStack.last() != name) {
                fail(QStringLiteral("Bad stack"), reader.lineNumber(), reader.columnNumber());
                return false;
            }
            endOfElement(name);
            m_elementStack.removeLast();
            break;
        }
        case QXmlStreamReader::EntityReference:
            fail(QStringLiteral("Undeclared entity '%1'").arg(reader.name().toString()), reader.lineNumber(),
                reader.columnNumber());
            return false;
        default:
            break;
        }
    }
    if (reader.hasError()) {
        fail(reader.errorString(), reader.lineNumber(), reader.columnNumber());
        return false;
    }
    return true;
}

void ZRXmlParser::fail(const QString &description, qint64 line, qint64 column)
{
    m_parsingError = true;
    m_errorString = description;
    m_errorLine = line;
    m_errorColumn = column;
    report(QStringLiteral("Error parsing xml: %1").arg(description));
    report(QStringLiteral("Error occured at line %1, column %2").arg(line).arg(column));
}

bool ZRXmlParser::xmlPathEndsWith(const QStringList &names) const
{
    if (names.size() > m_elementStack.size())
        return false;
    const qsizetype offset = m_elementStack.size() - names.size();
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (m_elementStack.at(offset + i) != names.at(i))
            return false;
    }
    return true;
}

void ZRXmlParser::parserWillStart()
{ }
void ZRXmlParser::parserIsFinished(bool)
{ }
void ZRXmlParser::startOfElement(const QString &, const Attributes &, const QString &)
{ }
void ZRXmlParser::endOfElement(const QString &)
{ }

QString ZRXmlParser::validateElement(const QString &name)
{
    return name;
}
