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
    const QPair<QPair<int, bool>, QString> key(qMakePair(barcode.symbology.zintId, barcode.symbology.gs1),
                                               barcode.text);
    auto it = m_symbols.constFind(key);
    if (it == m_symbols.constEnd())
        it = m_symbols.insert(key, encodeBarcode(barcode.symbology, barcode.text));
    return *it;
}

ExecutedComponent executeComponent(const Component& c, EncodedSymbols& symbols)
{
    ExecutedComponent e;
    e.cls = c.cls;
    e.name = c.name;
    e.box = QRectF(finite(c.left), finite(c.top), finite(c.width), finite(c.height));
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
        const auto& p = std::get<BarcodeProps>(c.props);
        e.symbol = symbols.symbol(p);
        // without its text the bars take the whole box
        if (!p.humanReadable)
            e.symbol.humanReadable.clear();
        break;
    }
    case ComponentClass::Bitmap:
        break;
    }
    return e;
}

} // namespace pelorin::report
