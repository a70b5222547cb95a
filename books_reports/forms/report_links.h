#pragma once
// The forms the aggregation and monthly forms open but do not own: the journal book, the general
// ledger, the settlement view, the slip form and the print preview. The main program registers
// them once at start-up; a form whose opener is missing shows its button disabled.

#include <functional>

class QWidget;

namespace sora {

class AppContext;

struct ReportLinks {
    // Opens a form modally over the parent; the form reads its hand-over values.
    std::function<void(QWidget*, AppContext&)> journalBook;
    std::function<void(QWidget*, AppContext&)> ledger;
    std::function<void(QWidget*, AppContext&)> settlement;
    // Opens the slip form on the slip hand-over values (FormMode, SlipOpenNo, SlipCopyNo,
    // SlipOpenDate) and returns whether a slip was saved or deleted (SlipChanged).
    std::function<bool(QWidget*, AppContext&)> slip;
    // Shows the print preview of the print hand-over values (ShowPrintPreview by default).
    std::function<void(QWidget*, AppContext&)> preview;
};

// The registered links (the preview is filled in when none was registered).
const ReportLinks& CurrentReportLinks();
void SetReportLinks(const ReportLinks& links);

} // namespace sora
