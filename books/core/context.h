#pragma once
// The application context: the process-wide state of the books, passed explicitly to every
// routine that needs it. It holds the global settings record, the list of fiscal periods, the
// caches of the chart of accounts and the departments, the hand-over values the forms pass to
// each other, the books session, and the prompter for questions and messages.

#include "books/core/books.h"
#include "books/core/itiranset.h"
#include "books/core/prompter.h"
#include "books/core/reportgrid.h"
#include "books/core/richtext.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

namespace sora {

// Canonical spellings of the files and folders of the data folder. Existing files are found
// without regard to case (FindPath), so "kankyoSet.ini" on disk is the same file.
namespace files {
inline const QString KankyoSet = QStringLiteral("KankyoSet.ini");
inline const QString CkSet = QStringLiteral("CkSet.ini");
inline const QString Haset = QStringLiteral("Haset.ini");
inline const QString SetIni = QStringLiteral("set.ini");
inline const QString GridSize = QStringLiteral("GridSize.dat");
inline const QString FormIni = QStringLiteral("form.ini");
inline const QString KamokuSeed = QStringLiteral("Kamoku.ini");
inline const QString BumonSeed = QStringLiteral("bumon.ini");
inline const QString KankyoTable = QStringLiteral("KankyoTable.dat");
inline const QString DatFolder = QStringLiteral("dat");
inline const QString DicFolder = QStringLiteral("dic");
inline const QString AutoBackupFolder = QStringLiteral("AutoBackUp");
inline const QString DataBakFolder = QStringLiteral("DataBak");
inline const QString VerIni = QStringLiteral("Ver.ini");
inline const QString DatasetIni = QStringLiteral("dataset.ini");
} // namespace files

inline constexpr int kDataVersion = 2082;

// Global settings record.
struct Seti_r {
    int DataVersion = kDataVersion;
    QString ProgramName = QStringLiteral("Soramame");
    QString ProductName = QStringLiteral("ソラマメ会計");
    QString DataSetName;
    int CurrentPeriod = 1;
    int FiscalYear = 1;
    int PeriodStart = 0; // yyyymmdd; 0 = no period registered
    int PeriodEnd = 0;
    int NextPeriodStart = 0;
    bool SimpleEditMode = false;
    bool DataEditable = true;
    bool LatestPeriod = true;
    bool AutoBackupOn = true;
    bool AutoBackupPerDay = false;
    int BackupHistory = 100;
    QString OrgName1;
    QString OrgName2;
};

// One fiscal period of "KankyoSet.ini".
struct KaikiType {
    int FiscalYear = 0;
    QString DataSetName;
    int Start = 0;
    int End = 0;
    bool Updatable = false;
    bool UnifiedBalanceSheet = false;
    bool OpeningEditable = false;
};

// Cache records.
struct KamokuBunType {
    int KamokuBun = 0;
    QString KamokuBunName;
    bool BunTaisyaku = false; // debit-natured category
};

struct Kamokudata_Type {
    int KamokuBun = 0;
    bool BunTaisyaku = false;
    QString KamokuBunName;
    int KamokuSub = 0;
    QString KamokuSubName;
    int Kamokuid = 0;
    QString KamokuName;
    QString Naiyou;
    bool Taisyaku = false; // debit-natured account
    bool HyoujiChk = true;
    bool KoteiChk = false;
    bool TaxChk = false;
    std::array<qint64, 10> KisyuKingaku{}; // opening balances of department kinds 1..10
};

struct BumonSyukeySyuType {
    int BumonSyukeySyu = 0;
    QString BumonSyukeySyuName;
    bool SyunyuChk = false;
    int kubun = 0;
};

struct BumonBunType {
    int BumonBetu = 0;
    QString BumonBunName;
    QString KessanTitol;
    QVector<BumonSyukeySyuType> groups;
};

struct BumonData_r {
    int BumonBetu = 0;
    int BumonSyukeySyu = 0;
    QString BumonSyukeySyuName;
    QString BumonBunName;
    int SubNo = 0;
    QString SubName;
    int Bumonid = 0;
    QString BumonName;
    QString SyoryakuName;
    bool HyojiChk = true;
};

// The record AccountById fills.
struct CurrentAccount {
    int KamokuBun = 0;
    QString KamokuBunName;
    int KamokuSub = 0;
    QString KamokuSubName;
    QString KamokuName;
    bool Taisyaku = false;
    bool HyoujiChk = false;
    bool KoteiChk = false;
};

// The record DepartmentById fills.
struct CurrentDepartment {
    int BumonBetu = 0;
    QString BumonBunName;
    int SubNo = 0;
    QString SubName;
    QString BumonName;
};

struct Caches {
    QVector<KamokuBunType> categories;
    QVector<Kamokudata_Type> accounts;
    QVector<BumonBunType> kinds;
    QVector<BumonData_r> departments;
    CurrentAccount currentAccount;
    CurrentDepartment currentDepartment;
    // OpeningDifference[n] for department kinds n = 1..10; index 0 is unused.
    std::array<qint64, 11> OpeningDifference{};
};

// Date range of the period last chosen in a report form.
struct DateRange {
    int from = 0;
    int to = 0;
};

// Hand-over values: the caller sets them, opens a form, and reads what the form left there.
struct HandOver {
    int FormMode = 0;
    QString HandOverText;
    int SlipOpenNo = 0;
    int SlipCopyNo = 0;
    int SlipOpenDate = 0;
    bool SlipChanged = false;
    int LedgerAccountBun = 1;
    int LedgerAccountId = 1;
    bool LedgerPeriodFixed = false;
    QString MonthlyViewTitle;
    bool MonthlyTitleChanged = false;
    bool MonthlyPrintRequest = false;
    QString ReportFamily;
    QVector<ReportGrid> PrintGrids;
    DateRange PrintPeriod;
    int SelectedDeptKind = 0;
    // The rich texts of the document pages to print (decoded from their stored RTF).
    QVector<RichText> PrintRichEdits;
    QVector<itiranSet> LedgerPrintLines;
    QStringList LedgerPrintTotals; // debit total, credit total, closing balance
    qint64 LedgerPrintOpening = 0;
    QVector<itiranSet> SlipPrintLines;
    // Lines cut or copied in the slip form or the general ledger, alive for the whole run.
    QVector<itiranSet> LedgerClipboard;
    int TidyUpMode = 0;
    int OpenedFromMenu = 0;
    // The settlement view and its pages: whether a page holds edits not saved yet (the view then
    // keeps its page and asks before closing), and the year text the budget page sets for the
    // printed header (empty: the fiscal year).
    bool SettlementUnsaved = false;
    QString SettlementYearText;
};

class AppContext {
public:
    explicit AppContext(const QString& appDir, Prompter* prompter = nullptr);

    // The data folder, with a trailing '/'.
    const QString& appDir() const { return appDir_; }
    // The path of a file or folder of the data folder, found without regard to case.
    QString path(const QString& name) const;
    // The data set folder of the current period: appDir/dat/<DataSetName> (appDir/dat when the
    // name is empty).
    QString datasetDir() const;
    QString dicDir() const;

    Prompter& prompter() { return *prompter_; }
    void setPrompter(Prompter* p);

    Seti_r Seti;
    QVector<KaikiType> Periods;
    Caches cache;
    HandOver hand;
    Books books;

private:
    QString appDir_;
    Prompter* prompter_ = nullptr;
    ScriptedPrompter fallback_;
};

// A data set name is one plain folder name below "dat": no separators, no "." or "..", no
// control characters. Names read from settings files are checked before they become paths.
bool IsSafeDataSetName(const QString& name);

} // namespace sora
