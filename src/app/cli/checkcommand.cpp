#include "app/cli/cli.h"
#include "app/cli/commandline.h"
#include "app/cli/labelpagemodel.h"
#include "app/cli/selection.h"

#include "base/convert.h"
#include "base/error.h"
#include "code/labeltexts.h"
#include "labels/barcodecheck.h"
#include "labels/printerfacts.h"

#include <charconv>
#include <map>
#include <bit>
#include <type_traits>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

namespace pelorin::cli {

namespace {

constexpr int kLeastDpi = 72;
constexpr int kMostDpi = 9600;

enum class TableFormat { Tsv, Csv, Json };

// The table's columns: the CSV's and TSV's header, the JSON's keys.
const char* const kColumns[] = {
    "composant",       "x_mm",       "y_mm",         "case_mm",           "symbologie",
    "modules",         "imprime",    "module_mm",    "points_par_module", "points_entiers",
    "silence_modules", "hauteur_mm", "decodabilite", "qualite",           "case_minimale_mm"};

// Numbers with a point whatever the regional settings, each written once: a sheet's table repeats
// the same widths, grades and positions on most of its rows.
class NumberTexts
{
public:
    const QString& text(double v, int decimals)
    {
        const auto key = std::make_pair(std::bit_cast<quint64>(v), decimals);
        auto it = m_texts.find(key);
        if (it == m_texts.end()) {
            char text[400];
            const auto written = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
            it = m_texts
                     .emplace(key, written.ec == std::errc() ? QString::fromLatin1(text, written.ptr - text)
                                                             : QString::number(v, 'f', decimals))
                     .first;
        }
        return it->second;
    }

private:
    std::map<std::pair<quint64, int>, QString> m_texts;
};

// A barcode's place: its name, then where its box lies and how wide it is (the row's first four
// cells), handed to `cell` as QString.
template <typename Cell> void placeCells(const report::BarcodeReport& b, NumberTexts& numbers, Cell&& cell)
{
    constexpr double mmPerInch = 25.4;
    cell(b.name);
    cell(numbers.text(b.box.left() * mmPerInch, 2));
    cell(numbers.text(b.box.top() * mmPerInch, 2));
    cell(numbers.text(b.box.width() * mmPerInch, 2));
}

// What the check measured of a barcode (the row's other cells): texts and numbers as QString, yes
// and no as Latin-1.
template <typename Cell> void measureCells(const report::BarcodeReport& b, NumberTexts& numbers, Cell&& cell)
{
    const auto number = [&](double v, int decimals) { cell(numbers.text(v, decimals)); };
    const auto yesNo = [&cell](bool yes) { cell(yes ? QLatin1StringView("oui") : QLatin1StringView("non")); };
    cell(report::symbologyName(b.symbology));
    number(b.modules, 0);
    yesNo(b.drawn);
    number(b.moduleMm, 4);
    number(b.moduleDots, 0);
    yesNo(b.wholeDots);
    number(b.quietModules, 1);
    number(b.barHeightMm, 2);
    number(b.decodability, 2);
    cell(QString(report::gradeLetter(b.grade)));
    number(b.minimumBoxMm, 2);
}

// Whether two barcodes' measures read the same, to the bit: the labels of a sheet repeat them.
bool sameMeasures(const report::BarcodeReport& a, const report::BarcodeReport& b)
{
    const auto same = [](double x, double y) { return std::bit_cast<quint64>(x) == std::bit_cast<quint64>(y); };
    return a.symbology == b.symbology && a.modules == b.modules && a.drawn == b.drawn && same(a.moduleMm, b.moduleMm) &&
           same(a.moduleDots, b.moduleDots) && a.wholeDots == b.wholeDots && same(a.quietModules, b.quietModules) &&
           same(a.barHeightMm, b.barHeightMm) && same(a.decodability, b.decodability) && a.grade == b.grade &&
           same(a.minimumBoxMm, b.minimumBoxMm);
}

QStringList row(const report::BarcodeReport& b, NumberTexts& numbers)
{
    QStringList fields;
    const auto add = [&fields](const auto& text) { fields << QString(text); };
    placeCells(b, numbers, add);
    measureCells(b, numbers, add);
    return fields;
}

QString csvField(const QString& text)
{
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\r') && !text.contains(u'\n'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

void writeTable(const report::PageReport& report, TableFormat format, QTextStream& out)
{
    QStringList header;
    for (const char* c : kColumns)
        header << QString::fromLatin1(c);
    NumberTexts numbers;
    if (format == TableFormat::Json) {
        QJsonArray barcodes;
        for (const report::BarcodeReport& b : report.barcodes) {
            const QStringList fields = row(b, numbers);
            QJsonObject object;
            for (int i = 0; i < header.size(); ++i) {
                const QString& f = fields[i];
                bool isNumber = false;
                const double v = f.toDouble(&isNumber);
                if (f == u"oui" || f == u"non")
                    object.insert(header[i], f == u"oui");
                else if (isNumber && i != 0)
                    object.insert(header[i], v);
                else
                    object.insert(header[i], f);
            }
            barcodes.append(object);
        }
        QJsonObject page;
        page.insert(QStringLiteral("resolution_ppp"), report.dpi);
        page.insert(QStringLiteral("module_minimal_mm"), report.minimumModuleMm);
        page.insert(QStringLiteral("qualite"), QString(report::gradeLetter(report.grade())));
        page.insert(QStringLiteral("codes_barres"), barcodes);
        out << QString::fromUtf8(QJsonDocument(page).toJson(QJsonDocument::Indented));
        return;
    }
    // the whole table written at once; the measures of a row like the one before are written once
    const QChar separator = format == TableFormat::Tsv ? u'\t' : u',';
    const QLatin1StringView end = format == TableFormat::Tsv ? QLatin1StringView("\n") : QLatin1StringView("\r\n");
    QString table = header.join(separator) + end;
    table.reserve(160 * qsizetype(report.barcodes.size() + 1));
    QString measures;
    const report::BarcodeReport* previous = nullptr;
    for (const report::BarcodeReport& b : report.barcodes) {
        bool first = true;
        placeCells(b, numbers, [&](const QString& text) {
            if (!first)
                table += separator;
            first = false;
            if (format == TableFormat::Csv)
                table += csvField(text);
            else
                table += text;
        });
        if (!previous || !sameMeasures(*previous, b)) {
            measures.clear();
            measureCells(b, numbers, [&](const auto& text) {
                measures += separator;
                if constexpr (std::is_same_v<std::decay_t<decltype(text)>, QString>)
                    measures += format == TableFormat::Csv ? csvField(text) : text;
                else
                    measures += text; // a yes or no: nothing to quote
            });
        }
        previous = &b;
        table += measures;
        table += end;
    }
    out << table;
}

} // namespace

// pelorin check: every barcode of the page as a printer of the given resolution will print it. Exit
// status 0 when every barcode grades A or B, 3 when some does not (or cannot be drawn at all), 1 for
// an error, 2 for a usage error.
int checkCommand(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    CommandLine line(QStringLiteral("check"), QString(),
                     QStringLiteral("Vérifie les codes-barres de la page d'étiquettes pour une imprimante : pour "
                                    "chacun, la symbologie, les modules, leur largeur en mm et en points de "
                                    "l'imprimante, les zones de silence, la hauteur des barres et la qualité "
                                    "prévue (A à F). Sort avec le statut 3 quand un code-barres n'atteint pas la "
                                    "qualité B."));
    addSelectionOptions(line);
    addPageOptions(line);
    line.add({QStringLiteral("printer")},
             QStringLiteral("L'imprimante (une file CUPS) dont la résolution compte ; l'imprimante par défaut sans "
                            "cette option ni --dpi."),
             QStringLiteral("NOM"));
    line.add({QStringLiteral("dpi")},
             QStringLiteral("La résolution de l'imprimante, de %1 à %2 points par pouce.").arg(kLeastDpi).arg(kMostDpi),
             QStringLiteral("N"));
    line.add({QStringLiteral("format")},
             QStringLiteral("La forme du tableau : tsv (par défaut), csv (RFC 4180) ou json."),
             QStringLiteral("tsv|csv|json"));
    if (const std::optional<int> answered = line.answer(arguments, out, err, false))
        return *answered;
    if (const std::optional<int> refused = refuseSelections(line, err))
        return *refused;

    TableFormat format = TableFormat::Tsv;
    if (line.isSet(QStringLiteral("format"))) {
        const QString f = line.value(QStringLiteral("format"));
        if (f == u"csv")
            format = TableFormat::Csv;
        else if (f == u"json")
            format = TableFormat::Json;
        else if (f != u"tsv")
            return line.usageError(err, QStringLiteral("--format : tsv, csv ou json, pas « %1 »").arg(f));
    }
    const bool hasPrinter = line.isSet(QStringLiteral("printer"));
    const bool hasDpi = line.isSet(QStringLiteral("dpi"));
    if (hasPrinter && hasDpi)
        return line.usageError(err, QStringLiteral("pelorin check : --printer ou --dpi, pas les deux"));
    const QString printer = line.value(QStringLiteral("printer"));
    if (hasPrinter && printer.isEmpty())
        return line.usageError(err, QStringLiteral("--printer : nom d'imprimante vide"));
    int dpi = 0;
    if (hasDpi) {
        try {
            dpi = strToInt(line.value(QStringLiteral("dpi")));
        } catch (const Error& e) {
            return line.usageError(err, e.message());
        }
        if (dpi < kLeastDpi || dpi > kMostDpi)
            return line.usageError(
                err, QStringLiteral("--dpi : résolution de %1 à %2 points par pouce").arg(kLeastDpi).arg(kMostDpi));
    }

    try {
        // only the barcodes are checked: the labels' texts need not be laid out, nor the pictures read
        const BuiltLabelPage page =
            buildLabelPageModel(selectionOptions(line), pageOptions(line), unwrappedLines, BuildScope::Barcodes);
        if (!hasDpi) {
            // one question to the print server: the queue and its resolution together
            const report::PrinterFacts facts = report::printerFacts(printer);
            if (hasPrinter && facts.queue.isEmpty())
                throw Error(QStringLiteral("L'imprimante « %1 » n'existe pas.").arg(printer));
            dpi = facts.dpi;
            if (dpi <= 0) {
                dpi = report::kDefaultPrinterDpi;
                err << QStringLiteral("La résolution de l'imprimante n'est pas connue : %1 points par pouce supposés.")
                           .arg(dpi)
                    << '\n';
            }
        }
        const report::PageReport report = report::checkPage(page.page, dpi);
        writeTable(report, format, out);
        if (!page.result.complete()) {
            err << page.result.message << '\n';
            return 1;
        }
        if (!report.scans()) {
            if (const report::BarcodeReport* worst = report.worst())
                err << worst->reason(report.minimumModuleMm) << '\n';
            return 3;
        }
    } catch (const Error& e) {
        err << e.message() << '\n';
        return 1;
    }
    return 0;
}

} // namespace pelorin::cli
