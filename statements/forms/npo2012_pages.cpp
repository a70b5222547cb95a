/*
 * Builds two settlement pages. Activity2012Page shows the computed activity statement in a report
 * grid and leaves printing to PrepareActivity2012Print. Notes2012Page puts a grid of the computed
 * notes beside a form of typed parts: two plain-text edits and a table with one row per restricted
 * account. load fills both sides, edited reveals the save and cancel buttons and sets the
 * settlement-unsaved flag, and save reads the form back, checks the amounts, stores it and loads
 * again.
 */
#include "statements/forms/npo2012_pages.h"

#include "books/core/activity_lines.h"
#include "books/core/amounttext.h"
#include "books/core/caches.h"
#include "books/forms/reportgrid_view.h"
#include "statements/core/activity2012.h"
#include "statements/core/settlement_print.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace sora {

namespace {

const QStringList kAmountKeys{QStringLiteral("kingaku1"), QStringLiteral("kingaku2"),
                              QStringLiteral("kingaku3")};

// The computed notes as a grid of their text lines, cells split at the tabs.
ReportGrid NotesGrid(const QVector<NoteSection>& notes) {
    // Every note gets at least two columns, and more when a section has more headers; e.g. a
    // section with four headers gives five. Column 0 is 300 px wide, the others 120, and row 0
    // holds the single caption.
    int columns = 2;
    for (const NoteSection& n : notes)
        columns = std::max(columns, int(n.headers.size()) + 1);
    ReportGrid g;
    for (int c = 0; c < columns; ++c) {
        g.columnKeys << QStringLiteral("c%1").arg(c);
        g.columnCaptions << QString();
        g.columnWidths << (c == 0 ? 300 : 120);
    }
    g.columnCaptions[0] = QStringLiteral("注記");
    g.appendRow(g.columnCaptions);
    for (const QString& line : NotesTextLines(notes))
        g.appendRow(line.split(QLatin1Char('\t')));
    return g;
}

} // namespace

Activity2012Page::Activity2012Page(AppContext& ctx, QWidget* parent)
    : SettlementPage(ctx, kActivity2012Page, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    grid_ = new ReportGridView(this);
    grid_->setAmountKeys(kAmountKeys);
    layout->addWidget(grid_, 1);
    refresh();
}

void Activity2012Page::refresh() {
    ReportGrid g = Activity2012Grid(ComputeActivity2012(ctx_));
    // A wide caption column, three amount columns of 160 px, and the last four columns hidden at
    // width 0.
    g.columnWidths = {460, 160, 160, 160, 0, 0, 0, 0};
    grid_->setGrid(g);
}

bool Activity2012Page::preparePrint(const QString& dateText) {
    PrepareActivity2012Print(ctx_, dateText, ctx_.hand.SettlementYearText);
    return true;
}

Notes2012Page::Notes2012Page(AppContext& ctx, QWidget* parent)
    : SettlementPage(ctx, kNotesPage, parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 4);
    auto* split = new QSplitter(Qt::Horizontal, this);
    grid_ = new ReportGridView(split);
    QStringList amountKeys;
    // Every column except c0 is formatted as an amount.
    for (int c = 1; c <= 12; ++c)
        amountKeys << QStringLiteral("c%1").arg(c);
    grid_->setAmountKeys(amountKeys);
    split->addWidget(grid_);

    auto* typed = new QWidget(split);
    auto* form = new QVBoxLayout(typed);
    form->setContentsMargins(4, 0, 0, 0);
    // Puts each label above its widget; the label's mnemonic moves focus to that widget.
    auto label = [&](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, typed);
        l->setBuddy(buddy);
        form->addWidget(l);
        form->addWidget(buddy);
    };
    policies_ = new QPlainTextEdit(typed);
    policies_->setObjectName(QStringLiteral("Policies"));
    officers_ = new QPlainTextEdit(typed);
    officers_->setObjectName(QStringLiteral("Officers"));
    restricted_ = new QTableWidget(0, 5, typed);
    restricted_->setObjectName(QStringLiteral("Restricted"));
    restricted_->setHorizontalHeaderLabels({QStringLiteral("科目"), QStringLiteral("内容"),
                                            QStringLiteral("期首残高"),
                                            QStringLiteral("当期減少額"), QStringLiteral("備考")});
    restricted_->horizontalHeader()->setStretchLastSection(true);
    label(QStringLiteral("1. 重要な会計方針(&1)"), policies_);
    label(QStringLiteral("3. 使途等が制約された寄付金等(&3)"), restricted_);
    label(QStringLiteral("6. 役員及びその近親者との取引の内容(&6)"), officers_);
    auto* buttons = new QHBoxLayout;
    save_ = new QPushButton(QStringLiteral("保存"), typed);
    cancel_ = new QPushButton(QStringLiteral("キャンセル"), typed);
    buttons->addStretch();
    // The buttons stay hidden until the first edit, and are hidden again by load.
    for (QPushButton* b : {save_, cancel_}) {
        b->setAutoDefault(false);
        b->hide();
        buttons->addWidget(b);
    }
    form->addLayout(buttons);
    split->addWidget(typed);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    const bool editable = ctx.Seti.DataEditable;
    policies_->setReadOnly(!editable);
    officers_->setReadOnly(!editable);
    if (!editable)
        restricted_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(policies_, &QPlainTextEdit::textChanged, this, &Notes2012Page::edited);
    connect(officers_, &QPlainTextEdit::textChanged, this, &Notes2012Page::edited);
    connect(restricted_, &QTableWidget::itemChanged, this, &Notes2012Page::edited);
    connect(save_, &QPushButton::clicked, this, &Notes2012Page::save);
    connect(cancel_, &QPushButton::clicked, this, &Notes2012Page::cancel);
    load();
}

void Notes2012Page::load() {
    // Keeps the textChanged and itemChanged signals fired by filling from calling edited.
    loading_ = true;
    const NotesTyped typed = LoadNotesTyped(ctx_);
    policies_->setPlainText(typed.policies);
    officers_->setPlainText(typed.officers);
    const QHash<int, ActivityLine> lines = LoadActivityLines(ctx_);
    accounts_.clear();
    restricted_->setRowCount(0);
    // Accounts are taken in cache order, one row per account id even when an id repeats; rows are
    // added only for accounts marked restricted.
    for (const Kamokudata_Type& a : ctx_.cache.accounts) {
        if (!lines.value(a.Kamokuid).restricted || accounts_.contains(a.Kamokuid))
            continue;
        // Without a stored entry the row starts with empty texts and zero amounts; when several
        // stored entries share the account, the last one is used.
        RestrictedEntry e{a.Kamokuid, QString(), QString(), 0, 0};
        for (const RestrictedEntry& s : typed.restricted)
            if (s.account == a.Kamokuid)
                e = s;
        const int r = int(accounts_.size());
        accounts_ << a.Kamokuid;
        restricted_->insertRow(r);
        auto* name = new QTableWidgetItem(a.KamokuName);
        name->setFlags(name->flags() & ~Qt::ItemIsEditable);
        restricted_->setItem(r, 0, name);
        restricted_->setItem(r, 1, new QTableWidgetItem(e.content));
        // the typed balances count for activity accounts only; balance-sheet accounts move by
        // their own balances
        const bool typedAmounts = a.KamokuBun >= 10;
        // For accounts whose KamokuBun is below 10, the amount cells stay empty and read-only.
        for (int c : {2, 3}) {
            auto* item = new QTableWidgetItem(
                typedAmounts ? QString::number(c == 2 ? e.opening : e.decrease) : QString());
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!typedAmounts)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            restricted_->setItem(r, c, item);
        }
        restricted_->setItem(r, 4, new QTableWidgetItem(e.remark));
    }
    ReportGrid g = NotesGrid(Notes2012(ctx_));
    grid_->setGrid(g);
    save_->hide();
    cancel_->hide();
    loading_ = false;
}

void Notes2012Page::edited() {
    if (loading_)
        return;
    save_->show();
    cancel_->show();
    ctx_.hand.SettlementUnsaved = true;
}

bool Notes2012Page::save() {
    // Starting from the stored parts keeps every field the form does not show.
    NotesTyped typed = LoadNotesTyped(ctx_);
    typed.policies = policies_->toPlainText();
    typed.officers = officers_->toPlainText();
    QVector<RestrictedEntry> entries;
    for (int r = 0; r < accounts_.size(); ++r) {
        RestrictedEntry e;
        e.account = accounts_.at(r);
        auto text = [&](int c) {
            const QTableWidgetItem* item = restricted_->item(r, c);
            return item ? item->text().trimmed() : QString();
        };
        e.content = text(1);
        e.remark = text(4);
        for (int c : {2, 3}) {
            qint64 v;
            const TypedAmount t = ReadTypedAmount(text(c), 15);
            // The first amount that cannot be read is reported with its 1-based row number;
            // nothing is stored, and the edits stay on screen.
            if (!t.ok()) {
                ctx_.prompter().message(
                    QStringLiteral("%1 行目: %2").arg(r + 1).arg(TypedAmountMessage(t.error, 15)),
                    QStringLiteral("確認"));
                return false;
            }
            v = t.value;
            (c == 2 ? e.opening : e.decrease) = v;
        }
        entries << e;
    }
    // rows of accounts no longer marked are kept as they were
    for (const RestrictedEntry& s : typed.restricted)
        if (!accounts_.contains(s.account))
            entries << s;
    typed.restricted = entries;
    try {
        SaveNotesTyped(ctx_, typed);
    } catch (const std::invalid_argument&) {
        ctx_.prompter().message(
            QStringLiteral("内容は全角30文字、備考は全角15文字までで入力してください"),
            QStringLiteral("確認"));
        return false;
    }
    ctx_.hand.SettlementUnsaved = false;
    // Reloading shows the stored parts, recomputes the notes grid and hides the buttons.
    load();
    return true;
}

void Notes2012Page::cancel() {
    // Unlike DocumentPage, cancel discards the edits without asking.
    ctx_.hand.SettlementUnsaved = false;
    load();
}

bool Notes2012Page::preparePrint(const QString& dateText) {
    PrepareNotes2012Print(ctx_, dateText, ctx_.hand.SettlementYearText);
    return true;
}

} // namespace sora
