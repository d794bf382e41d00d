#include "VCardReader.h"
#include "SCContactsFolder.h"

#include "TestSandbox.h"
#include "UserDefaults.h"

#include <QDir>
#include <QFile>

namespace {

QStringList names(const QList<VCardReader::Contact> &contacts)
{
    QStringList list;
    for (const VCardReader::Contact &c : contacts)
        list << c.givenName + QLatin1Char('|') + c.familyName + QLatin1Char('|') + c.formattedName;
    return list;
}

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(VCardReaderTest, ReadsNamesOfEveryVersion)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QStringList expected;
    };
    const Case cases[] = {
        { "3.0 with CRLF and UTF-8",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lindqvist;\xc3\x85sa;;;\r\nFN:\xc3\x85sa "
            "Lindqvist\r\nEND:VCARD\r\n",
            { QString::fromUtf8("\xc3\x85sa|Lindqvist|\xc3\x85sa Lindqvist") } },
        { "4.0 folded lines, groups, escapes",
            "BEGIN:VCARD\nVERSION:4.0\nFN:Jo\n  Marsh\nitem1.N:Marsh;Jo;;Dr.;\nEND:VCARD\n"
            "begin:vcard\nn:O\\;Neil;Pat\\, Jr.\nend:vcard\n",
            { "Jo|Marsh|Jo Marsh", "Pat, Jr.|O;Neil|" } },
        { "2.1 quoted-printable with a soft line break",
            "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\r\n=C3="
            "BCrgen\r\nEND:VCARD\r\n",
            { QString::fromUtf8("J\xc3\xbcrgen|M\xc3\xbcller|") } },
        { "bare QUOTED-PRINTABLE and Latin-1",
            "BEGIN:VCARD\nN;QUOTED-PRINTABLE;CHARSET=ISO-8859-1:Fran=E7ois;Ren=E9\nEND:VCARD\n",
            { QString::fromUtf8("Ren\xc3\xa9|Fran\xc3\xa7ois|") } },
        { "only a family name, only FN",
            "BEGIN:VCARD\nN:Solo;;;;\nEND:VCARD\nBEGIN:VCARD\nFN:  Just Formatted \nEND:VCARD\n",
            { "|Solo|", "||Just Formatted" } },
        { "no names, unclosed and stray cards are skipped",
            "N:Outside;Card\nBEGIN:VCARD\nN:;;;;\nEND:VCARD\nBEGIN:VCARD\nN:Never;Closed\n", {} },
        { "control characters do not reach the name",
            "BEGIN:VCARD\nN:A\\nB;C\x01"
            "D\nEND:VCARD\n",
            { "C D|A B|" } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(VCardReader::read(c.bytes)), c.expected) << c.name;
}

TEST(VCardReaderTest, StopsAtItsLimits)
{
    QByteArray many;
    for (int i = 0; i < VCardReader::kMaxContacts + 5; ++i)
        many += "BEGIN:VCARD\nN:P" + QByteArray::number(i) + ";X\nEND:VCARD\n";
    EXPECT_EQ(VCardReader::read(many).size(), VCardReader::kMaxContacts);
    // Past the byte limit nothing more is read.
    QByteArray padded(VCardReader::kMaxBytes, 'x');
    padded += "\nBEGIN:VCARD\nN:Late;Card\nEND:VCARD\n";
    EXPECT_TRUE(VCardReader::read(padded).isEmpty());
}

// A name of any length costs no more than a name of the longest length
// kept: a name of megabytes (quoted-printable or plain) is cut when it is
// read, and what follows it is read as usual.
TEST(VCardReaderTest, NamesOfAnyLengthAreCutWhenRead)
{
    const int lines = 20000;
    QByteArray card = "BEGIN:VCARD\nVERSION:2.1\nN;ENCODING=QUOTED-PRINTABLE:";
    const QByteArray encodedLine = QByteArray("=41").repeated(25) + "=\r\n";
    for (int i = 0; i < lines; ++i)
        card += encodedLine;
    card += ";Bo\nFN:" + QByteArray(2000000, 'F') + "\nEND:VCARD\n" + "BEGIN:VCARD\nN:Berg;Eva\nEND:VCARD\n";
    ASSERT_LE(card.size(), VCardReader::kMaxBytes);
    const QList<VCardReader::Contact> contacts = VCardReader::read(card);
    ASSERT_EQ(contacts.size(), 2);
    EXPECT_EQ(contacts[0].familyName, QString(VCardReader::kMaxNameLength, QLatin1Char('A')));
    EXPECT_EQ(contacts[0].formattedName, QString(VCardReader::kMaxNameLength, QLatin1Char('F')));
    // The card after it is read as usual.
    EXPECT_EQ(names({ contacts[1] }), QStringList { "Eva|Berg|" });
    // A name of the longest length kept is kept whole, folded or not.
    const QByteArray longest(VCardReader::kMaxNameLength, 'L');
    const QList<VCardReader::Contact> whole = VCardReader::read(
        "BEGIN:VCARD\nN:" + longest.left(100) + "\n " + longest.mid(100) + ";Al\nEND:VCARD\n");
    ASSERT_EQ(whole.size(), 1);
    EXPECT_EQ(whole[0].familyName, QString::fromLatin1(longest));
    EXPECT_EQ(whole[0].givenName, "Al");
}

class SCContactsFolderTest : public TestSandbox
{
};

TEST_F(SCContactsFolderTest, FolderSettingDefaultAndFiles)
{
    const QString xdg = root() + "/xdg";
    const ScopedEnvironment environment("XDG_DATA_HOME", xdg.toUtf8().constData());
    // No setting and no XDG contacts folder: no address book.
    EXPECT_TRUE(SCContactsFolder::location().isEmpty());
    EXPECT_TRUE(SCContactsFolder::contactsIn(SCContactsFolder::location()).isEmpty());

    // The XDG folder, read recursively (an address book per sub-folder).
    write(xdg + "/contacts/family/a.vcf", "BEGIN:VCARD\nN:Zeller;Bea\nEND:VCARD\n");
    write(
        xdg + "/contacts/club/b.VCF", "BEGIN:VCARD\nN:adams;Carl\nEND:VCARD\nBEGIN:VCARD\nN:;;\nEND:VCARD\n");
    write(xdg + "/contacts/club/notes.txt", "BEGIN:VCARD\nN:Not;Read\nEND:VCARD\n");
    EXPECT_EQ(SCContactsFolder::location(), xdg + "/contacts");
    QStringList shown;
    for (const SCContactsFolder::Contact &c : SCContactsFolder::contactsIn(SCContactsFolder::location()))
        shown << c.displayName();
    EXPECT_EQ(shown, QStringList({ "Bea Zeller", "Carl adams" }));

    // A chosen folder wins and is kept in the user defaults.
    write(root() + "/mine/one.vcard", "BEGIN:VCARD\nFN:Only Me\nEND:VCARD\n");
    SCContactsFolder::setLocation(root() + "/mine");
    EXPECT_EQ(UserDefaults::standard().stringForKey(SCContactsFolder::kSettingKey), root() + "/mine");
    const QList<SCContactsFolder::Contact> mine = SCContactsFolder::contactsIn(SCContactsFolder::location());
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine.first().displayName(), "Only Me");
    // One file works as well.
    EXPECT_EQ(SCContactsFolder::contactsIn(xdg + "/contacts/family/a.vcf").size(), 1);
}

// A folder lists at most as many contacts as one address book may hold, in
// all its files together.
TEST_F(SCContactsFolderTest, AFolderListsABoundedNumberOfContacts)
{
    QByteArray cards;
    for (int i = 0; i < 6000; ++i)
        cards += "BEGIN:VCARD\nN:P" + QByteArray::number(i) + ";X\nEND:VCARD\n";
    for (const char *name : { "/many/a.vcf", "/many/b.vcf", "/many/c.vcf" })
        write(root() + name, cards);
    EXPECT_EQ(SCContactsFolder::contactsIn(root() + "/many").size(), SCContactsFolder::kMaxContacts);
}
