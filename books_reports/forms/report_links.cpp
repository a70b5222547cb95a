/*
 * Keeps the registered report openers in one process-wide instance.
 */
#include "books_reports/forms/report_links.h"

#include "printing/forms/printpreview.h"

namespace sora {

namespace {

ReportLinks& links() {
    static ReportLinks l;
    return l;
}

} // namespace

const ReportLinks& CurrentReportLinks() {
    ReportLinks& l = links();
    // A missing preview is filled in on first use with ShowPrintPreview.
    if (!l.preview)
        l.preview = [](QWidget* parent, AppContext& ctx) { ShowPrintPreview(parent, ctx); };
    return l;
}

void SetReportLinks(const ReportLinks& l) {
    links() = l;
}

} // namespace sora
