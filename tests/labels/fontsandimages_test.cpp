#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <cmath>
#include <QImage>
#include <QImageReader>

#include "labels/fonts.h"
#include "labels/imageformat.h"
#include "labels/textmeasure.h"
#include "support/testsupport.h"

namespace pelorin {
namespace {

// Every picture a description may name is read by its own format's reader, found from its first bytes
// whatever the file's name; bytes of no known format are left to the reader's own probing.
TEST(ImageFormat, IsToldByTheFileItselfAndReadsTheImage)
{
    const char* written[] = {"BMP", "PNG", "JPEG", "GIF", "ICO"};
    QImage picture(12, 7, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    for (const char* format : written) {
        SCOPED_TRACE(format);
        QByteArray bytes;
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        if (!picture.save(&out, format))
            continue; // no writer for it here (GIF): its reader is tested from a file below
        const QByteArray named = imageFormat(bytes);
        EXPECT_EQ(named, QByteArray(format).toLower());
        QBuffer in(&bytes);
        QImageReader reader(&in, named);
        EXPECT_EQ(reader.read().size(), picture.size());
    }
    // the logos shipped with the program are Windows bitmaps
    QFile logo(QStringLiteral(PELORIN_TEST_DATA "/logos/Anzin.bmp"));
    ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
    EXPECT_EQ(imageFormat(logo.read(16)), QByteArray("bmp"));
    EXPECT_EQ(imageFormat(QByteArrayLiteral("GIF89a\x01\x00")), QByteArray("gif"));
    for (const QByteArray& unknown : {QByteArray(), QByteArray("B"), QByteArray("<svg"), QByteArray("P6\n1 1\n255\n")})
        EXPECT_TRUE(imageFormat(unknown).isEmpty()) << unknown.constData();
}

// "Arial", which the descriptions ask for, is drawn in its installed metric equivalent, and any
// family that is installed is kept as named.
TEST(DescriptionFont, ArialIsItsInstalledMetricEquivalent)
{
    if (QFontDatabase::hasFamily(QStringLiteral("Arial")))
        GTEST_SKIP() << "Arial itself is installed";
    if (!QFontDatabase::hasFamily(QStringLiteral("Liberation Sans")))
        GTEST_SKIP() << "fonts-liberation2 is not installed";
    EXPECT_EQ(installedFamily(QStringLiteral("Arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(installedFamily(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(installedFamily(QStringLiteral("Liberation Serif")), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(installedFamily(QStringLiteral("Famille Inconnue")), QStringLiteral("Famille Inconnue"));

    const QFont font = descriptionFont(QStringLiteral("Arial"), 9, true);
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Liberation Sans"));
    EXPECT_DOUBLE_EQ(font.pointSizeF(), 9.0);
    EXPECT_TRUE(QFontInfo(font).bold());
    EXPECT_FALSE(QFontInfo(descriptionFont()).bold());
}

void writeFile(const QString& path, const QString& text)
{
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
}

// The file of the descriptions' default font, as fontconfig matches it.
QByteArray defaultFontData(int* index)
{
    QTemporaryDir dir;
    const std::optional<report::FontFile> file =
        report::fontFileFor(kDescriptionFontFamily, dir.filePath(QStringLiteral("fonts")));
    if (!file)
        return {};
    QFile in(file->path);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    *index = file->index;
    return in.readAll();
}

// The measures read from the font file are those Qt lays the same font out with: the character cell
// and the advances, kerned pairs included, at a size where Qt's rounding is negligible.
TEST(FontFileMetrics, MeasureTextsAsQtLaysThemOut)
{
    int index = 0;
    const QByteArray data = defaultFontData(&index);
    if (data.isEmpty())
        GTEST_SKIP() << "fontconfig finds no file for Arial";
    const std::optional<report::FontFileMetrics> metrics = report::FontFileMetrics::read(data, index);
    ASSERT_TRUE(metrics);

    QFont font = descriptionFont(kDescriptionFontFamily);
    font.setPixelSize(1000);
    const QFontMetricsF qt(font);
    EXPECT_NEAR(metrics->cellPerEm(), (qt.ascent() + qt.descent()) / 1000.0, 0.001);
    const QStringList texts = {QStringLiteral("0123456789012345678901"),
                               QStringLiteral("1111"),
                               QStringLiteral("AVATAR Tout Wy"),
                               QStringLiteral("(01)03012345678901(11)261211(10)L7"),
                               QStringLiteral("Été 14° €"),
                               QString()};
    for (const QString& text : texts)
        EXPECT_NEAR(metrics->advanceEm(text), qt.horizontalAdvance(text) / 1000.0, 0.002) << text.toStdString();
    // the default font kerns two ones: the measure must too
    EXPECT_LT(metrics->advanceEm(u"11"), 2.0 * metrics->advanceEm(u"1") - 0.01);
}

// A damaged or foreign file is refused, or read within its bounds: never past them, whatever its
// tables claim.
TEST(FontFileMetrics, DamagedFilesAreReadWithinTheirBounds)
{
    EXPECT_FALSE(report::FontFileMetrics::read(QByteArray()));
    EXPECT_FALSE(report::FontFileMetrics::read(QByteArrayLiteral("BM not a font, a picture")));
    EXPECT_FALSE(report::FontFileMetrics::read(QByteArrayLiteral("ttcf\0\1\0\0\0\0\0\5")));

    int index = 0;
    const QByteArray data = defaultFontData(&index);
    if (data.isEmpty())
        GTEST_SKIP() << "fontconfig finds no file for Arial";
    const auto measure = [](const QByteArray& bytes) {
        if (const auto m = report::FontFileMetrics::read(bytes))
            return m->advanceEm(u"0123 AV Été \U0001F600") + m->cellPerEm();
        return 0.0;
    };
    for (const qsizetype length : {qsizetype(12), qsizetype(200), qsizetype(5000), data.size() / 2, data.size() - 1})
        EXPECT_TRUE(std::isfinite(measure(data.left(length)))) << length;
    // every byte of the table directory, and of the tables' first bytes, set to its worst values
    const int tables = (quint8(data[4]) << 8) | quint8(data[5]);
    for (int i = 0; i < 12 + 16 * tables; ++i)
        for (const char worst : {char(0x00), char(0xFF), char(0x7F)}) {
            QByteArray damaged = data;
            damaged[i] = worst;
            EXPECT_TRUE(std::isfinite(measure(damaged))) << i;
        }
}

// fontconfig's answer is remembered with the state of the font folders: a later lookup takes the
// remembered file without asking again, and a change of the fonts, or a remembered file since removed,
// asks again.
TEST(FontFileMetrics, TheFontFileIsRememberedUntilTheFontsChange)
{
    QTemporaryDir dir;
    // fontconfig's user caches, part of what is remembered, are this test's own: another test
    // starting fontconfig meanwhile cannot change them
    const QByteArray savedCacheHome = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.path()));
    const auto restore = qScopeGuard([&savedCacheHome] {
        if (savedCacheHome.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", savedCacheHome);
    });
    const QString cache = dir.filePath(QStringLiteral("pelorin/fonts"));
    const std::optional<report::FontFile> asked = report::fontFileFor(kDescriptionFontFamily, cache);
    if (!asked)
        GTEST_SKIP() << "fontconfig finds no file for Arial";
    QFile written(cache);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QStringLiteral("Arial\t%1\t%2").arg(asked->index).arg(asked->path));

    // another existing file remembered under the same stamp is taken as it stands
    const QString other = QStringLiteral(PELORIN_TEST_DATA "/logos/Anzin.bmp");
    writeFile(cache, lines[0] + QStringLiteral("\nArial\t0\t") + other + QLatin1Char('\n'));
    EXPECT_EQ(report::fontFileFor(kDescriptionFontFamily, cache)->path, other);

    for (const QString& stale : {QStringLiteral("0\nArial\t0\t") + other,
                                 lines[0] + QStringLiteral("\nArial\t0\t") + dir.filePath(QStringLiteral("gone.ttf")),
                                 QStringLiteral("\xff\xfe garbage")}) {
        writeFile(cache, stale);
        EXPECT_EQ(report::fontFileFor(kDescriptionFontFamily, cache)->path, asked->path) << stale.toStdString();
    }
}

} // namespace
} // namespace pelorin
