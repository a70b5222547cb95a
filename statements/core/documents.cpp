/*
 * Keeps the three settlement document pages in KessanTable and rebuilds what their editors and
 * printing open. Each load looks up the page's first row with FindRow. When nothing is stored or
 * the table is absent, it falls back to a template set in the font of the matching ini section.
 * The business report first builds one project table per cached department kind and fills each
 * line's expenditure from the period journal through a temporary work table. It then lays the
 * stored per-kind text rows (BumonBetu 0, ControlNo the kind) and the per-line cell rows (keyed by
 * BumonBetu, BumonSub, Bumonid) over that. Every save writes inside a Transaction on KessanTable
 * and commits at its end.
 */
#include "statements/core/documents.h"

#include "books/core/ini.h"
#include "books/core/schema.h"
#include "books/core/textfile.h"
#include "statements/core/rtf.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <stdexcept>

namespace sora {

namespace {

// Only departments whose sub-group name equals this text become project lines in ProjectTables.
const QString kProjectGroupName = QStringLiteral("事業収入・事業費");
// The keys of a section of "Haset.ini", read by FromHaset and written by SaveBusinessReport.
const QString kFontNameKey = QStringLiteral("フォント名");
const QString kFontSizeKey = QStringLiteral("フォントサイズ");
// The work table of the project expenditure, in the temporary schema.
const QString kWorkTable = QStringLiteral("BusinessReportWork");

// Returns n ideographic spaces (U+3000), the full-width blanks the templates indent with; n of 0
// gives an empty string.
QString Ideographic(int n) {
    return QString(n, QChar(0x3000));
}

// Both checks must hold: the table's file is present and the database knows the table. Otherwise
// FindRow reports no row and the loads use their templates.
bool HasTable(AppContext& ctx) {
    return ctx.books.tablePresent(tables::Kessan) && ctx.books.db().hasTable(tables::Kessan);
}

// The id of the first row of a page with the given conditions; 0 when none. The column names
// are constants of this file.
qint64 FindRow(AppContext& ctx, int page, const QStringList& columns, const QVariantList& values) {
    if (!HasTable(ctx))
        return 0;
    // Values are bound as parameters; only the column names go into the SQL text, so they must be
    // real column names. Example: columns {BumonBetu, ControlNo} give "... WHERE PageNo=? AND
    // BumonBetu=? AND ControlNo=? ORDER BY id_No LIMIT 1".
    QString sql = QStringLiteral("SELECT id_No FROM KessanTable WHERE PageNo=?");
    for (const QString& c : columns)
        sql += QStringLiteral(" AND %1=?").arg(c);
    // When several rows match, the one with the lowest id is the one found.
    sql += QStringLiteral(" ORDER BY id_No LIMIT 1");
    // The page is the first parameter, followed by the values in column order, so columns and
    // values must have the same length.
    QVariantList params{page};
    params += values;
    return ctx.books.db().scalar(sql, params, 0).toLongLong();
}

// Reads the RTF bytes of one row; callers pass an id that FindRow found.
QByteArray RichBinaryOf(AppContext& ctx, qint64 id) {
    return ctx.books.db()
        .scalar(QStringLiteral("SELECT RichBinary FROM KessanTable WHERE id_No=?"), {id})
        .toByteArray();
}

// The column name is formatted into the SQL, so only constant names go in; the callers here read
// Str2.
QString ColumnText(AppContext& ctx, qint64 id, const QString& column) {
    return ctx.books.db()
        .scalar(QStringLiteral("SELECT %1 FROM KessanTable WHERE id_No=?").arg(column), {id})
        .toString();
}

// Writes a page's text row: updates the first row of the page (with the conditions) or inserts
// one with the name in Str1.
void WriteTextRow(AppContext& ctx, int page, int controlNo, int kind, const QString& name,
                  const QByteArray& rtf, const QString* str2, bool byKind) {
    Database& db = ctx.books.db();
    // With byKind, the row is matched on BumonBetu = kind and ControlNo = controlNo. The business
    // report calls it with kind 0 and the department kind as controlNo, which gives one text row
    // per kind. Without byKind, the page's first row is used whatever its columns hold.
    const qint64 id =
        byKind ? FindRow(ctx, page, {QStringLiteral("BumonBetu"), QStringLiteral("ControlNo")},
                         {kind, controlNo})
               : FindRow(ctx, page, {}, {});
    if (id) {
        // A null str2 leaves the row's Str2 untouched. This matters for the business report, whose
        // text rows keep their row heights in Str2.
        if (str2)
            db.exec(QStringLiteral("UPDATE KessanTable SET RichBinary=?, Str2=? WHERE id_No=?"),
                    {rtf, *str2, id});
        else
            db.exec(QStringLiteral("UPDATE KessanTable SET RichBinary=? WHERE id_No=?"), {rtf, id});
        return;
    }
    // A new row gets BumonBetu only with byKind (NULL otherwise), and gets Str2 NULL when str2 is
    // null.
    db.exec(QStringLiteral("INSERT INTO KessanTable (PageNo, ControlNo, BumonBetu, Str1, "
                           "RichBinary, Str2) VALUES (?, ?, ?, ?, ?, ?)"),
            {page, controlNo, byKind ? QVariant(kind) : QVariant(), name, rtf,
             str2 ? QVariant(*str2) : QVariant()});
}

// The lines are joined with CRLF into one plain text, then turned into rich text in the font's
// face and half-point size.
RichText Template(const QStringList& lines, const DocumentFont& font) {
    return RichTextFromPlain(lines.join(QStringLiteral("\r\n")), font.face, font.halfPoints());
}

// Turns half-points back into the points of the size box. Example: 21 gives "10.5", while 20 gives
// "10" with no decimal part.
QString SizeText(int halfPoints) {
    return halfPoints % 2 ? QString::number(halfPoints / 2.0) : QString::number(halfPoints / 2);
}

} // namespace

// Creates the table only when its file is missing; an existing table is left as it is.
void EnsureSettlementTable(AppContext& ctx) {
    if (!ctx.books.tablePresent(tables::Kessan))
        CreateTable(ctx.books, tables::Kessan);
}

// Items are trimmed, and items past the second are ignored. Example: "Face,12" gives face "Face"
// and size "12"; ",12" keeps the default face; "Face" or an empty string keeps the default size
// "10".
DocumentFont DocumentFont::FromStored(const QString& stored) {
    DocumentFont f;
    const QStringList items = stored.split(QLatin1Char(','));
    if (!items.value(0).trimmed().isEmpty())
        f.face = items.value(0).trimmed();
    if (items.size() > 1 && !items.value(1).trimmed().isEmpty())
        f.size = items.value(1).trimmed();
    return f;
}

DocumentFont DocumentFont::FromHaset(const AppContext& ctx, const QString& section) {
    DocumentFont f;
    const QString file = ctx.path(files::Haset);
    // The struct's current defaults are passed as the value to use when a key is missing.
    f.face = ReadIni(file, section, kFontNameKey, f.face);
    f.size = ReadIni(file, section, kFontSizeKey, f.size);
    return f;
}

int DocumentFont::halfPoints() const {
    bool ok = false;
    // Example: "10.5" gives 21.5, truncated to 21 half-points; "10" gives 20. A size that is not a
    // number, or is zero or negative, gives kRichDefaultHalfPoints.
    const double pt = size.toDouble(&ok);
    return ok && pt > 0 ? int(pt * 2 + 0.5) : kRichDefaultHalfPoints;
}

QStringList ConfirmationTemplate() {
    // Each entry is one line of the starting text; Template joins them with CRLF.
    return {QStringLiteral("確認書"),
            QString(),
            QStringLiteral("以上のとおり報告します"),
            QString(),
            QStringLiteral("会期末日付"),
            QString(),
            QStringLiteral("理事") + Ideographic(10) + QStringLiteral("△ △△△△△△△△△"),
            QString(),
            QStringLiteral("監査の結果、いずれも適法かつ正確"),
            QString(),
            QString(10, QLatin1Char(' ')) + QStringLiteral("[現在日付]"),
            QString(),
            QString(8, QLatin1Char(' ')) + Ideographic(1) + QStringLiteral(" 監査役") +
                Ideographic(8) + QStringLiteral("○ ○○○○○○○○○")};
}

QStringList BusinessReportTemplate() {
    return {QStringLiteral("平成　　年度事業報告書"),
            QString(),
            QStringLiteral("平成　年　月　日から平成　年　月　日まで"),
            QString(),
            QStringLiteral("特定非営利活動法人　○○○○○○"),
            QStringLiteral("１　1事業実施の概要"),
            QStringLiteral("　当年度の特定非営利活動にかかわる事業は、法人格取得前に実施してきた"),
            QStringLiteral("△△△△△△事業の一部を継続して実施した。"),
            QString(),
            QStringLiteral("２　事業の実施に関する事業"),
            QStringLiteral("（１） 特定非営利活動にかかわる事業")};
}

QStringList SubmissionLetterTemplate() {
    return {Ideographic(17) + QStringLiteral("平成　 年　 日"),
            QString(),
            Ideographic(6) + QStringLiteral("知 事 殿"),
            QString(),
            QString(),
            QString(),
            Ideographic(6) + QStringLiteral("事業報告書等提出書"),
            QString(),
            QStringLiteral("　前期事業年度(平成　年　月　日から平成　年　月　日まで)の事"),
            QStringLiteral("業報告書等について、特定非営利活動促進法第２９条第１項及び特定非"),
            QStringLiteral("活動促進法施工条例第３条の規定に基づき、下記の書類を各２部"),
            QStringLiteral("提出します。"),
            QString(),
            QString(),
            Ideographic(11) + QStringLiteral("記"),
            QString(),
            QStringLiteral("□　事業報告書"),
            QStringLiteral("□　財産目録"),
            QStringLiteral("□　貸借対照表"),
            QStringLiteral("□　収支計算書"),
            QStringLiteral("□　役員名簿及びその名簿のうち前年において報酬を受けた者の名簿"),
            QStringLiteral("□　社員のうち１０人以上の者の名簿"),
            QStringLiteral("□　定款"),
            QStringLiteral("□　定款変更に係る認証書類の写し"),
            QStringLiteral("□　定款変更に係る登記に関する書類の写し"),
            Ideographic(29) + QStringLiteral("以上")};
}

// --- confirmation and submission letter ------------------------------------------------------

DocumentText LoadConfirmation(AppContext& ctx) {
    DocumentText doc;
    const qint64 id = FindRow(ctx, kConfirmationPage, {}, {});
    // Without a stored row, the font comes from the [確認書] section, the template is set in it, and
    // stored stays false.
    if (!id) {
        doc.font = DocumentFont::FromHaset(ctx, kConfirmationName);
        doc.text = Template(ConfirmationTemplate(), doc.font);
        return doc;
    }
    doc.stored = true;
    // A stored row gives its RTF as read, and its font from Str2 in the form SaveConfirmation and
    // StoreDocumentRtf write it.
    doc.text = ReadRtf(RichBinaryOf(ctx, id));
    doc.font = DocumentFont::FromStored(ColumnText(ctx, id, QStringLiteral("Str2")));
    return doc;
}

void SaveConfirmation(AppContext& ctx, const RichText& text, const DocumentFont& font) {
    EnsureSettlementTable(ctx);
    Transaction t(ctx.books.db(), tables::Kessan, tables::Kessan);
    // Str2 holds "face,size", which DocumentFont::FromStored reads back when the page loads.
    const QString str2 = font.face + QLatin1Char(',') + font.size;
    // controlNo and kind are 0 and byKind is false, so the page's first row is updated, or a new
    // row is inserted with 確認書 in Str1.
    WriteTextRow(ctx, kConfirmationPage, 0, 0, kConfirmationName, WriteRtf(text), &str2, false);
    t.commit();
}

DocumentText LoadSubmissionLetter(AppContext& ctx) {
    DocumentText doc;
    const qint64 id = FindRow(ctx, kSubmissionLetterPage, {}, {});
    if (id) {
        doc.stored = true;
        doc.text = ReadRtf(RichBinaryOf(ctx, id));
        doc.font = DocumentFont::FromStored(ColumnText(ctx, id, QStringLiteral("Str2")));
    } else {
        doc.font = DocumentFont::FromHaset(ctx, kSubmissionLetterName);
    }
    // This runs both when no row exists and when the stored row's text is empty; the font chosen
    // above is kept either way.
    if (doc.text.isEmpty()) {
        const QString path = ctx.path(kSubmissionLetterFile);
        QFile file(path);
        // A file that exists but cannot be opened raises FileError with the path and Qt's error
        // text; it does not fall back to the template.
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                throw FileError(
                    QStringLiteral("%1 を開けません: %2").arg(path, file.errorString()));
            doc.text = ReadRtf(file.readAll());
        } else {
            doc.text = Template(SubmissionLetterTemplate(), doc.font);
        }
    }
    return doc;
}

void SaveSubmissionLetter(AppContext& ctx, const RichText& text) {
    EnsureSettlementTable(ctx);
    Transaction t(ctx.books.db(), tables::Kessan, tables::Kessan);
    // nullptr leaves Str2 as it is, and a new row gets Str2 NULL. On load, FromStored of the
    // resulting empty string then gives the default font.
    WriteTextRow(ctx, kSubmissionLetterPage, 0, 0, kSubmissionLetterName, WriteRtf(text), nullptr,
                 false);
    t.commit();
}

// --- business report -----------------------------------------------------------------------

QString ProjectLine::key() const {
    // Example: kind 3, sub 0, dept 42 gives "3,0,42". ComputeProjectExpenditure builds its
    // per-department keys in the same format, so the two must change together.
    return QStringLiteral("%1,%2,%3").arg(kind).arg(sub).arg(dept);
}

namespace {

QVector<ProjectTable> ProjectTables(const AppContext& ctx) {
    QVector<ProjectTable> tables;
    // Maps a kind to its table's index, so each department finds its table in one lookup.
    QHash<int, int> tableOfKind;
    // Creates one table per cached kind, in cache order and empty at first, so a kind without
    // projects still gets an empty table.
    for (const BumonBunType& k : ctx.cache.kinds) {
        ProjectTable t;
        t.kind = k.BumonBetu;
        t.kindName = k.BumonBunName;
        tableOfKind.insert(k.BumonBetu, int(tables.size()));
        tables.append(t);
    }
    for (const BumonData_r& d : ctx.cache.departments) {
        if (d.BumonSyukeySyuName != kProjectGroupName)
            continue;
        auto it = tableOfKind.constFind(d.BumonBetu);
        if (it == tableOfKind.constEnd()) {
            // a department whose kind is not in the kind list still gets its table
            ProjectTable t;
            // Such a table has an empty kindName and comes after the tables of the listed kinds.
            t.kind = d.BumonBetu;
            it = tableOfKind.insert(d.BumonBetu, int(tables.size()));
            tables.append(t);
        }
        ProjectTable& t = tables[*it];
        ProjectLine line;
        line.kind = d.BumonBetu;
        // Departments sharing a sub number above zero collapse into one line, named by the first
        // one's SubName. Later departments with the same sub are skipped; the check looks only
        // within this kind's table.
        if (d.SubNo > 0) {
            const bool seen = std::any_of(t.lines.begin(), t.lines.end(),
                                          [&](const ProjectLine& l) { return l.sub == d.SubNo; });
            if (seen)
                continue;
            line.sub = d.SubNo;
            line.name = d.SubName;
        } else {
            // For a single project line, sub stays 0 and dept is the department id.
            line.dept = d.Bumonid;
            line.name = d.BumonName;
        }
        // Five empty cells let LoadBusinessReport assign cells[0] to cells[4], and let the grid
        // read them, without a size check.
        line.cells = QStringList(5, QString());
        t.lines.append(line);
    }
    return tables;
}

} // namespace

void ComputeProjectExpenditure(AppContext& ctx, QVector<ProjectTable>& tables) {
    Database& db = ctx.books.db();
    // The work table is dropped first, so each call rebuilds it from the current journal and
    // period.
    db.exec(QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(kWorkTable));
    // Picks the period's journal rows with DelChk and PASSWORDCHK both 0 where either side's
    // category is 11 to 15 or 17. The LEFT JOIN keeps rows whose department is unknown, with a
    // NULL kind, which the sum query below drops.
    db.exec(QStringLiteral(
                "CREATE TEMP TABLE %1 AS SELECT s.Bumonid AS Bumonid, s.KariBun AS KariBun, "
                "s.KasiBun AS KasiBun, s.Kasi_KingakuC AS Kasi_KingakuC, b.BumonBetu AS BumonBetu, "
                "b.SubNo AS Sub FROM SiwakeTable AS s LEFT JOIN BumonTable AS b "
                "ON b.Bumonid=s.Bumonid WHERE s.Hizuke>=? AND s.Hizuke<=? AND s.DelChk=0 "
                "AND s.PASSWORDCHK=0 AND ((s.KariBun BETWEEN 11 AND 15) OR s.KariBun=17 "
                "OR (s.KasiBun BETWEEN 11 AND 15) OR s.KasiBun=17)")
                .arg(kWorkTable),
            {ctx.Seti.PeriodStart, ctx.Seti.PeriodEnd});
    // Sums per kind, sub-name and department; a refund (the credit side) counts negative.
    QHash<QString, qint64> perDept;
    // The work table is not filtered by sub-group name, so a group sum covers every department of
    // its kind and sub.
    QHash<QString, qint64> perGroup;
    // Example: a row with debit category 12 and amount 5000 adds 5000. A row whose only matching
    // side is credit category 12, with amount 1000, subtracts 1000, leaving 4000. A row matching
    // on both sides counts once, positive, and a NULL amount counts as 0.
    Statement st = db.prepare(
        QStringLiteral("SELECT BumonBetu, Sub, Bumonid, SUM(CASE WHEN (KariBun BETWEEN 11 AND 15) "
                       "OR KariBun=17 THEN COALESCE(Kasi_KingakuC,0) ELSE "
                       "-COALESCE(Kasi_KingakuC,0) END) FROM temp.%1 WHERE BumonBetu IS NOT NULL "
                       "GROUP BY BumonBetu, Sub, Bumonid")
            .arg(kWorkTable));
    while (st.step()) {
        const int kind = st.intValue(0);
        const int sub = st.intValue(1);
        const int dept = st.intValue(2);
        const qint64 sum = st.int64(3);
        perDept[QStringLiteral("%1,%2,%3").arg(kind).arg(sub).arg(dept)] += sum;
        perGroup[QStringLiteral("%1,%2").arg(kind).arg(sub)] += sum;
    }
    for (ProjectTable& t : tables)
        for (ProjectLine& l : t.lines)
            l.expenditure = l.sub > 0
                                ? perGroup.value(QStringLiteral("%1,%2").arg(l.kind).arg(l.sub))
                                : perDept.value(l.key());
}

BusinessReport LoadBusinessReport(AppContext& ctx) {
    BusinessReport report;
    report.font = DocumentFont::FromHaset(ctx, kBusinessReportName);
    report.tables = ProjectTables(ctx);
    ComputeProjectExpenditure(ctx, report.tables);
    // One empty text per table keeps texts[i] paired with tables[i], even for kinds with no stored
    // text.
    report.texts = QVector<RichText>(report.tables.size());
    // Any row of the page counts as stored, whether a text row or a cell row.
    report.stored = FindRow(ctx, kBusinessReportPage, {}, {}) != 0;
    if (report.stored) {
        Database& db = ctx.books.db();
        QHash<int, int> tableOfKind;
        for (int i = 0; i < report.tables.size(); ++i)
            tableOfKind.insert(report.tables[i].kind, i);
        // Text rows carry BumonBetu 0 and the kind in ControlNo, as WriteTextRow writes them with
        // byKind. Their Str2 and Str3 hold the table's row heights and column widths.
        Statement st = db.prepare(
            QStringLiteral("SELECT ControlNo, RichBinary, Str2, Str3 FROM KessanTable WHERE "
                           "PageNo=? AND BumonBetu=0 ORDER BY ControlNo, id_No"));
        st.bind(1, kBusinessReportPage);
        QSet<int> seen;
        while (st.step()) {
            const int n = st.intValue(0);
            const auto it = tableOfKind.constFind(n);
            // A ControlNo that matches no table is ignored. For a kind with several text rows,
            // only the lowest id is used, the same row WriteTextRow updates.
            if (it == tableOfKind.constEnd() || seen.contains(n))
                continue;
            seen.insert(n);
            report.texts[*it] = ReadRtf(st.value(1).toByteArray());
            report.tables[*it].rowHeights = st.text(2);
            report.tables[*it].columnWidths = st.text(3);
        }
        // Prepared once and reset for each line. It takes a line's first cell row by id, the same
        // row that FindRow in SaveBusinessReport picks.
        Statement cells = db.prepare(
            QStringLiteral("SELECT Str2, Str3, Str4, Str5, Str6 FROM KessanTable WHERE PageNo=? "
                           "AND BumonBetu=? AND BumonSub=? AND Bumonid=? ORDER BY id_No LIMIT 1"));
        for (ProjectTable& t : report.tables)
            for (ProjectLine& l : t.lines) {
                cells.reset();
                cells.bind(1, kBusinessReportPage).bind(2, l.kind).bind(3, l.sub).bind(4, l.dept);
                // A line without a stored row keeps its five empty cells.
                if (cells.step())
                    for (int c = 0; c < 5; ++c)
                        l.cells[c] = cells.text(c);
            }
    }
    // The template fills only the first text and only when that text is empty, whether stored or
    // not. With no tables there are no texts and no template.
    if (!report.texts.isEmpty() && report.texts.first().isEmpty())
        report.texts.first() = Template(BusinessReportTemplate(), report.font);
    return report;
}

void SaveBusinessReport(AppContext& ctx, const BusinessReport& report, bool sizesChanged) {
    EnsureSettlementTable(ctx);
    Database& db = ctx.books.db();
    {
        Transaction t(db, tables::Kessan, tables::Kessan);
        for (int i = 0; i < report.tables.size(); ++i) {
            const ProjectTable& table = report.tables[i];
            const RichText text = report.texts.value(i);
            // The kind is passed as controlNo with kind 0, so the row is found by BumonBetu 0 and
            // ControlNo = kind. Str2 is left alone because it holds the row heights.
            WriteTextRow(ctx, kBusinessReportPage, table.kind, 0, kBusinessReportName,
                         WriteRtf(text), nullptr, true);
            for (const ProjectLine& l : table.lines) {
                QVariantList cells;
                // value(c) pads a line with fewer cells with empty strings, so five are always
                // written.
                for (int c = 0; c < 5; ++c)
                    cells.append(l.cells.value(c));
                // Cell rows are keyed by the line's kind, sub and department. A group line has
                // dept 0 and a single line sub 0, so the two sorts of line never share a row.
                const qint64 id = FindRow(ctx, kBusinessReportPage,
                                          {QStringLiteral("BumonBetu"), QStringLiteral("BumonSub"),
                                           QStringLiteral("Bumonid")},
                                          {l.kind, l.sub, l.dept});
                if (id) {
                    db.exec(QStringLiteral("UPDATE KessanTable SET Str2=?, Str3=?, Str4=?, "
                                           "Str5=?, Str6=? WHERE id_No=?"),
                            cells + QVariantList{id});
                } else {
                    db.exec(QStringLiteral("INSERT INTO KessanTable (PageNo, BumonBetu, "
                                           "BumonSub, Bumonid, Str1, Str2, Str3, Str4, Str5, "
                                           "Str6) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            QVariantList{kBusinessReportPage, l.kind, l.sub, l.dept,
                                         kBusinessReportName} +
                                cells);
                }
            }
            // Runs after WriteTextRow, which creates the text row when it is missing, so the sizes
            // always have a row to land on. Without sizesChanged, the stored sizes stay.
            if (sizesChanged)
                db.exec(QStringLiteral("UPDATE KessanTable SET Str2=?, Str3=? WHERE PageNo=? "
                                       "AND ControlNo=? AND BumonBetu=0"),
                        {table.rowHeights, table.columnWidths, kBusinessReportPage, table.kind});
        }
        t.commit();
    }
    // Reached only after the commit, so an exception inside the transaction leaves the ini file
    // unchanged.
    WriteIniValues(ctx.path(files::Haset), kBusinessReportName,
                   {{kFontNameKey, report.font.face}, {kFontSizeKey, report.font.size}});
}

// --- raw RTF of a page -----------------------------------------------------------------------

namespace {

qint64 TextRowId(AppContext& ctx, int page, int kind) {
    // A kind's business report text row has BumonBetu 0 and the kind as ControlNo; the other pages
    // use their first row.
    if (page == kBusinessReportPage)
        return FindRow(ctx, page, {QStringLiteral("BumonBetu"), QStringLiteral("ControlNo")},
                       {0, kind});
    return FindRow(ctx, page, {}, {});
}

void RequireTextPage(int page) {
    // Only pages 6, 7 and 8 carry a text; any other page throws before the table is touched.
    if (page != kConfirmationPage && page != kBusinessReportPage && page != kSubmissionLetterPage)
        throw std::invalid_argument("no document text on this page");
}

} // namespace

QByteArray StoredDocumentRtf(AppContext& ctx, int page, int kind) {
    RequireTextPage(page);
    const qint64 id = TextRowId(ctx, page, kind);
    return id ? RichBinaryOf(ctx, id) : QByteArray();
}

QByteArray DocumentRtf(AppContext& ctx, int page, int kind) {
    const QByteArray stored = StoredDocumentRtf(ctx, page, kind);
    // An empty stored RTF counts as nothing stored and falls back to the starting text.
    if (!stored.isEmpty())
        return stored;
    if (page == kConfirmationPage)
        return WriteRtf(LoadConfirmation(ctx).text);
    if (page == kSubmissionLetterPage)
        return WriteRtf(LoadSubmissionLetter(ctx).text);
    // the business report: the template belongs to the first kind's text only
    const bool first = ctx.cache.kinds.isEmpty() || ctx.cache.kinds.first().BumonBetu == kind;
    if (first)
        return WriteRtf(
            Template(BusinessReportTemplate(), DocumentFont::FromHaset(ctx, kBusinessReportName)));
    return WriteRtf(RichText{});
}

void StoreDocumentRtf(AppContext& ctx, int page, int kind, const QByteArray& rtf) {
    RequireTextPage(page);
    EnsureSettlementTable(ctx);
    Transaction t(ctx.books.db(), tables::Kessan, tables::Kessan);
    if (page == kConfirmationPage) {
        const RichText text = ReadRtf(rtf);
        DocumentFont font;
        // The first paragraph that has runs gives the face and size. With no such paragraph, the
        // default face and "10" go into Str2.
        for (const RichParagraph& p : text.paragraphs)
            if (!p.runs.isEmpty()) {
                font.face = p.runs.first().face;
                // Example: a first run of 21 half-points stores "10.5".
                font.size = SizeText(p.runs.first().halfPoints);
                break;
            }
        const QString str2 = font.face + QLatin1Char(',') + font.size;
        // The bytes are stored as given, not rewritten from the parsed text; the parse serves only
        // the font.
        WriteTextRow(ctx, page, 0, 0, kConfirmationName, rtf, &str2, false);
    } else if (page == kSubmissionLetterPage) {
        WriteTextRow(ctx, page, 0, 0, kSubmissionLetterName, rtf, nullptr, false);
    } else {
        // As in SaveBusinessReport, the kind goes in as controlNo, so the same text row is
        // updated.
        WriteTextRow(ctx, page, kind, 0, kBusinessReportName, rtf, nullptr, true);
    }
    t.commit();
}

} // namespace sora
