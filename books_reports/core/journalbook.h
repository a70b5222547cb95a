#pragma once
// The journal book "仕訳日記帳" as a window-free model: every live journal row of one fiscal
// month in date and slip-number order, one grid row each, with runs of equal dates and of equal
// slip numbers merged into single cells and the slip kind drawn in the last column. It opens,
// copies and creates slips through the slip opener, and turns ticked ledger rows (journal rows
// of no slip) of one date into one new transfer slip. Questions go through ctx.prompter().
//
// Grid rows: 0 the caption row, 1 … the journal rows (at least one, empty when the month has
// none). Columns: 0 date, 1 slip number, 2 department, 3 debit account, 4 credit account,
// 5 description, 6 amount, 7 slip kind or tick. Cells of two lines use "\n".
//
// A month can hold tens of thousands of rows, so the model keeps one small record per row and
// makes a cell's text when it is asked for; the names of accounts and departments are taken
// from the caches when the rows are loaded.

#include "books/core/period.h"
#include "books/core/reportgrid.h"
#include "books_reports/core/slipopener.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

class AppContext;

// The record kept for each grid row.
struct JournalBookRow {
    bool filled = false; // a row with both accounts; the others stay empty and have no record
    bool ticked = false;
    int id = 0; // id_No
    int DenNo = 0;
    int FurikaeBetu = 0;
    int Hizuke = 0;
    int Bumonid = 0;
    int Kariid = 0;
    int Kasiid = 0;
    qint64 Kingaku = 0; // Kari_KingakuC
    QString Tekiyou;
};

// The two lines and colour of the slip-kind mark of column 7.
struct JournalKindMark {
    enum class Colour { Black, GreyText, Blue, Red };
    QString first;
    QString second;
    Colour colour = Colour::Black;
};
// 0 "直接"/"入力" black, 1 "振替"/"伝票" grey, 2 "入金"/"伝票" blue, 3 "出金"/"伝票" red; an
// unknown kind gives empty texts.
JournalKindMark KindMarkOf(int furikaeBetu);

class JournalBookModel {
public:
    static constexpr int kColumns = 8;
    static constexpr int kMaxTicks = 10; // a slip holds at most ten lines

    explicit JournalBookModel(AppContext& ctx);

    // Builds the period bar (今期 and 来期; 来期 only while the newest period is the current one)
    // on 今期, month 1, and loads.
    void open();
    // The same, loading the given period kind (今期 or 来期) and month at once; a kind or month
    // the bar does not offer keeps 今期 or month 1.
    void open(PeriodKind kind, int month);
    void setSlipOpener(SlipOpener opener) { slipOpener_ = std::move(opener); }

    // --- window ---
    QString caption() const; // "仕訳日記帳 今期 2024年04月01日～2024年04月30日"
    const PeriodBarModel& periodBar() const { return bar_; }
    // Refused while ticks wait to be saved ("編集中です期間の変更ができません" /
    // "編集中です月の変更ができません").
    bool selectPeriod(PeriodKind kind);
    bool selectMonth(int n);
    DateRange range() const { return bar_.range(); }
    // The "伝票" menu is shown only while the fiscal set may be changed.
    bool slipMenuVisible() const;

    // --- loading and the grid ---
    void reload();
    int loadedCount() const { return loaded_; }
    static QStringList
    ColumnKeys(); // "hizuke,denno,bumon,karikata,kasikata,tekiyo,kingaku,furikae"
    static QStringList ColumnCaptions(); // "日付,伝No,部門,借方科目,貸方科目,摘要,金額,振替"
    int rowCount() const { return static_cast<int>(records_.size()); }
    // The text of a cell; "" outside the grid.
    QString cellText(int row, int column) const;
    const JournalBookRow& record(int row) const;
    // The two-line texts of a department, an account (kind name "\n" name) as loaded; "" for
    // none.
    QString departmentText(int id) const;
    QString accountText(int id) const;
    // Runs of equal text in column 0 and, separately, in column 1 (row spans of the data rows).
    const QVector<ReportGrid::Span>& merges() const { return merges_; }
    // The grid as printed: the cells, with the slip-kind text ("振替\n伝票" …) in column 7.
    // Made on first use after each load.
    const ReportGrid& grid() const;
    int currentRow() const { return curRow_; }
    void setCurrentRow(int row) { curRow_ = row; }

    // --- slip commands ---
    bool slipCommandsAvailable() const;
    // "新規振替伝票" / "新規伝票発行" are enabled outside conversion mode.
    bool newSlipEnabled() const;
    // "伝票閲覧" / "伝票複写" are enabled outside conversion mode on a row with a slip number.
    bool viewEnabled(int row) const;
    // The grid's pop-up menu opens by itself only outside conversion mode on a slip row.
    bool popupOpens(int row) const { return viewEnabled(row); }
    bool openNewSlip();
    bool viewSlip(int row);
    bool copySlip(int row);
    // Double click: opens a slip row like "伝票閲覧".
    bool doubleClick(int row);

    // --- conversion of ledger rows into a transfer slip ---
    // "直接入力のデータを振替伝票にする" is enabled when rows were loaded and not in conversion
    // mode.
    bool conversionCommandEnabled() const;
    void startConversion();
    bool inConversion() const { return conversion_; }
    // A click in conversion mode toggles the tick of a ledger row. Refusals: another date than
    // the ticked rows ("違う日付は選択できません", tested first), a slip row
    // ("伝票Noがない行を選択してください"), an eleventh tick. Returns whether the tick changed.
    bool toggleTick(int row);
    int tickCount() const { return ticks_; }
    bool saveVisible() const { return tickCount() > 0; }
    bool printEnabled() const { return tickCount() == 0; }
    // "保存": asks, then gives every ticked row one new slip number and slip kind 1; reloads.
    bool saveConversion();
    // "編集キャンセル": with ticks asks "編集を破棄しますか".
    bool cancelConversion();
    // Closing the form: while ticks wait, asks "編集をキャンセルしますか"; No keeps it open.
    bool canClose();

    // Column widths of "GridSize.dat" (grid "siwakeniki"); a width larger than the grid width
    // less 20 is reduced by 20. Empty when none are stored.
    QVector<int> columnWidths(int gridWidth = 0) const;
    void saveColumnWidths(const QVector<int>& widths);

private:
    bool refuseWhileEditing(const QString& message);
    bool openSlip(int kind, int slipNo, int copyNo, int date);
    void buildBar();

    AppContext& ctx_;
    SlipOpener slipOpener_;
    PeriodBarModel bar_;
    QVector<JournalBookRow> records_; // per grid row (index 0 = caption row)
    QVector<ReportGrid::Span> merges_;
    // Two-line cell texts by id, taken from the caches at loading.
    QHash<int, QString> accountTexts_;
    QHash<int, QString> departmentTexts_;
    mutable ReportGrid grid_;
    mutable bool gridMade_ = false;
    int loaded_ = 0;
    int ticks_ = 0;
    int curRow_ = 1;
    bool conversion_ = false;
};

// Fills the print hand-over values of the journal book as its print command does: PrintGrids
// holds the grid, HandOverText the period ("2024年04月01日～2024年04月30日"), ReportFamily
// "仕訳日記帳", PrintPeriod the month.
void PrepareJournalPrint(AppContext& ctx, const JournalBookModel& model);

} // namespace sora
