#include "labels/barcode.h"

#include "base/libraryloading.h"

#include <cmath>
#include <dlfcn.h>
#include <memory>
#include <zint.h>

namespace pelorin::report {

static_assert(kCode128.zintId == BARCODE_CODE128);
static_assert(kQrCode.zintId == BARCODE_QRCODE);
static_assert(kDataMatrix.zintId == BARCODE_DATAMATRIX);
static_assert(kGs1_128.zintId == BARCODE_GS1_128);
static_assert(kEan13.zintId == BARCODE_EANX);

namespace {

// The calls of libzint the program makes, resolved once from the library loaded on first use.
struct Zint
{
    decltype(&::ZBarcode_Create) create = nullptr;
    decltype(&::ZBarcode_Delete) destroy = nullptr;
    decltype(&::ZBarcode_Encode) encode = nullptr;
    decltype(&::ZBarcode_Buffer_Vector) bufferVector = nullptr;
    decltype(&::ZBarcode_ValidID) validId = nullptr;
    decltype(&::ZBarcode_Cap) cap = nullptr;
    decltype(&::ZBarcode_BarcodeName) barcodeName = nullptr;
    QString failure; // why it could not be loaded, empty when it was

    // A library that could not be loaded, or lacks one of the calls, has its `failure` set and
    // no call at all.
    static const Zint& get()
    {
        static const Zint zint = load();
        return zint;
    }

private:
    static Zint load()
    {
        Zint z;
        void* handle = ::dlopen(PELORIN_ZINT_SONAME, kLoadOnFirstUse);
        if (!handle) {
            z.failure = QStringLiteral("La bibliothèque des codes-barres (%1) n'a pas pu être chargée : %2")
                            .arg(QLatin1String(PELORIN_ZINT_SONAME), QString::fromLocal8Bit(::dlerror()));
            return z;
        }
        const auto resolve = [&z, handle](auto& function, const char* name) {
            if (!resolveCall(handle, function, name) && z.failure.isEmpty())
                z.failure = QStringLiteral("La bibliothèque des codes-barres (%1) n'a pas la fonction %2.")
                                .arg(QLatin1String(PELORIN_ZINT_SONAME), QLatin1String(name));
        };
        resolve(z.create, "ZBarcode_Create");
        resolve(z.destroy, "ZBarcode_Delete");
        resolve(z.encode, "ZBarcode_Encode");
        resolve(z.bufferVector, "ZBarcode_Buffer_Vector");
        resolve(z.validId, "ZBarcode_ValidID");
        resolve(z.cap, "ZBarcode_Cap");
        resolve(z.barcodeName, "ZBarcode_BarcodeName");
        if (!z.failure.isEmpty())
            return Zint{.failure = z.failure};
        return z;
    }
};

struct SymbolDeleter
{
    void operator()(zint_symbol* s) const { Zint::get().destroy(s); } // only made once it is loaded
};

BarcodeSymbol refused(QString* refusal, const QString& why)
{
    if (refusal)
        *refusal = why;
    return BarcodeSymbol();
}

} // namespace

BarcodeSymbol encodeBarcode(Symbology symbology, const QString& text, QString* refusal)
{
    const Zint& zint = Zint::get();
    if (!zint.failure.isEmpty())
        return refused(refusal, zint.failure);
    if (!zint.validId(symbology.zintId))
        return refused(refusal, QStringLiteral("Unknown symbology: %1").arg(symbology.zintId));
    if (text.isEmpty())
        return refused(refusal, QStringLiteral("No input data"));
    // toLatin1() would turn a character outside Latin-1 into '?', and the symbol would carry another
    // code than the one asked for: such a text is refused instead
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return refused(refusal, QStringLiteral("Character outside ISO-8859-1: %1").arg(c));
    }
    const QByteArray data = text.toLatin1();

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(zint.create());
    if (!symbol)
        return refused(refusal, QStringLiteral("Out of memory"));
    symbol->symbology = symbology.zintId;
    symbol->input_mode = symbology.gs1 || symbology.zintId == BARCODE_GS1_128 ? GS1_MODE : DATA_MODE;
    symbol->show_hrt = 1;
    const int rc =
        zint.encode(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    if (rc >= ZINT_ERROR)
        return refused(refusal, QString::fromLatin1(symbol->errtxt));
    if (zint.bufferVector(symbol.get(), 0) >= ZINT_ERROR || !symbol->vector || symbol->width <= 0)
        return refused(refusal, QString::fromLatin1(symbol->errtxt));
    // dots and hexagons would need a painter of their own; only rectangles are drawn
    if (symbol->vector->hexagons || symbol->vector->circles)
        return refused(refusal, QStringLiteral("Symbology not drawn with rectangles: %1").arg(symbology.zintId));

    // the vector output spreads the symbol's modules evenly over its width (no quiet zones asked),
    // and its modules are square
    BarcodeSymbol result;
    const int modules = symbol->width;
    const double unitsPerModule = double(symbol->vector->width) / modules;
    if (!(unitsPerModule > 0.0))
        return refused(refusal, QString::fromLatin1(symbol->errtxt));
    for (const zint_vector_rect* r = symbol->vector->rectangles; r; r = r->next) {
        // colours other than the foreground are the white of a few symbologies' own backgrounds
        if (r->colour != -1 && r->colour != 7)
            continue;
        const ModuleRect m{r->x / unitsPerModule, r->y / unitsPerModule, r->width / unitsPerModule,
                           r->height / unitsPerModule};
        if (!(m.width > 0.0 && m.height > 0.0 && m.x >= 0.0 && m.y >= 0.0 && m.x + m.width <= modules + 1e-6))
            continue;
        result.rects.push_back(m);
        result.height = std::max(result.height, m.y + m.height);
    }
    if (result.rects.empty())
        return refused(refusal, QString::fromLatin1(symbol->errtxt));
    result.symbology = symbology;
    result.modules = modules;
    result.fixedRatio = zint.cap(symbology.zintId, ZINT_CAP_FIXED_RATIO) != 0;
    if (zint.cap(symbology.zintId, ZINT_CAP_HRT))
        result.humanReadable = QString::fromUtf8(reinterpret_cast<const char*>(symbol->text));
    return result;
}

QString zintBarcodeName(int zintId)
{
    const Zint& zint = Zint::get();
    char name[32] = {};
    if (!zint.failure.isEmpty() || zint.barcodeName(zintId, name) != 0)
        return QString();
    return QString::fromLatin1(name);
}

} // namespace pelorin::report
