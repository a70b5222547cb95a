/*
 * Keeps the current page between 1 and the count, or at 0 when there are none. Every move goes
 * through GoTo, which refuses pages outside that range, so Prior on page 1 or Last with no pages
 * changes nothing.
 */
#include "printing/core/pager.h"

#include <algorithm>

namespace sora {

void PreviewPager::SetPageCount(int count) {
    count_ = std::max(count, 0);
    current_ = count_ > 0 ? 1 : 0;
    all_ = true;
}

void PreviewPager::SetFoundPages(int count, bool all) {
    count_ = std::max(count, 0);
    // The current page is clamped rather than reset: 0 becomes 1 once pages appear, and a page
    // beyond a smaller count drops to the new last page.
    current_ = std::clamp(current_, count_ > 0 ? 1 : 0, count_);
    all_ = all;
}

void PreviewPager::First() {
    GoTo(1);
}
void PreviewPager::Prior() {
    GoTo(current_ - 1);
}
void PreviewPager::Next() {
    GoTo(current_ + 1);
}
void PreviewPager::Last() {
    GoTo(count_);
}

bool PreviewPager::GoTo(int p) {
    if (p < 1 || p > count_)
        return false;
    current_ = p;
    return true;
}

QString PreviewPager::indicator() const {
    return QStringLiteral("%1/%2%3").arg(current_).arg(count_).arg(all_ ? QString()
                                                                        : QStringLiteral("…"));
}

} // namespace sora
