#include "labels/textmeasure.h"

#include "base/libraryloading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>
#include <string>
#include <cstdlib>

namespace pelorin::report {

namespace {

quint32 tag(const char (&name)[5])
{
    return quint32(quint8(name[0])) << 24 | quint32(quint8(name[1])) << 16 | quint32(quint8(name[2])) << 8 |
           quint32(quint8(name[3]));
}

// Big-endian reads that give 0 past the end, so a truncated table reads as an empty one rather than
// out of bounds; callers check the sizes that matter.
struct Bytes
{
    const QByteArray& data;

    bool has(qint64 offset, qint64 length) const
    {
        return offset >= 0 && length >= 0 && offset + length <= data.size();
    }
    quint32 u8(qint64 at) const { return has(at, 1) ? quint8(data[at]) : 0; }
    quint32 u16(qint64 at) const { return has(at, 2) ? u8(at) << 8 | u8(at + 1) : 0; }
    qint32 s16(qint64 at) const { return qint16(quint16(u16(at))); }
    quint32 u32(qint64 at) const { return has(at, 4) ? u16(at) << 16 | u16(at + 2) : 0; }
};

struct Table
{
    qint64 offset = -1;
    qint64 length = 0;
};

Table findTable(const Bytes& b, qint64 font, quint32 wanted)
{
    const int count = int(b.u16(font + 4));
    for (int i = 0; i < count; ++i) {
        const qint64 record = font + 12 + 16 * qint64(i);
        if (b.u32(record) != wanted)
            continue;
        Table t{b.u32(record + 8), b.u32(record + 12)};
        return b.has(t.offset, t.length) ? t : Table{};
    }
    return {};
}

// Liberation Sans', Arial's metric equivalent: what the descriptions' texts take where no font file
// can be read (a machine without fonts still lays its labels out the same way).
constexpr double kFallbackCellPerEm = (1854.0 + 434.0) / 2048.0;
constexpr double kFallbackAdvanceEm = 1139.0 / 2048.0;

} // namespace

std::optional<FontFileMetrics> FontFileMetrics::read(const QByteArray& data, int index)
{
    const Bytes b{data};
    qint64 font = 0;
    if (b.u32(0) == tag("ttcf")) {
        if (index < 0 || quint32(index) >= b.u32(8))
            return std::nullopt;
        font = b.u32(12 + 4 * qint64(index));
    }
    const quint32 version = b.u32(font);
    if (version != 0x00010000 && version != tag("OTTO") && version != tag("true"))
        return std::nullopt;

    const Table head = findTable(b, font, tag("head"));
    const Table hhea = findTable(b, font, tag("hhea"));
    const Table hmtx = findTable(b, font, tag("hmtx"));
    const Table maxp = findTable(b, font, tag("maxp"));
    const Table cmap = findTable(b, font, tag("cmap"));
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6 || cmap.length < 4)
        return std::nullopt;

    FontFileMetrics m;
    m.m_data = data;
    m.m_unitsPerEm = int(b.u16(head.offset + 18));
    m.m_glyphCount = int(b.u16(maxp.offset + 4));
    m.m_metricsCount = int(b.u16(hhea.offset + 34));
    m.m_hmtx = int(hmtx.offset);
    if (m.m_unitsPerEm < 16 || m.m_metricsCount < 1 || hmtx.length < 4 * qint64(m.m_metricsCount))
        return std::nullopt;

    // the cell as Qt takes it: the horizontal header's ascender and descender, the OS/2 table's
    // typographic ones where the font asks for them, its Windows ones where the header has none
    int ascent = b.s16(hhea.offset + 4);
    int descent = -b.s16(hhea.offset + 6);
    const Table os2 = findTable(b, font, tag("OS/2"));
    if (os2.length >= 78) {
        const bool useTypo = b.u16(os2.offset + 62) & (1u << 7);
        if (useTypo) {
            ascent = b.s16(os2.offset + 68);
            descent = -b.s16(os2.offset + 70);
        } else if (ascent == 0 && descent == 0) {
            ascent = int(b.u16(os2.offset + 74));
            descent = int(b.u16(os2.offset + 76));
        }
    }
    m.m_cell = ascent + descent;
    if (m.m_cell <= 0)
        return std::nullopt;

    // the Unicode map: a full one (format 12) where the font has it, else the basic plane's (format 4)
    const int subtables = int(b.u16(cmap.offset + 2));
    for (int i = 0; i < subtables; ++i) {
        const qint64 record = cmap.offset + 4 + 8 * qint64(i);
        const quint32 platform = b.u16(record), encoding = b.u16(record + 2);
        const qint64 at = cmap.offset + b.u32(record + 4);
        const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
        const int format = int(b.u16(at));
        if (!unicode || !(format == 4 || format == 12) || format < m.m_cmapFormat)
            continue;
        const qint64 length = format == 4 ? b.u16(at + 2) : b.u32(at + 4);
        if (!b.has(at, length))
            continue;
        m.m_cmap = int(at);
        m.m_cmapFormat = format;
    }
    if (m.m_cmapFormat == 0)
        return std::nullopt;

    // the pairs of the first horizontal kerning subtable of the classic kind (format 0)
    const Table kern = findTable(b, font, tag("kern"));
    if (kern.length >= 4 && b.u16(kern.offset) == 0) {
        qint64 at = kern.offset + 4;
        for (int i = 0, n = int(b.u16(kern.offset + 2)); i < n && b.has(at, 6); ++i) {
            const qint64 length = b.u16(at + 2);
            const quint32 coverage = b.u16(at + 4);
            const bool horizontalPairs = (coverage & 0x7) == 0x1 && (coverage >> 8) == 0;
            if (horizontalPairs && b.has(at + 6, 8)) {
                const int pairs = int(b.u16(at + 6));
                if (b.has(at + 14, 6 * qint64(pairs))) {
                    m.m_kernPairs = int(at + 14);
                    m.m_kernPairCount = pairs;
                    break;
                }
            }
            if (length < 6)
                break;
            at += length;
        }
    }
    return m;
}

double FontFileMetrics::cellPerEm() const
{
    return double(m_cell) / m_unitsPerEm;
}

int FontFileMetrics::glyphOf(char32_t c) const
{
    const Bytes b{m_data};
    const qint64 at = m_cmap;
    if (m_cmapFormat == 12) {
        qint64 low = 0, high = qint64(b.u32(at + 12));
        while (low < high) {
            const qint64 mid = (low + high) / 2;
            const qint64 group = at + 16 + 12 * mid;
            if (c < b.u32(group))
                high = mid;
            else if (c > b.u32(group + 4))
                low = mid + 1;
            else
                return int(b.u32(group + 8) + (c - b.u32(group)));
        }
        return 0;
    }
    if (c > 0xFFFF)
        return 0;
    const qint64 segments = b.u16(at + 6) / 2;
    const qint64 ends = at + 14, starts = ends + 2 * segments + 2, deltas = starts + 2 * segments,
                 rangeOffsets = deltas + 2 * segments;
    qint64 low = 0, high = segments;
    while (low < high) {
        const qint64 mid = (low + high) / 2;
        if (b.u16(ends + 2 * mid) < c)
            low = mid + 1;
        else
            high = mid;
    }
    if (low == segments || c < b.u16(starts + 2 * low))
        return 0;
    const quint32 delta = b.u16(deltas + 2 * low);
    const quint32 rangeOffset = b.u16(rangeOffsets + 2 * low);
    if (rangeOffset == 0)
        return int((c + delta) & 0xFFFF);
    const quint32 glyph = b.u16(rangeOffsets + 2 * low + rangeOffset + 2 * (c - b.u16(starts + 2 * low)));
    return glyph == 0 ? 0 : int((glyph + delta) & 0xFFFF);
}

int FontFileMetrics::advanceOf(int glyph) const
{
    const Bytes b{m_data};
    if (glyph >= m_glyphCount)
        glyph = 0;
    // glyphs past the last full metric share its advance (a monospaced tail)
    return int(b.u16(m_hmtx + 4 * qint64(std::min(glyph, m_metricsCount - 1))));
}

int FontFileMetrics::kerning(int left, int right) const
{
    const Bytes b{m_data};
    const quint32 key = quint32(left) << 16 | quint32(right);
    qint64 low = 0, high = m_kernPairCount;
    while (low < high) {
        const qint64 mid = (low + high) / 2;
        const qint64 pair = m_kernPairs + 6 * mid;
        const quint32 found = b.u32(pair);
        if (found < key)
            low = mid + 1;
        else if (found > key)
            high = mid;
        else
            return b.s16(pair + 4);
    }
    return 0;
}

double FontFileMetrics::advanceEm(QStringView text) const
{
    qint64 units = 0;
    int previous = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        const int glyph = glyphOf(c);
        units += advanceOf(glyph);
        if (previous >= 0)
            units += kerning(previous, glyph);
        previous = glyph;
    }
    return double(units) / m_unitsPerEm;
}

namespace {

// What fontconfig's answer depends on, reduced to one number: the times the font folders, fontconfig's
// settings and its caches last changed. Installing, removing or adding a font changes one of them.
QString fontsStamp()
{
    // plain system calls on byte paths: this runs at every start of a check
    const auto environment = [](const char* name, const std::string& otherwise) {
        const char* value = std::getenv(name);
        return value && *value ? std::string(value) : otherwise;
    };
    const std::string home = QFile::encodeName(QDir::homePath()).toStdString();
    const std::string dataHome = environment("XDG_DATA_HOME", home + "/.local/share");
    const std::string configHome = environment("XDG_CONFIG_HOME", home + "/.config");
    const std::string cacheHome = environment("XDG_CACHE_HOME", home + "/.cache");

    quint64 hash = 1469598103934665603ull;
    const auto mix = [&hash](quint64 v) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (v >> (8 * i)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    const auto stamp = [&mix](const std::string& path) {
        struct stat st = {};
        if (::stat(path.c_str(), &st) != 0) {
            mix(0);
            return false;
        }
        mix(quint64(st.st_mtim.tv_sec));
        mix(quint64(st.st_mtim.tv_nsec));
        mix(quint64(st.st_ino));
        return S_ISDIR(st.st_mode);
    };
    const std::function<void(const std::string&, int)> walk = [&](const std::string& folder, int depth) {
        if (!stamp(folder) || depth == 0)
            return;
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir)
            return;
        std::vector<std::string> children;
        while (const dirent* entry = ::readdir(dir.get()))
            if (entry->d_name[0] != '.' && (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN))
                children.push_back(folder + '/' + entry->d_name);
        std::sort(children.begin(), children.end());
        for (const std::string& child : children)
            walk(child, depth - 1);
    };
    // the packages' fonts come with a run of fc-cache, which changes fontconfig's cache folder: their
    // own folders are looked at one level down only
    walk("/usr/share/fonts", 1);
    for (const std::string& folder : {std::string("/usr/local/share/fonts"), dataHome + "/fonts", home + "/.fonts"})
        walk(folder, 2);
    for (const std::string& path :
         {std::string("/etc/fonts"), std::string("/etc/fonts/conf.d"), configHome + "/fontconfig",
          std::string("/var/cache/fontconfig"), cacheHome + "/fontconfig"})
        stamp(path);
    return QString::number(hash, 16);
}

// fontconfig, loaded only when the cache has no answer: its start-up reads every font folder's cache.
std::optional<FontFile> askFontconfig(const QString& family)
{
    using Pattern = void;
    void* library = ::dlopen("libfontconfig.so.1", kLoadOnFirstUse);
    if (!library)
        return std::nullopt;
    Pattern* (*nameParse)(const unsigned char*) = nullptr;
    int (*substitute)(void*, Pattern*, int) = nullptr;
    void (*defaults)(Pattern*) = nullptr;
    Pattern* (*match)(void*, Pattern*, int*) = nullptr;
    int (*getString)(const Pattern*, const char*, int, unsigned char**) = nullptr;
    int (*getInteger)(const Pattern*, const char*, int, int*) = nullptr;
    void (*destroy)(Pattern*) = nullptr;
    if (!resolveCall(library, nameParse, "FcNameParse") || !resolveCall(library, substitute, "FcConfigSubstitute") ||
        !resolveCall(library, defaults, "FcDefaultSubstitute") || !resolveCall(library, match, "FcFontMatch") ||
        !resolveCall(library, getString, "FcPatternGetString") ||
        !resolveCall(library, getInteger, "FcPatternGetInteger") || !resolveCall(library, destroy, "FcPatternDestroy"))
        return std::nullopt;

    constexpr int kMatchPattern = 0, kResultMatch = 0;
    // a family name with fontconfig's special characters escaped, so that it reads as one name
    QByteArray name = family.toUtf8();
    for (const char special : {'\\', '-', ':', ','})
        name.replace(special, QByteArray("\\") + special);
    Pattern* pattern = nameParse(reinterpret_cast<const unsigned char*>(name.constData()));
    if (!pattern)
        return std::nullopt;
    substitute(nullptr, pattern, kMatchPattern);
    defaults(pattern);
    int result = 0;
    Pattern* found = match(nullptr, pattern, &result);
    destroy(pattern);
    if (!found)
        return std::nullopt;
    std::optional<FontFile> file;
    unsigned char* path = nullptr;
    if (getString(found, "file", 0, &path) == kResultMatch && path) {
        file = FontFile{QFile::decodeName(reinterpret_cast<const char*>(path)), 0};
        getInteger(found, "index", 0, &file->index);
    }
    destroy(found);
    return file;
}

} // namespace

std::optional<FontFile> fontFileFor(const QString& family, const QString& cacheFile)
{
    // the cache: a stamp line, then one line per family, "family<TAB>index<TAB>path"
    const QString stamp = fontsStamp();
    QStringList lines;
    if (QFile in(cacheFile); !cacheFile.isEmpty() && in.size() < 64 * 1024 && in.open(QIODevice::ReadOnly)) {
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (lines.value(0) != stamp)
            lines.clear();
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList fields = lines[i].split(QLatin1Char('\t'));
        if (fields.size() == 3 && fields[0] == family && QFile::exists(fields[2]))
            return FontFile{fields[2], fields[1].toInt()};
    }

    const std::optional<FontFile> found = askFontconfig(family);
    if (!found || cacheFile.isEmpty() || family.contains(QLatin1Char('\t')) || family.contains(QLatin1Char('\n')))
        return found;
    // remembered for the next start, under the state fontconfig has left (it may have just written
    // its own caches); a cache that cannot be written only costs that start fontconfig
    const QString after = fontsStamp();
    if (after != stamp)
        lines.clear();
    if (lines.isEmpty())
        lines.append(after);
    lines.append(family + QLatin1Char('\t') + QString::number(found->index) + QLatin1Char('\t') + found->path);
    QDir().mkpath(QFileInfo(cacheFile).absolutePath());
    QSaveFile out(cacheFile);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
        out.commit();
    }
    return found;
}

namespace {

// The descriptions' default font, found and read once; the mapped file stays open with it.
const FontFileMetrics* defaultFontMetrics()
{
    static std::once_flag once;
    static std::unique_ptr<QFile> file;
    static QByteArray bytes;
    static std::optional<FontFileMetrics> metrics;
    std::call_once(once, [] {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
        const std::optional<FontFile> found =
            fontFileFor(kDescriptionFontFamily, cache.isEmpty() ? QString() : cache + QStringLiteral("/pelorin/fonts"));
        if (!found)
            return;
        file = std::make_unique<QFile>(found->path);
        if (!file->open(QIODevice::ReadOnly) || file->size() <= 0 || file->size() > 64 * 1024 * 1024)
            return;
        if (uchar* mapped = file->map(0, file->size()))
            bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), qsizetype(file->size()));
        else
            bytes = file->readAll();
        metrics = FontFileMetrics::read(bytes, found->index);
    });
    return metrics ? &*metrics : nullptr;
}

} // namespace

double fontCellPerEm()
{
    const FontFileMetrics* m = defaultFontMetrics();
    const double cell = m ? m->cellPerEm() : kFallbackCellPerEm;
    return cell > 0.5 && cell < 2.0 ? cell : kFallbackCellPerEm;
}

double fontEmInches(int fontHeightPx)
{
    constexpr double kDefaultPoints = 10.0;
    if (fontHeightPx == 0)
        return kDefaultPoints / 72.0;
    // a positive height is the whole character cell, a negative one the em itself (as Windows reads it)
    if (fontHeightPx < 0)
        return -double(fontHeightPx) / 96.0;
    return fontHeightPx / 96.0 / fontCellPerEm();
}

double humanReadableWidthEm(QStringView text)
{
    // a sheet repeats one code on every label: the last text's measure is kept
    static std::mutex mutex;
    static std::optional<QString> lastText;
    static double lastWidth = 0.0;
    std::lock_guard lock(mutex);
    if (lastText && text == *lastText)
        return lastWidth;
    const FontFileMetrics* m = defaultFontMetrics();
    lastWidth = m ? m->advanceEm(text) : kFallbackAdvanceEm * double(text.size());
    lastText = text.toString();
    return lastWidth;
}

} // namespace pelorin::report
