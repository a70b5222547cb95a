#pragma once
// A slip in memory and in the journal. A slip is a number, a date, a kind and up to ten lines;
// each complete line is stored as one journal row that carries one amount on both sides:
//   kind 1 transfer       the line's debit and credit sides as picked;
//   kind 2 cash receipt   debit cash (account 1), credit the line's counter account;
//   kind 3 cash payment   debit the line's counter account, credit cash.
// A slip is written in one transaction, so either every line of it is stored or none.

#include "books/core/caches.h"
#include "books/core/itiranset.h"

#include <QString>
#include <QVector>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace sora {

class AppContext;
struct Kamokudata_Type;
struct BumonData_r;

inline constexpr int kSlipLines = 10;
inline constexpr int kCashAccount = 1;
inline constexpr int kSlipTransfer = 1;
inline constexpr int kSlipCashReceipt = 2;
inline constexpr int kSlipCashPayment = 3;
// Largest number of digits an amount typed into a slip may have.
inline constexpr int kMaxAmountDigits = 13;

using SlipLines = std::array<itiranSet, kSlipLines>;

// "振替", "入金" or "出金"; empty for any other kind.
QString SlipKindName(int kind);
// The name shown on the second line of a department cell when a line has no department.
QString NoDepartmentName();

// Reads an amount typed into an amount cell (ReadTypedAmount with kMaxAmountDigits): digits,
// half-width or full-width, with or without thousands separators (the empty text is 0). Anything
// else (a minus sign, letters, too many digits) gives no value.
std::optional<qint64> ParseAmountInput(const QString& text);

// Clears every field of a line (the id, the marks and the slip kind included).
void ClearLine(itiranSet& line);
// Whether the line is stored when the slip is saved: kind 1 needs a debit and a credit account,
// kinds 2 and 3 a counter account.
bool LineComplete(const itiranSet& line, int kind);

// Cash slips: whether the line's sides hold cash on the side opposite to the slip kind's (a
// stored row of a receipt that credits cash, or of a payment that debits it).
bool CashOnOtherSide(const itiranSet& line, int kind);
// Cash slips: the line's account that is not cash: for kind 2 the credit account, for kind 3
// the debit account, or the other side when cash is on the other side.
int CashCounterAccount(const itiranSet& line, int kind);
// Cash slips: sets the line's debit and credit accounts from its counter account, cash on the
// slip kind's side, or on the other side when the line's signed amount is negative.
void SetCashSides(itiranSet& line, int kind);
// Why a complete line cannot be stored as it stands (a cash slip line whose counter account is
// cash: "現金は選択できません"); empty when it can.
QString LineSidesProblem(const itiranSet& line, int kind);

// Fills the debit and credit category, sub-group and names of a line from the account cache by
// its account ids, and the counter fields for a cash slip (CashCounterAccount). Unknown accounts
// leave their fields empty.
void FillAccountFields(const AppContext& ctx, itiranSet& line, int kind);
// Sets the debit (side 0), credit (side 1) or counter (side 2) account of a line with its
// category, sub-group and names from the cache entry.
void SetLineAccount(itiranSet& line, int side, const Kamokudata_Type& account);
// The same by account id: an account missing from the cache keeps its id and shows no names.
void SetLineAccountId(const AppContext& ctx, itiranSet& line, int side, int id);
// Sets both departments of a line from the cache entry; nullptr sets "no department".
void SetLineDepartment(itiranSet& line, const BumonData_r* dept);
// The cache entry of a department; nullptr when unknown (or id 0). (Accounts: FindAccount of
// books/core/caches.)
const BumonData_r* FindDepartment(const AppContext& ctx, int id);

// Empties all ten lines and returns the number the next new slip gets: one above the highest
// slip number of the journal, trashed slips included (the marker row is ignored).
int NewSlip(AppContext& ctx, SlipLines& lines);
// Fills the lines with the live rows of the slip in line-number order (the first ten) and
// returns the slip's date; 0 when the slip has no live row.
int LoadSlip(AppContext& ctx, SlipLines& lines, int slipNo, int kind);
// Writes all ten lines in one transaction: marked (deleted or cut) stored lines are removed,
// complete lines are updated in place when their row belongs to this slip and inserted
// otherwise, incomplete lines are skipped. Afterwards the inserted lines carry the ids of their
// new rows and the removed lines are cleared, so saving again stores nothing twice. On an error
// nothing is stored, the lines are left as they were and the error reaches the caller.
// `today` (yyyymmdd) is the registration and change date; 0 takes the system date.
// `removedRows` are rows of this slip that no line holds any more (a paste replaced them); they
// are deleted in the same transaction.
void SaveSlip(AppContext& ctx, SlipLines& lines, int slipNo, int kind, int date, int today = 0,
              const QVector<int>& removedRows = {});
// The date of the highest-numbered live slip dated from `from` to `to`; 0 when there is none.
int LastSlipDate(AppContext& ctx, int from, int to);
// Moves every row of the slip to the slip trash. Slip number 0 (rows of no slip) is ignored.
void TrashSlip(AppContext& ctx, int slipNo);
// Sum of the debit amounts of the lines; throws MoneyOverflow instead of wrapping.
qint64 SlipTotal(const SlipLines& lines);
// Kind 1: some line has both a debit and a credit account; kinds 2 and 3: some line has a
// counter account.
bool SlipHasContent(const SlipLines& lines, int kind);

// Stores slips through statements prepared once. SaveSlip uses it for one slip; bulk callers
// (the CSV import, the generator) hold one transaction around many slips and run the category
// repair once; the generator queues its new slips so that many rows go in with one statement.
class SlipWriter {
public:
    // `today` (yyyymmdd; 0 takes the system date): see setToday.
    SlipWriter(AppContext& ctx, int today);
    ~SlipWriter();
    SlipWriter(const SlipWriter&) = delete;
    SlipWriter& operator=(const SlipWriter&) = delete;

    // Writes the lines of one slip (see SaveSlip) and returns, for each line, the id of the row
    // it is stored in after the write (0 for a removed, skipped or empty line). Must run inside
    // a transaction of the caller. A line that cannot be stored as it stands (LineSidesProblem)
    // throws DbError with the reason before anything is written; so does queue().
    std::array<int, kSlipLines> write(int slipNo, int kind, int date, const SlipLines& lines,
                                      const QVector<int>& removedRows = {});

    // Queues the complete lines of a slip that has no stored rows yet, as new rows (marked lines
    // are skipped, ids are ignored), and returns the number of rows queued. Queued rows are
    // written many to a statement, in the order queued, whenever enough of them have gathered
    // and by flush(); write() flushes first. Rows still queued when the writer is destroyed are
    // dropped: a bulk caller flushes before it commits.
    int queue(int slipNo, int kind, int date, const SlipLines& lines);
    void flush();

    // The registration and change date of the rows written or queued from now on (yyyymmdd;
    // 0 takes the system date).
    void setToday(int today);

    // Rows written by one statement at most.
    static constexpr int kBatchRows = 64;

private:
    static void check(int kind, const SlipLines& lines);
    struct Statements;
    struct NewRow;
    // The row a complete line of a slip is stored as.
    NewRow rowOf(int slipNo, int kind, int date, int line, const itiranSet& l) const;
    // Inserts the rows with one statement; they take consecutive ids, the last one returned.
    qint64 insertRows(const NewRow* rows, int count);

    AppContext& ctx_;
    int today_;
    std::unique_ptr<Statements> st_;
    std::vector<NewRow> queued_;
};

} // namespace sora
