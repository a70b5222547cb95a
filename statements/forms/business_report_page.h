#pragma once
// The page "事業報告書" of the settlement view: per department kind (one tab each) a rich text
// and the table of the kind's projects, with each line's expenditure of the year computed from
// the journal and the typed cells of columns 2 to 6. One tool bar serves every text; save and
// cancel ask first. Column widths are shared by the tables and kept in the grid-size store; row
// heights and column widths are stored with the page when they were resized.

#include "statements/core/documents.h"
#include "statements/forms/richtext_editor.h"

#include <QVector>
#include <QWidget>

class QTabWidget;
class QTableWidget;
class QTextEdit;

namespace sora {

class AppContext;

class BusinessReportPage : public QWidget {
    Q_OBJECT

public:
    explicit BusinessReportPage(AppContext& ctx, QWidget* parent = nullptr);

    bool hasUnsavedEdits() const;
    RichTextToolBar* toolBar() const { return toolBar_; }
    QTabWidget* kindTabs() const { return tabs_; }
    int tableCount() const { return int(kinds_.size()); }
    QTextEdit* textEdit(int i) const { return kinds_.at(i).edit; }
    QTableWidget* table(int i) const { return kinds_.at(i).table; }
    // Whether rows or columns were resized since loading.
    bool sizesChanged() const { return sizesChanged_; }

    // The page as shown: texts, cells, sizes and the font boxes.
    BusinessReport report() const;

    // Shows what is stored (the starting text when nothing is) and clears the unsaved edits.
    void reload();
    // Asks, then stores the page; true when stored.
    bool save();
    // Asks, then shows the stored page again; true when the edits were discarded.
    bool cancel();
    // Puts the texts and tables as shown into the print hand-over values.
    void preparePrint();

    // The columns of a business table.
    enum Column { NoColumn, NameColumn, FirstCell, LastCell = 6, AmountColumn, KeyColumn };

Q_SIGNALS:
    void unsavedEditsChanged(bool unsaved);

private:
    struct KindView {
        QTextEdit* edit = nullptr;
        QTableWidget* table = nullptr;
    };
    void build();
    void fill();
    void columnResized(QTableWidget* table, int column);
    QVector<int> columnWidths() const;

    AppContext& ctx_;
    RichTextToolBar* toolBar_;
    QTabWidget* tabs_;
    BusinessReport report_;
    QVector<KindView> kinds_;
    bool loading_ = false;
    bool sizesChanged_ = false;
};

} // namespace sora
