#include "slips/core/generator.h"

#include "books/core/caches.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/journalsum.h"
#include "books/core/money.h"
#include "books/core/schema.h"
#include "books/core/seed.h"
#include "slips/core/slip.h"

#include <QDate>
#include <QHash>
#include <QVector>

#include <algorithm>
#include <map>
#include <memory>

namespace sora {

namespace {

// A list of choices, each with a weight; the first ones are picked most often, so that some
// accounts carry many rows and others only a few.
template <typename T> class Weighted {
public:
    void add(const T& item, quint64 weight) {
        total_ += weight;
        items_.push_back(item);
        bounds_.push_back(total_);
    }
    // Weights falling with the rank: 1/1, 1/2, 1/3 … (times a common factor).
    void addRanked(const QVector<T>& items) {
        for (int i = 0; i < items.size(); ++i)
            add(items.at(i), 2520 / static_cast<quint64>(i + 1) + 1);
    }
    const T& pick(SplitMix64& rng) const {
        const quint64 r = rng.below(total_);
        const auto it = std::upper_bound(bounds_.begin(), bounds_.end(), r);
        return items_.at(static_cast<int>(it - bounds_.begin()));
    }

private:
    QVector<T> items_;
    QVector<quint64> bounds_;
    quint64 total_ = 0;
};

using AccountRef = const Kamokudata_Type*;
using DeptRef = const BumonData_r*;

// Departments of one department kind by the role of their aggregation group.
struct KindDepartments {
    int kind = 0;
    Weighted<DeptRef> business; // "事業収入・事業費"
    Weighted<DeptRef> admin;    // "管理費"
    Weighted<DeptRef> other;    // membership fees, donations, grants, other income
};

QVector<AccountRef> accountsOf(const AppContext& ctx, std::initializer_list<int> categories,
                               int except = 0) {
    QVector<AccountRef> out;
    for (int c : categories)
        for (const Kamokudata_Type& a : ctx.cache.accounts)
            if (a.KamokuBun == c && a.Kamokuid != except)
                out.push_back(&a);
    return out;
}

// An amount of 1 to 99 units of 10^lo … 10^hi yen: spread over several orders of magnitude as
// real payments are, in whole numbers only.
qint64 amountOf(SplitMix64& rng, int lo, int hi) {
    qint64 unit = 1;
    for (int e = static_cast<int>(rng.between(lo, hi)); e > 0; --e)
        unit *= 10;
    return rng.between(1, 99) * unit;
}

// Cash on hand is kept between these bounds: below the low mark money is drawn from the bank up
// to the target, above the high mark the surplus is paid in.
constexpr qint64 kCashLow = 50'000;
constexpr qint64 kCashTarget = 300'000;
constexpr qint64 kCashHigh = 1'000'000;

class Generator {
public:
    Generator(AppContext& ctx, qint64 rows, quint64 seed, int kinds)
        : ctx_(ctx), target_(rows), rng_(seed), kinds_(kinds) {}

    GenerateResult run();

private:
    void checkRequest();
    void addMissingKinds();
    void choosePools();
    void setOpeningBalances();
    void writeJournal();

    // One unit of the journal: a slip or a ledger row; returns the rows written.
    qint64 writeSlip(qint64 maxRows);
    void writeLedgerRow();
    // Follows the balances of cash, the bank accounts, receivables and payables.
    void move(AccountRef debit, AccountRef credit, qint64 amount);
    qint64 fund(AccountRef a) const { return funds_.value(a->Kamokuid); }

    int nextDate();
    int registeredFor(int date) const;
    DeptRef pickDepartment(const KindDepartments& k, int role);
    const KindDepartments& pickKind();
    const QString& describe(AccountRef account, int date);
    int lineCount(qint64 maxRows);

    AppContext& ctx_;
    qint64 target_;
    SplitMix64 rng_;
    int kinds_;
    GenerateResult result_;

    QVector<int> dates_; // every day of the period
    qint64 written_ = 0;
    int slipNo_ = 0;
    QVector<int> trashed_;
    std::unique_ptr<SlipWriter> writer_;
    Statement ledgerInsert_;

    AccountRef cash_ = nullptr;
    Weighted<AccountRef> banks_;
    QVector<AccountRef> bankList_;
    AccountRef mainBank_ = nullptr;
    // Balances of cash, the bank accounts, receivables and payables over the live rows, each in
    // its account's natural direction.
    QHash<int, qint64> funds_;
    // Daily sums of the live rows written (trashed slips left out).
    JournalSumBuilder sums_;
    Weighted<AccountRef> receivables_;
    Weighted<AccountRef> payables_;
    AccountRef accrued_ = nullptr;  // the account of costs booked before they are paid
    AccountRef withheld_ = nullptr; // the account of amounts withheld from wages
    Weighted<AccountRef> fixedAssets_;
    AccountRef netProperty_ = nullptr;
    Weighted<AccountRef> income_;
    Weighted<AccountRef> businessCosts_; // category 11
    Weighted<AccountRef> adminCosts_;    // category 14
    Weighted<AccountRef> otherCosts_;    // categories 15 and 17
    AccountRef interest_ = nullptr;      // income of the bank rows typed into the ledger
    QVector<KindDepartments> kindDepts_;
    Weighted<int> kindPick_;

    QHash<quint64, QString> descriptions_;
};

void Generator::checkRequest() {
    if (target_ < 1 || target_ > kGenerateMaxRows)
        throw GenerateError(QStringLiteral("行数は 1 から %1 までです").arg(kGenerateMaxRows));
    if (kinds_ < 1 || kinds_ > 10)
        throw GenerateError(QStringLiteral("部門種別の数は 1 から 10 までです"));
    const Seti_r& s = ctx_.Seti;
    const QDate start = DateFromInt(s.PeriodStart);
    const QDate end = DateFromInt(s.PeriodEnd);
    if (!start.isValid() || !end.isValid() || end < start)
        throw GenerateError(QStringLiteral("会期が登録されていません"));
    if (ctx_.cache.accounts.isEmpty()) {
        LoadDepartmentKinds(ctx_);
        LoadDepartments(ctx_);
        LoadAccounts(ctx_);
    }
    if (ctx_.books.QueryCount(
            QStringLiteral("SELECT 1 FROM SiwakeTable WHERE PASSWORDCHK=0 LIMIT 1")) > 0)
        throw GenerateError(
            QStringLiteral("仕訳データがすでにあります。空のデータセットで実行してください"));
    for (const Kamokudata_Type& a : ctx_.cache.accounts)
        for (qint64 v : a.KisyuKingaku)
            if (v != 0)
                throw GenerateError(QStringLiteral(
                    "期首残高がすでに入力されています。空のデータセットで実行してください"));
    for (QDate d = start; d <= end; d = d.addDays(1))
        dates_.push_back(IntFromDate(d));
}

void Generator::addMissingKinds() {
    QVector<int> present;
    for (const BumonBunType& k : ctx_.cache.kinds)
        present.push_back(k.BumonBetu);
    bool added = false;
    for (int n = 1; n <= 10 && present.size() < kinds_; ++n) {
        if (present.contains(n))
            continue;
        AddDepartmentKind(ctx_, n, QStringLiteral("第%1事業").arg(n),
                          QStringLiteral("第%1事業会計").arg(n), false);
        present.push_back(n);
        added = true;
    }
    if (added) {
        LoadDepartmentKinds(ctx_);
        LoadDepartments(ctx_);
    }
}

void Generator::choosePools() {
    for (const Kamokudata_Type& a : ctx_.cache.accounts)
        if (a.Kamokuid == kCashAccount)
            cash_ = &a;
    const QVector<AccountRef> current = accountsOf(ctx_, {1}, kCashAccount);
    const QVector<AccountRef> claims = accountsOf(ctx_, {6});
    const QVector<AccountRef> net = accountsOf(ctx_, {9});
    const QVector<AccountRef> income = accountsOf(ctx_, {10, 16});
    const QVector<AccountRef> business = accountsOf(ctx_, {11});
    const QVector<AccountRef> admin = accountsOf(ctx_, {14});
    if (!cash_ || current.isEmpty() || claims.isEmpty() || net.isEmpty() || income.isEmpty() ||
        (business.isEmpty() && admin.isEmpty()))
        throw GenerateError(QStringLiteral(
            "科目が足りません（現金、預金、流動負債、正味財産、収入と支出の科目が必要です）"));

    // The first current assets after cash are the bank accounts, the rest receivables.
    const int bankCount = std::min<int>(3, static_cast<int>(current.size()));
    bankList_ = current.mid(0, bankCount);
    banks_.addRanked(bankList_);
    mainBank_ = current.first();
    funds_.insert(cash_->Kamokuid, 0);
    for (AccountRef b : bankList_)
        funds_.insert(b->Kamokuid, 0);
    const QVector<AccountRef> receivables =
        current.size() > bankCount ? current.mid(bankCount) : current;
    receivables_.addRanked(receivables);
    payables_.addRanked(claims);
    for (AccountRef a : receivables + claims)
        funds_.insert(a->Kamokuid, 0);
    accrued_ = claims.first();
    withheld_ = claims.size() > 2 ? claims.at(2) : claims.last();
    const QVector<AccountRef> fixed = accountsOf(ctx_, {4, 5});
    fixedAssets_.addRanked(fixed.isEmpty() ? current : fixed);
    netProperty_ = net.first();
    income_.addRanked(income);
    businessCosts_.addRanked(business.isEmpty() ? admin : business);
    adminCosts_.addRanked(admin.isEmpty() ? business : admin);
    const QVector<AccountRef> other = accountsOf(ctx_, {15, 17});
    otherCosts_.addRanked(other.isEmpty() ? (admin.isEmpty() ? business : admin) : other);
    const QVector<AccountRef> otherIncome = accountsOf(ctx_, {16});
    interest_ = otherIncome.isEmpty() ? income.last() : otherIncome.first();

    // The first `kinds_` department kinds carry figures; the first kind the most.
    int rank = 0;
    for (const BumonBunType& kind : ctx_.cache.kinds) {
        if (rank >= kinds_)
            break;
        KindDepartments k;
        k.kind = kind.BumonBetu;
        QVector<DeptRef> business, admin, other, all;
        for (const BumonData_r& d : ctx_.cache.departments) {
            if (d.BumonBetu != kind.BumonBetu)
                continue;
            const int kubun = SubGroupKubun(ctx_, d.BumonBetu, d.BumonSyukeySyu);
            (kubun == 1 ? business : kubun == 2 ? admin : other).push_back(&d);
            all.push_back(&d);
        }
        if (all.isEmpty())
            continue;
        k.business.addRanked(business.isEmpty() ? all : business);
        k.admin.addRanked(admin.isEmpty() ? all : admin);
        k.other.addRanked(other.isEmpty() ? all : other);
        kindPick_.add(static_cast<int>(kindDepts_.size()),
                      static_cast<quint64>(8 >> std::min(rank, 3)));
        kindDepts_.push_back(std::move(k));
        ++rank;
    }
    result_.kinds = static_cast<int>(kindDepts_.size());
}

void Generator::setOpeningBalances() {
    // Opening balances per department kind; with a unified balance sheet only kind 1 keeps them.
    bool unified = false;
    const int period = ctx_.Seti.CurrentPeriod;
    if (period >= 1 && period <= ctx_.Periods.size())
        unified = ctx_.Periods.at(period - 1).UnifiedBalanceSheet;
    QVector<int> kinds;
    if (unified || kindDepts_.isEmpty())
        kinds.push_back(1);
    else
        for (const KindDepartments& k : kindDepts_)
            kinds.push_back(k.kind);

    for (int kind : kinds) {
        const bool first = kind == kinds.first();
        std::map<int, qint64> opening; // account -> amount
        // Amounts in units of 10,000 yen, drawn one after the other so that the sequence of
        // numbers does not depend on the order in which a compiler evaluates arguments.
        auto put = [&](AccountRef a, qint64 lo, qint64 hi) {
            opening[a->Kamokuid] += rng_.between(lo, hi) * 10'000;
        };
        if (first)
            put(cash_, 5, 50);
        put(mainBank_, first ? 100 : 10, first ? 900 : 200);
        put(banks_.pick(rng_), 0, 100);
        put(receivables_.pick(rng_), 0, 30);
        put(fixedAssets_.pick(rng_), 0, 300);
        put(accrued_, 0, 40);
        put(withheld_, 0, 10);
        // Net property takes the difference, so that assets equal liabilities and net property.
        qint64 difference = 0;
        for (const auto& [id, v] : opening) {
            const Kamokudata_Type* a = FindAccount(ctx_, id);
            if (a->KamokuBun >= 1 && a->KamokuBun <= 5)
                difference = AddMoney(difference, v);
            else if (a->KamokuBun >= 6 && a->KamokuBun <= 9)
                difference = SubMoney(difference, v);
        }
        opening[netProperty_->Kamokuid] += difference;
        for (const auto& [id, v] : opening)
            if (funds_.contains(id))
                funds_[id] += v;
        const QString column = QStringLiteral("KisyuKingaku_%1").arg(kind);
        Statement st = ctx_.books.db().prepare(
            QStringLiteral("UPDATE KamokuTable SET %1=?1 WHERE Kamokuid=?2 AND PASSWORDCHK=0")
                .arg(QuoteId(column)));
        for (const auto& [id, v] : opening) {
            st.reset();
            st.bind(1, v).bind(2, id).step();
        }
    }
}

int Generator::nextDate() {
    // Slips come in date order, as a treasurer enters them, with a few days of play.
    const qint64 days = dates_.size();
    qint64 at = written_ * days / target_ + rng_.between(-2, 2);
    at = std::clamp<qint64>(at, 0, days - 1);
    return dates_.at(static_cast<int>(at));
}

int Generator::registeredFor(int date) const {
    // Entries are registered at the end of the month they belong to; the registration date then
    // depends on the seed alone, not on the day the books are generated.
    const int ym = date / 100;
    return std::min(ym * 100 + LastDayOfMonth(ym), dates_.last());
}

const KindDepartments& Generator::pickKind() {
    return kindDepts_.at(kindPick_.pick(rng_));
}

// role 0 business, 1 administration, 2 other income; nullptr = no department.
DeptRef Generator::pickDepartment(const KindDepartments& k, int role) {
    switch (role) {
    case 0:
        return k.business.pick(rng_);
    case 1:
        return rng_.chance(50) ? k.admin.pick(rng_) : nullptr;
    default:
        return rng_.chance(60) ? k.other.pick(rng_) : k.business.pick(rng_);
    }
}

const QString& Generator::describe(AccountRef account, int date) {
    static const char* const kWords[] = {"支払", "購入", "精算", "振込", "入金", "受取"};
    const int month = MonthOfInt(date);
    const int variant = static_cast<int>(rng_.below(3));
    const quint64 key = (static_cast<quint64>(account->Kamokuid) << 16) |
                        (static_cast<quint64>(month) << 4) | static_cast<quint64>(variant);
    auto it = descriptions_.find(key);
    if (it == descriptions_.end()) {
        const bool incoming = account->KamokuBun == 10 || account->KamokuBun == 16;
        const char* word = kWords[(incoming ? 4 : 0) + (variant % 2)];
        QString text =
            variant == 2
                ? QStringLiteral("%1 %2月分").arg(account->KamokuName).arg(month)
                : QStringLiteral("%1 %2").arg(account->KamokuName, QString::fromUtf8(word));
        it = descriptions_.insert(key, text);
    }
    return *it;
}

int Generator::lineCount(qint64 maxRows) {
    // Most slips hold one or two lines; a few fill all ten.
    static const int kCumulative[kSlipLines] = {45, 65, 77, 84, 89, 92, 94, 96, 98, 100};
    const int r = static_cast<int>(rng_.below(100));
    int n = 1;
    while (r >= kCumulative[n - 1])
        ++n;
    return static_cast<int>(std::min<qint64>(n, maxRows));
}

qint64 Generator::writeSlip(qint64 maxRows) {
    const int date = nextDate();
    // First the slips a treasurer cannot put off: cash drawn from the bank when it runs low or
    // paid in when too much has gathered, and income into a bank account that has run dry.
    const qint64 cash = fund(cash_);
    AccountRef dryBank = nullptr;
    AccountRef richBank = bankList_.first();
    for (AccountRef b : bankList_) {
        if (!dryBank && funds_.value(b->Kamokuid) < 0)
            dryBank = b;
        if (funds_.value(b->Kamokuid) > funds_.value(richBank->Kamokuid))
            richBank = b;
    }
    const bool drawCash = cash < kCashLow;
    const bool payInCash = cash > kCashHigh;
    const bool forced = drawCash || payInCash || dryBank;
    int kind = kSlipTransfer;
    int lines = 1;
    // The transfer pattern of the slip: 0 costs paid from a bank, 1 income into a bank, 2 cash
    // to or from a bank, 3 costs booked as payable, 4 wages with withholding, 5 settling
    // payables, receivables and fixed assets.
    int pattern = drawCash || payInCash ? 2 : 1;
    if (!forced) {
        const int r = static_cast<int>(rng_.below(100));
        kind = r < 60 ? kSlipTransfer : r < 72 ? kSlipCashReceipt : kSlipCashPayment;
        lines = lineCount(maxRows);
        const int t = static_cast<int>(rng_.below(100));
        pattern = t < 40 ? 0 : t < 60 ? 1 : t < 70 ? 2 : t < 85 ? 3 : t < 95 ? 4 : 5;
        if (kind == kSlipTransfer && pattern == 2)
            lines = 1;
    }
    const KindDepartments& k = pickKind();
    const AccountRef bank = drawCash ? richBank : dryBank ? dryBank : banks_.pick(rng_);
    const DeptRef slipDept = pickDepartment(k, 0);
    const bool trash = !forced && rng_.chance(1);

    SlipLines slip;
    for (int i = 0; i < lines; ++i) {
        itiranSet& l = slip[static_cast<size_t>(i)];
        AccountRef debit = nullptr;
        AccountRef credit = nullptr;
        DeptRef dept = slipDept;
        qint64 amount = 0;
        // Costs paid in cash are small; costs paid from a bank and income reach millions.
        auto cost = [&](bool admin, int hi) {
            dept =
                admin ? pickDepartment(k, 1) : (rng_.chance(70) ? slipDept : pickDepartment(k, 0));
            amount = amountOf(rng_, 1, hi);
            return admin ? adminCosts_.pick(rng_) : businessCosts_.pick(rng_);
        };
        auto earning = [&](int lo, int hi) {
            dept = pickDepartment(k, 2);
            amount = amountOf(rng_, lo, hi);
            return income_.pick(rng_);
        };
        if (kind == kSlipCashReceipt) {
            const AccountRef owed = rng_.chance(5) ? receivables_.pick(rng_) : nullptr;
            if (owed && fund(owed) > 0) {
                credit = owed;
                dept = nullptr;
                amount = std::min(fund(owed), amountOf(rng_, 2, 3));
            } else {
                credit = earning(2, 3);
            }
        } else if (kind == kSlipCashPayment) {
            const int c = static_cast<int>(rng_.below(100));
            if (c < 93) {
                debit = cost(c >= 60, 3);
            } else if (c < 97) {
                debit = otherCosts_.pick(rng_);
                dept = nullptr;
                amount = amountOf(rng_, 1, 3);
            } else {
                const AccountRef owed = payables_.pick(rng_);
                dept = nullptr;
                if (fund(owed) > 0) {
                    debit = owed;
                    amount = std::min(fund(owed), amountOf(rng_, 2, 3));
                } else {
                    debit = otherCosts_.pick(rng_);
                    amount = amountOf(rng_, 1, 3);
                }
            }
        } else {
            switch (pattern) {
            case 0:
                debit = cost(rng_.chance(35), 4);
                credit = bank;
                break;
            case 1:
                debit = bank;
                credit = earning(3, 4);
                if (bank == dryBank)
                    amount += (-funds_.value(bank->Kamokuid) / 10'000 + 1) * 10'000;
                break;
            case 2:
                dept = nullptr;
                if (drawCash || payInCash) {
                    debit = drawCash ? cash_ : bank;
                    credit = drawCash ? bank : cash_;
                    amount = (drawCash ? kCashTarget - cash : cash - kCashTarget) / 10'000 * 10'000;
                } else {
                    amount = rng_.between(1, 30) * 10'000;
                    const bool paysIn = rng_.chance(30) && amount < cash;
                    debit = paysIn ? bank : cash_;
                    credit = paysIn ? cash_ : bank;
                }
                break;
            case 3:
                debit = cost(rng_.chance(35), 4);
                credit = accrued_;
                break;
            case 4:
                debit = cost(rng_.chance(30), 4);
                amount = rng_.between(15, 35) * 10'000;
                credit = i % 2 == 0 ? bank : withheld_;
                if (credit == withheld_)
                    amount /= 10;
                break;
            default: {
                // Paying what is owed, collecting (or advancing) what others owe, buying a
                // fixed asset; nothing is settled beyond its balance.
                const int c = static_cast<int>(rng_.below(3));
                dept = nullptr;
                amount = amountOf(rng_, 3, 5);
                const AccountRef owed = c == 0   ? payables_.pick(rng_)
                                        : c == 1 ? receivables_.pick(rng_)
                                                 : nullptr;
                if (c == 0 && fund(owed) > 0) {
                    debit = owed;
                    credit = bank;
                    amount = std::min(fund(owed), amount);
                } else if (c == 1 && fund(owed) > 0) {
                    debit = bank;
                    credit = owed;
                    amount = std::min(fund(owed), amount);
                } else if (c == 1) {
                    debit = owed;
                    credit = bank;
                    amount = amountOf(rng_, 3, 4);
                } else {
                    debit = fixedAssets_.pick(rng_);
                    credit = bank;
                }
                break;
            }
            }
        }
        if (kind == kSlipCashReceipt)
            debit = cash_;
        else if (kind == kSlipCashPayment)
            credit = cash_;
        if (debit == credit)
            credit = debit == cash_ ? mainBank_ : cash_;
        SetLineDepartment(l, dept);
        if (kind == kSlipTransfer) {
            SetLineAccount(l, 0, *debit);
            SetLineAccount(l, 1, *credit);
        } else {
            SetLineAccount(l, 2, kind == kSlipCashReceipt ? *credit : *debit);
        }
        l.Kari_KingakuC = l.Kasi_KingakuC = l.SignedKingaku = amount;
        if (pattern == 2 && kind == kSlipTransfer)
            l.Tekiyou = debit == cash_ ? QStringLiteral("現金引出") : QStringLiteral("現金預入");
        else
            l.Tekiyou = describe(kind == kSlipCashReceipt            ? credit
                                 : kind == kSlipCashPayment          ? debit
                                 : (debit == cash_ || debit == bank) ? credit
                                                                     : debit,
                                 date);
        if (!trash) {
            move(debit, credit, amount);
            sums_.addRow(debit->Kamokuid, credit->Kamokuid, date, dept ? dept->Bumonid : 0, amount,
                         amount);
        }
    }
    ++slipNo_;
    writer_->setToday(registeredFor(date));
    writer_->queue(slipNo_, kind, date, slip);
    ++result_.slips;
    ++result_.slipsOfKind[static_cast<size_t>(kind)];
    if (trash) {
        trashed_.push_back(slipNo_);
        result_.trashedRows += lines;
    }
    return lines;
}

void Generator::move(AccountRef debit, AccountRef credit, qint64 amount) {
    auto it = funds_.find(debit->Kamokuid);
    if (it != funds_.end())
        *it += debit->Taisyaku ? amount : -amount;
    it = funds_.find(credit->Kamokuid);
    if (it != funds_.end())
        *it += credit->Taisyaku ? -amount : amount;
}

void Generator::writeLedgerRow() {
    // Rows a treasurer types straight into the bank's ledger: interest, bank charges and cash
    // drawn, none of them on a slip.
    const int date = nextDate();
    const AccountRef bank = banks_.pick(rng_);
    AccountRef debit = nullptr;
    AccountRef credit = nullptr;
    qint64 amount = 0;
    const int c = static_cast<int>(rng_.below(3));
    if (c == 0) {
        debit = bank;
        credit = interest_;
        amount = rng_.between(1, 999);
    } else if (c == 1) {
        debit = adminCosts_.pick(rng_);
        credit = bank;
        amount = rng_.between(11, 88) * 10;
    } else {
        debit = cash_;
        credit = bank;
        amount = rng_.between(1, 20) * 10'000;
    }
    // The slips queued so far go first, so that the journal keeps the order of its entries.
    writer_->flush();
    Statement& st = ledgerInsert_;
    st.reset();
    st.bind(1, registeredFor(date)).bind(2, date).bind(3, 0);
    st.bind(4, debit->KamokuBun).bind(5, debit->KamokuSub).bind(6, debit->Kamokuid);
    st.bind(7, credit->KamokuBun).bind(8, credit->KamokuSub).bind(9, credit->Kamokuid);
    st.bind(10, amount);
    st.bind(11, c == 2 ? QStringLiteral("現金引出") : describe(c == 0 ? credit : debit, date));
    st.step();
    move(debit, credit, amount);
    sums_.addRow(debit->Kamokuid, credit->Kamokuid, date, 0, amount, amount);
    ++result_.ledgerRows;
}

void Generator::writeJournal() {
    Database& db = ctx_.books.db();
    ledgerInsert_ = db.prepare(QStringLiteral(
        "INSERT INTO SiwakeTable (Tourokubi, Kousinbi, DenNo, Hizuke, Bumonid, Bumonid1, KariBun, "
        "KariSub, Kariid, KasiBun, KasiSub, Kasiid, Kari_KingakuC, Kasi_KingakuC, FurikaeBetu, "
        "GyoNo, DelChk, PASSWORDCHK, Tekiyou) "
        "VALUES (?1, ?1, 0, ?2, ?3, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10, 0, 0, 0, 0, ?11)"));
    slipNo_ = static_cast<int>(ctx_.books.MaxColumnValue(tables::Siwake, QStringLiteral("DenNo")));
    writer_ = std::make_unique<SlipWriter>(ctx_, registeredFor(dates_.first()));
    while (written_ < target_) {
        if (rng_.chance(3)) {
            writeLedgerRow();
            ++written_;
        } else {
            written_ += writeSlip(target_ - written_);
        }
    }
    writer_->flush();
    writer_.reset();
    ledgerInsert_ = Statement();
}

GenerateResult Generator::run() {
    checkRequest();
    Database& db = ctx_.books.db();
    {
        Transaction tx(db);
        addMissingKinds();
        choosePools();
        if (kindDepts_.isEmpty())
            throw GenerateError(QStringLiteral("部門がありません"));
        setOpeningBalances();
        // Rows come in date order, so keeping the journal's indexes while they go in costs less
        // than sorting the wide account indexes afresh at the end, provided the index pages stay
        // in memory: the journal's page cache is raised for the load.
        const int cache = static_cast<int>(
            db.scalar(QStringLiteral("PRAGMA %1.cache_size").arg(QuoteId(tables::Siwake))).toInt());
        db.exec(QStringLiteral("PRAGMA %1.cache_size=-262144").arg(QuoteId(tables::Siwake)));
        struct RestoreCache {
            Database& db;
            int size;
            ~RestoreCache() {
                try {
                    db.exec(QStringLiteral("PRAGMA %1.cache_size=%2")
                                .arg(QuoteId(tables::Siwake))
                                .arg(size));
                } catch (const DbError&) {
                    // Only the memory of the page cache is at stake.
                }
            }
        } restore{db, cache};
        // The daily sums are gathered from the rows as they are made and written once at the
        // end rather than row by row by the triggers; the transaction brings them back on an
        // error. The journal held no live row before (checked above) and the only change to
        // rows after they are written is trashing slips that were never added to the sums. The
        // small partial indexes (rows needing repair, trashed rows) stay: with many rows to a
        // statement, testing each row against them costs less than making them afresh with a
        // pass over the journal each.
        JournalSummaryPause pause(ctx_.books);
        writeJournal();
        for (int no : trashed_)
            TrashSlip(ctx_, no);
        pause.finish(sums_);
        // SlipWriter stores the categories of the accounts it is given, which come from the
        // chart itself, so the journal needs no category repair.
        tx.commit();
    }
    result_.rows = written_;
    result_.trashedSlips = trashed_.size();
    LoadAccounts(ctx_);
    return result_;
}

} // namespace

GenerateResult GenerateBooks(AppContext& ctx, qint64 rows, quint64 seed, int kinds) {
    Generator g(ctx, rows, seed, kinds);
    return g.run();
}

} // namespace sora
