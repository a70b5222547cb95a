#pragma once
// The notes to the NPO statements ("計算書類の注記"):
//   1 重要な会計方針 (typed; a template until stored),
//   2 事業別損益の状況 (computed: the ordinary income by section and the costs by line of each
//     project department, the projects' total, the costs common to none of them, the management
//     departments and the total),
//   3 使途等が制約された寄付金等の内訳 (one row per account marked restricted: typed content and
//     remark; a balance-sheet account moves by its own balances, an activity account adds the
//     year's amount to a typed opening balance and takes away a typed decrease),
//   4 固定資産の増減内訳 (the accounts of categories 4 and 5),
//   5 借入金の増減内訳 (the accounts of categories 6 to 8 named "…借入金…"),
//   6 役員及びその近親者との取引の内容 (typed).
// Sections 4 and 5 are checked against the balance sheet's balances and section 2 against the
// activity statement; a difference is listed under its section. The typed parts are kept in
// KessanTable, page 10.

#include "books/core/context.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace sora {

inline constexpr int kNotesPage = 10;

struct NoteRow {
    QString caption;
    QVector<std::optional<qint64>> amounts;
    QString remark;
    bool total = false; // a sum row (ruled above)
};

struct NoteSection {
    int number = 0;
    QString title;
    QStringList text;    // paragraphs above the table
    QStringList headers; // the table's column captions (none: no table)
    QVector<NoteRow> rows;
    QStringList differences; // failed cross-checks, one text each
};

// One typed row of note 3.
struct RestrictedEntry {
    int account = 0;
    QString content;     // 60 bytes at most
    QString remark;      // 30 bytes at most
    qint64 opening = 0;  // activity accounts only
    qint64 decrease = 0; // activity accounts only
};

struct NotesTyped {
    QString policies;
    QString officers;
    QVector<RestrictedEntry> restricted; // stored rows (accounts no longer marked are kept)
    bool stored = false;
};

// The template of note 1.
QString AccountingPoliciesTemplate();
// The typed parts as stored (note 1: the template when none is stored).
NotesTyped LoadNotesTyped(AppContext& ctx);
// Stores the typed parts in one transaction. std::invalid_argument when a text is too long.
void SaveNotesTyped(AppContext& ctx, const NotesTyped& typed);

// The six sections of the current fiscal period.
QVector<NoteSection> Notes2012(AppContext& ctx);

// One CSV line per text paragraph, table header and row: section number, kind ("text",
// "header", "row", "total", "difference"), caption, then the cells (amounts as plain integers).
QStringList NotesCsvLines(const QVector<NoteSection>& notes);
// The notes as tab-separated text lines.
QStringList NotesTextLines(const QVector<NoteSection>& notes);

// Fills the print hand-over values (family "決算", FormMode kNotesPage): per section element i
// of PrintRichEdits holds its title and text and element i of PrintGrids its table (row 0 the
// column captions, a sum row underlined "t", a failed check a row of its caption alone); the
// header items as for the activity statement.
void PrepareNotes2012Print(AppContext& ctx, const QString& dateText,
                           const QString& yearText = QString());

} // namespace sora
