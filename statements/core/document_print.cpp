/*
 * Turns the settlement documents into the print hand-over values. PrepareDocumentPrint loads the
 * page's document, SetDocumentPrint copies the family, page, texts and grids into the hand-over,
 * and ProjectGrid lays a project table out as a header row plus one row per line.
 */
#include "statements/core/document_print.h"

#include "books/core/textutil.h"

#include <stdexcept>

namespace sora {

QStringList ProjectGridHeaders() {
    return {QStringLiteral("No"), QStringLiteral("定款の事業名"), QStringLiteral("事 業 内 容"),
            QStringLiteral("実施日時"), QStringLiteral("実施場所"),
            QStringLiteral("従事者の\n人数"), QStringLiteral("受益対象者の\n範囲人数"),
            // the expenditure is whole yen, so the head says yen
            QStringLiteral("支出額 \n (円) "), QString()};
}

ReportGrid ProjectGrid(const ProjectTable& table) {
    // The grid starts with one header row of nine columns. The nine headers, the last one empty,
    // head the line number, the name, the five cells, the expenditure and the key.
    ReportGrid grid(1, 9);
    const QStringList headers = ProjectGridHeaders();
    for (int c = 0; c < headers.size(); ++c)
        grid.setCell(0, c, headers.at(c));
    int no = 0;
    for (const ProjectLine& line : table.lines) {
        QStringList row{QString::number(++no), line.name};
        // value(c) gives an empty string for a missing cell, so every row still has nine entries.
        for (int c = 0; c < 5; ++c)
            row << line.cells.value(c);
        row << MoneyText(true, line.expenditure) << line.key();
        grid.appendRow(row);
    }
    return grid;
}

void SetDocumentPrint(HandOver& hand, int page, const QVector<RichText>& texts,
                      const QVector<ReportGrid>& grids) {
    hand.ReportFamily = QStringLiteral("決算");
    hand.FormMode = page;
    hand.PrintRichEdits = texts;
    hand.PrintGrids = grids;
}

void PrepareDocumentPrint(AppContext& ctx, int page, int kind) {
    if (page == kConfirmationPage) {
        // The confirmation and the letter pass no grids, so PrintGrids is set to an empty list.
        SetDocumentPrint(ctx.hand, page, {LoadConfirmation(ctx).text});
    } else if (page == kSubmissionLetterPage) {
        SetDocumentPrint(ctx.hand, page, {LoadSubmissionLetter(ctx).text});
    } else if (page == kBusinessReportPage) {
        const BusinessReport report = LoadBusinessReport(ctx);
        QVector<RichText> texts;
        QVector<ReportGrid> grids;
        for (int i = 0; i < report.tables.size(); ++i) {
            // A kind of 0 or less keeps every table. texts.value(i) gives an empty text when there
            // are fewer texts than tables.
            if (kind > 0 && report.tables.at(i).kind != kind)
                continue;
            texts << report.texts.value(i);
            grids << ProjectGrid(report.tables.at(i));
        }
        // This throws only for a kind that matched nothing. With no filter, an empty report prints
        // empty lists.
        if (kind > 0 && grids.isEmpty())
            throw std::invalid_argument("no such department kind");
        SetDocumentPrint(ctx.hand, page, texts, grids);
    } else {
        throw std::invalid_argument("no document on this page");
    }
}

} // namespace sora
