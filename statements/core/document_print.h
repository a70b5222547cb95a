#pragma once
// Printing the settlement documents: the texts of the confirmation (page 6) and the submission
// letter (page 8), and the business report (page 7: per department kind its text and its project
// table), as the print hand-over values the document layouts read.

#include "books/core/reportgrid.h"
#include "statements/core/documents.h"

namespace sora {

// The business table of one kind as the page shows and the printing reads it: row 0 the
// headers; then per line column 0 its number, 1 the name, 2 to 6 the typed cells, 7 the
// expenditure (whole yen with separators, "0" when none), 8 the line key.
ReportGrid ProjectGrid(const ProjectTable& table);
// The column headers of the business table (a line break where the header takes two lines).
QStringList ProjectGridHeaders();

// Fills the print hand-over values of a document page from what is stored (the starting text
// when nothing is): family "決算", FormMode the page, the texts in PrintRichEdits and, for the
// business report, the tables in PrintGrids (element i of both belongs to kind i; with kind > 0
// only that kind's text and table). Throws std::invalid_argument for a page without a document.
void PrepareDocumentPrint(AppContext& ctx, int page, int kind = 0);

// The same from texts and tables at hand (what a page shows, saved or not).
void SetDocumentPrint(HandOver& hand, int page, const QVector<RichText>& texts,
                      const QVector<ReportGrid>& grids = {});

} // namespace sora
