#pragma once
#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// The measures a page's layout takes from its fonts (a text's advance, a font's character cell), read
// from the font file itself rather than through Qt's font database: the check of a page and the page
// build use them without starting Qt Gui, and the painter draws with the same figures.
namespace pelorin {

// The family the descriptions' texts are drawn in when they name none.
inline const QString kDescriptionFontFamily = QStringLiteral("Arial");

} // namespace pelorin

namespace pelorin::report {

// The metrics of one TrueType or OpenType font, read from its file's tables: the character cell from
// the horizontal header (as Qt and FreeType take it), the advances from the horizontal metrics, pairs
// kerned by the font's kerning table. Ligatures and contextual forms are not applied: a label's
// measured texts are codes.
class FontFileMetrics
{
public:
    // The font in `data` (face `index` of a collection); nothing when the data is not a font with
    // the tables needed. `data` must outlive the metrics (it may be a mapped file).
    static std::optional<FontFileMetrics> read(const QByteArray& data, int index = 0);

    // Ascent plus descent, in ems.
    double cellPerEm() const;
    // The advance of `text` set on one line, in ems; a character the font lacks takes the advance of
    // its missing-glyph box.
    double advanceEm(QStringView text) const;

private:
    int glyphOf(char32_t character) const;
    int advanceOf(int glyph) const;
    int kerning(int left, int right) const;

    QByteArray m_data;
    int m_unitsPerEm = 0;
    int m_cell = 0;
    int m_hmtx = 0, m_metricsCount = 0, m_glyphCount = 0;
    int m_cmap = 0, m_cmapFormat = 0;
    int m_kernPairs = 0, m_kernPairCount = 0;
};

// The font file (and face index) fontconfig draws `family` from, remembered in the file `cacheFile`
// together with the state of the font folders, so that a later start skips fontconfig's own start-up
// until a font is installed or removed. Nothing when fontconfig cannot be loaded or finds no file.
struct FontFile
{
    QString path;
    int index = 0;
};
std::optional<FontFile> fontFileFor(const QString& family, const QString& cacheFile);

// The character cell (ascent and descent) of the descriptions' default font, in ems.
double fontCellPerEm();

// The character cell of a font height in pixels at 96 per inch is that many 96ths of an inch
// high (6 points for 8); 0 is the default Arial 10 points. Gives the em size in inches.
double fontEmInches(int fontHeightPx);

// The advance in ems of a barcode's human-readable line, set in the descriptions' default font.
double humanReadableWidthEm(QStringView text);

} // namespace pelorin::report
