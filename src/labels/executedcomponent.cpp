#include "labels/executedcomponent.h"

#include <cmath>

namespace pelorin::report {

namespace {

double finite(double v)
{
    return std::isfinite(v) ? v : 0.0;
}

bool sameBox(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

bool ExecutedComponent::operator==(const ExecutedComponent& o) const
{
    return cls == o.cls && sameBox(box, o.box) && borderWidth == o.borderWidth && borderStyle == o.borderStyle &&
           clearFill == o.clearFill && hRadius == o.hRadius && vRadius == o.vRadius && text == o.text &&
           fontHeightPx == o.fontHeightPx && rotation == o.rotation && face == o.face && symbol == o.symbol &&
           image == o.image;
}

double usableMinimumModuleMm(double asked)
{
    if (std::isfinite(asked) && asked >= 0.01 && asked <= kMostModuleMm)
        return asked;
    return Page().minimumModuleMm();
}

const BarcodeSymbol& EncodedSymbols::symbol(const BarcodeProps& barcode)
{
    // the labels of a sheet share their barcode's very text: asked again for it, the last symbol
    // is given without a search (the text kept here stays shared, so equal data means equal text)
    if (m_last && barcode.text.constData() == m_lastText.constData() && barcode.text.size() == m_lastText.size() &&
        barcode.symbology == m_lastSymbology && barcode.humanReadable == m_lastHumanReadable)
        return *m_last;
    const auto key =
        std::make_tuple(barcode.symbology.zintId, barcode.symbology.gs1, barcode.text, barcode.humanReadable);
    auto it = m_symbols.find(key);
    if (it == m_symbols.end()) {
        BarcodeSymbol encoded = encodeBarcode(barcode.symbology, barcode.text);
        if (!barcode.humanReadable)
            encoded.humanReadable.clear();
        it = m_symbols.emplace(key, std::move(encoded)).first;
    }
    m_last = &it->second;
    m_lastText = barcode.text;
    m_lastSymbology = barcode.symbology;
    m_lastHumanReadable = barcode.humanReadable;
    return it->second;
}

QRectF componentBox(const Component& c)
{
    return QRectF(finite(c.left), finite(c.top), finite(c.width), finite(c.height));
}

ExecutedComponent executeComponent(const Component& c, EncodedSymbols& symbols)
{
    ExecutedComponent e;
    e.cls = c.cls;
    e.name = c.name;
    e.box = componentBox(c);
    switch (c.cls) {
    case ComponentClass::Rectangle: {
        const auto& p = std::get<RectangleProps>(c.props);
        e.borderWidth = qBound(0, p.borderWidth, kMostBorderWidth);
        e.borderStyle = p.borderStyle;
        e.clearFill = p.clearFill;
        e.hRadius = finite(p.hRadius);
        e.vRadius = finite(p.vRadius);
        break;
    }
    case ComponentClass::Text: {
        const auto& p = std::get<TextProps>(c.props);
        e.text = p.text;
        e.fontHeightPx = p.fontHeightPx;
        e.rotation = p.rotation;
        e.face = p.face;
        break;
    }
    case ComponentClass::Memo: {
        const auto& p = std::get<MemoProps>(c.props);
        e.text = p.text;
        e.fontHeightPx = p.fontHeightPx;
        e.face = p.face;
        break;
    }
    case ComponentClass::Barcode: {
        e.symbol = symbols.symbol(std::get<BarcodeProps>(c.props));
        break;
    }
    case ComponentClass::Bitmap:
        break;
    }
    return e;
}

} // namespace pelorin::report
