/*
 * Merges one prepared report into another by copying its resource tables to the ends of the
 * target's and then copying its pages. Items point into those tables by index, so each copied item
 * is shifted by the size its table had before the merge. The source is left unchanged.
 */
#include "platform/report/prepared.h"

#include <algorithm>

namespace qv::report {

int appendPrepared(PreparedReport& into, const PreparedReport& from)
{
    // These sizes must be read before the inserts below: with 3 box styles already there, an
    // appended item's style 1 becomes 4.
    const int first = into.pageCount();
    const int textBase = int(into.textStyles.size());
    const int boxBase = int(into.boxStyles.size());
    const int imageBase = int(into.images.size());
    const int barcodeBase = int(into.barcodes.size());
    const int polygonBase = int(into.polygons.size());
    const int richBase = int(into.richTexts.size());
    const int runsBase = int(into.richRuns.size());
    // Painters switch fonts by id: the appended run's ids follow the ones there.
    int fontBase = 0;
    // Several styles may share a font id, so the base is the highest id plus one, not the table
    // size: ids 0, 0, 1 give 2.
    for (const TextStyle& t : into.textStyles)
        fontBase = std::max(fontBase, t.fontId + 1);
    into.textStyles.insert(into.textStyles.end(), from.textStyles.begin(), from.textStyles.end());
    for (size_t i = size_t(textBase); i < into.textStyles.size(); ++i)
        into.textStyles[i].fontId += fontBase;
    into.boxStyles.insert(into.boxStyles.end(), from.boxStyles.begin(), from.boxStyles.end());
    into.images.insert(into.images.end(), from.images.begin(), from.images.end());
    into.barcodes.insert(into.barcodes.end(), from.barcodes.begin(), from.barcodes.end());
    into.polygons.insert(into.polygons.end(), from.polygons.begin(), from.polygons.end());
    into.richTexts.insert(into.richTexts.end(), from.richTexts.begin(), from.richTexts.end());
    into.richRuns.insert(into.richRuns.end(), from.richRuns.begin(), from.richRuns.end());

    // An unfinished run may still gain pages, so its total shows as "?".
    const QString total = from.complete ? QString::number(from.pageCount()) : QStringLiteral("?");
    into.pages.reserve(into.pages.size() + from.pages.size());
    for (const PreparedPage& page : from.pages) {
        PreparedPage copy = page;
        for (PreparedItem& it : copy.items) {
            const bool text = it.kind == PreparedItem::Text || it.kind == PreparedItem::Rich;
            // Negative means no style and must stay so.
            if (it.style >= 0)
                it.style += text ? textBase : boxBase;
            if (it.ref >= 0) {
                switch (it.kind) {
                case PreparedItem::Image:
                    it.ref += imageBase;
                    break;
                case PreparedItem::Barcode:
                    it.ref += barcodeBase;
                    break;
                case PreparedItem::Polygon:
                    it.ref += polygonBase;
                    break;
                case PreparedItem::Rich:
                    // ItemRuns decides which of two tables a rich item's ref indexes.
                    it.ref += (it.flags & ItemRuns) ? runsBase : richBase;
                    break;
                default: // a rounded box's ref is its corner, not an index
                    break;
                }
            }
            // The run's own total, not the whole document's.
            if (it.flags & ItemTotalPages) {
                it.text.replace(totalPagesPlaceholder(), total);
                // With the flag cleared, appending this result to another report leaves the total
                // alone.
                it.flags &= quint8(~ItemTotalPages);
            }
        }
        into.pages.push_back(std::move(copy));
    }
    // A target without pages has complete false by default, which would otherwise stick.
    if (first == 0)
        into.complete = from.complete;
    else
        into.complete = into.complete && from.complete;
    return first;
}

} // namespace qv::report
