#pragma once
#include "base/error.h"

#include <QString>
#include <QStringList>
#include <functional>

// The small settings files an administrator writes by hand (pelorin.ini, journal.ini): one section,
// a few known keys, one "key=value" a line, ";" and "#" comment lines, UTF-8 text.
//
// Every file of the kind is read strictly: a section, a key or a line the program does not know is
// an error naming the file and the line, never a setting quietly left at its default. Section and
// key names are matched without regard to letter case, as in Windows' own INI files. A value may be
// quoted ("a;b", with \" and \\ inside); an unquoted value ends at a ";" comment. The older files
// written by QSettings read the same.
namespace pelorin {

// Far above any real settings file: a larger one is not a settings file.
inline constexpr qint64 kMaxIniFileBytes = 1024 * 1024;

struct IniEntry
{
    QString key;   // one of the known keys, in lower case
    QString value; // without its quotes or its trailing comment
    int line = 0;  // counted from 1
};

class IniFile
{
public:
    // `title` names the file in the messages, article first ("Le fichier de réglages du poste");
    // `section` is the one section the file may hold; `keys` (lower case) the keys it may hold.
    IniFile(const QString& path, const QString& title, const QString& section, const QStringList& keys);

    // Reads the file and hands each entry to `take` in the order of the file: whether the fault is
    // one this reader finds or one `take` finds in a value, the first line at fault is the one named.
    // Throws Error with the French message when the file cannot be read (missing included), is not
    // a regular file, is too large, or holds a line that is not text in UTF-8, an unknown section,
    // a line without "=", an unknown key, or a key before the section.
    void read(const std::function<void(const IniEntry&)>& take) const;

    // "<title> « <path> », ligne <line> : <what>"
    Error lineError(int line, const QString& what) const;
    // "<title> « <path> » <what>", for a fault of the whole file (a key it lacks).
    Error fileError(const QString& what) const;
    // The known keys as the messages list them: "engine, service, database, file".
    QString knownKeys() const;
    const QString& section() const { return m_section; }

    // `value` as a line must hold it to read back the same: quoted when it would not unquoted.
    static QString writtenValue(const QString& value);
    // pelorin/`fileName` in each system configuration folder ($XDG_CONFIG_DIRS, /etc/xdg when it is
    // unset or empty), the first one read first: one file set up by the administrator serves every account.
    static QStringList systemPaths(const QString& fileName);

private:
    QString m_path;
    QString m_title;
    QString m_section;
    QStringList m_keys;
};

} // namespace pelorin
