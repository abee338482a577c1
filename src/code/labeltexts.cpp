#include "code/labeltexts.h"

#include "base/codepage.h"
#include "base/error.h"
#include "base/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pelorin {

QStringList splitLines(const QString& text)
{
    // CR LF, CR or LF: whichever the file was written with (empty lines kept)
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

QString loadIncrementalList(const QString& path)
{
    QByteArray bytes;
    try {
        bytes = readRegularFile(path, kMaxIncrementalListBytes, QStringLiteral("la liste"),
                                QStringLiteral("Text exceeds memo capacity"));
    } catch (const FileOpenError& e) {
        throw Error(e.reason());
    }
    return incrementalListFromBytes(bytes);
}

QString incrementalListFromBytes(const QByteArray& bytes)
{
    return splitLines(fromCp1252(bytes)).join(QStringLiteral("\r\n"));
}

QByteArray incrementalListBytes(const QString& text)
{
    const QString crlf = splitLines(text).join(QStringLiteral("\r\n"));
    bool lossless = true;
    const QByteArray bytes = toCp1252(crlf, &lossless);
    if (!lossless) {
        for (const char32_t ch : crlf.toUcs4())
            if (cp1252Byte(ch) < 0)
                throw Error(QStringLiteral("Le caractère « %1 » ne peut pas être enregistré dans un fichier texte "
                                           "Windows-1252 : la liste n'a pas été enregistrée.")
                                .arg(QString::fromUcs4(&ch, 1)));
    }
    return bytes;
}

void saveIncrementalList(const QString& path, const QString& text)
{
    const QByteArray bytes = incrementalListBytes(text);
    checkWriteTarget(path);
    // an existing file that cannot be written is refused with the system's own message, before the
    // replacement below could step around its permissions
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
            throw Error(existing.errorString());
    }
    QSaveFile file(path);
    // a writable file in a folder where no temporary file can be made is still written in place
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw Error(file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw Error(file.errorString());
}

QStringList unwrappedLines(const QString& text)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    for (const QString& line : splitLines(text))
        lines << line.left(kMaxLineLength);
    return lines;
}

} // namespace pelorin
