#include "labels/pagebuild.h"

#include "base/convert.h"
#include "base/error.h"
#include "labels/labelvalues.h"
#include "labels/marks.h"

#include <algorithm>
#include <charconv>

namespace pelorin {

using report::ComponentClass;

QString traceText(const QString& version)
{
    return QStringLiteral("--  Etiquettes de traçabilité Pelorin Version ") + version + QStringLiteral("  --");
}

QString modelText(const QString& reference)
{
    return QStringLiteral("Modéle : ") + reference;
}

QString noticeText()
{
    // sheets of labels are cut to size: any scaling by the print dialog shifts every label
    return QStringLiteral("Imprimer à 100 %");
}

QString unknownComponentMessage()
{
    return QStringLiteral("erreur de composant");
}

namespace {

constexpr double mm(double millimetres)
{
    return millimetres / kMillimetresPerInch;
}

report::Component& pageText(report::Page& page, const QString& name, double top, double left, const QString& text)
{
    report::Component& c = page.create(ComponentClass::Text, name);
    c.top = top;
    c.left = left;
    c.height = mm(5);
    c.width = mm(5); // the text runs past its box
    c.text().text = text;
    return c;
}

} // namespace

bool placeComponent(PlacedComponent rec, const ComponentDescription& component, int labelNumber, report::Page& page,
                    const LabelValues& values)
{
    if (!component.type)
        return false;
    component.type->create(rec, component, labelNumber, page, values);
    return true;
}

PageBuildResult buildPage(report::Page& page, const LabelDescription& description, const SelectionMarks& marks,
                          const LabelValues& values, QStringList* executionReport, BuildScope scope)
{
    const bool everything = scope == BuildScope::Everything;
    if (executionReport)
        executionReport->clear();
    const std::vector<ComponentDescription>& components = description.components();
    const int count = int(components.size());
    const SheetGeometry p = description.format().page();
    if (executionReport)
        executionReport->append(p.Reference);

    // from here on the page is rebuilt from nothing, and whatever stops the build, what was built
    // is kept for the caller to show
    page.clear();
    page.setMinimumModuleMm(p.MinimumModuleMm);
    PageBuildResult result;

    if (marks.marginFrame() && !everything) {
        page.reserveName(ComponentClass::Rectangle, QStringLiteral("Marge"));
    } else if (marks.marginFrame()) {
        report::Component& c = page.create(ComponentClass::Rectangle, QStringLiteral("Marge"));
        c.top = p.MargeHaute;
        c.left = p.MargeGauche;
        c.height = p.Hauteur - (p.MargeHaute + p.MargeBasse);
        c.width = p.Largeur - (p.MargeGauche + p.MargeDroite);
        c.rectangle().borderStyle = report::BorderStyle::DashDot;
        c.rectangle().clearFill = true;
    }
    // the outlines' names can only turn a component's away when it asks for one of them: where none
    // does, a build of the barcodes leaves them out
    const bool outlineNamesMatter =
        everything || std::any_of(components.begin(), components.end(), [](const ComponentDescription& d) {
            return d.Name.text().startsWith(QLatin1StringView("Etq"));
        });
    if (marks.outlines() && outlineNamesMatter) {
        for (int r = 0; r < p.Ligne; ++r)
            for (int c = 0; c < p.Colonne; ++c) {
                char etq[32] = "Etq";
                char* end = std::to_chars(etq + 3, etq + sizeof etq, r).ptr;
                end = std::to_chars(end, etq + sizeof etq, c).ptr;
                const QString name = QString::fromLatin1(etq, end - etq);
                if (!everything) {
                    page.reserveName(ComponentClass::Rectangle, name);
                    continue;
                }
                report::Component& o = page.create(ComponentClass::Rectangle, name);
                o.top = p.MargeHaute + r * p.rowPitch();
                o.left = p.MargeGauche + c * p.columnPitch();
                o.height = p.HauteurEtiquette;
                o.width = p.LargeurEtiquette;
                report::RectangleProps& rect = o.rectangle();
                rect.hRadius = p.EtiquetteHorizontalRadius;
                rect.vRadius = p.EtiquetteVerticalRadius;
                rect.borderStyle = report::BorderStyle::Dot;
                rect.clearFill = true;
            }
    }

    if (everything) {
        pageText(page, QStringLiteral("Trace"), mm(5), mm(70), traceText(values.version()));
        pageText(page, QStringLiteral("Page"), p.Hauteur - mm(10), mm(5), modelText(p.Reference));
        pageText(page, QString::fromLatin1(kNoticeName), p.Hauteur - mm(10), mm(170), noticeText());
    } else {
        for (const QString& name : {QStringLiteral("Trace"), QStringLiteral("Page"), QString::fromLatin1(kNoticeName)})
            page.reserveName(ComponentClass::Text, name);
    }

    // the component each of the description's made on the first label, built in full
    std::vector<const report::Component*> firstBuilt(static_cast<size_t>(count), nullptr);
    const bool mayRunOutOfNames = (qint64(p.Ligne) * p.Colonne + 1) * (count + 1) + 8 > 9999;
    bool firstLabel = true;

    if (count == 0)
        return result;
    for (int r = 0; r < p.Ligne; ++r)
        for (int c = 0; c < p.Colonne; ++c) {
            if (!marks.isMarked(c, r))
                continue;
            const int labelNumber = r * p.Colonne + c + 1;
            const bool inFull = everything || firstLabel;
            firstLabel = false;
            for (int k = 0; k < count; ++k) {
                result.labelNumber = labelNumber;
                result.componentIndex = k;
                try {
                    const ComponentDescription& component = components[size_t(k)];
                    const report::Component* first = firstBuilt[size_t(k)];
                    if (!inFull && first && first->cls != ComponentClass::Barcode) {
                        // past the first label every requested name is taken, so the others give way
                        // to names of their own class, which no barcode's name can meet: only a page
                        // so large that a class may run out of numbers still takes them, for the
                        // full build's error
                        if (mayRunOutOfNames)
                            page.reserveName(first->cls, component.Name.text());
                        continue;
                    }
                    if (!inFull && first) {
                        // a barcode carries the same text on every label (the code, or its own): the
                        // first label's, moved to this one
                        report::Component& copy = page.createCopy(*first, component.Name.text());
                        copy.top = component.Top.inches() + p.MargeHaute + r * p.rowPitch();
                        copy.left = component.Left.inches() + p.MargeGauche + c * p.columnPitch();
                        continue;
                    }
                    const size_t before = page.components().size();
                    PlacedComponent rec;
                    rec.Type = component.Type.text();
                    rec.Name = component.Name.text();
                    const double top = component.Top.inches();
                    const double left = component.Left.inches();
                    const double height = component.Height.inches();
                    const double width = component.Width.inches();
                    rec.Top = top + p.MargeHaute + r * p.rowPitch();
                    rec.Left = left + p.MargeGauche + c * p.columnPitch();
                    rec.Height = height;
                    rec.Width = width;
                    if (!placeComponent(rec, component, labelNumber, page, values)) {
                        result.stop = PageBuildResult::Stop::UnknownType;
                        result.message = unknownComponentMessage();
                        return result;
                    }
                    if (!everything && page.components().size() == before + 1)
                        firstBuilt[size_t(k)] = page.components().back().get();
                    if (executionReport) {
                        *executionReport << QStringLiteral("** Trace composant **")
                                         << QStringLiteral("*   Composant%1  *").arg(k + 1)
                                         << QStringLiteral("*********************")
                                         << QStringLiteral("Type : ") + rec.Type << QStringLiteral("Nom : ") + rec.Name
                                         << QStringLiteral("Haut : ") + shortestDecimal(rec.Top * kMillimetresPerInch)
                                         << QStringLiteral("Gauche : ") +
                                                shortestDecimal(rec.Left * kMillimetresPerInch)
                                         << QStringLiteral("Hauteur : ") + shortestDecimal(rec.Height)
                                         << QStringLiteral("Largeur : ") + shortestDecimal(rec.Width)
                                         << QStringLiteral("Texte : ") + component.text;
                    }
                } catch (const Error& e) {
                    result.stop = PageBuildResult::Stop::Failed;
                    result.message = e.message();
                    return result;
                }
            }
        }
    result.labelNumber = 0;
    result.componentIndex = -1;
    return result;
}

} // namespace pelorin
