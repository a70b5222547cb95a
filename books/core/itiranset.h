#pragma once
// One line of a slip or of the general ledger. The slip form keeps its ten lines in this record,
// the general ledger its lines, and the row clipboard the lines copied in either; the printed slip
// and ledger read it. Texts of a cell come in pairs: the first line (kind or category name) and
// the second line (department or account name). Amounts are whole yen.

#include <QString>
#include <QtGlobal>

namespace sora {

struct itiranSet {
    qint32 id = 0;     // id_No of the stored journal row; 0 = not stored
    qint32 DenNo = 0;  // slip number (ledger lines)
    qint32 Hizuke = 0; // date yyyymmdd (ledger lines)

    // Debit department.
    qint32 KariBumonBetu = 0; // department kind
    qint32 KariSubNo = 0;     // department group
    qint32 KariBumonid = 0;   // Bumonid; 0 = none
    QString KariBumonBunName; // first text line: the kind's name
    QString KariBumonText;    // not used
    QString KariBumonName;    // second text line: the department's name

    // Debit and credit accounts.
    qint32 KariBun = 0;
    qint32 KariSub = 0;
    qint32 Kariid = 0; // 0 = not chosen
    qint32 KasiBun = 0;
    qint32 KasiSub = 0;
    qint32 Kasiid = 0; // 0 = not chosen
    QString KariBunName;
    QString KariText; // not used
    QString KariName;
    QString KasiBunName;
    QString KasiText; // not used
    QString KasiName;

    qint64 Kari_KingakuC = 0; // debit amount
    qint64 Kasi_KingakuC = 0; // credit amount

    // Credit department.
    qint32 KasiBumonBetu = 0;
    qint32 KasiSubNo = 0;
    qint32 KasiBumonid = 0; // Bumonid1
    QString KasiBumonBunName;
    QString KasiBumonText; // not used
    QString KasiBumonName;

    // Counter account: the account of a cash slip line that is not cash, or the other side of a
    // general-ledger line.
    qint32 AiteBun = 0;
    qint32 AiteSub = 0;
    qint32 Aiteid = 0;
    QString AiteBunName;
    QString AiteText; // not used
    QString AiteName;

    qint64 SignedKingaku = 0; // cash slips: the amount, negated when cash is on the other side
    qint64 Kingaku2 = 0;      // not used
    qint64 Zandaka = 0;       // general ledger: the balance after the line

    QString Tekiyou;          // description
    qint32 FurikaeBetu = 0;   // slip kind (1 transfer, 2 cash receipt, 3 cash payment)
    bool NewLineMark = false; // general ledger: an appended input line
    bool DeletedMark = false; // marked for deletion
    bool CutMark = false;     // cut to the row clipboard
};

} // namespace sora
