#include "code/labeltexts.h"

#include <QFont>
#include <QTextLayout>
#include <QTextOption>

// The list's lines as its control wraps them: apart from the file's reading and writing, as it needs
// Qt Gui's text layout.
namespace pelorin {

QStringList displayedLines(const QString& text, const QFont& font, qreal textWidth)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& block : splitLines(text)) {
        QTextLayout layout(block, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(textWidth);
            lines << block.mid(line.textStart(), line.textLength()).left(kMaxLineLength);
        }
        layout.endLayout();
    }
    return lines;
}

} // namespace pelorin
