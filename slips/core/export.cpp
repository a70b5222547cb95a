#include "slips/core/export.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/money.h"
#include "books/core/textfile.h"
#include "slips/core/slip.h"
#include "slips/core/slipimport.h"

#include <QHash>
#include <QSaveFile>

namespace sora {

namespace {

// A name part of the ledger journal: no ":" (it separates the parts of an account name), no
// ";" (it starts a comment), no tab and no run of blanks (two blanks end an account name).
QString cleanPart(const QString& text) {
    QString s = text;
    s.replace(QLatin1Char(':'), QChar(0xFF1A)); // "："
    s.replace(QLatin1Char(';'), QChar(0xFF1B)); // "；"
    s = s.simplified();
    s.replace(QChar(0x3000), QLatin1Char('_')); // an ideographic blank looks like two
    return s;
}

// A text of a transaction's first line or of a tag value: on one line, without runs of blanks
// (two blanks or a tab start a comment in ledger) and without ";" (which starts one in hledger).
QString cleanText(const QString& text) {
    QString s = text;
    s.replace(QChar(0x3000), QLatin1Char(' '));
    s.replace(QLatin1Char(';'), QChar(0xFF1B)); // "；"
    return s.simplified();
}

QHash<int, QString> accountNames(const AppContext& ctx) {
    QHash<QString, int> uses;
    QHash<int, QString> names;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        if (names.contains(a.Kamokuid))
            continue;
        QString category = cleanPart(a.KamokuBunName);
        if (category.isEmpty())
            category = QStringLiteral("分類%1").arg(a.KamokuBun);
        QString account = cleanPart(a.KamokuName);
        if (account.isEmpty())
            account = QStringLiteral("科目%1").arg(a.Kamokuid);
        const QString name = category + QLatin1Char(':') + account;
        names.insert(a.Kamokuid, name);
        uses[name] += 1;
    }
    for (auto it = names.begin(); it != names.end(); ++it)
        if (uses.value(it.value()) > 1)
            it.value() += QStringLiteral(" (%1)").arg(it.key());
    return names;
}

QString unknownAccountName(int id) {
    return QStringLiteral("不明:科目%1").arg(id);
}

// yyyy-mm-dd of a yyyymmdd number.
void appendDate(QByteArray& out, int d) {
    char buf[10];
    const int y = d / 10000, m = d / 100 % 100, day = d % 100;
    buf[0] = char('0' + y / 1000 % 10);
    buf[1] = char('0' + y / 100 % 10);
    buf[2] = char('0' + y / 10 % 10);
    buf[3] = char('0' + y % 10);
    buf[4] = '-';
    buf[5] = char('0' + m / 10);
    buf[6] = char('0' + m % 10);
    buf[7] = '-';
    buf[8] = char('0' + day / 10);
    buf[9] = char('0' + day % 10);
    out.append(buf, 10);
}

void appendPosting(QByteArray& out, const QByteArray& account, qint64 amount) {
    out += "    ";
    out += account;
    out += "  JPY ";
    out += QByteArray::number(amount);
    out += '\n';
}

// Buffered writing to a file that replaces the old one only when everything was written.
class OutFile {
public:
    explicit OutFile(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::WriteOnly))
            throw FileError(
                QStringLiteral("ファイル %1 に書き込めません: %2").arg(path, file_.errorString()));
        buf_.reserve(kChunk + 4096);
    }
    QByteArray& buffer() { return buf_; }
    void flushIfFull() {
        if (buf_.size() >= kChunk)
            flush();
    }
    void commit() {
        flush();
        if (!file_.commit())
            throw FileError(QStringLiteral("ファイル %1 に書き込めません: %2")
                                .arg(file_.fileName(), file_.errorString()));
    }

private:
    static constexpr qsizetype kChunk = 1 << 20;
    void flush() {
        if (!buf_.isEmpty() && file_.write(buf_) != buf_.size())
            throw FileError(QStringLiteral("ファイル %1 に書き込めません: %2")
                                .arg(file_.fileName(), file_.errorString()));
        buf_.clear();
    }
    QSaveFile file_;
    QByteArray buf_;
};

void ensureCaches(AppContext& ctx) {
    if (ctx.cache.accounts.isEmpty()) {
        LoadDepartmentKinds(ctx);
        LoadDepartments(ctx);
        LoadAccounts(ctx);
    }
}

} // namespace

QString LedgerAccountName(const AppContext& ctx, int accountId) {
    return accountNames(ctx).value(accountId, unknownAccountName(accountId));
}

ExportResult ExportLedgerJournal(AppContext& ctx, const QString& path) {
    ensureCaches(ctx);
    ExportResult result;
    QHash<int, QByteArray> accounts;
    const QHash<int, QString> names = accountNames(ctx);
    for (auto it = names.begin(); it != names.end(); ++it)
        accounts.insert(it.key(), it.value().toUtf8());
    auto account = [&](int id) -> const QByteArray& {
        auto it = accounts.find(id);
        if (it == accounts.end())
            it = accounts.insert(id, unknownAccountName(id).toUtf8());
        return *it;
    };
    QHash<int, QByteArray> tags; // department -> tag line
    for (const BumonData_r& d : ctx.cache.departments)
        if (!tags.contains(d.Bumonid))
            tags.insert(
                d.Bumonid,
                ("    ; 部門: " + cleanText(d.BumonName).replace(QLatin1Char(','), QChar(0xFF0C)) +
                 QLatin1Char('\n'))
                    .toUtf8());

    OutFile file(path);
    QByteArray& out = file.buffer();
    const QString org = cleanText(ctx.Seti.OrgName1 + QLatin1Char(' ') + ctx.Seti.OrgName2);
    if (!org.isEmpty())
        out += "; " + org.toUtf8() + '\n';
    out += "; ";
    out +=
        QByteArray::number(ctx.Seti.PeriodStart) + " - " + QByteArray::number(ctx.Seti.PeriodEnd);
    out += "\n\n";

    // The opening balances of every account, all department kinds together, in the account's
    // debit sense. Should they not balance, the difference is shown on an account of its own.
    qint64 openingSum = 0;
    QByteArray opening;
    for (const Kamokudata_Type& a : ctx.cache.accounts) {
        const qint64 v = OpeningBalance(ctx, a.Kamokuid, 99);
        if (v == 0)
            continue;
        const qint64 debit = a.Taisyaku ? v : SubMoney(0, v);
        openingSum = AddMoney(openingSum, debit);
        appendPosting(opening, account(a.Kamokuid), debit);
    }
    if (!opening.isEmpty()) {
        if (openingSum != 0)
            appendPosting(opening, QByteArrayLiteral("期首残高差額"), SubMoney(0, openingSum));
        appendDate(out, ctx.Seti.PeriodStart);
        out += " 期首残高\n";
        out += opening;
        out += '\n';
        ++result.transactions;
    }

    Statement st = ctx.books.db().prepare(QStringLiteral(
        "SELECT Hizuke, DenNo, Bumonid, Kariid, Kasiid, Kari_KingakuC, Tekiyou FROM SiwakeTable "
        "WHERE PASSWORDCHK=0 AND DelChk=0 ORDER BY Hizuke, id_No"));
    while (st.step()) {
        const int slipNo = st.intValue(1);
        const int dept = st.intValue(2);
        const qint64 amount = st.int64(5);
        appendDate(out, st.intValue(0));
        if (slipNo > 0) {
            out += " (";
            out += QByteArray::number(slipNo);
            out += ")";
        } else {
            out += " (元帳)";
        }
        const QString text = cleanText(st.text(6));
        if (!text.isEmpty()) {
            out += ' ';
            out += text.toUtf8();
        }
        out += '\n';
        if (dept > 0) {
            auto tag = tags.constFind(dept);
            if (tag != tags.constEnd())
                out += *tag;
        }
        appendPosting(out, account(st.intValue(3)), amount);
        appendPosting(out, account(st.intValue(4)), SubMoney(0, amount));
        out += '\n';
        ++result.rows;
        ++result.transactions;
        file.flushIfFull();
    }
    file.commit();
    return result;
}

ExportResult ExportImportCsv(AppContext& ctx, const QString& path) {
    ensureCaches(ctx);
    ExportResult result;
    OutFile file(path);
    QByteArray& out = file.buffer();
    out += "\xEF\xBB\xBF"
           "slip,date,kind,dept,debit,credit,amount,description\r\n";

    // Slips in number order, their lines in line order; rows of no slip at the end.
    Statement st = ctx.books.db().prepare(QStringLiteral(
        "SELECT id_No, DenNo, Hizuke, FurikaeBetu, Bumonid, Kariid, Kasiid, Kari_KingakuC, "
        "Tekiyou FROM SiwakeTable WHERE PASSWORDCHK=0 AND DelChk=0 "
        "ORDER BY DenNo=0, DenNo, GyoNo, id_No"));
    int lastSlip = -1;
    int linesInSlip = 0;
    int part = 1;
    while (st.step()) {
        const int slipNo = st.intValue(1);
        int kind = st.intValue(3);
        QByteArray key;
        if (slipNo > 0) {
            // The import takes at most ten lines per slip; a longer slip goes on as a second
            // slip of the same date and kind.
            if (slipNo != lastSlip) {
                lastSlip = slipNo;
                linesInSlip = 0;
                part = 1;
                ++result.transactions;
            } else if (linesInSlip == kSlipLines) {
                linesInSlip = 0;
                ++part;
                ++result.transactions;
            }
            ++linesInSlip;
            key = QByteArray::number(slipNo);
            if (part > 1)
                key += '-' + QByteArray::number(part);
        } else {
            key = 'L' + QByteArray::number(st.int64(0));
            kind = kSlipTransfer;
            ++result.transactions;
        }
        if (kind < kSlipTransfer || kind > kSlipCashPayment)
            kind = kSlipTransfer;
        const int dept = st.intValue(4);
        const int debit = st.intValue(5);
        const int credit = st.intValue(6);
        out += key;
        out += ',';
        out += QByteArray::number(st.intValue(2));
        out += ',';
        out += QByteArray::number(kind);
        out += ',';
        if (dept > 0)
            out += QByteArray::number(dept);
        out += ',';
        // A cash slip names only its counter account; its cash side is implied. A cash slip row
        // that does not have cash on its side keeps both accounts, which the import refuses
        // rather than booking the row to cash.
        if (kind != kSlipCashReceipt || debit != kCashAccount)
            out += QByteArray::number(debit);
        out += ',';
        if (kind != kSlipCashPayment || credit != kCashAccount)
            out += QByteArray::number(credit);
        out += ',';
        out += QByteArray::number(st.int64(7));
        out += ',';
        // A description with a line break or another control character (possible in older
        // books) is written with blanks in their place, so that the file imports.
        QString text = st.text(8);
        for (QChar& c : text)
            if (c == QLatin1Char('\t') || ImportRefusesCharacter(c))
                c = QLatin1Char(' ');
        if (text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
            text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
            text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
                   QLatin1Char('"');
        out += text.toUtf8();
        out += "\r\n";
        ++result.rows;
        file.flushIfFull();
    }
    file.commit();
    return result;
}

} // namespace sora
