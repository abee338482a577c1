#pragma once
#include <QHash>
#include <map>
#include <tuple>
#include <QRectF>
#include <QString>

#include "labels/barcode.h"
#include "labels/reportpage.h"

// A component of the page as it is drawn: its values brought within a device's reach and its barcode
// encoded. What the painter draws and what the barcode check grades, without the page's bitmaps.
namespace pelorin::report {

// One component as executed: its box in inches from the paper's top-left corner and what it draws.
struct ExecutedComponent
{
    ComponentClass cls = ComponentClass::Rectangle;
    QString name; // the component's name on the page, what a check of its barcode calls it by
    QRectF box;   // inches, finite

    // Rectangle
    int borderWidth = 1; // 0 to kMostBorderWidth
    BorderStyle borderStyle = BorderStyle::Solid;
    bool clearFill = true;
    double hRadius = 0.0, vRadius = 0.0; // inches

    // Text and Memo
    QString text;
    int fontHeightPx = 0; // 0: Arial 10 points
    int rotation = 0;     // degrees counter-clockwise (Text only)
    TextFace face;        // family, weight and alignment in the box

    // Barcode
    BarcodeSymbol symbol;

    // Bitmap: index into ExecutedPage::images(), -1 when the file could not be read
    int image = -1;

    // Exact comparison of what is drawn, the box included (QRectF's own is fuzzy); the name is not drawn.
    bool operator==(const ExecutedComponent& other) const;
};

// A border as wide as a description may give one (1000 screen pixels, 26 cm); wider would only make
// the painter stroke for seconds.
inline constexpr int kMostBorderWidth = 1000;
// The widest minimum module a page may ask for, mm: a barcode's module is never wider.
inline constexpr double kMostModuleMm = 10.0;

// The narrowest module a page may ask for, as a page is drawn: a module under a hundredth of a
// millimetre, wider than kMostModuleMm or no number would let any box pass; it keeps the default.
double usableMinimumModuleMm(double asked);

// The symbols a page's barcodes encode to: a sheet repeats one text on every label, so each is
// encoded once. A symbol given out stays where it is while the store lives.
class EncodedSymbols
{
public:
    // The barcode's symbol, its human-readable line cleared where the barcode prints none (the bars
    // then take the whole box).
    const BarcodeSymbol& symbol(const BarcodeProps& barcode);

private:
    std::map<std::tuple<int, bool, QString, bool>, BarcodeSymbol> m_symbols;
    const BarcodeSymbol* m_last = nullptr;
    QString m_lastText;
    Symbology m_lastSymbology;
    bool m_lastHumanReadable = true;
};

// A component's box, inches from the paper's top-left corner: a length that is not a finite number
// is 0.
QRectF componentBox(const Component& component);

// A component as drawn: a length that is not a finite number is 0, a border width lies between 0 and
// kMostBorderWidth, a barcode is encoded. A bitmap's image is left to the caller (-1).
ExecutedComponent executeComponent(const Component& component, EncodedSymbols& symbols);

} // namespace pelorin::report
