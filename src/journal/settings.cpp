#include "journal/settings.h"

#include "base/error.h"
#include "base/inifile.h"
#include "base/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pelorin::journal {

namespace {

const QString kSection = QStringLiteral("journal");
const QStringList kKeys = {QStringLiteral("engine"), QStringLiteral("service"), QStringLiteral("database"),
                           QStringLiteral("file")};
const QStringList kEngines = {QStringLiteral("sqlite"), QStringLiteral("postgresql")};

QString knownList(const QStringList& words)
{
    return words.join(QLatin1String(", "));
}

} // namespace

QString Settings::defaultPath()
{
    return DataFolder::path(QStringLiteral("Config\\journal.ini"));
}

QStringList Settings::systemPaths()
{
    return IniFile::systemPaths(QStringLiteral("journal.ini"));
}

QString Settings::pathInForce()
{
    const QString own = defaultPath();
    if (QFileInfo::exists(own))
        return own;
    for (const QString& path : systemPaths())
        if (QFileInfo::exists(path))
            return path;
    return QString();
}

Settings Settings::load()
{
    const QString path = pathInForce();
    return path.isEmpty() ? Settings() : loadFile(path);
}

Settings Settings::loadFile(const QString& path)
{
    Settings s;
    if (!QFileInfo::exists(path))
        return s;
    const IniFile file(path, QStringLiteral("Le fichier de réglages du journal"), kSection, kKeys);
    s.source = QFileInfo(path).absoluteFilePath();
    bool engineSeen = false;
    file.read([&](const IniEntry& entry) {
        if (entry.key == QLatin1String("engine")) {
            const QString engine = entry.value.toLower();
            if (engine == QLatin1String("postgresql") || engine == QLatin1String("postgres"))
                s.engine = Engine::PostgreSQL;
            else if (engine == QLatin1String("sqlite"))
                s.engine = Engine::SQLite;
            else if (engine.isEmpty())
                throw file.lineError(
                    entry.line,
                    QStringLiteral("aucun moteur de journal donné (moteurs connus : %1).").arg(knownList(kEngines)));
            else
                throw file.lineError(entry.line,
                                     QStringLiteral("moteur de journal inconnu « %1 » (moteurs connus : %2).")
                                         .arg(entry.value, knownList(kEngines)));
            engineSeen = true;
        } else if (entry.key == QLatin1String("service")) {
            s.service = entry.value;
        } else if (entry.key == QLatin1String("database")) {
            s.database = entry.value;
        } else {
            s.sqlitePath = entry.value;
        }
    });
    // a file that says nothing (or only comments) is a file someone meant to fill
    if (!engineSeen)
        throw file.fileError(QStringLiteral("ne dit pas quel moteur employer (section [%1], clé engine : %2).")
                                 .arg(kSection, knownList(kEngines)));
    return s;
}

void Settings::saveFile(const QString& path) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString text = QStringLiteral("[%1]\n").arg(kSection);
    text += QStringLiteral("engine=%1\n").arg(engine == Engine::PostgreSQL ? kEngines[1] : kEngines[0]);
    text += QStringLiteral("service=%1\n").arg(IniFile::writtenValue(service));
    text += QStringLiteral("database=%1\n").arg(IniFile::writtenValue(database));
    if (!sqlitePath.isEmpty())
        text += QStringLiteral("file=%1\n").arg(IniFile::writtenValue(sqlitePath));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw Error(QStringLiteral("Impossible d'écrire le fichier de réglages du journal « %1 » : %2")
                        .arg(path, file.errorString()));
}

QString Settings::engineName() const
{
    return engine == Engine::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

QString Settings::sourceText() const
{
    if (!source.isEmpty())
        return source;
    return QStringLiteral("aucun (ni %1 ni %2) : journal SQLite du dossier des données")
        .arg(QDir::toNativeSeparators(defaultPath()), systemPaths().join(QLatin1String(", ")));
}

QString journalFolder()
{
    const QString dir = DataFolder::path(QStringLiteral("Journal"));
    QDir().mkpath(dir);
    return dir;
}

} // namespace pelorin::journal
