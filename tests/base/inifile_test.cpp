// The strict reader of the hand-written settings files, beyond what pelorin.ini's and journal.ini's own
// tests hold: text that is not UTF-8, names that are not files, the order entries and faults come in.
#include "base/files.h"
#include "base/inifile.h"

#include "support/testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace pelorin;
using test::errorOf;

namespace {

class IniFileTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;

    QString path(const QString& name = QStringLiteral("poste.ini")) const { return m_dir.filePath(name); }
    IniFile ini(const QString& file) const
    {
        return IniFile(file, QStringLiteral("Le fichier d'essai"), QStringLiteral("poste"),
                       {QStringLiteral("name"), QStringLiteral("folder")});
    }
    QString write(const QByteArray& bytes) const
    {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return path();
    }
    // Every entry the file hands over, as "line:key=value".
    QStringList entries(const QString& file) const
    {
        QStringList seen;
        ini(file).read([&](const IniEntry& e) { seen << QStringLiteral("%1:%2=%3").arg(e.line).arg(e.key, e.value); });
        return seen;
    }
};

// The fault of the first line that holds one, with the file and the line, whatever came before it.
TEST_F(IniFileTest, EachMalformedLineIsNamedWithItsNumber)
{
    struct Case
    {
        QByteArray text;
        int line;
        const char* what;
    };
    const Case cases[] = {
        {"name=poste 1\n[poste]\n", 1, "la clé « name » est hors de la section [poste]."},
        {"[poste]\nNom=poste 1\n", 2, "clé inconnue « Nom » (clés connues : name, folder)."},
        {"[poste]\n=poste 1\n", 2, "clé inconnue «  » (clés connues : name, folder)."},
        {"[poste]\nname\n", 2, "ligne illisible « name » (attendu : clé=valeur, clés connues : name, folder)."},
        {"[poste]\n[]\n", 2, "section inconnue « [] » (la seule section connue est [poste])."},
        {"[poste]\n[poste][autre]\n", 2, "section inconnue « [poste][autre] » (la seule section connue est [poste])."},
        // a Latin-1 name read as UTF-8 would name a folder that is not the one meant
        {"[poste]\nfolder=/srv/p\xe9lorin\n", 2,
         "la ligne n'est pas un texte UTF-8 valide (le fichier doit être enregistré en UTF-8)."},
        {"[poste]\nname=\xc3\x28\n", 2,
         "la ligne n'est pas un texte UTF-8 valide (le fichier doit être enregistré en UTF-8)."},
        {"[pos\xe9te]\n", 1, "la ligne n'est pas un texte UTF-8 valide (le fichier doit être enregistré en UTF-8)."},
        // only the first fault is named, the comments and blank lines counted
        {"; essai\r\n\r\n[poste]\r\nname=a\r\nfolder\r\nnom=b\r\n", 5,
         "ligne illisible « folder » (attendu : clé=valeur, clés connues : name, folder)."},
    };
    for (const Case& c : cases) {
        const QString file = write(c.text);
        EXPECT_EQ(errorOf([&] { entries(file); }), QStringLiteral("Le fichier d'essai « %1 », ligne %2 : %3")
                                                       .arg(file)
                                                       .arg(c.line)
                                                       .arg(QString::fromUtf8(c.what)))
            << c.text.constData();
    }
}

// Every line that holds a key reaches the caller in the order of the file, a key given twice
// included, so that the caller checks each value it is given.
TEST_F(IniFileTest, HandsOverEveryEntryInTheOrderOfTheFile)
{
    struct Case
    {
        QByteArray text;
        QStringList seen;
    };
    const Case cases[] = {
        {"", {}},
        {"; rien\n# encore rien\n[Poste]\n", {}},
        {"[poste]\nname=a\nNAME = b\n", {"2:name=a", "3:name=b"}},
        {"[ poste ]\nfolder=/srv/a=b ; la suite\nname=\"x ; \\\"y\\\"\"\n", {"2:folder=/srv/a=b", "3:name=x ; \"y\""}},
        {"[poste]\nname=\n[poste]\nfolder= ; vide\n", {"2:name=", "4:folder="}},
        // the mark some Windows editors write first, and a comment in another encoding, harm nothing
        {"\xEF\xBB\xBF[poste]\n; dossier partag\xe9\nname=\xc3\xa9t\xc3\xa9\n", {"3:name=été"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(entries(write(c.text)), c.seen) << c.text.constData();
}

// A fault the caller finds in a value stops the reading there: a later line is not looked at.
TEST_F(IniFileTest, AFaultInAValueIsNamedBeforeALaterLine)
{
    const QString file = write("[poste]\nname=?\nnom=b\n");
    const IniFile reader = ini(file);
    EXPECT_EQ(errorOf([&] {
                  reader.read(
                      [&](const IniEntry& e) { throw reader.lineError(e.line, QStringLiteral("nom refusé.")); });
              }),
              QStringLiteral("Le fichier d'essai « %1 », ligne 2 : nom refusé.").arg(file));
    EXPECT_EQ(reader.fileError(QStringLiteral("ne nomme rien.")).message(),
              QStringLiteral("Le fichier d'essai « %1 » ne nomme rien.").arg(file));
}

// A name that is not a file is refused at once, never waited on or read without end.
TEST_F(IniFileTest, WhatIsNotASettingsFileIsRefused)
{
    const QString pipe = path(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString huge = write(QByteArray(kMaxIniFileBytes + 1, ';'));
    const QString missing = path(QStringLiteral("absent.ini"));
    const struct
    {
        QString file, message;
    } cases[] = {
        {missing,
         QStringLiteral("Le fichier d'essai « %1 » est illisible : %2").arg(missing, systemErrorMessage(ENOENT))},
        {m_dir.path(),
         QStringLiteral("Le fichier d'essai « %1 » est illisible : %2").arg(m_dir.path(), systemErrorMessage(EISDIR))},
        {pipe, QStringLiteral("Impossible de lire le fichier d'essai « %1 » : c'est un tube nommé, pas un fichier.")
                   .arg(pipe)},
        {huge, QStringLiteral("Impossible de lire le fichier d'essai « %1 » : le fichier dépasse 1 Mo, taille qu'aucun "
                              "fichier de ce genre n'atteint.")
                   .arg(huge)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf([&] { entries(c.file); }), c.message);
}

// What the program writes reads back as it was, whatever its characters.
TEST_F(IniFileTest, WrittenValuesReadBackWhole)
{
    const QStringList values = {QStringLiteral("pelorin"), QString(),
                                QStringLiteral(" usine "), QStringLiteral("a;b"),
                                QStringLiteral("#trace"),  QStringLiteral("\"nord\""),
                                QStringLiteral("c:\\x\\"), QStringLiteral("a=b"),
                                QStringLiteral("é\"\\;")};
    for (const QString& value : values) {
        const QString file = write("[poste]\nname=" + IniFile::writtenValue(value).toUtf8() + "\n");
        EXPECT_EQ(entries(file), QStringList{QStringLiteral("2:name=") + value}) << qPrintable(value);
    }
}

} // namespace
