/*
 * Maps chart accounts to lines of the activity statement and stores those mappings. The names
 * table numbers the sections. DefaultActivityLine guesses an account's section, and sometimes a
 * caption, from its category and keywords in its name. LoadActivityLines reads the stored mapping,
 * falling back to that guess for rows without one. SetActivityLine checks a mapping and writes it
 * for one account. UpgradeActivityLines adds the three columns and fills in guesses for rows whose
 * section is still NULL.
 */
#include "books/core/activity_lines.h"

#include "books/core/books.h"
#include "books/core/sqlite_db.h"
#include "books/core/textfile.h"

#include <stdexcept>

namespace sora {

namespace {

const QString kSectionColumn = QStringLiteral("KatudoKubun");
const QString kCaptionColumn = QStringLiteral("KatudoName");
const QString kRestrictedColumn = QStringLiteral("SeiyakuChk");

// The list index is the section number, so the order must follow the ActivitySection values 0 to
// 11; there are twelve entries, matching kActivitySectionCount.
const QStringList& sectionNames() {
    static const QStringList names{
        QStringLiteral("未分類"),       QStringLiteral("受取会費"),
        QStringLiteral("受取寄附金"),   QStringLiteral("受取助成金等"),
        QStringLiteral("事業収益"),     QStringLiteral("その他収益"),
        QStringLiteral("人件費"),       QStringLiteral("その他経費"),
        QStringLiteral("経常外収益"),   QStringLiteral("経常外費用"),
        QStringLiteral("経理区分振替"), QStringLiteral("法人税等"),
    };
    return names;
}

// Plain substring test: true as soon as any one of the words occurs anywhere in the name.
bool nameHas(const QString& name, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (name.contains(QString::fromUtf8(w)))
            return true;
    return false;
}

// Personnel costs by the usual account names.
bool isPersonnel(const QString& name) {
    return nameHas(name, {"役員報酬", "給料", "給与", "賃金", "賞与", "手当", "法定福利",
                          "福利厚生", "退職給付", "退職金"});
}

} // namespace

QString ActivitySectionName(int section) {
    // QStringList::value gives an empty string for a number outside 0 to 11 instead of failing.
    return sectionNames().value(section);
}

int ActivitySectionOf(const QString& name) {
    // Surrounding spaces are ignored, but the rest must match a listed name exactly; indexOf gives
    // -1 otherwise.
    return int(sectionNames().indexOf(name.trimmed()));
}

bool ActivitySectionIsIncome(int section) {
    switch (section) {
    case kActivityDues:
    case kActivityDonations:
    case kActivityGrants:
    case kActivityBusiness:
    case kActivityOtherIncome:
    case kActivityExtraIncome:
    case kActivityTransfer:
        return true;
    default:
        return false;
    }
}

// Within each category the checks run in order and the first match wins. For example, a category
// 10 name containing both 寄付 and 会費 becomes dues, because the 会費 test comes first. Tax words are
// tested before personnel words in categories 11 and 14.
ActivityLine DefaultActivityLine(int category, const QString& name) {
    ActivityLine line;
    // Sets the section and, only when one is given, the caption, then returns a copy; with no
    // caption the account's own name is used.
    auto is = [&](int section, const char* caption = nullptr) {
        line.section = section;
        if (caption)
            line.caption = QString::fromUtf8(caption);
        return line;
    };
    // Computed once for every category but read only by category 16; category 17 is a transfer
    // whatever its name.
    const bool transfer = nameHas(name, {"他会計"});
    switch (category) {
    case 10: // ordinary income
        if (nameHas(name, {"入会金"}))
            return is(kActivityDues, "受取入会金");
        if (nameHas(name, {"会費"}))
            return is(kActivityDues, "受取会費");
        if (nameHas(name, {"寄付", "寄附"}))
            return is(kActivityDonations, "受取寄附金");
        if (nameHas(name, {"補助金"}))
            return is(kActivityGrants, "受取補助金");
        if (nameHas(name, {"助成金"}))
            return is(kActivityGrants, "受取助成金");
        return is(kActivityBusiness);
    case 16: // other income
        if (transfer)
            return is(kActivityTransfer);
        return is(kActivityOtherIncome);
    case 11: // project costs
    case 14: // management costs
        if (nameHas(name, {"法人税", "住民税", "事業税"}))
            return is(kActivityTaxes);
        return is(isPersonnel(name) ? kActivityPersonnel : kActivityOtherCosts);
    case 12: // depreciation and losses on fixed assets
        if (nameHas(name, {"除却", "売却損", "災害"}))
            return is(kActivityExtraCosts);
        return is(kActivityOtherCosts);
    case 13: // gains on fixed assets
        return is(kActivityExtraIncome);
    case 15: // other expenditure
        if (nameHas(name, {"法人税", "住民税", "事業税"}))
            return is(kActivityTaxes);
        if (nameHas(name, {"過年度", "売却損", "除却", "災害"}))
            return is(kActivityExtraCosts);
        return is(kActivityOtherCosts);
    case 17: // transfers to other accounts
        return is(kActivityTransfer);
    default:
        // Unknown categories keep section 0 (unmapped), an empty caption and no restriction.
        return line;
    }
}

QHash<int, ActivityLine> LoadActivityLines(AppContext& ctx) {
    QHash<int, ActivityLine> lines;
    Books& books = ctx.books;
    // Stored lines are read only when all three columns exist; with any one missing, every account
    // gets its default line.
    const bool stored = books.FieldExists(tables::Kamoku, kSectionColumn) &&
                        books.FieldExists(tables::Kamoku, kCaptionColumn) &&
                        books.FieldExists(tables::Kamoku, kRestrictedColumn);
    const QString cols = stored ? QStringLiteral("Kamokuid, KamokuBun, KamokuName, KatudoKubun, "
                                                 "KatudoName, SeiyakuChk")
                                : QStringLiteral("Kamokuid, KamokuBun, KamokuName");
    // The first three columns are the same in both column lists, so indexes 1 and 2 stay valid for
    // the fallback below.
    Statement st = books.db().prepare(
        QStringLiteral("SELECT %1 FROM KamokuTable WHERE Kamokuid>0 AND PASSWORDCHK=0").arg(cols));
    while (st.step()) {
        const int id = st.intValue(0);
        // When one Kamokuid has several live rows, only the first row returned counts.
        if (lines.contains(id))
            continue;
        ActivityLine line;
        // A NULL section marks a row not yet upgraded; it falls back to the default, as
        // UpgradeActivityLines would fill it.
        if (stored && !st.isNull(3)) {
            line.section = st.intValue(3);
            line.caption = st.text(4).trimmed();
            // Only the stored value 1 counts as restricted; any other value reads as false.
            line.restricted = st.intValue(5) == 1;
        } else {
            line = DefaultActivityLine(st.intValue(1), st.text(2));
        }
        lines.insert(id, line);
    }
    return lines;
}

void SetActivityLine(AppContext& ctx, int account, const ActivityLine& line) {
    // Both checks come before any write, so an invalid line leaves the table unchanged.
    if (line.section < 0 || line.section >= kActivitySectionCount)
        throw std::invalid_argument("activity section out of range");
    // The length is checked before trimming, so surrounding spaces count against the 30 bytes even
    // though the stored caption is trimmed.
    if (Cp932Length(line.caption) > 30)
        throw std::invalid_argument("activity line caption longer than 30 bytes");
    ctx.books.db().exec(QStringLiteral("UPDATE KamokuTable SET KatudoKubun=?1, KatudoName=?2, "
                                       "SeiyakuChk=?3 WHERE Kamokuid=?4 AND PASSWORDCHK=0"),
                        {line.section, line.caption.trimmed(), line.restricted ? 1 : 0, account});
}

void UpgradeActivityLines(Books& books) {
    books.AddColumn(tables::Kamoku, kSectionColumn, QStringLiteral("SMALLINT"));
    books.AddColumn(tables::Kamoku, kCaptionColumn, QStringLiteral("CHARACTER(30)"));
    books.AddColumn(tables::Kamoku, kRestrictedColumn, QStringLiteral("BOOLEAN"));
    Database& db = books.db();
    // checked first: an UPDATE, even one that changes nothing, joins the file to the commit
    if (!db.count(QStringLiteral("SELECT 1 FROM KamokuTable WHERE KatudoKubun IS NULL AND "
                                 "PASSWORDCHK=0 LIMIT 1")))
        return;
    const QVector<Row> rows =
        db.query(QStringLiteral("SELECT Kamokuid, KamokuBun, KamokuName FROM KamokuTable WHERE "
                                "KatudoKubun IS NULL AND PASSWORDCHK=0"));
    // The UPDATE repeats the NULL test. If one Kamokuid has several rows, the first pass sets all
    // of them, and later passes for that id match nothing. The default is computed from the first
    // row's category and name.
    for (const Row& r : rows) {
        const ActivityLine line =
            DefaultActivityLine(r.value(QStringLiteral("KamokuBun")).toInt(),
                                r.value(QStringLiteral("KamokuName")).toString());
        db.exec(QStringLiteral("UPDATE KamokuTable SET KatudoKubun=?1, KatudoName=?2, "
                               "SeiyakuChk=0 WHERE Kamokuid=?3 AND KatudoKubun IS NULL AND "
                               "PASSWORDCHK=0"),
                {line.section, line.caption, r.value(QStringLiteral("Kamokuid"))});
    }
}

} // namespace sora
