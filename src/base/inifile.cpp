#include "base/inifile.h"

#include "base/files.h"

#include <QByteArray>
#include <QDir>
#include <QList>

namespace pelorin {

namespace {

// A value as written by hand or by QSettings: quotes around it are taken off (with the escaped
// quotes and backslashes inside), and an unquoted value ends at a ";" comment.
QString plainValue(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"')) {
        QString plain;
        for (qsizetype i = 1; i + 1 < value.size(); ++i) {
            if (value[i] == u'\\' && i + 2 < value.size())
                ++i;
            plain += value[i];
        }
        return plain;
    }
    const qsizetype comment = value.indexOf(u';');
    if (comment >= 0)
        value.truncate(comment);
    return value.trimmed();
}

bool isComment(const QByteArray& trimmedLine)
{
    return trimmedLine.startsWith(';') || trimmedLine.startsWith('#');
}

} // namespace

IniFile::IniFile(const QString& path, const QString& title, const QString& section, const QStringList& keys)
    : m_path(path), m_title(title), m_section(section), m_keys(keys)
{
}

void IniFile::read(const std::function<void(const IniEntry&)>& take) const
{
    QByteArray bytes;
    try {
        // a pipe or a device named in its place is refused, never waited on
        QString kind = m_title;
        if (!kind.isEmpty())
            kind[0] = kind[0].toLower();
        bytes = readRegularFile(m_path, kMaxIniFileBytes, kind);
    } catch (const FileOpenError& e) {
        throw fileError(QStringLiteral("est illisible : %1").arg(e.reason()));
    }
    // the mark some Windows editors put before UTF-8 text
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);

    const QList<QByteArray> lines = bytes.split('\n');
    bool inSection = false;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int number = int(n + 1);
        // a comment in another encoding harms nothing; a name or a value in one would be read wrong
        const QByteArray raw = lines[n].trimmed();
        if (raw.isEmpty() || isComment(raw))
            continue;
        if (!isValidUtf8(raw))
            throw lineError(number, QStringLiteral("la ligne n'est pas un texte UTF-8 valide (le fichier doit être "
                                                   "enregistré en UTF-8)."));
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']') ||
                line.mid(1, line.size() - 2).trimmed().compare(m_section, Qt::CaseInsensitive) != 0)
                throw lineError(
                    number,
                    QStringLiteral("section inconnue « %1 » (la seule section connue est [%2]).").arg(line, m_section));
            inSection = true;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            throw lineError(number, QStringLiteral("ligne illisible « %1 » (attendu : clé=valeur, clés connues : %2).")
                                        .arg(line, knownKeys()));
        const QString written = line.left(equals).trimmed();
        const QString key = written.toLower();
        if (!m_keys.contains(key))
            throw lineError(number,
                            QStringLiteral("clé inconnue « %1 » (clés connues : %2).").arg(written, knownKeys()));
        if (!inSection)
            throw lineError(number, QStringLiteral("la clé « %1 » est hors de la section [%2].").arg(key, m_section));
        take(IniEntry{key, plainValue(line.mid(equals + 1)), number});
    }
}

Error IniFile::lineError(int line, const QString& what) const
{
    return Error(QStringLiteral("%1 « %2 », ligne %3 : %4").arg(m_title, m_path, QString::number(line), what));
}

Error IniFile::fileError(const QString& what) const
{
    return Error(QStringLiteral("%1 « %2 » %3").arg(m_title, m_path, what));
}

QString IniFile::knownKeys() const
{
    return m_keys.join(QLatin1String(", "));
}

QString IniFile::writtenValue(const QString& value)
{
    if (value.trimmed() == value && !value.contains(u';') && !value.contains(u'"') && !value.startsWith(u'#'))
        return value;
    QString v = value;
    v.replace(u'\\', QLatin1String("\\\\"));
    v.replace(u'"', QLatin1String("\\\""));
    return u'"' + v + u'"';
}

QStringList IniFile::systemPaths(const QString& fileName)
{
    QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
    if (dirs.trimmed().isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    QStringList paths;
    for (const QString& dir : dirs.split(u':', Qt::SkipEmptyParts))
        paths << QDir::cleanPath(dir + QStringLiteral("/pelorin/") + fileName);
    return paths;
}

} // namespace pelorin
