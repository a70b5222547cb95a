#pragma once
// The department structure of the current data set as the settings page edits it: the rows of
// the department grid (kinds, classes, sub-groups, departments), the commands its pop-up menu
// offers for a cell, and the operations behind them. Every operation checks what it must, asks
// and refuses through ctx.prompter(), writes in one transaction with bound values and reloads
// the caches of kinds, departments (and accounts, when opening balances moved) afterwards.

#include "settings/core/gridspan.h"
#include <QString>
#include <QStringList>
#include <QVector>

namespace sora {

class AppContext;

// Columns of the department grid.
namespace deptcol {
enum : int {
    Kind = 0,       // kind name
    Class = 1,      // class name
    SubGroup = 2,   // sub-group name; without a sub-group the department name over columns 2-3
    Department = 3, // department name (with a sub-group)
    Short = 4,      // short name
    Title = 5,      // settlement title of the kind, on its first row
    Shown = 6,      // check box
    KindNo = 7,
    SubNo = 8,
    Id = 9,
    KindFirst = 10, // kind number on the kind's first row only
    ClassNo = 11,
    Count = 12,
};
} // namespace deptcol

// The header texts and column widths of the grid (a width of 0 hides the column).
QStringList DepartmentGridHeaders();
QVector<int> DepartmentGridWidths();

// Longest kind, class, sub-group, department or short name, in characters.
inline constexpr int kDepartmentNameChars = 30;
// Opening balances are kept for ten kinds at most.
inline constexpr int kMaxDepartmentKinds = 10;

struct DepartmentGridRow {
    QStringList cells; // deptcol::Count texts (column 6 empty: see shown)
    bool shown = false;
    int kind = 0;
    int classNo = 0; // 0 on the row of a kind without departments
    int subNo = 0;
    int id = 0; // 0 on the row of a kind without departments
    bool kindFirst = false;
    bool hasSubGroup() const { return subNo > 0; }
};

struct DepartmentGrid {
    QVector<DepartmentGridRow> rows;
    QVector<GridSpan> spans;
};

// The grid from the caches: a row per department in cache order (a kind without departments
// keeps one row of its own). Merged: runs of one kind in column 0, of one class in column 1,
// runs of one sub-group in column 2, and columns 2-3 of a department without sub-group.
DepartmentGrid BuildDepartmentGrid(const AppContext& ctx);

// The commands of the pop-up menu; the values are the menu entries' tags.
enum class DepartmentCommand {
    AddKind = 0,
    RenameKind = 1,
    AddSubGroup = 2,   // a new sub-group with its first department
    AddDepartment = 3, // a department without sub-group
    RenameSubGroup = 4,
    AddToSubGroup = 5,
    Rename = 6, // department name or short name, by column
    Delete = 7,
    SettlementTitle = 8,
    DeleteKind = 9,
};

struct DepartmentMenuEntry {
    DepartmentCommand command;
    QString caption;
};

// What the input dialog asks for a command: its comma list of labels, the initial text, and
// whether it adds (or corrects).
struct DepartmentInput {
    QString labels;
    QString text;
    bool addMode = true;
};

// The editing operations of the page over the caches of ctx.
class DepartmentsEditor {
public:
    explicit DepartmentsEditor(AppContext& ctx);

    // Nothing is edited while the period may not be changed or the books are read-only.
    bool editable() const;

    const DepartmentGrid& grid() const { return grid_; }
    // Builds the grid again from the caches.
    void rebuild();

    // The entries offered for a cell (none while not editable), captions made from the headers.
    QVector<DepartmentMenuEntry> menuEntries(int row, int column) const;
    // The labels and initial text a command asks for on a cell; commands without input (delete)
    // give empty labels.
    DepartmentInput inputFor(DepartmentCommand command, int row, int column) const;
    // Runs a command on a cell with the text the input dialog gave back (values joined by ",";
    // empty: nothing is done). False when nothing changed (refused, declined, empty).
    bool run(DepartmentCommand command, int row, int column, const QString& result);
    // Toggles the check box "表示" of a row.
    bool toggleShown(int row);

private:
    AppContext& ctx_;
    DepartmentGrid grid_;
};

// The operations by number, for the page and the command line. Each returns false when it was
// refused or declined (the reason went through the prompter).
bool AddKind(AppContext& ctx, const QString& name, const QString& title);
bool RenameKind(AppContext& ctx, int kind, const QString& name);
bool SetKindTitle(AppContext& ctx, int kind, const QString& title);
// Deletes a kind whose departments no journal row uses, after the question. Later kinds move
// down by one together with their opening-balance columns.
bool DeleteKind(AppContext& ctx, int kind);

// How AddDepartment places the new department.
inline constexpr int kNewSubGroup = -1;
// Adds a department to class classNo of a kind: subNo 0 without sub-group, kNewSubGroup in a new
// sub-group named subGroupName, otherwise into that sub-group. Gives the new id, 0 when refused.
int AddDepartment(AppContext& ctx, int kind, int classNo, int subNo, const QString& subGroupName,
                  const QString& name, const QString& shortName);
bool RenameSubGroup(AppContext& ctx, int subNo, const QString& name);
bool RenameDepartment(AppContext& ctx, int id, const QString& name);
bool SetDepartmentShortName(AppContext& ctx, int id, const QString& shortName);
bool SetDepartmentShown(AppContext& ctx, int id, bool shown);
// Deletes a department no live journal row uses and that is not the last of its class; trashed
// rows that use it are removed with it after the question.
bool DeleteDepartment(AppContext& ctx, int id);

// The department structure as rows for a listing: kind, kind name, class, class name, group,
// group name, id, name, short name, shown ("1"/"0"); a kind without departments has one row with
// empty department columns. With header the first row holds the column names.
QVector<QStringList> DepartmentRows(const AppContext& ctx, bool header);

} // namespace sora
