#pragma once
// The two trash windows of the journal: the slip trash "伝票ゴミ箱" (whole slips, opened from the
// slip form) over SlipTrashModel, and the ledger-row trash "ごみ箱 期間…" (single ledger rows of
// a date range, opened from the general ledger) over RowTrashModel. Both restore, delete for
// good and empty through their menus and the list's pop-up menu, and tell their caller about a
// change through ctx.hand.HandOverText.

#include "slips/core/trash.h"

#include <QDialog>

class QAction;
class QMenu;
class QMenuBar;
class QTableWidget;
class QToolButton;

namespace sora {

class AppContext;

// What both windows share: the menus, the help strip, the list and the keys.
class TrashWindow : public QDialog {
    Q_OBJECT

public:
    QTableWidget* list() const { return list_; }
    QToolButton* helpButton() const { return helpButton_; }
    // "ゴミ箱を空にする", "終了(&X)", "データを戻す", "データを削除する"
    QAction* emptyAction() const { return emptyAction_; }
    QAction* exitAction() const { return exitAction_; }
    QAction* restoreAction() const { return restoreAction_; }
    QAction* deleteAction() const { return deleteAction_; }
    // The list's pop-up menu: "データを元に戻す", "データを削除".
    QMenu* listMenu() const { return listMenu_; }

    // Selects list rows first to last (from 1) as the user would.
    void selectRows(int first, int last);

public Q_SLOTS:
    void RestoreClick();
    void DeleteClick();
    void EmptyClick();
    void HelpClick();

protected:
    TrashWindow(AppContext& ctx, const QString& name, int helpTopic, int keyHelpTopic,
                QWidget* parent);
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The model of the list, its commands and state.
    virtual TrashModel& model() = 0;
    // Fills the list from the model.
    virtual void fillList() = 0;
    virtual void currentRowChanged(int row) { Q_UNUSED(row); }

    void buildList(const QStringList& captions, const QVector<int>& widths, int stretchColumn);
    void afterAction();
    void reportError(const std::exception& e);

    AppContext& ctx_;
    QTableWidget* list_ = nullptr;
    bool filling_ = false;

private:
    QString name_;
    int helpTopic_;
    int keyHelpTopic_;
    QMenuBar* menuBar_ = nullptr;
    QToolButton* helpButton_ = nullptr;
    QMenu* listMenu_ = nullptr;
    QAction* emptyAction_ = nullptr;
    QAction* exitAction_ = nullptr;
    QAction* restoreAction_ = nullptr;
    QAction* deleteAction_ = nullptr;
};

// The slip trash "伝票ゴミ箱": the trashed slips above, the lines of the current one below.
class TDenGomiF : public TrashWindow {
    Q_OBJECT

public:
    explicit TDenGomiF(AppContext& ctx, QWidget* parent = nullptr);

    SlipTrashModel& model() override { return model_; }
    QTableWidget* lineGrid() const { return lines_; }
    // The slip whose lines are shown (list row from 1; 0 = none).
    int shownRow() const { return shownRow_; }

protected:
    void fillList() override;
    void currentRowChanged(int row) override;

private:
    void showLines(int row);

    SlipTrashModel model_;
    QTableWidget* lines_ = nullptr;
    int shownRow_ = 0;
};

// The ledger-row trash: the trashed ledger rows of the range "from,to" read from HandOverText.
class TGomiF : public TrashWindow {
    Q_OBJECT

public:
    explicit TGomiF(AppContext& ctx, QWidget* parent = nullptr);

    RowTrashModel& model() override { return model_; }

protected:
    void fillList() override;
    void changeEvent(QEvent* event) override;

private:
    RowTrashModel model_;
};

} // namespace sora
