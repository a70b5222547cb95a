#pragma once
// The two trash bins of the journal as window-free models.
//   Slip trash: whole slips (rows with a slip number and DelChk set), listed once per slip with
//   the lines of the selected slip; restore, delete for good, empty.
//   Ledger-row trash: single ledger rows (slip number 0, DelChk set) of a date range; restore,
//   delete for good, empty.
// Selections are ranges of list rows counted from 1. Questions go through ctx.prompter(); the
// callers learn about changes through ctx.hand.HandOverText. Cell texts of two lines use "\n".

#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

class AppContext;

// One slip of the slip trash.
struct TrashedSlip {
    int slipNo = 0;
    int date = 0;
    int kind = 0;
    QStringList cells; // "No", "日付", "伝票No", "伝票種類"
};

// The lines of one slip as the line grid shows them.
struct TrashedSlipLines {
    QVector<QStringList> rows; // each: "部門1", "借方金額", "借方科目", "摘  要", "部門2",
                               // "貸方科目", "貸方金額"
    QStringList footer; // the totals under "借方金額" and "貸方金額"
};

// What both trash bins share: the selected list rows (from 1), the three commands (each asks,
// acts on Yes and rebuilds the list) and whether the window is to close.
class TrashModel {
public:
    virtual ~TrashModel() = default;

    void setSelection(int first, int last);
    int firstSelected() const { return first_; }
    int lastSelected() const { return last_; }

    virtual void restoreSelected() = 0;
    virtual void deleteSelected() = 0;
    virtual void emptyTrash() = 0;
    // The window closes itself when an action left the list empty and after emptying.
    bool closed() const { return closed_; }

protected:
    explicit TrashModel(AppContext& ctx) : ctx_(ctx) {}

    AppContext& ctx_;
    int first_ = 1;
    int last_ = 1;
    bool closed_ = false;
};

class SlipTrashModel : public TrashModel {
public:
    static QStringList ListCaptions();
    static QVector<int> ListWidths();
    static QStringList LineCaptions();
    static QVector<int> LineWidths();

    // Lists the trashed slips and selects row 1.
    explicit SlipTrashModel(AppContext& ctx);

    // Rebuilds the list; false when the trash holds no slip.
    bool reload();
    const QVector<TrashedSlip>& slips() const { return slips_; }
    // The lines of the slip in list row `row` (from 1); empty when there is none.
    TrashedSlipLines linesOfRow(int row) const;

    // "データを戻す" / "データを元に戻す": asks, restores the selected slips on Yes, leaves
    // "元に戻す" for the caller whatever the answer, rebuilds the list.
    void restoreSelected() override;
    // "データを削除する" / "データを削除": asks, deletes the selected slips for good on Yes, leaves
    // "削除", rebuilds.
    void deleteSelected() override;
    // "ゴミ箱を空にする": asks; on Yes deletes every trashed slip, leaves "空にする" and closes.
    void emptyTrash() override;

private:
    void afterAction();
    QVector<int> selectedSlipNumbers() const;

    QVector<TrashedSlip> slips_;
};

// One row of the ledger-row trash.
struct TrashedRow {
    int id = 0;
    int date = 0;
    QStringList
        cells; // "id", "日付", "借方金額", "部門", "借方科目", "摘要", "貸方科目", "貸方金額"
};

class RowTrashModel : public TrashModel {
public:
    static QStringList Captions();
    static QVector<int> Widths();

    // Reads the date range "from,to" (yyyymmdd) from ctx.hand.HandOverText, clears it, lists the
    // trashed ledger rows of the range and selects row 1.
    explicit RowTrashModel(AppContext& ctx);

    // "ごみ箱 期間2024年04月01日～2024年06月30日"
    QString caption() const;
    int from() const { return from_; }
    int to() const { return to_; }

    bool reload();
    const QVector<TrashedRow>& rows() const { return rows_; }

    // Ask, act on Yes, rebuild the list. The ledger is told ("変更") whenever rows were restored
    // or deleted, and the window closes when the list is left empty.
    void restoreSelected() override;
    void deleteSelected() override;
    // Asks; on Yes deletes every trashed ledger row (of every date), leaves "変更" and closes.
    void emptyTrash() override;

private:
    void afterAction(bool changed);
    QVector<int> selectedIds() const;

    int from_ = 0;
    int to_ = 0;
    QVector<TrashedRow> rows_;
};

} // namespace sora
