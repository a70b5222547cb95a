#pragma once
// Books for the tests of the NPO activity statement and its notes, worked out by hand.

#include "settlement_fixture.h"

namespace soratest::npo {

namespace acc = soratest::acc;
namespace dept = soratest::dept;

inline constexpr int kEntrance = 34;  // 入会金収入 (10)
inline constexpr int kGrant = 37;     // 補助金収入 (10)
inline constexpr int kLongLoans = 31; // 長期借入金 (8)
inline constexpr int kDisposal = 57;  // 固定資産除却損 (12)
inline constexpr int kDirectors = 59; // 役員報酬 (14)
inline constexpr int kFromOther = 79; // 他会計からの繰入金収入 (16)

// One department kind only (the seeded kind 2, その他の事業, removed): openings of cash 100,000
// and equipment 20,000 against a long-term loan of 30,000 and net property of 90,000, and a year
// of income and costs in project, management and no departments.
struct SingleBooks : ReportBooks {
    SingleBooks() {
        ctx.books.db().exec("DELETE FROM BumonBetuTable WHERE BumonBetu=2");
        ctx.books.db().exec("DELETE FROM BumonTable WHERE BumonBetu=2");
        loadCaches();
        opening(acc::Cash, 1, 100000);
        opening(acc::Equipment, 1, 20000);
        opening(kLongLoans, 1, 30000);
        opening(acc::NetAssets, 1, 90000);
        row(20240405, acc::Cash, kEntrance, 2000, dept::Fees);
        row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
        row(20240415, acc::Cash, acc::Donations, 12000, dept::Donations);
        row(20240418, acc::Cash, acc::Sales, 9000, dept::Town);
        row(20240420, acc::Wages, acc::Cash, 50000, dept::Town);
        row(20240421, acc::Wages, acc::Cash, 1000, dept::Courses);
        row(20240425, acc::Travel, acc::Cash, 5000, dept::Town); // a cost of category 14
        row(20240430, acc::AdminWages, acc::Cash, 3000, dept::Admin);
        row(20240501, acc::Postage, acc::Cash, 700, dept::Admin);
        row(20240601, acc::Depreciation, acc::Equipment, 2000, dept::Admin);
        row(20240602, acc::Equipment, acc::Gifts, 1500, dept::Admin);
        row(20240701, acc::Interest, acc::Cash, 400); // no department: a project cost
        row(20240801, kLongLoans, acc::Cash, 10000);
        row(20240901, acc::Cash, acc::OtherIncome, 300, dept::Fees);
        row(20250401, acc::Cash, acc::Fees, 888, dept::Fees); // the next year
    }
};

// The seeded kinds: 特定非営利活動に係る事業 (1) and その他の事業 (2), with a transfer between
// them.
struct OtherBusinessBooks : ReportBooks {
    OtherBusinessBooks() {
        opening(acc::Cash, 1, 50000);
        opening(acc::NetAssets, 1, 50000);
        opening(acc::Cash, 2, 5000);
        opening(acc::NetAssets, 2, 5000);
        row(20240410, acc::Cash, acc::Fees, 30000, dept::Fees);
        row(20240411, acc::Cash, acc::Sales, 8000, dept::Sales2);
        row(20240420, acc::Wages, acc::Cash, 20000, dept::Town);
        row(20240421, acc::AdminWages, acc::Cash, 3000, dept::Admin2);
        row(20240501, acc::Transfer, acc::Cash, 1000, dept::Sales2);
        row(20240501, acc::Cash, kFromOther, 1000, dept::Fees);
    }
};

} // namespace soratest::npo
