#pragma once
// The report layouts (internal to the printing module): each reads the hand-over values and draws
// its pages on the composer.

#include "books/core/context.h"
#include "printing/core/composer.h"
#include "printing/core/pagesource.h"

#include <QDate>

#include <memory>

namespace sora::layouts {

struct Input {
    const HandOver& hand;
    const Seti_r& seti;
    QDate today;
};

// The long layouts, page by page (in keeps referring to the hand-over and settings it names).
std::unique_ptr<PagedLayout> GeneralLedger(const Input& in);
std::unique_ptr<PagedLayout> JournalBook(const Input& in);
std::unique_ptr<PagedLayout> ListByAccount(const Input& in);
void Slip(PageComposer& pc, const Input& in);
void AnnualList(PageComposer& pc, const Input& in);
void AggregationList(PageComposer& pc, const Input& in);
void TrialBalance(PageComposer& pc, const Input& in);
void MonthlyStatement(PageComposer& pc, const Input& in);
// The settlement statements ("決算", FormMode 1 to 5); header items: the date text, the
// fiscal-year line and the title line.
void SettlementStatement(PageComposer& pc, const Input& in);
// The cover page of the settlement report ("表紙"): PrintPeriod (the fiscal period when it is
// unset) in the era form, the title and the organisation lines.
void SettlementCover(PageComposer& pc, const Input& in);
// A date in the era form of the cover: "令和06年04月01日" ("" for no date).
QString EraDateText(int d);
// The settlement documents ("決算", FormMode 6 and 8: the text of PrintRichEdits element 0;
// FormMode 7: the business report, element i of PrintRichEdits and PrintGrids per business).
void DocumentPage(PageComposer& pc, const Input& in);
void BusinessReport(PageComposer& pc, const Input& in);
// The NPO activity statement ("決算", FormMode 9: one or three amount columns) and its notes
// (FormMode 10: per section its text and its table), in layouts_npo2012.cpp.
void Activity2012(PageComposer& pc, const Input& in);
void Notes2012(PageComposer& pc, const Input& in);

// Shared pieces.
// The grid the grid layouts read (element 0 of PrintGrids; an empty grid when there is none).
const ReportGrid& FirstGrid(const HandOver& hand);
// Item n (from 1) of the header items.
QString HeaderItem(const HandOver& hand, int n);
// An organisation line, left-aligned in a box as wide as the text plus 50.
void OrgLine(PageComposer& pc, int x, int y, const QString& text, int h);
// Smallest font height a text is set in to fit its box.
inline constexpr int kMinFontHeight = 15;

// A single-line text in the box (x, y)-(x + w, y + h); a text wider than room (the box's width
// when room < 0) is set smaller (down to kMinFontHeight) on the same base line. False, and
// nothing drawn, when even that is too wide.
bool FitLine(PageComposer& pc, int x, int y, const QString& text, int align, int h, int w,
             int room = -1);
// An amount right-aligned in the box (x, y)-(x + w, y + h) that never reaches left of x = left
// (the column's line and a gap): set smaller when wide, "桁あふれ" when it cannot fit.
void AmountText(PageComposer& pc, int x, int y, const QString& text, int h, int w, int left);
// The text cut to the box width at height h, ending in "…" when shortened.
QString ElideText(const PageComposer& pc, const QString& text, int h, int w);
// A wrapped text in the box (x, y)-(x + w, y + bh), left-aligned. At height h the lines are one
// every h + 10, as DrawTextGo draws them; when they do not all fit the box, the text is set
// smaller with closer lines until it does (down to kMinFontHeight); only beyond that is it cut,
// its last line ending in "…".
void FitText(PageComposer& pc, int x, int y, int w, int bh, int h, const QString& text);
// A cell of two names, left-aligned: a department kind (or account category) above the
// department (or account), the first line at y and the second at y + h + 10, inside a box bh high.
// The second name is always printed whole: set smaller when it is wider than the box, and over
// two lines of a three-line cell when it is still too wide. The first gives way: it is shortened
// with "…".
void NameCell(PageComposer& pc, int x, int y, int w, int h, int bh, const QString& first,
              const QString& second);
// A grid cell of one or two names ("kind\nname"): two names as NameCell, otherwise FitText.
void NamesCell(PageComposer& pc, int x, int y, int w, int h, int bh, const QString& cell);
// "印刷日 " and the date, right-aligned at height 30 ending at x = right, in a box wide enough
// for the widest date (at least 300).
void PrintDate(PageComposer& pc, int right, int y, const QString& text);
// Comma-separated integers.
QVector<int> IntList(const QString& list);
// Sum of a list of integers.
int Sum(const QVector<int>& values);

} // namespace sora::layouts
