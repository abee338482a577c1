#pragma once
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>
#include <vector>

#include "labels/executedcomponent.h"
#include "labels/reportpage.h"

// The executed page: a page with its bitmaps read and its barcodes encoded, the one input of every
// renderer (screen, printer, PDF, PNG), so that what is previewed, printed and exported can never
// differ.
namespace pelorin::report {

// A bitmap of the page, read once and scaled once per size it is painted at.
class PageImage
{
public:
    explicit PageImage(QImage image) : m_image(std::move(image)) {}
    const QImage& image() const { return m_image; }
    // The image scaled to exactly `size` device pixels (smooth), kept for the next paint.
    const QImage& scaled(QSize size) const;

private:
    QImage m_image;
    mutable std::vector<QImage> m_scaled; // a few sizes at most: one per zoom or resolution in use
};

// What paintPage draws. Keeps per-page caches (scaled bitmaps), so paint the same ExecutedPage again
// rather than executing the page at every paint.
class ExecutedPage
{
public:
    ExecutedPage() = default;
    ExecutedPage(ExecutedPage&&) = default;
    ExecutedPage& operator=(ExecutedPage&&) = default;

    QSizeF paperInches() const { return m_paper; }
    // The narrowest barcode module the page allows, mm (Page::minimumModuleMm).
    double minimumModuleMm() const { return m_minimumModuleMm; }
    const std::vector<ExecutedComponent>& components() const { return m_components; }
    const std::vector<std::unique_ptr<PageImage>>& images() const { return m_images; }
    bool isEmpty() const { return m_components.empty(); }

    // Two pages are equal when they draw the same: the same paper, the same components in the same
    // order and the same pixels in their bitmaps.
    bool operator==(const ExecutedPage& other) const;

private:
    friend ExecutedPage execute(const Page& page);

    QSizeF m_paper = Page().paperInches();
    double m_minimumModuleMm = Page().minimumModuleMm();
    std::vector<ExecutedComponent> m_components;
    std::vector<std::unique_ptr<PageImage>> m_images;
};

// Executes a page: every bitmap file is read now (a missing or unreadable file leaves its image
// empty, and a file named by several components is read once) and every barcode is encoded now. The
// components keep their creation order (the order of painting). Values a description can give but
// no device can draw are brought within reach: an unusable paper size is A4, a length that is not a
// finite number is 0, a border width lies between 0 and kMostBorderWidth.
ExecutedPage execute(const Page& page);
std::shared_ptr<const ExecutedPage> executeShared(const Page& page);

} // namespace pelorin::report
