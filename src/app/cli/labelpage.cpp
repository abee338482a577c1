#include "app/cli/labelpage.h"

#include "base/convert.h"
#include "base/error.h"
#include "base/paths.h"
#include "base/version.h"
#include "code/labeltexts.h"
#include "config/configfile.h"
#include "labels/description.h"
#include "labels/labelvalues.h"
#include "labels/marks.h"
#include "labels/executedpage.h"

#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>

namespace pelorin::cli {

namespace {

// The width the main window's incremental list leaves to its text (its left panel is 425 pixels
// wide, the list's viewport 385 less its document margins): lines are counted as that list displays
// them, so a long line feeds several labels here as it does from the window.
constexpr qreal kIncrementTextWidth = 377;

QStringList windowLines(const QString& text)
{
    return displayedLines(text, QGuiApplication::font(), kIncrementTextWidth);
}

// The page built on the description's sheet, and executed. A page that stopped on a bad value is not
// printed; one that met an unknown type is.
LabelPage executedPage(const LabelDescription& description, const SelectionMarks& marks, const LabelValues& values)
{
    report::Page page(descriptionPaper(description));
    LabelPage built;
    built.result = buildPage(page, description, marks, values);
    if (built.result.stop == PageBuildResult::Stop::Failed)
        throw Error(built.result.message);
    built.executed = report::execute(page);
    return built;
}

} // namespace

LabelPage buildLabelPage(const SelectionOptions& selection, const PageOptions& options)
{
    BuiltLabelPage model = buildLabelPageModel(selection, options, windowLines);
    LabelPage built;
    built.executed = report::execute(model.page);
    built.result = model.result;
    built.code = model.code;
    built.name = model.name;
    built.printed = model.printed;
    built.config = model.config;
    return built;
}

LabelPage rebuildLabelPage(const journal::PageToReprint& reprinted, ConfigFile& config)
{
    const journal::Entry& first = reprinted.first;
    FixedLabelValues values;
    values.m_version = LireVersion();
    values.m_code = first.code;
    values.m_operatorText = first.operatorText;
    values.m_incrementalLines = reprinted.incrementalLines;
    // the logo of the place the code was printed for, when the configuration still knows it
    SelectionOptions selection;
    selection.manual = first.code;
    if (!first.decoded[5].isEmpty())
        selection.place = first.decoded[5];
    try {
        values.m_logoPath = composeCode(selection, config).logoPath;
    } catch (const Error&) {
    }
    const LabelDescription description = LabelDescription::fromBytes(reprinted.description, first.model);
    SelectionMarks marks;
    marks.rebuild(description);
    const int count = marks.columns() * marks.rows();
    for (int n = 1; n <= count; ++n)
        if (marks.isLabelMarked(n) != reprinted.labels.contains(n))
            marks.toggle((n - 1) % marks.columns(), (n - 1) / marks.columns());

    LabelPage built = executedPage(description, marks, values);
    built.code = first.code;
    built.name = QFileInfo(first.model).completeBaseName();
    return built;
}

} // namespace pelorin::cli
