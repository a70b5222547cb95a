/*
 * Imports slips from a UTF-8 CSV file into the journal inside one database transaction. CsvRecords
 * turns the file into records. Importer::run first checks the header, which must name each of the
 * eight columns once and in any order. It then checks every record and gathers consecutive records
 * with the same slip key as pending lines. flush writes each group as one slip under the next slip
 * number after the journal's highest. Any refused record or database error leaves run before
 * tx.commit() and is reported with the line to blame, or with none for a database error.
 */
#include "slips/core/slipimport.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/journalsum.h"
#include "books/core/money.h"
#include "books/core/period.h"
#include "books/core/schema.h"
#include "books/core/textutil.h"
#include "slips/core/slip.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace sora {

namespace {

// The line of the file to blame and the message; thrown only through fail and caught only in
// Importer::run.
struct ImportFailure {
    int line;
    QString reason;
};

[[noreturn]] void fail(int line, const QString& reason) {
    throw ImportFailure{line, reason};
}

// Reads records of a UTF-8 CSV file; a quoted field may span lines (the importer then refuses
// the line break it holds).
class CsvRecords {
public:
    // One decoder serves the whole file, so every line is decoded and checked by the same UTF-8
    // rules.
    explicit CsvRecords(QFile& file) : file_(file), decoder_(QStringDecoder::Utf8) {}

    // The next record and the line it starts on; false at the end of the file. Blank lines are
    // skipped.
    bool next(QStringList& fields, int& startLine) {
        // The record may go on over further lines (a quoted line break), so startLine is taken
        // before parse reads them, and errors name the line the record starts on.
        QString text;
        while (readLine(text)) {
            if (text.isEmpty())
                continue;
            startLine = lineNo_;
            parse(text, fields);
            return true;
        }
        return false;
    }

private:
    bool readLine(QString& text) {
        // Each physical line read counts in lineNo_, including blank lines and the continuation
        // lines of a quoted field, so line numbers in messages match an editor's.
        if (file_.atEnd())
            return false;
        const QByteArray bytes = file_.readLine();
        ++lineNo_;
        text = decoder_.decode(bytes);
        if (decoder_.hasError())
            fail(lineNo_, QStringLiteral("UTF-8 の文字ではありません"));
        // A byte-order mark can only stand at the very start of the file, so it is removed from
        // the first line only.
        if (lineNo_ == 1 && text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        // Strips both CR and LF, so files with CRLF and LF line ends read alike; a line break
        // inside a quoted field comes back as a single '\n'.
        while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        return true;
    }

    // A small state machine over the characters. For example, a,"b""c",d gives the three fields a,
    // b"c and d. A quote opens a field only as its first character, so ab"c keeps the quote as
    // text, and only a comma or the end may follow a closing quote.
    void parse(QString text, QStringList& fields) {
        fields.clear();
        QString field;
        int i = 0;
        bool quoted = false;    // inside a quoted field
        bool wasQuoted = false; // the current field was quoted and is closed
        // Kept so that an unclosed quote at the end of the file is blamed on the line where the
        // record began.
        const int startLine = lineNo_;
        for (;;) {
            if (i >= text.size()) {
                if (!quoted)
                    break;
                // The quoted field goes on on the next line.
                QString more;
                if (!readLine(more))
                    fail(startLine, QStringLiteral("引用符が閉じていません"));
                field += QLatin1Char('\n');
                text = more;
                i = 0;
                continue;
            }
            const QChar c = text.at(i++);
            if (quoted) {
                if (c == QLatin1Char('"')) {
                    // A doubled quote inside a quoted field stands for one quote character.
                    if (i < text.size() && text.at(i) == QLatin1Char('"')) {
                        field += c;
                        ++i;
                    } else {
                        quoted = false;
                        wasQuoted = true;
                    }
                } else {
                    field += c;
                }
            } else if (c == QLatin1Char(',')) {
                fields << field;
                field.clear();
                wasQuoted = false;
            } else if (wasQuoted) {
                fail(lineNo_, QStringLiteral("引用符の後に文字があります"));
            } else if (c == QLatin1Char('"') && field.isEmpty()) {
                quoted = true;
            } else {
                field += c;
            }
        }
        // The last field is always added, so an empty text gives one empty field and "a," gives
        // two fields, the second empty.
        fields << field;
    }

    QFile& file_;
    QStringDecoder decoder_;
    int lineNo_ = 0;
};

// The order matches columnNames(); cCount (eight) sizes index_, which maps each column to its
// position in the file.
enum Column { cSlip, cDate, cKind, cDept, cDebit, cCredit, cAmount, cDescription, cCount };

// Header names are compared after trimming and lower-casing, so " Slip " matches "slip".
const QStringList& columnNames() {
    static const QStringList names{QStringLiteral("slip"),   QStringLiteral("date"),
                                   QStringLiteral("kind"),   QStringLiteral("dept"),
                                   QStringLiteral("debit"),  QStringLiteral("credit"),
                                   QStringLiteral("amount"), QStringLiteral("description")};
    return names;
}

// Only the ASCII digits count; an empty text is not a number.
bool allDigits(const QString& s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    return true;
}

// A whole number of at most nine digits, or -1.
int smallNumber(const QString& s) {
    // Nine digits stay below the int limit, so toInt cannot overflow; "0012" gives 12, and
    // "1234567890" or "12a" give -1.
    return allDigits(s) && s.size() <= 9 ? s.toInt() : -1;
}

// Replaces tabs by blanks and refuses any other control character, naming the column by
// `names` (by its position when there are none).
void cleanFields(QStringList& fields, int line, const QStringList& names) {
    // A tab becomes a blank before the check, so tabs never cause a refusal. A refused character
    // is named by its code point, for example U+0085, and the column by the header's name or, for
    // the header itself, by "N列目".
    for (int i = 0; i < fields.size(); ++i) {
        QString& f = fields[i];
        f.replace(QLatin1Char('\t'), QLatin1Char(' '));
        for (QChar c : std::as_const(f)) {
            if (!ImportRefusesCharacter(c))
                continue;
            const QString code =
                QStringLiteral("U+%1").arg(uint(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
            const QString column =
                i < names.size() ? names.at(i) : QStringLiteral("%1列目").arg(i + 1);
            fail(line, QStringLiteral("%1に改行や制御文字（%2）があります").arg(column, code));
        }
    }
}

// The pointers lead to records of ctx_.cache through accounts_ and departments_. A transfer line
// sets both debit and credit, a cash receipt only credit, a cash payment only debit; dept stays
// null for no department.
struct PendingLine {
    const BumonData_r* dept = nullptr;
    const Kamokudata_Type* debit = nullptr;
    const Kamokudata_Type* credit = nullptr;
    qint64 amount = 0;
    QString description;
};

class Importer {
public:
    Importer(AppContext& ctx, qint64 rebuildIndexesFrom)
        : ctx_(ctx), rebuildIndexesFrom_(rebuildIndexesFrom) {
        // The caches are loaded only when no accounts are cached yet; the maps below keep the
        // first record of an id when it occurs twice.
        if (ctx_.cache.accounts.isEmpty()) {
            LoadDepartmentKinds(ctx_);
            LoadDepartments(ctx_);
            LoadAccounts(ctx_);
        }
        for (const Kamokudata_Type& a : ctx_.cache.accounts)
            if (!accounts_.contains(a.Kamokuid))
                accounts_.insert(a.Kamokuid, &a);
        for (const BumonData_r& d : ctx_.cache.departments)
            if (!departments_.contains(d.Bumonid))
                departments_.insert(d.Bumonid, &d);
        rangeStart_ = ctx_.Seti.PeriodStart;
        // Dates are accepted from the current period's start to the end of the next period.
        rangeEnd_ = PeriodSpan(ctx_.Seti, PeriodKind::Next).to;
    }

    // The file and the period are checked before anything is read. The header comes next, then the
    // check before bulk writing, and only after that the transaction opens. Slip numbers start
    // after the journal's highest DenNo, and room_ is the amount left before totals could
    // overflow.
    ImportResult run(const QString& path) {
        ImportResult result;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            result.reason = QStringLiteral("ファイル %1 を開けません").arg(path);
            return result;
        }
        if (rangeStart_ <= 0) {
            result.reason = QStringLiteral("会期が登録されていません");
            return result;
        }
        int line = 0;
        try {
            CsvRecords records(file);
            QStringList fields;
            if (!records.next(fields, line))
                fail(1, QStringLiteral("見出し行がありません"));
            readHeader(fields, line);

            ctx_.books.CheckBeforeBulkWrite();
            Database& db = ctx_.books.db();
            Transaction tx(db);
            SlipWriter writer(ctx_, 0);
            writer_ = &writer;
            nextNo_ = static_cast<int>(
                          ctx_.books.MaxColumnValue(tables::Siwake, QStringLiteral("DenNo"))) +
                      1;
            firstNo_ = nextNo_;
            room_ = kMaxMoney - amountsInTheBooks();
            // A big file is stored faster without the journal's indexes, which are built again
            // in one pass at the end (inside the same transaction, so a failure keeps them).
            const bool rebuildIndexes = file.size() >= rebuildIndexesFrom_;
            if (rebuildIndexes)
                dropJournalIndexes(db);
            // flush runs after the loop because the last group of lines is still pending when the
            // file ends.
            while (records.next(fields, line))
                record(fields, line);
            flush();
            if (rebuildIndexes)
                EnsureIndexes(ctx_.books, tables::Siwake);
            ctx_.books.RepairJournalCategories();
            tx.commit();
        } catch (const ImportFailure& f) {
            result.line = f.line;
            result.reason = f.reason;
            return result;
        } catch (const DbError& e) {
            // A failure of the books, not of the file: no line of the file is to blame.
            result.reason =
                QStringLiteral("帳簿の読み書きに失敗しました（何も取り込んでいません）: %1")
                    .arg(e.message());
            return result;
        }
        result.ok = true;
        result.slips = slips_;
        result.rows = rows_;
        // firstSlip and lastSlip are set only when a slip was stored; three slips starting at
        // number 101 give 101 to 103.
        if (slips_ > 0) {
            result.firstSlip = firstNo_;
            result.lastSlip = nextNo_ - 1;
        }
        return result;
    }

private:
    static constexpr qint64 kMaxMoney = std::numeric_limits<qint64>::max();

    // Every sum the books compute (an account's total, a day's sum, a balance, the totals of a
    // statement up to the trial balance's) adds and subtracts parts of the live journal and the
    // opening balances; none of them can leave 64-bit yen while the sizes of the journal's daily
    // sums and of the opening balances, whatever their signs, together stay within it. This is
    // that amount (kMaxMoney when it is beyond already).
    qint64 amountsInTheBooks() {
        Database& db = ctx_.books.db();
        // Uses the journal's daily-sum table, grouped by side, when it is ready, and otherwise the
        // live rows of the journal (not deleted, no password mark). The largest single absolute
        // sum found is taken as the journal's part.
        const QString sql =
            JournalSummaryReady(ctx_.books)
                ? QStringLiteral("SELECT SUM(ABS(Kari_KingakuC)), SUM(ABS(Kasi_KingakuC)) FROM "
                                 "%1.%2 GROUP BY Side")
                      .arg(QuoteId(tables::Siwake), QuoteId(kJournalSumTable))
                : QStringLiteral("SELECT SUM(ABS(Kari_KingakuC)), SUM(ABS(Kasi_KingakuC)) FROM "
                                 "SiwakeTable WHERE DelChk=0 AND PASSWORDCHK=0");
        qint64 journal = 0;
        try {
            for (const Row& r : db.query(sql)) {
                for (const QVariant& v : r.values) {
                    // A daily sum that has already left the range is kept as a real number.
                    if (v.typeId() == QMetaType::Double && !(v.toDouble() < 9.2e18))
                        return kMaxMoney;
                    journal = std::max(journal, v.toLongLong());
                }
            }
        } catch (const DbError& e) {
            // A database SUM that overflows reports it as an error; that means full as well, and
            // any other error goes on to run's handler.
            if (e.message().contains(QStringLiteral("integer overflow"), Qt::CaseInsensitive))
                return kMaxMoney;
            throw;
        }
        try {
            qint64 sum = journal;
            for (const Kamokudata_Type& a : ctx_.cache.accounts)
                for (qint64 v : a.KisyuKingaku)
                    sum = AddMoney(sum, v < 0 ? SubMoney(0, v) : v);
            return sum;
        } catch (const MoneyOverflow&) {
            return kMaxMoney;
        }
    }

    // Drops each index the schema lists for the journal table; EnsureIndexes in run builds them
    // again.
    static void dropJournalIndexes(Database& db) {
        const TableDef* def = FindTableDef(tables::Siwake);
        if (!def)
            return;
        for (const IndexDef& ix : def->indexes)
            db.exec(QStringLiteral("DROP INDEX IF EXISTS %1.%2")
                        .arg(QuoteId(tables::Siwake), QuoteId(ix.name)));
    }

    // Every field must be a known, unrepeated name and all eight must be present, so width_ always
    // ends up as eight. names_ follows the file's order because record looks fields up by
    // position.
    void readHeader(QStringList& fields, int line) {
        cleanFields(fields, line, {});
        index_.fill(-1, cCount);
        for (int i = 0; i < fields.size(); ++i) {
            const QString name = fields.at(i).trimmed().toLower();
            const int c = static_cast<int>(columnNames().indexOf(name));
            if (c < 0)
                fail(line, QStringLiteral("見出し行の列 %1 は使えません").arg(fields.at(i)));
            if (index_[c] >= 0)
                fail(line, QStringLiteral("見出し行の列 %1 が重複しています").arg(name));
            index_[c] = i;
            names_ << (c == cDescription ? QStringLiteral("摘要")
                                         : QStringLiteral("%1 の欄").arg(columnNames().at(c)));
        }
        for (int c = 0; c < cCount; ++c)
            if (index_[c] < 0)
                fail(line, QStringLiteral("見出し行に列 %1 がありません").arg(columnNames().at(c)));
        width_ = static_cast<int>(fields.size());
    }

    // An empty text gets the side-specific message; "0", a non-number or an unknown id all get "科目
    // … がありません".
    const Kamokudata_Type* account(const QString& text, int line, const QString& side) {
        if (text.isEmpty())
            fail(line, QStringLiteral("%1の科目がありません").arg(side));
        const int id = smallNumber(text);
        const Kamokudata_Type* a = id > 0 ? accounts_.value(id, nullptr) : nullptr;
        if (!a)
            fail(line, QStringLiteral("科目 %1 がありません").arg(text));
        return a;
    }

    // The checks run in the order of the file's columns as they matter: field count, characters,
    // slip key, date, kind, department, accounts, amount, room, description, and the slip grouping
    // last.
    void record(QStringList& fields, int line) {
        if (fields.size() != width_)
            fail(line, QStringLiteral("列の数が %1 です（%2 列が必要です）")
                           .arg(fields.size())
                           .arg(width_));
        cleanFields(fields, line, names_);
        auto field = [&](Column c) { return fields.at(index_[c]).trimmed(); };

        const QString key = field(cSlip);
        if (key.isEmpty())
            fail(line, QStringLiteral("伝票の欄が空です"));

        const QString dateText = field(cDate);
        // Only exactly eight digits give a date; "2024405" becomes 0, which DateFromInt does not
        // accept.
        const int date = allDigits(dateText) && dateText.size() == 8 ? dateText.toInt() : 0;
        if (!DateFromInt(date).isValid())
            fail(line, QStringLiteral("日付 %1 が正しくありません").arg(dateText));
        if (date < rangeStart_ || date > rangeEnd_)
            fail(line, QStringLiteral("日付 %1 が範囲外です（%2～%3）")
                           .arg(dateText, DateText(rangeStart_, QStringLiteral("/")),
                                DateText(rangeEnd_, QStringLiteral("/"))));

        const int kind = smallNumber(field(cKind));
        if (kind < kSlipTransfer || kind > kSlipCashPayment)
            fail(line, QStringLiteral("伝票種別 %1 が正しくありません（1 振替、2 入金、3 出金）")
                           .arg(field(cKind)));

        PendingLine p;
        const QString deptText = field(cDept);
        // An empty department field or "0" means no department.
        if (!deptText.isEmpty() && deptText != QLatin1String("0")) {
            const int id = smallNumber(deptText);
            p.dept = id > 0 ? departments_.value(id, nullptr) : nullptr;
            if (!p.dept)
                fail(line, QStringLiteral("部門 %1 がありません").arg(deptText));
        }

        const QString debitText = field(cDebit);
        const QString creditText = field(cCredit);
        const QString cash = QString::number(kCashAccount);
        if (kind == kSlipTransfer) {
            p.debit = account(debitText, line, QStringLiteral("借方"));
            p.credit = account(creditText, line, QStringLiteral("貸方"));
            // The map holds one pointer per id, so equal pointers mean the same account on both
            // sides.
            if (p.debit == p.credit)
                fail(line, QStringLiteral("貸借が同じです"));
        } else if (kind == kSlipCashReceipt) {
            // For a cash receipt the debit may be empty or the cash account's own number; the
            // credit carries the counter account, which may not be cash.
            if (!debitText.isEmpty() && debitText != cash)
                fail(line, QStringLiteral("入金伝票の借方は現金です（debit は空にします）"));
            p.credit = account(creditText, line, QStringLiteral("貸方"));
            if (p.credit->Kamokuid == kCashAccount)
                fail(line, QStringLiteral("現金は選択できません"));
        } else {
            if (!creditText.isEmpty() && creditText != cash)
                fail(line, QStringLiteral("出金伝票の貸方は現金です（credit は空にします）"));
            p.debit = account(debitText, line, QStringLiteral("借方"));
            if (p.debit->Kamokuid == kCashAccount)
                fail(line, QStringLiteral("現金は選択できません"));
        }

        const QString amountText = field(cAmount);
        const std::optional<qint64> amount =
            amountText.isEmpty() ? std::nullopt : ParseAmountInput(amountText);
        if (!amount)
            fail(line, QStringLiteral("金額 %1 が正しくありません（%2 桁までの数字）")
                           .arg(amountText)
                           .arg(kMaxAmountDigits));
        p.amount = *amount;
        // room_ shrinks with each accepted line: with 1,000 left, an amount of 600 leaves 400, and
        // a following 500 is refused.
        if (p.amount > room_)
            fail(line, QStringLiteral("帳簿の金額とこの行までの金額を合わせると、合計が計算できる"
                                      "上限（%1円）を超えます")
                           .arg(MoneyText(true, kMaxMoney)));
        room_ -= p.amount;

        // Unlike the other fields the description is taken untrimmed, so its blanks are stored as
        // typed.
        p.description = fields.at(index_[cDescription]);
        const QString problem =
            TextInputProblem(p.description, kDescriptionChars, QStringLiteral("摘要"));
        if (!problem.isEmpty())
            fail(line, problem);

        // A new group starts when the key changes or nothing is pending (the first record). A key
        // already written is refused, so in the keys A, A, B, A the fourth record fails.
        if (key != key_ || pending_.isEmpty()) {
            flush();
            if (done_.contains(key))
                fail(line, QStringLiteral("伝票 %1 の行が続いていません").arg(key));
            key_ = key;
            date_ = date;
            kind_ = kind;
        } else {
            if (date != date_)
                fail(line, QStringLiteral("同じ伝票の日付が違います"));
            if (kind != kind_)
                fail(line, QStringLiteral("同じ伝票の種別が違います"));
            // Checked before adding, so a slip holds at most kSlipLines lines.
            if (pending_.size() >= kSlipLines)
                fail(line, QStringLiteral("1枚の伝票は%1行までです").arg(kSlipLines));
        }
        pending_.push_back(p);
    }

    // A transfer line gets its debit and credit in account slots 0 and 1; a cash line gets its
    // counter account in slot 2. Both amounts and SignedKingaku carry the line's amount, and the
    // counters move only after the slip is written.
    void flush() {
        if (pending_.isEmpty())
            return;
        SlipLines lines;
        for (int i = 0; i < pending_.size(); ++i) {
            const PendingLine& p = pending_.at(i);
            itiranSet& l = lines[static_cast<size_t>(i)];
            SetLineDepartment(l, p.dept);
            if (kind_ == kSlipTransfer) {
                SetLineAccount(l, 0, *p.debit);
                SetLineAccount(l, 1, *p.credit);
            } else {
                SetLineAccount(l, 2, kind_ == kSlipCashReceipt ? *p.credit : *p.debit);
            }
            l.Kari_KingakuC = l.Kasi_KingakuC = l.SignedKingaku = p.amount;
            l.Tekiyou = p.description;
        }
        writer_->write(nextNo_, kind_, date_, lines);
        ++nextNo_;
        ++slips_;
        rows_ += static_cast<int>(pending_.size());
        done_.insert(key_);
        pending_.clear();
    }

    AppContext& ctx_;
    qint64 rebuildIndexesFrom_;
    QHash<int, const Kamokudata_Type*> accounts_;
    QHash<int, const BumonData_r*> departments_;
    int rangeStart_ = 0;
    int rangeEnd_ = 0;
    QVector<int> index_;
    QStringList names_; // what messages call each column of the file, in the file's order
    int width_ = 0;
    SlipWriter* writer_ = nullptr; // valid while run() stores
    qint64 room_ = 0;              // what the amounts of the lines still to come may add up to
    int nextNo_ = 1;
    int firstNo_ = 1;
    int slips_ = 0;
    int rows_ = 0;
    QString key_;
    int date_ = 0;
    int kind_ = 0;
    QVector<PendingLine> pending_;
    // Keys of slips already written, checked whenever a new group starts.
    QSet<QString> done_;
};

} // namespace

// Refuses C0 controls except tab, DEL and the C1 controls, and the Unicode line and paragraph
// separators.
bool ImportRefusesCharacter(QChar c) {
    // They would break a row of the journal's lists and printouts, and NUL cuts messages.
    const char16_t u = c.unicode();
    return (u < 0x20 && u != u'\t') || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029;
}

QString ImportResult::message() const {
    if (line > 0)
        return QStringLiteral("%1行目: %2").arg(line).arg(reason);
    return reason;
}

ImportResult ImportSlipsCsv(AppContext& ctx, const QString& path) {
    // Uses the standard file size at which journal indexes are rebuilt.
    return ImportSlipsCsv(ctx, path, kImportRebuildIndexesFrom);
}

ImportResult ImportSlipsCsv(AppContext& ctx, const QString& path, qint64 rebuildIndexesFrom) {
    // A fresh Importer for each call, since it collects counters, keys and pending lines while it
    // runs.
    Importer importer(ctx, rebuildIndexesFrom);
    return importer.run(path);
}

} // namespace sora
