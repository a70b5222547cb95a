#pragma once
// The line of the NPO activity statement ("活動計算書") each account of categories 10 to 17 is
// shown on: a section (受取会費 … 法人税等) and a line caption (empty: the account's own name;
// accounts of one section with the same caption share a line), and the mark of an account whose
// donations or grants are restricted in use. Kept in KamokuTable ("KatudoKubun", "KatudoName",
// "SeiyakuChk"); the opening of the books adds the columns to older books and gives every account
// without a line its default one.

#include "books/core/context.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace sora {

class Books;

enum ActivitySection : int {
    kActivityUnmapped = 0, // 未分類
    kActivityDues = 1,     // 受取会費
    kActivityDonations,    // 受取寄附金
    kActivityGrants,       // 受取助成金等
    kActivityBusiness,     // 事業収益
    kActivityOtherIncome,  // その他収益
    kActivityPersonnel,    // 人件費
    kActivityOtherCosts,   // その他経費
    kActivityExtraIncome,  // 経常外収益
    kActivityExtraCosts,   // 経常外費用
    kActivityTransfer,     // 経理区分振替額
    kActivityTaxes,        // 法人税、住民税及び事業税
};
inline constexpr int kActivitySectionCount = 12;

// The names of the sections, by number ("未分類" for 0).
QString ActivitySectionName(int section);
// The number of a section name; -1 when unknown.
int ActivitySectionOf(const QString& name);
// Whether a section is income (its amounts are credits less debits); expenses are the reverse.
bool ActivitySectionIsIncome(int section);

struct ActivityLine {
    int section = kActivityUnmapped;
    QString caption; // empty: the account's name
    bool restricted = false;
    bool operator==(const ActivityLine&) const = default;
};

// The default line of an account of the chart by its category and name (the seed chart's
// accounts each get a sensible one); categories outside 10 to 17 are never on the statement.
ActivityLine DefaultActivityLine(int category, const QString& name);

// The lines of the chart's accounts by Kamokuid. Books without the columns (opened read-only
// before their upgrade) get the default lines.
QHash<int, ActivityLine> LoadActivityLines(AppContext& ctx);
// Stores an account's line and mark. The section must be 0 to 11 and the caption fit 30 bytes;
// std::invalid_argument otherwise.
void SetActivityLine(AppContext& ctx, int account, const ActivityLine& line);

// Adds the columns when missing and gives each live account whose section is not set its
// default line (inside the caller's transaction; nothing written when nothing is missing).
void UpgradeActivityLines(Books& books);

} // namespace sora
