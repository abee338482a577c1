#pragma once
#include "app/cli/selection.h"
#include "journal/recording.h"
#include "labels/pagebuild.h"
#include "labels/reportpage.h"

#include <QSizeF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The page of labels as the main window builds it before printing, for the commands that draw, print
// or check it: the selections (selection.h) and these page options. The page is built but not
// executed yet: a check of its barcodes needs neither its pictures nor a display.
//
//   [--model FILE.ETQ] [--code CODE] [--operator TEXT] [--memo TEXT] [--increment FILE]
//   [--unmark N,N,...] [--no-margins] [--no-outlines]
namespace pelorin {
class ConfigFile;
class LabelDescription;
} // namespace pelorin

namespace pelorin::cli {

class CommandLine;

struct PageOptions
{
    std::optional<QString> model, code, operatorText, memo, increment, unmark;
    bool noMargins = false, noOutlines = false;
};

void addPageOptions(CommandLine& line);
PageOptions pageOptions(const CommandLine& line);

// The sheet the description is made for (its Largeur and Hauteur); A4 when it does not tell.
QSizeF descriptionPaper(const LabelDescription& description);

// How the incremental list's text is cut into the labels' lines: as the main window's list displays
// it (a long line wraps into several), or one line per line of the file where no label's text is
// drawn (a check of the barcodes).
// (displayedLines and unwrappedLines of code/labeltexts.h)
using IncrementalLines = QStringList (*)(const QString& text);

struct BuiltLabelPage
{
    report::Page page;      // on the description's sheet
    PageBuildResult result; // complete, or stopped after an unknown component type
    QString code;           // the code its barcodes carry
    QString name;           // the description's file name without its extension
    // what the journal records of the page (all but where it went), and the configuration that
    // decodes its code
    journal::PrintedPage printed;
    std::shared_ptr<ConfigFile> config;
};

// Builds the page. Error for a page that cannot be built (a bad value, a missing description or list
// name); a page that met an unknown component type is built up to it, as the window prints it, and
// says so in `result`.
BuiltLabelPage buildLabelPageModel(const SelectionOptions& selection, const PageOptions& page,
                                   IncrementalLines incrementalLines, BuildScope scope = BuildScope::Everything);

} // namespace pelorin::cli
