// The slip form over its editor: captions, rows, two-line cells and colours of each kind, the
// commands each state shows, typing through the grid's cell editor, saving, deleting lines,
// printing, the slip list, Esc and the description grid with its dialog. Set SORAMAME_SLIP_SHOTS
// to a folder to keep screenshots of the windows there.

#include "core/slip_fixture.h"

#include "books/core/ini.h"
#include "books/forms/messagebox_prompter.h"
#include "books/forms/treepicker.h"
#include "books/forms/uifont.h"
#include "slips/core/dictionary.h"
#include "slips/core/slipeditor.h"
#include "slips/core/slipimport.h"
#include "slips/forms/inputdialog_form.h"
#include "slips/forms/slipform.h"
#include "slips/forms/trash_forms.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace sora;

namespace {

// Types text (any script) into a widget as one key press carrying the text.
void TypeText(QWidget* w, const QString& text) {
    // Sends Qt::Key_unknown with the text attached, so the widget gets the characters through
    // QKeyEvent::text() without a key code, which lets kana, kanji and full-width digits pass as
    // easily as Latin. A release follows the press so a widget that watches releases sees a whole
    // keystroke.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

// Lets queued work (committed edits, moves after Enter) run.
void Settle() {
    // Work posted while one round of events runs, such as a committed edit that then queues the
    // cursor move, only runs in the next round. Four rounds are enough for the chains these tests
    // start; a longer chain would still be pending when a check runs.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// Searches the cached accounts by name and returns the first match's id. A name not in the cache
// gives 0, and callers pass that 0 on unchecked.
int AccountId(const AppContext& ctx, const QString& name) {
    for (const Kamokudata_Type& a : ctx.cache.accounts)
        if (a.KamokuName == name)
            return a.Kamokuid;
    return 0;
}

// Searches the cached departments by name, the same way AccountId searches accounts; a name not
// found gives 0.
int DepartmentId(const AppContext& ctx, const QString& name) {
    for (const BumonData_r& d : ctx.cache.departments)
        if (d.BumonName == name)
            return d.Bumonid;
    return 0;
}

// The books with a few slips, and a form over them.
struct SlipBooks {
    // ctx is declared after f so it binds to a member that is already built, because members are
    // initialised in declaration order.
    soratest::BooksFixture f;
    AppContext& ctx = f.ctx;
    // The caches must be loaded before AccountId, DepartmentId or any form reads ctx.cache.
    SlipBooks() {
        f.loadCaches();
        ctx.hand.SlipOpenDate = 0;
    }

    // The form reads FormMode, SlipOpenNo and SlipCopyNo from ctx.hand when it is built, so they
    // are set first. Kind 1, 2 and 3 give the transfer, receipt and payment forms. openNo 0 gives
    // a new slip, a stored number opens that slip, and a copyNo as well gives the copy state under
    // that number. The window is shown and settled so layout and queued setup finish before the
    // checks. Assigning the result to an existing pointer destroys the earlier form.
    std::unique_ptr<TFurikaeF> form(int kind, int openNo = 0, int copyNo = 0) {
        ctx.hand.FormMode = kind;
        ctx.hand.SlipOpenNo = openNo;
        ctx.hand.SlipCopyNo = copyNo;
        auto w = std::make_unique<TFurikaeF>(ctx, nullptr, 20240501);
        w->show();
        Settle();
        return w;
    }
    // NewSlip gives the next slip number. The lines fill slots from 0, and each gets the
    // description "明細" plus its 1-based position. The same date is passed to SaveSlip twice. The
    // return value is the stored slip's number.
    int storeCashSlip(int kind, int date, const QVector<std::pair<int, qint64>>& lines) {
        SlipLines slip;
        const int no = NewSlip(ctx, slip);
        for (int i = 0; i < lines.size(); ++i)
            slip[static_cast<size_t>(i)] = soratest::CashLine(ctx, lines[i].first, lines[i].second,
                                                              QStringLiteral("明細%1").arg(i + 1));
        SaveSlip(ctx, slip, no, kind, date, date);
        return no;
    }
};

// Asks the editor for the column's index, because the index differs by kind: a transfer grid has
// six columns and a cash grid has four.
int Column(TFurikaeF& w, const char* key) {
    return w.editor().columnOf(QString::fromLatin1(key));
}

// The trees tag each entry with an image number. A failed QVERIFY returns from this helper only,
// so the calling test carries on and fails at its own next check.
void PickFromTree(TreePicker* tree, int image) {
    QTreeWidgetItem* item = tree->itemOfImage(image);
    QVERIFY(item);
    tree->setCurrentItem(item);
    QTest::keyClick(tree, Qt::Key_Return);
    Settle();
}

// Entering an account cell must show the account tree, which is checked before the pick. Accounts
// sit in the tree as 1000 plus their id.
void PickAccount(TFurikaeF& w, int line, const char* key, int id) {
    w.goToCell(line, Column(w, key));
    QVERIFY(!w.accountTree()->isHidden());
    PickFromTree(w.accountTree(), 1000 + id);
}

// Same as PickAccount, for the department column and its tree.
void PickDepartment(TFurikaeF& w, int line, int id) {
    w.goToCell(line, Column(w, "bumon"));
    QVERIFY(!w.departmentTree()->isHidden());
    PickFromTree(w.departmentTree(), 1000 + id);
}

// Types into a cell as a user does: the first key opens the editor, Enter commits.
void TypeIntoCell(TFurikaeF& w, int line, const char* key, const QString& text) {
    // The first character, sent to the grid, starts the edit and opens the cell editor holding it.
    // The rest goes to that editor, and Return commits. For one-character text nothing else is
    // typed. Settle lets the queued commit and the cursor move run before the caller checks
    // anything.
    w.goToCell(line, Column(w, key));
    w.grid()->setFocus();
    TypeText(w.grid(), text.left(1));
    QLineEdit* editor = w.cellEditor();
    QVERIFY(editor);
    if (text.size() > 1)
        TypeText(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    Settle();
}

QString CellText(TFurikaeF& w, int line, const char* key) {
    const QTableWidgetItem* item = w.grid()->item(line - 1, Column(w, key));
    return item ? item->text() : QString();
}

// The footer is one row and shares the grid's column indices, so the same key finds the total
// under its column.
QString FooterText(TFurikaeF& w, const char* key) {
    const QTableWidgetItem* item = w.footer()->item(0, Column(w, key));
    return item ? item->text() : QString();
}

// Collects the header caption of each column, in order, for a direct comparison with an expected
// list.
QStringList Headers(const QTableWidget* t) {
    QStringList out;
    for (int c = 0; c < t->columnCount(); ++c)
        out << t->horizontalHeaderItem(c)->text();
    return out;
}

// What a state shows.
struct Shown {
    // The fields follow the column comments in statesShowTheirCommands. The defaulted == compares
    // them all, which is what QCOMPARE needs.
    bool save, print, trash, slipMenu, slipList, newSlip, trashSlip;
    bool operator==(const Shown&) const = default;
};

// Buttons count as shown unless hidden explicitly. Menus and actions use isVisible. The slip list
// counts only when neither it nor its parent is hidden, since the list can be left unhidden inside
// a hidden panel. The two slip actions are found by their captions.
Shown ShownOf(TFurikaeF& w) {
    return {!w.saveButton()->isHidden(),
            !w.printButton()->isHidden(),
            !w.trashButton()->isHidden(),
            w.slipMenu()->menuAction()->isVisible(),
            !w.slipList()->isHidden() && !w.slipList()->parentWidget()->isHidden(),
            w.action(QStringLiteral("新規伝票発行"))->isVisible(),
            w.action(QStringLiteral("伝票一括削除"))->isVisible()};
}

// Asks a question through the message-box prompter over a window and keeps a picture of the
// window with the question on it; the question is answered with Esc.
void QuestionShot(QWidget* w, const QString& text, Answer safe, const QString& file) {
    // The zero-delay timer fires once askWithDefault has opened the modal box and is running its
    // loop. It grabs the window, paints the box's own grab at the box's position mapped into
    // window coordinates, saves the picture, and presses Esc to close the box. The lambda captures
    // by reference, which holds because askWithDefault does not return until the box closes. safe
    // is passed as the box's default answer.
    MessageBoxPrompter prompter(w);
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QPixmap all = w->grab();
        QPainter p(&all);
        p.drawPixmap(w->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->grab());
        p.end();
        QVERIFY(all.save(file));
        QTest::keyClick(box, Qt::Key_Escape);
    });
    prompter.askWithDefault(text, QStringLiteral("保存確認"), Buttons::YesNo, safe);
}

} // namespace

namespace QTest {
// Lets QCOMPARE print both Shown values when they differ. The string is copied with qstrdup
// because QtTest frees what this returns with delete[].
template <> char* toString(const Shown& s) {
    return qstrdup(QStringLiteral("save %1 print %2 trash %3 slipMenu %4 slipList %5 newSlip %6 "
                                  "trashSlip %7")
                       .arg(s.save)
                       .arg(s.print)
                       .arg(s.trash)
                       .arg(s.slipMenu)
                       .arg(s.slipList)
                       .arg(s.newSlip)
                       .arg(s.trashSlip)
                       .toUtf8()
                       .constData());
}
} // namespace QTest

// Each slot builds its own SlipBooks, so stored slips and prompts never carry over between tests.
// b.f.prompter records every question the form asks and answers from a queue filled with push.
class SlipFormTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every slot, so Japanese captions and cells have glyphs when windows are
    // measured and grabbed.
    void initTestCase() { InstallJapaneseFonts(*qApp); }

    // Each row gives a kind, its new-slip caption, its column headers, its header and footer
    // colour, and the column key used for the two-line account check. The transfer row uses the
    // debit account column; the cash kinds use their single account column.
    void rendersEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("account");
        QTest::newRow("transfer") << 1 << QStringLiteral("振替伝票 新規")
                                  << QStringList({"部門", "借方金額", "借方科目", "摘   要",
                                                  "貸方科目", "貸方金額"})
                                  << QColor(0xe3, 0xe3, 0xe3) << QStringLiteral("karikata");
        QTest::newRow("receipt") << 2 << QStringLiteral("入金伝票 新規")
                                 << QStringList({"部門", "相手科目", "摘   要", "金   額"})
                                 << QColor(0, 255, 255) << QStringLiteral("aite");
        QTest::newRow("payment") << 3 << QStringLiteral("出金伝票 新規")
                                 << QStringList({"部門", "相手科目", "摘   要", "金   額"})
                                 << QColor(255, 0, 255) << QStringLiteral("aite");
    }

    // A fresh book has no slips, so each kind opens as slip 1 in the "新規" state with nine lines.
    void rendersEachKind() {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, headers);
        QFETCH(QColor, colour);
        QFETCH(QString, account);
        SlipBooks b;
        auto w = b.form(kind);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->slipNoBox()->text(), QStringLiteral("1"));
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("新規"));
        QCOMPARE(w->grid()->rowCount(), 9);
        QCOMPARE(Headers(w->grid()), headers);
        // QColor::name() gives the #rrggbb form, which the check expects to find in the grid's
        // style sheet.
        QCOMPARE(w->grid()->rowHeight(0), 35);
        // The header and the footer take the kind's colour.
        QVERIFY(w->grid()->styleSheet().contains(colour.name()));
        // Each footer cell is checked, not only the first, so one uncoloured total would fail.
        for (int c = 0; c < w->footer()->columnCount(); ++c)
            QCOMPARE(w->footer()->item(0, c)->background().color(), colour);

        // Department and account cells hold two lines: kind (category) name and name.
        const BumonData_r& dept = b.ctx.cache.departments.first();
        // Picks the first cached department. The cell then shows its category name and its name on
        // two lines.
        PickDepartment(*w, 1, dept.Bumonid);
        QCOMPARE(CellText(*w, 1, "bumon"), dept.BumonBunName + "\n" + dept.BumonName);
        const int id = AccountId(b.ctx, QStringLiteral("会費収入"));
        // The column keys are plain ASCII, so the Latin-1 bytes of the fetched key serve as the
        // char key that Column expects.
        PickAccount(*w, 1, account.toLatin1().constData(), id);
        const Kamokudata_Type& acc = *FindAccount(b.ctx, id);
        QCOMPARE(CellText(*w, 1, account.toLatin1().constData()),
                 acc.KamokuBunName + "\n" + acc.KamokuName);
        // The cursor moved one column right after each pick.
        QCOMPARE(w->grid()->currentColumn(), Column(*w, account.toLatin1().constData()) + 1);
    }

    // Walks one form through its states and checks the commands each state shows against a Shown
    // value.
    void statesShowTheirCommands() {
        SlipBooks b;
        // Stores a one-line transfer slip dated 2024-04-10, which is opened below to show the view
        // and copy states.
        const int stored = soratest::StoreTransferSlip(b.ctx, 20240410, {{2, 1, 1000}});
        auto w = b.form(1);
        //                    save   print  trash  menu   list   new    trashSlip
        QCOMPARE(ShownOf(*w), (Shown{false, false, false, true, false, false, false}));

        // A slip in the trash shows the trash button on a new slip.
        TrashSlip(b.ctx, soratest::StoreTransferSlip(b.ctx, 20240411, {{2, 1, 5}}));
        // The trash state is read when a form is built, so a new form is made after trashing. It
        // is built before the old one is destroyed, because the old one is released only when the
        // pointer is assigned.
        w = b.form(1);
        QCOMPARE(ShownOf(*w), (Shown{false, false, true, true, false, false, false}));

        // Typing makes it "変更": save and both cancel items, the rest hidden; the caption stays.
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("会費"));
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("変更"));
        QCOMPARE(w->windowTitle(), QStringLiteral("振替伝票 新規"));
        QCOMPARE(ShownOf(*w), (Shown{true, false, false, false, false, false, false}));
        QVERIFY(w->action(QStringLiteral("編集キャンセル   ESC"))->isVisible());
        QVERIFY(w->action(QStringLiteral("編集キャンセル"))->isVisible());

        // Opening the stored slip gives the "閲覧" caption, print and both slip actions, and the
        // slip's own date in the date box.
        w = b.form(1, stored);
        QCOMPARE(w->windowTitle(), QStringLiteral("振替伝票 閲覧"));
        QCOMPARE(ShownOf(*w), (Shown{false, true, false, true, false, true, true}));
        QCOMPARE(w->dateEdit()->date(), QDate(2024, 4, 10));

        // In the copy state the number box shows the copy number, 99, not the stored slip's
        // number, and the slip menu is hidden.
        w = b.form(1, stored, 99);
        QCOMPARE(w->windowTitle(), QStringLiteral("振替伝票 複写"));
        QCOMPARE(w->slipNoBox()->text(), QStringLiteral("99"));
        QCOMPARE(ShownOf(*w), (Shown{false, true, false, false, false, true, true}));

        // In the extract state the slip list is shown, and the extract action is disabled while
        // the form is already in it.
        w = b.form(1);
        w->ExtractClick();
        QCOMPARE(w->windowTitle(), QStringLiteral("振替伝票 抽出"));
        QCOMPARE(ShownOf(*w), (Shown{false, true, false, true, true, false, true}));
        QVERIFY(w->action(QStringLiteral("伝票抽出キャンセル　　ESC"))->isVisible());
        QVERIFY(!w->action(QStringLiteral("伝票抽出"))->isEnabled());

        // Books that may not be edited: no pickers, no edit menu, a read-only date.
        b.ctx.Seti.DataEditable = false;
        w = b.form(1, stored);
        QVERIFY(!w->notEditableLabel()->isHidden());
        QVERIFY(w->bottomPanel()->isHidden());
        QVERIFY(!w->editMenu()->menuAction()->isVisible());
        QVERIFY(w->dateEdit()->isReadOnly());
        QCOMPARE(ShownOf(*w), (Shown{false, true, false, true, false, true, false}));
        QVERIFY(!(w->grid()->item(0, Column(*w, "kari"))->flags() & Qt::ItemIsEditable));
    }

    // Goes through typed amounts, refused input, long descriptions, totals and quoted text on a
    // transfer form.
    void typedAmountAndDescriptionReachTheModel() {
        SlipBooks b;
        auto w = b.form(1);
        const int debit = AccountId(b.ctx, QStringLiteral("短期貸付金"));
        PickAccount(*w, 1, "karikata", debit);
        PickAccount(*w, 1, "kasikata", AccountId(b.ctx, QStringLiteral("普通預金")));

        // On a one-line transfer, a debit amount of 12,000 is copied to the credit side. Both
        // cells and both footer totals show comma grouping. Enter moves from the debit amount,
        // column 1, to the debit account, column 2.
        TypeIntoCell(*w, 1, "kari", QStringLiteral("12,000"));
        const itiranSet& line = w->editor().lines()[0];
        QCOMPARE(line.Kari_KingakuC, 12000);
        QCOMPARE(line.Kasi_KingakuC, 12000);
        QCOMPARE(CellText(*w, 1, "kari"), QStringLiteral("12,000"));
        QCOMPARE(CellText(*w, 1, "kasi"), QStringLiteral("12,000"));
        QCOMPARE(FooterText(*w, "kari"), QStringLiteral("12,000"));
        QCOMPARE(FooterText(*w, "kasi"), QStringLiteral("12,000"));
        QCOMPARE(FooterText(*w, "tekiyo"), QStringLiteral("合計金額"));
        // Enter moved the cursor to the next cell.
        QCOMPARE(w->grid()->currentColumn(), Column(*w, "karikata"));

        // A refused amount is told and stays in the cell's editor as typed, to be corrected;
        // the line keeps its amount and the cursor stays.
        for (const QString& bad : {QStringLiteral("-500"), QStringLiteral("abc")}) {
            // prompts().size() is a qsizetype; it is cast so the count can be compared as an int
            // with before + 1.
            const int before = static_cast<int>(b.f.prompter.prompts().size());
            TypeIntoCell(*w, 1, "kasi", bad);
            QCOMPARE(b.f.prompter.prompts().size(), before + 1);
            QVERIFY(w->cellEditor());
            QCOMPARE(w->cellEditor()->text(), bad);
            QCOMPARE(w->grid()->currentColumn(), Column(*w, "kasi"));
            QCOMPARE(w->editor().lines()[0].Kasi_KingakuC, 12000);
            // Corrected in place with full-width digits, as an input method types them.
            QLineEdit* editor = w->cellEditor();
            editor->selectAll();
            TypeText(editor, QStringLiteral("１２，０００"));
            QTest::keyClick(editor, Qt::Key_Return);
            Settle();
            QVERIFY(!w->cellEditor());
            QCOMPARE(CellText(*w, 1, "kasi"), QStringLiteral("12,000"));
        }
        // Each pass adds one prompt, and the corrections add none. That makes the negative-amount
        // message the second-to-last prompt and the not-a-number message the last.
        QCOMPARE(b.f.prompter.prompts().at(b.f.prompter.prompts().size() - 2).text,
                 QStringLiteral("マイナスの金額は入力できません\r\n"
                                "借方と貸方の科目を入れ替えて入力してください"));
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("金額は数字で入力してください"));
        // Full-width digits without grouping are read as 12345. Typing 12000 afterwards puts back
        // the total that the checks below build on.
        TypeIntoCell(*w, 1, "kasi", QStringLiteral("１２３４５"));
        QCOMPARE(w->editor().lines()[0].Kasi_KingakuC, 12345);
        TypeIntoCell(*w, 1, "kasi", QStringLiteral("12000"));

        // A description too long keeps the typed text as well.
        const QString longText(61, QChar(0x3042));
        const int told = static_cast<int>(b.f.prompter.prompts().size());
        TypeIntoCell(*w, 2, "tekiyo", longText);
        QCOMPARE(b.f.prompter.prompts().size(), told + 1);
        QVERIFY(b.f.prompter.lastText().contains(QStringLiteral("摘要")));
        QVERIFY(w->cellEditor());
        QCOMPARE(w->cellEditor()->text(), longText);
        QTest::keyClick(w->cellEditor(), Qt::Key_Escape);
        Settle();

        TypeIntoCell(*w, 2, "kari", QStringLiteral("500"));
        QCOMPARE(FooterText(*w, "kari"), QStringLiteral("12,500"));

        // The double quotes are kept as typed, in both the model and the cell.
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("貸付 \"4月分\""));
        QCOMPARE(w->editor().lines()[0].Tekiyou, QStringLiteral("貸付 \"4月分\""));
        QCOMPARE(CellText(*w, 1, "tekiyo"), QStringLiteral("貸付 \"4月分\""));

        // A cash slip line takes its account before anything else.
        auto cash = b.form(2);
        cash->goToCell(3, Column(*cash, "kingaku"));
        QCOMPARE(cash->grid()->currentRow(), 2);
        QCOMPARE(cash->grid()->currentColumn(), Column(*cash, "aite"));
        QVERIFY(!cash->accountTree()->isHidden());
    }

    // Fills a receipt line, saves it with Yes, and checks the stored journal row and the fresh
    // slip the form moves to.
    void saveStoresTheSlip() {
        SlipBooks b;
        auto w = b.form(2);
        const int id = AccountId(b.ctx, QStringLiteral("会費収入"));
        PickAccount(*w, 1, "aite", id);
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("正会員会費 4月分"));
        TypeIntoCell(*w, 1, "kingaku", QStringLiteral("3000"));
        QCOMPARE(FooterText(*w, "kingaku"), QStringLiteral("3,000"));

        // The answer is queued before the click, because the fixture's prompter answers at once
        // from its queue.
        b.f.prompter.push(Answer::Yes);
        QTest::mouseClick(w->saveButton(), Qt::LeftButton);
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("保存しますか"));
        const QVector<soratest::JournalRow> rows = soratest::SlipRows(b.ctx, 1);
        QCOMPARE(rows.size(), 1);
        // On a receipt the cash account is the debit and the picked account the credit. The row is
        // typed as a cash receipt, and SlipChanged is raised for other views.
        QCOMPARE(rows[0].Kariid, kCashAccount);
        QCOMPARE(rows[0].Kasiid, id);
        QCOMPARE(rows[0].Kari, 3000);
        QCOMPARE(rows[0].Tekiyou, QStringLiteral("正会員会費 4月分"));
        QCOMPARE(rows[0].FurikaeBetu, kSlipCashReceipt);
        QVERIFY(b.ctx.hand.SlipChanged);
        // The form is on the next new slip.
        QCOMPARE(w->slipNoBox()->text(), QStringLiteral("2"));
        QCOMPARE(w->windowTitle(), QStringLiteral("入金伝票 新規"));
        QCOMPARE(CellText(*w, 1, "aite"), QString());
        QCOMPARE(FooterText(*w, "kingaku"), QStringLiteral("0"));
        QVERIFY(w->saveButton()->isHidden());
    }

    void deletedLinesAreRedAndGoAtTheSave() {
        SlipBooks b;
        const int no = soratest::StoreTransferSlip(b.ctx, 20240410, {{2, 1, 1000}, {3, 1, 2500}});
        auto w = b.form(1, no);
        w->goToCell(1, 0);
        b.f.prompter.push(Answer::Yes);
        QAction* remove = w->action(QStringLiteral("行削除"));
        QVERIFY(remove && remove->isVisible());
        remove->trigger();
        QCOMPARE(b.f.prompter.lastText(),
                 QStringLiteral("登録した時点で削除されますが、削除しますか\r\n"
                                "未登録データはクリアされます"));
        // Each cell of the deleted row turns red, while the next row keeps the palette's base
        // colour. The action changes into its undo form and the state becomes "変更".
        for (int c = 0; c < w->grid()->columnCount(); ++c)
            QCOMPARE(w->grid()->item(0, c)->background().color(), QColor(0xe8, 0x1c, 0x1c));
        QCOMPARE(w->grid()->item(1, 0)->background().color(), w->palette().color(QPalette::Base));
        QCOMPARE(remove->text(), QStringLiteral("行削除取り消し"));
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("変更"));

        // The save is answered Yes, and only the 2500 line is left under the slip number.
        b.f.prompter.push(Answer::Yes);
        w->SaveClick();
        const QVector<soratest::JournalRow> rows = soratest::SlipRows(b.ctx, no);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].Kari, 2500);
    }

    // Prints a stored two-line receipt through a preview runner that takes the place of the real
    // preview and records what the form handed over.
    void printFillsTheSlipHandOver() {
        SlipBooks b;
        const int id = AccountId(b.ctx, QStringLiteral("会費収入"));
        const int no = b.storeCashSlip(kSlipCashReceipt, 20240415, {{id, 3000}, {id, 1500}});
        auto w = b.form(2, no);
        QString family, header;
        qint64 amount = 0;
        int runs = 0;
        // The runner copies the hand-over values as they stand during the preview. value(1) reads
        // the second stored line, 1500, not the first, 3000. The nested PrintClick asks whether a
        // second request is ignored while a preview is open.
        w->setPreviewRunner([&](QWidget*, AppContext& ctx) {
            ++runs;
            family = ctx.hand.ReportFamily;
            header = ctx.hand.HandOverText;
            amount = ctx.hand.SlipPrintLines.value(1).Kasi_KingakuC;
            w->PrintClick(); // a second request while the preview is open does nothing
        });
        // "No" to registering before printing. Exactly one prompt follows the click, which shows
        // the nested request asked nothing. The header text joins the slip number, kind 2 and the
        // slip's date with commas, and the family is "振替" even for a receipt.
        b.f.prompter.push(Answer::No);
        const qsizetype shown = b.f.prompter.prompts().size();
        QTest::mouseClick(w->printButton(), Qt::LeftButton);
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("印刷前に登録しますか"));
        QCOMPARE(b.f.prompter.prompts().size(), shown + 1);
        QCOMPARE(runs, 1);
        QCOMPARE(family, QStringLiteral("振替"));
        QCOMPARE(header, QStringLiteral("%1,2,20240415").arg(no));
        QCOMPARE(amount, 1500);
        // The form stays on the slip and can print again.
        QCOMPARE(w->windowTitle(), QStringLiteral("入金伝票 閲覧"));
        // A second print from the same form asks again and runs the preview again.
        b.f.prompter.push(Answer::No);
        w->PrintClick();
        QCOMPARE(runs, 2);
    }

    // Stores a transfer and a receipt in April and a payment in May, then uses the extract state's
    // month and slip lists to switch between kinds.
    void slipListSwitchesKinds() {
        SlipBooks b;
        const int id = AccountId(b.ctx, QStringLiteral("会費収入"));
        const int cost = AccountId(b.ctx, QStringLiteral("消耗品費"));
        soratest::StoreTransferSlip(b.ctx, 20240405, {{2, 1, 1000}});
        const int receipt = b.storeCashSlip(kSlipCashReceipt, 20240410, {{id, 3000}});
        b.storeCashSlip(kSlipCashPayment, 20240520, {{cost, 800}});
        auto w = b.form(1);
        w->ExtractClick();
        QComboBox* months = w->monthList();
        QComboBox* slips = w->slipList();
        // Two months have slips. The April list holds two entries, each shaded with its kind's
        // colour. The receipt is slip 2, shown with a four-digit number, its date, its kind and
        // its amount with grouping.
        QCOMPARE(months->count(), 2);
        QCOMPARE(months->itemText(0), QStringLiteral("2024年4月"));
        QCOMPARE(slips->count(), 2);
        QCOMPARE(slips->itemText(1), QStringLiteral(" 0002 : 2024/04/10 入金 3,000"));
        QCOMPARE(slips->itemData(0, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(0xe3, 0xe3, 0xe3));
        QCOMPARE(slips->itemData(1, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(0, 255, 255));

        // Choosing the receipt slip rebuilds the grid for its kind.
        Q_EMIT slips->activated(1);
        Settle();
        QCOMPARE(w->windowTitle(), QStringLiteral("入金伝票 抽出"));
        QCOMPARE(w->slipNoBox()->text(), QString::number(receipt));
        QCOMPARE(Headers(w->grid()), QStringList({"部門", "相手科目", "摘   要", "金   額"}));
        QCOMPARE(w->footer()->item(0, 3)->background().color(), QColor(0, 255, 255));
        QCOMPARE(CellText(*w, 1, "kingaku"), QStringLiteral("3,000"));
        QCOMPARE(w->dateEdit()->date(), QDate(2024, 4, 10));

        // Month index 1 is May. Its list holds only the payment slip, and the form takes the
        // payment caption.
        Q_EMIT months->activated(1);
        Settle();
        QCOMPARE(w->windowTitle(), QStringLiteral("出金伝票 抽出"));
        QCOMPARE(slips->count(), 1);
        QCOMPARE(slips->itemData(0, Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(255, 0, 255));
    }

    // Checks what Esc does in the unchanged, changed and slip-list states.
    void escapeFollowsTheState() {
        SlipBooks b;
        soratest::StoreTransferSlip(b.ctx, 20240405, {{2, 1, 1000}});
        // Unchanged: Esc closes without a question.
        auto w = b.form(1);
        // With no edits, Esc closes the form and asks nothing.
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QCOMPARE(b.f.prompter.prompts().size(), 0);

        // Changed: Esc closes the form, asking first; No (the default) keeps it open.
        w = b.form(1);
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("x"));
        // In the changed state Esc asks whether to discard, with No as the recorded default; No
        // keeps the form and the "変更" state. Yes closes it, and nothing is stored as slip 2, the
        // number the new slip would have taken.
        b.f.prompter.push(Answer::No);
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("破棄していいですか"));
        QCOMPARE(b.f.prompter.prompts().last().defaultAnswer, Answer::No);
        QVERIFY(w->isVisible());
        QCOMPARE(w->stateLabel()->text(), QStringLiteral("変更"));
        b.f.prompter.push(Answer::Yes);
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        QVERIFY(soratest::SlipRows(b.ctx, 2).isEmpty());

        // Once the slip list was opened, Esc leaves the list and no longer closes the form; in
        // the changed state it offers to cancel the edit.
        w = b.form(1);
        // After the slip list is opened, the first Esc returns to the new slip and the second does
        // not close the form. Once there are edits, Esc asks to cancel them instead of asking to
        // discard the slip.
        w->ExtractClick();
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QCOMPARE(w->windowTitle(), QStringLiteral("振替伝票 新規"));
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QVERIFY(w->isVisible());
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("x"));
        b.f.prompter.push(Answer::No);
        QTest::keyClick(w->grid(), Qt::Key_Escape);
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("編集をキャンセルしますか"));
        QVERIFY(w->isVisible());
    }

    // Moves focus between the grid and the date box with the keyboard, and steps the date with
    // arrows and page keys.
    void dateIsReachedAndSteppedByKeyboard() {
        SlipBooks b;
        auto w = b.form(1);
        // The focus checks need the window to be active, so the test waits for activation.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QDateEdit* date = w->dateEdit();
        QCOMPARE(date->date(), QDate(2024, 5, 1));
        // Shift+Tab from the first cell, Tab back into the grid.
        w->goToCell(1, 0);
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_Backtab, Qt::ShiftModifier);
        QVERIFY(date->hasFocus());
        QTest::keyClick(date, Qt::Key_Tab);
        QVERIFY(w->grid()->hasFocus());
        // Tab from the last cell.
        w->goToCell(w->grid()->rowCount(), w->grid()->columnCount() - 1);
        QTest::keyClick(w->grid(), Qt::Key_Tab);
        QVERIFY(date->hasFocus());
        // Alt+D from anywhere in the form.
        w->grid()->setFocus();
        QTest::keyClick(w->grid(), Qt::Key_D, Qt::AltModifier);
        QVERIFY(date->hasFocus());

        // Up and Down move the day even with the year selected; Page Up / Down a month.
        date->setSelectedSection(QDateTimeEdit::YearSection);
        // Up steps the day even though the year section is selected: 2024-05-01 becomes 05-02, and
        // the editor holds it as 20240502. Two Downs give 05-01 and then 04-30, and Page Up moves
        // a month to 05-30.
        QTest::keyClick(date, Qt::Key_Up);
        QCOMPARE(date->date(), QDate(2024, 5, 2));
        QCOMPARE(w->editor().date(), 20240502);
        date->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClick(date, Qt::Key_Down);
        QTest::keyClick(date, Qt::Key_Down);
        QCOMPARE(date->date(), QDate(2024, 4, 30));
        QTest::keyClick(date, Qt::Key_PageUp);
        QCOMPARE(date->date(), QDate(2024, 5, 30));
        // Enter goes back to the grid.
        QTest::keyClick(date, Qt::Key_Return);
        QVERIFY(w->grid()->hasFocus());
        QVERIFY(w->isVisible());
    }

    void enterOnADiscardQuestionKeepsTheSlip() {
        // The message box over the slip form: いいえ is the default button of a question whose
        // Yes throws work away, so Enter answers No.
        SlipBooks b;
        // A real MessageBoxPrompter is used here instead of the fixture's, so Qt's own box decides
        // what Enter does.
        auto w = b.form(2);
        PickAccount(*w, 1, "aite", AccountId(b.ctx, QStringLiteral("会費収入")));
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("正会員会費 5月分 鈴木様"));
        TypeIntoCell(*w, 1, "kingaku", QStringLiteral("3000"));
        MessageBoxPrompter prompter(w.get());
        QString defaultButton;
        const QString shots = qEnvironmentVariable("SORAMAME_SLIP_SHOTS");
        // The timer reads the default button's text while the box is open, keeps a picture only
        // when the screenshot folder is set, and then presses Return.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            if (!shots.isEmpty()) {
                // The question as it stands over the form.
                QDir().mkpath(shots);
                QPixmap all = w->grab();
                QPainter p(&all);
                p.drawPixmap(w->mapFromGlobal(box->mapToGlobal(QPoint(0, 0))), box->grab());
                p.end();
                all.save(QDir(shots).filePath(QStringLiteral("question_over_slip.png")));
            }
            QTest::keyClick(box, Qt::Key_Return);
        });
        // With No given as the default, the default button is "いいえ" and Return answers No.
        const Answer a =
            prompter.askWithDefault(QStringLiteral("破棄していいですか"),
                                    QStringLiteral("破棄確認"), Buttons::YesNo, Answer::No);
        QCOMPARE(defaultButton, QStringLiteral("いいえ"));
        QCOMPARE(a, Answer::No);
        // A question that keeps the first button as default still does.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            defaultButton = box->defaultButton() ? box->defaultButton()->text() : QString();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(prompter.ask(QStringLiteral("保存しますか"), QStringLiteral("保存確認"),
                              Buttons::YesNo),
                 Answer::Yes);
        QCOMPARE(defaultButton, QStringLiteral("はい"));
    }

    // Stores three descriptions and checks that the description grid shows the ones tied to the
    // picked debit account, then adds and removes entries through the dialog and the menu.
    void descriptionGridAndDialog() {
        SlipBooks b;
        const int fee = AccountId(b.ctx, QStringLiteral("短期貸付金"));
        // The first two descriptions carry the loan account as one of their two account arguments;
        // the third does not. After the pick, only the first two appear, in the order saved,
        // across the grid's two columns.
        SaveDescription(b.ctx, 0, fee, 2, QStringLiteral("貸付 4月分"));
        SaveDescription(b.ctx, 0, 5, fee, QStringLiteral("貸付 返済"));
        SaveDescription(b.ctx, 0, 30, 2, QStringLiteral("関係のない摘要"));
        auto w = b.form(1);
        PickAccount(*w, 1, "karikata", fee);
        w->goToCell(1, Column(*w, "tekiyo"));
        QTableWidget* grid = w->descriptionGrid();
        QVERIFY(!grid->isHidden());
        QVERIFY(w->accountTree()->isHidden());
        QCOMPARE(grid->columnCount(), 2);
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->item(0, 0)->text(), QStringLiteral("貸付 4月分"));
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("貸付 返済"));

        // A double click copies the text into the line and moves on.
        const QPoint cell = grid->visualItemRect(grid->item(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        Settle();
        QCOMPARE(w->editor().lines()[0].Tekiyou, QStringLiteral("貸付 返済"));
        QCOMPARE(CellText(*w, 1, "tekiyo"), QStringLiteral("貸付 返済"));
        QCOMPARE(w->grid()->currentColumn(), Column(*w, "tekiyo") + 1);

        // "適用辞書追加" through the input dialog.
        w->goToCell(1, Column(*w, "tekiyo"));
        // The runner takes the place of running the dialog. It types the new text and accepts with
        // Return, which makes three descriptions over two columns, so a second row is added with
        // the new one first.
        w->setInputDialogRunner([](InputDialogForm& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("摘要編集"));
            QCOMPARE(d.label(0)->text(), QStringLiteral("摘要追加"));
            d.show();
            TypeText(d.field(0), QStringLiteral("貸付 5月分"));
            QTest::keyClick(d.field(0), Qt::Key_Return);
        });
        w->action(QStringLiteral("適用辞書追加"))->trigger();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->item(1, 0)->text(), QStringLiteral("貸付 5月分"));

        // "適用辞書削除" works on the current cell and asks first.
        grid->setCurrentCell(1, 0);
        QVERIFY(w->action(QStringLiteral("適用辞書削除"))->isEnabled());
        b.f.prompter.push(Answer::Yes);
        w->action(QStringLiteral("適用辞書削除"))->trigger();
        QCOMPARE(b.f.prompter.lastText(), QStringLiteral("削除してもいいですか"));
        QCOMPARE(grid->rowCount(), 1);
        grid->setCurrentCell(0, 1);
        QVERIFY(w->action(QStringLiteral("摘要辞書訂正"))->isEnabled());
    }

    // Writes form settings to the Haset ini before the form is built, checks that they take
    // effect, then checks that a widened column survives into the next form.
    void preferencesAndColumnWidthsAreRemembered() {
        SlipBooks b;
        const QString haset = b.ctx.path(files::Haset);
        // Font setting 3 gives 11-point trees and description grid and checks "拡大2". Three
        // description cells give three columns and check "３個". The panel height is 220. The
        // background colours are given once as a name and once as a hex value.
        WriteIni(haset, QStringLiteral("振替"), QStringLiteral("フォント"), QStringLiteral("3"));
        WriteIni(haset, QStringLiteral("振替"), QStringLiteral("摘要セル数"), QStringLiteral("3"));
        WriteIni(haset, QStringLiteral("振替"), QStringLiteral("パネル高さ"),
                 QStringLiteral("220"));
        WriteIni(haset, QStringLiteral("振替"), QStringLiteral("上部分背景色"),
                 QStringLiteral("clAqua"));
        WriteIni(haset, QStringLiteral("振替"), QStringLiteral("下部分背景色"),
                 QStringLiteral("$0080FFFF"));
        auto w = b.form(1);
        QCOMPARE(w->departmentTree()->font().pointSize(), 11);
        QCOMPARE(w->descriptionGrid()->font().pointSize(), 11);
        QCOMPARE(w->topPanel()->palette().color(QPalette::Window), QColor(0, 255, 255));
        QCOMPARE(w->bottomPanel()->palette().color(QPalette::Window), QColor(255, 255, 128));
        QCOMPARE(w->bottomPanel()->height(), 220);
        QVERIFY(w->action(QStringLiteral("拡大2"))->isChecked());
        QVERIFY(w->action(QStringLiteral("３個"))->isChecked());
        w->goToCell(1, Column(*w, "tekiyo"));
        QCOMPARE(w->descriptionGrid()->columnCount(), 3);

        // A column the user widens keeps its width in the next form.
        w->grid()->horizontalHeader()->resizeSection(Column(*w, "tekiyo"), 260);
        QVERIFY(w->close());
        w = b.form(1);
        QCOMPARE(w->grid()->columnWidth(Column(*w, "tekiyo")), 260);
        QCOMPARE(w->footer()->columnWidth(Column(*w, "tekiyo")), 260);
    }

    // Declared here and defined below; it is skipped unless the screenshot folder is set.
    void screenshots();
};

// ---------------------------------------------------------------------------------------------
// Screenshots of a realistic book (kept when SORAMAME_SLIP_SHOTS names a folder)

void SlipFormTest::screenshots() {
    // With the variable unset or empty, QSKIP ends the slot before anything is built or written.
    const QString folder = qEnvironmentVariable("SORAMAME_SLIP_SHOTS");
    if (folder.isEmpty())
        QSKIP("set SORAMAME_SLIP_SHOTS to keep screenshots");
    QDir().mkpath(folder);
    SlipBooks b;
    AppContext& ctx = b.ctx;
    b.ctx.Seti.OrgName1 = QStringLiteral("特定非営利活動法人 そらまめ子ども食堂");
    // Department and account ids are turned into strings because the CSV below is built from text.
    const QString child = QString::number(DepartmentId(ctx, QStringLiteral("子育て支援事業")));
    const QString town = QString::number(DepartmentId(ctx, QStringLiteral("まちづくり推進事業")));
    auto acc = [&](const char* name) {
        return QString::number(AccountId(ctx, QString::fromUtf8(name)));
    };
    const QString bank = acc("普通預金");
    // Builds an import file with one line per journal line. Lines that share a slip number form
    // one slip, and a cash line leaves its cash side empty: the debit on a receipt, the credit on
    // a payment.
    QStringList csv{QStringLiteral("slip,date,kind,dept,debit,credit,amount,description")};
    auto add = [&](const QString& slip, const QString& date, int kind, const QString& dept,
                   const QString& debit, const QString& credit, const QString& amount,
                   const QString& text) {
        // The amount is quoted because its grouping comma would otherwise split the field.
        csv << QStringList{slip,
                           date,
                           QString::number(kind),
                           dept,
                           debit,
                           credit,
                           QLatin1Char('"') + amount + QLatin1Char('"'),
                           text}
                   .join(QLatin1Char(','));
    };
    add("1", "20240401", 1, child, bank, acc("会費収入"), "156,000", "正会員会費 佐藤様ほか12名");
    add("1", "20240401", 1, child, bank, acc("入会金収入"), "12,000", "入会金 4名分");
    add("2", "20240405", 2, child, "", acc("寄付金収入"), "30,000", "寄付金 地元商店会より");
    add("2", "20240405", 2, child, "", acc("事業収入"), "4,800", "こども食堂 参加費 4月第1回");
    add("3", "20240408", 3, child, acc("消耗品費"), "", "3,960", "紙皿・割り箸・ゴミ袋");
    add("3", "20240408", 3, child, acc("諸謝金"), "", "10,000", "講師謝金 料理教室");
    add("3", "20240408", 3, town, acc("旅費交通費"), "", "1,240", "打合せ交通費 市役所まで");
    add("4", "20240412", 1, town, acc("水道光熱費"), bank, "12,345", "電気料金 3月分 口座振替");
    add("4", "20240412", 1, town, acc("賃借料"), bank, "55,000", "事務所家賃 4月分");
    add("4", "20240412", 1, town, acc("通信運搬費"), bank, "6,578", "電話・インターネット 3月分");
    add("4", "20240412", 1, "", acc("支払手数料"), bank, "440", "振込手数料");
    add("5", "20240426", 2, "", "", acc("雑収入"), "1,200", "古紙回収 売上");
    add("6", "20240510", 3, child, acc("消耗品費"), "", "2,180", "食器用洗剤・スポンジ");
    add("7", "20240520", 1, child, acc("給料手当"), bank, "180,000", "5月分給与 調理スタッフ");
    // The file is written as UTF-8 with CRLF line ends and imported. QVERIFY2 prints the import's
    // message if it fails.
    const QString path = b.f.dir.filePath(QStringLiteral("books.csv"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write((csv.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    file.close();
    const ImportResult imported = ImportSlipsCsv(ctx, path);
    QVERIFY2(imported.ok, qPrintable(imported.message()));
    // Seven descriptions on the utilities account fill several rows of the description grid in the
    // shot of slip 4.
    SaveDescription(ctx, 0, AccountId(ctx, QStringLiteral("水道光熱費")), 2,
                    QStringLiteral("電気料金 口座振替"));
    for (const char* text : {"水道料金 2か月分", "ガス料金", "電気料金 事務所分", "灯油代",
                             "電気料金 調理室分", "上下水道 基本料金"})
        SaveDescription(ctx, 0, AccountId(ctx, QStringLiteral("水道光熱費")), 2,
                        QString::fromUtf8(text));
    // Slip 6 is trashed so that new forms show the trash button.
    TrashSlip(ctx, 6);

    // Settles before grabbing so pending layout and paints appear in the picture.
    auto shot = [&](QWidget* w, const char* name) {
        Settle();
        QVERIFY(w->grab().save(QDir(folder).filePath(QString::fromLatin1(name))));
    };
    // One new form per kind. The date box's calendar is not on screen, so it is sized to its hint
    // and grabbed on its own.
    for (int kind = 1; kind <= 3; ++kind) {
        auto w = b.form(kind);
        shot(w.get(), qPrintable(QStringLiteral("new_kind%1.png").arg(kind)));
        if (kind == 1) {
            QCalendarWidget* calendar = w->dateEdit()->calendarWidget();
            calendar->resize(calendar->sizeHint());
            shot(calendar, "calendar.png");
        }
    }
    {
        auto w = b.form(1, 4);
        w->goToCell(2, Column(*w, "karikata"));
        shot(w.get(), "filled_transfer_accounts.png");
        w->goToCell(1, Column(*w, "tekiyo"));
        shot(w.get(), "filled_transfer_descriptions.png");
        w->goToCell(3, 0);
        b.f.prompter.push(Answer::Yes);
        w->action(QStringLiteral("行削除"))->trigger();
        shot(w.get(), "filled_transfer_deleted_line.png");
    }
    {
        // Slip 3 is the three-line payment, and slip 2 below is the two-line receipt.
        auto w = b.form(3, 3);
        shot(w.get(), "filled_payment.png");
    }
    {
        auto w = b.form(2, 2);
        shot(w.get(), "filled_receipt.png");
    }
    {
        auto w = b.form(1);
        w->ExtractClick();
        shot(w.get(), "slip_list.png");
        w->slipList()->showPopup();
        Settle();
        // view()->window() is the popup that holds the list, grabbed while it is open.
        if (QWidget* popup = w->slipList()->view()->window())
            shot(popup, "slip_list_popup.png");
        w->slipList()->hidePopup();
    }
    {
        // A seven-digit amount shows grouping in the cell and the footer while the slip is in the
        // changed state.
        auto w = b.form(2);
        PickAccount(*w, 1, "aite", AccountId(ctx, QStringLiteral("会費収入")));
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("正会員会費 5月分 鈴木様"));
        TypeIntoCell(*w, 1, "kingaku", QStringLiteral("1234567"));
        shot(w.get(), "typed_receipt_changed.png");
    }
    {
        // A refused amount stays in its cell; incomplete lines are named before a save.
        auto w = b.form(1);
        PickAccount(*w, 1, "karikata", AccountId(ctx, QStringLiteral("消耗品費")));
        PickAccount(*w, 1, "kasikata", AccountId(ctx, QStringLiteral("普通預金")));
        TypeIntoCell(*w, 1, "kari", QStringLiteral("1,980"));
        TypeIntoCell(*w, 1, "tekiyo", QStringLiteral("コピー用紙"));
        PickAccount(*w, 2, "karikata", AccountId(ctx, QStringLiteral("通信運搬費")));
        // The negative amount is refused and stays in the open editor for the shot. Esc closes the
        // editor, and the full-width amount is then accepted.
        TypeIntoCell(*w, 2, "kari", QStringLiteral("-840"));
        shot(w.get(), "refused_amount.png");
        QTest::keyClick(w->cellEditor(), Qt::Key_Escape);
        TypeIntoCell(*w, 2, "kari", QStringLiteral("８４０"));
        TypeIntoCell(*w, 2, "tekiyo", QStringLiteral("切手代"));
        Settle();
        // save() is called on the editor directly, without the button's question. refresh redraws
        // the grid from the editor's state before the shot.
        w->editor().save(); // answered No: back to line 2
        w->refresh();
        shot(w.get(), "incomplete_back_to_line.png");
        // Shows the prompt the fixture recorded last again, this time over a real message box, for
        // a picture of it.
        QuestionShot(w.get(), b.f.prompter.lastText(), Answer::No,
                     QDir(folder).filePath(QStringLiteral("incomplete_question.png")));
        QuestionShot(w.get(), QStringLiteral("破棄していいですか"), Answer::No,
                     QDir(folder).filePath(QStringLiteral("discard_question.png")));
    }
    {
        // DataEditable is set back after the shot so the later forms in this slot can be edited.
        b.ctx.Seti.DataEditable = false;
        auto w = b.form(1, 4);
        shot(w.get(), "not_editable.png");
        b.ctx.Seti.DataEditable = true;
    }
    {
        // With slips 6 and 4 both trashed, the trash list has two entries, and the second can be
        // made current.
        TrashSlip(ctx, 4);
        TDenGomiF trash(ctx);
        trash.show();
        trash.list()->setCurrentCell(1, 0);
        shot(&trash, "slip_trash.png");
    }
    {
        // Puts one journal row straight into the table with DelChk set. The placeholders bind the
        // list in order; ?2 and ?4 are each used twice, for both departments and both amounts.
        ctx.books.db().exec(
            QStringLiteral("INSERT INTO SiwakeTable (DenNo, GyoNo, FurikaeBetu, Hizuke, Bumonid, "
                           "Bumonid1, Kariid, Kasiid, Kari_KingakuC, Kasi_KingakuC, Tekiyou, "
                           "DelChk, PASSWORDCHK) VALUES (0, 0, 0, ?1, ?2, ?2, ?3, 2, ?4, ?4, "
                           "?5, 1, 0)"),
            {20240415, child.toInt(), AccountId(ctx, QStringLiteral("消耗品費")), 2750,
             QStringLiteral("コピー用紙 5冊")});
        // The row list reads this date range from the hand-over text, and 20240415 falls inside
        // it.
        ctx.hand.HandOverText = QStringLiteral("20240401,20240630");
        TGomiF rows(ctx);
        rows.show();
        shot(&rows, "row_trash.png");
    }
    {
        // A one-field dialog with text typed in, and a dialog given three comma-separated labels.
        InputDialogForm d(ctx, {QString(), QStringLiteral("摘要追加"), QString(), true});
        d.show();
        TypeText(d.field(0), QStringLiteral("電気料金 4月分"));
        shot(&d, "input_description.png");
        InputDialogForm e(
            ctx, {QStringLiteral("環境"), QStringLiteral("部門名,略称,区分"), QString(), true});
        e.show();
        shot(&e, "input_several.png");
    }
}

// QTEST_MAIN builds the application and runs each slot in order. The .moc include is needed
// because Q_OBJECT is declared in this .cpp.
QTEST_MAIN(SlipFormTest)
#include "slip_form_test.moc"
