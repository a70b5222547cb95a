#pragma once
// The fiscal-year renewal and its cancel.
//
// A renewal carries the books of the current (latest) period n into a new data set: the data set
// folder is copied under a new name, the closing balances of the balance-sheet accounts become
// the opening balances of the new period (per department kind, or in kind 1 with balances
// unified), the net-property and carried-over accounts get recomputed opening balances, the old
// period's journal rows are removed from the copy (rows dated after the old end stay), period n
// is closed (更新=不可, 期首金額更新=不可) and period n+1 is appended to "KankyoSet.ini" and made
// current. The old data set is never written.
//
// Both operations either complete or leave the books and the settings exactly as they were. The
// new data set is built in a hidden folder beside its place ("dat/.new-<name>"), checked with
// SQLite's integrity check of every table file and moved into place with one rename; the
// settings are written last, with one safe replacement of the file. A failure at any step undoes
// the steps before it (the folder goes, the settings file gets its old bytes back) and reopens
// the books of the period that was current.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

namespace sora {

class AppContext;
struct Kamokudata_Type;
struct Seti_r;

// The proposal for the new data name: a name of exactly four digits, above 2000 and below the
// current calendar year + 2, gives that number + 1; any other name gives an empty text.
QString ProposedRenewalName(const QString& dataSetName, const QDate& today);

// The page's memo: the current period and the period a renewal makes, dates as "2024年04月01日".
QString RenewalMemoText(const Seti_r& seti);

// Whether the cancel of a renewal is offered: today is before the period's end and within the
// first two calendar months of the period (counting the month of its start).
bool RenewalCancelOffered(const Seti_r& seti, const QDate& today);

// One opening balance per department kind.
using KindAmounts = std::array<qint64, 10>;

// Closing totals of one account and department kind in the period: the debit and credit sums.
struct PeriodMovement {
    int account = 0;
    int kind = 1; // department kind 1 … 10 (0 or none counts as 1)
    qint64 debit = 0;
    qint64 credit = 0;
};

// The new opening balances of the accounts (in list order: category, sub-group, id): every
// account of categories 1 to 10 gets its old opening balance plus the period's movements of
// categories 1 to 9 in its natural direction (by kind, or all in kind 1 with `unified`); the
// net-property accounts (category 9) get assets minus liabilities, the carried-over accounts
// (category 18) their own old balances plus assets minus liabilities and net property. Accounts
// of other categories are left out of the result. Sums beyond 64-bit yen throw MoneyOverflow.
struct NewOpening {
    int account = 0;
    KindAmounts amounts{};
};
QVector<NewOpening> CarriedForwardOpenings(const QVector<Kamokudata_Type>& accounts,
                                           const QVector<PeriodMovement>& movements, bool unified);

// What a renewal will do, decided by PrepareRenewal after its checks and questions.
struct RenewalPlan {
    QString newName;
    int oldPeriod = 0;
    int newPeriod = 0;
    int newStart = 0;
    int newEnd = 0;
    int newFiscalYear = 0;
    bool unified = false;
};

// Progress of the long steps: a share of the whole work (0 … 100) and what is being done.
using RenewalProgress = std::function<void(int percent, const QString& what)>;

// The checks and questions of a renewal, through ctx.prompter(): the balance of the opening
// balances of every department kind, the new name (empty, not usable as a folder name, already
// there), the question "年次更新を実行しますか" and, before the period's first anniversary,
// "期間途中ですが年次更新してもいいですか". Also refused: read-only books, a period that is
// not the latest, and a period list that is full. Nothing is changed. Returns the plan, or
// nothing when refused or answered No.
std::optional<RenewalPlan> PrepareRenewal(AppContext& ctx, const QString& newName,
                                          const QDate& today);

// Carries out a prepared renewal without asking anything (so it may run off the window's
// thread while the window waits). On success ctx holds the new period with its books open and
// its caches loaded. On failure it throws the error after restoring the data folder, the
// settings file and ctx, and reopening the books that were open.
void CarryOutRenewal(AppContext& ctx, const RenewalPlan& plan,
                     const RenewalProgress& progress = {});

// The message shown when a renewal is complete.
QString RenewalDoneMessage(const RenewalPlan& plan);

// PrepareRenewal, CarryOutRenewal and the closing message. Returns false when refused.
bool RenewFiscalYear(AppContext& ctx, const QString& newName, const QDate& today,
                     const RenewalProgress& progress = {});

// The cancel of a renewal: checks (offered today, a renewed period that is the latest, the
// previous period's data set there) and the question whether to cancel; then the current
// period's data set folder is moved to "DataBak/<name>/<stamp>/dat" (nothing is deleted), its
// section is removed from "KankyoSet.ini" and 会期 goes back to the previous period, whose books
// are opened. All or nothing, as the renewal. Returns false when refused or answered No; on
// success the closing message has been shown. `movedTo` receives the folder the cancelled data
// set now lies in.
bool CancelRenewal(AppContext& ctx, const QDate& today, QString* movedTo = nullptr);

// The steps of the renewal and of the cancel, for making one fail on purpose: the hook is called
// with the step's name after the step has done its work, and an exception it throws fails the
// renewal there. Steps: "copy", "carry-forward", "remove-old", "check", "place", "settings",
// "reopen" (the cancel: "place", "settings", "reopen"). An empty function (the default) does
// nothing.
using RenewalFault = std::function<void(const QString& step)>;
void SetRenewalFault(RenewalFault fault);

} // namespace sora
