#pragma once
// The report layouts (internal to the printing module): each reads the hand-over values and draws
// its pages on the composer.

#include "books/core/context.h"
#include "printing/core/composer.h"

#include <QDate>

namespace sora::layouts {

struct Input {
    const HandOver& hand;
    const Seti_r& seti;
    QDate today;
};

void GeneralLedger(PageComposer& pc, const Input& in);
void Slip(PageComposer& pc, const Input& in);
void JournalBook(PageComposer& pc, const Input& in);
void AnnualList(PageComposer& pc, const Input& in);
void AggregationList(PageComposer& pc, const Input& in);
void ListByAccount(PageComposer& pc, const Input& in);
void TrialBalance(PageComposer& pc, const Input& in);
void MonthlyStatement(PageComposer& pc, const Input& in);

// Shared pieces.
// The grid the grid layouts read (element 0 of PrintGrids; an empty grid when there is none).
const ReportGrid& FirstGrid(const HandOver& hand);
// Item n (from 1) of the header items.
QString HeaderItem(const HandOver& hand, int n);
// An organisation line, left-aligned in a box as wide as the text plus 50.
void OrgLine(PageComposer& pc, int x, int y, const QString& text, int h);
// Comma-separated integers.
QVector<int> IntList(const QString& list);
// Sum of a list of integers.
int Sum(const QVector<int>& values);

} // namespace sora::layouts
