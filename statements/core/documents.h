#pragma once
// The document pages of the settlement: the confirmation (page 6), the business report with its
// text and project table per department kind (page 7) and the submission letter (page 8). Their
// texts are kept in KessanTable as the RTF of the rich-edit control (RichBinary); the business
// report's project lines keep their typed cells there too. The expenditure of each project line
// is computed from the period's journal, through a work table of the temporary schema.

#include "books/core/context.h"
#include "books/core/richtext.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

// Pages of KessanTable that hold documents.
inline constexpr int kConfirmationPage = 6;
inline constexpr int kBusinessReportPage = 7;
inline constexpr int kSubmissionLetterPage = 8;

// The names the document rows carry in Str1, which are also their sections of "Haset.ini".
inline const QString kConfirmationName = QStringLiteral("確認書");
inline const QString kBusinessReportName = QStringLiteral("事業報告書");
inline const QString kSubmissionLetterName = QStringLiteral("提出書");
// The starting text of the submission letter in the data folder.
inline const QString kSubmissionLetterFile = QStringLiteral("提出書.rtf");

// Creates KessanTable when its file is missing from the data set folder.
void EnsureSettlementTable(AppContext& ctx);

// The font the editor's name and size boxes preselect.
struct DocumentFont {
    QString face = kRichDefaultFace;
    QString size = QStringLiteral("10"); // points, as the size box shows them
    // "name,size" as the confirmation keeps it in Str2; missing items keep their defaults.
    static DocumentFont FromStored(const QString& stored);
    // The section's "フォント名" and "フォントサイズ" of "Haset.ini" (defaults when missing).
    static DocumentFont FromHaset(const AppContext& ctx, const QString& section);
    int halfPoints() const;
};

// A document page as its editor opens it.
struct DocumentText {
    RichText text;
    bool stored = false; // the page's row exists (otherwise the text is the starting text)
    DocumentFont font;
};

// The confirmation: the stored text, or the template in the font of "Haset.ini" [確認書].
DocumentText LoadConfirmation(AppContext& ctx);
// Stores the text and the font boxes' "name,size" (Str2), creating the row when missing.
void SaveConfirmation(AppContext& ctx, const RichText& text, const DocumentFont& font);

// The submission letter: the stored text; without one (or when it is empty) the file
// "提出書.rtf" of the data folder when it exists, else the template.
DocumentText LoadSubmissionLetter(AppContext& ctx);
void SaveSubmissionLetter(AppContext& ctx, const RichText& text);

// One line of a project table: a group of projects sharing a sub-name (sub > 0, dept 0) or one
// project department (sub 0).
struct ProjectLine {
    int kind = 0;
    int sub = 0;
    int dept = 0;
    QString name;      // the sub-name of a group, the department name of a single project
    QStringList cells; // the typed cells of columns 2 to 6 (always five)
    qint64 expenditure = 0;
    // "<kind>,<sub>,<dept>", the line key of the table.
    QString key() const;
};

// The projects of one department kind (the table is there, empty, for a kind without projects).
struct ProjectTable {
    int kind = 0;
    QString kindName;
    QVector<ProjectLine> lines;
    // The stored row heights and column widths (comma lists; empty when never resized).
    QString rowHeights;
    QString columnWidths;
};

struct BusinessReport {
    // One text and one table per department kind, in kind order; texts[i] belongs to tables[i].
    QVector<RichText> texts;
    QVector<ProjectTable> tables;
    bool stored = false; // any row of the page exists
    DocumentFont font;   // "Haset.ini" [事業報告書]
};

// The expenditure of every project line of the period, from the journal: per line the credit
// amounts of the rows whose debit or credit category is 11 to 15 or 17, positive when the debit
// side is such a category and negative (a refund) otherwise; a group line covers every
// department of its kind and sub-name, a single line its department. Rebuilds the work table.
void ComputeProjectExpenditure(AppContext& ctx, QVector<ProjectTable>& tables);

// The page as it opens: the project list (every kind's departments of the sub-group
// "事業収入・事業費", one line per sub-name group or single department), their expenditure,
// the stored texts and cells. Without any stored row the first text is the template.
BusinessReport LoadBusinessReport(AppContext& ctx);
// Stores every text and every line's cells in one transaction; with sizesChanged also each
// table's row heights and column widths. Then writes the font to "Haset.ini" [事業報告書].
void SaveBusinessReport(AppContext& ctx, const BusinessReport& report, bool sizesChanged);

// The stored RTF of a page (6, 8, or 7 with the kind of its text); empty when none is stored.
QByteArray StoredDocumentRtf(AppContext& ctx, int page, int kind);
// The RTF a page shows: the stored bytes as they are, or the starting text written as RTF.
QByteArray DocumentRtf(AppContext& ctx, int page, int kind);
// Stores the RTF bytes of a page as they are (a confirmation also takes its Str2 from the first
// run's face and size). Throws std::invalid_argument for a page without a text.
void StoreDocumentRtf(AppContext& ctx, int page, int kind, const QByteArray& rtf);

// The starting texts, one line each.
QStringList ConfirmationTemplate();
QStringList BusinessReportTemplate();
QStringList SubmissionLetterTemplate();

} // namespace sora
