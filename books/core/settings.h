#pragma once
// The environment settings: the fiscal periods and options of "KankyoSet.ini", the backup options
// of "CkSet.ini", the conversion of the settings table of old versions, and the settings file
// the initial set-up writes.
//
// "KankyoSet.ini" is read by line positions: "[会計セット]" is followed directly by its 会期 line,
// and each period section "[n]" holds its keys on the lines right after the header, up to the
// first line with another key (an empty line, the next header). The organisation name lines live
// in their own section "[団体名]" behind "[データバージョン]".

#include <QString>

namespace sora {

class AppContext;

inline constexpr int kMaxPeriods = 100;
inline constexpr int kConvertedDataVersion = 2038;

// Reads "KankyoSet.ini" and the automatic-backup switch of "CkSet.ini" into ctx.Seti and
// ctx.Periods. Does nothing when "KankyoSet.ini" does not exist (PeriodStart stays 0). Throws
// FileError naming the file when it cannot be decoded, holds a number that is not one, when
// 会期 names a period that is not in the file or that has no valid dates, when the current
// period has no data set name or names a data set folder that does not exist, or when a data
// set name is not a plain folder name; ctx and the file are left unchanged then (a file that
// passes these checks gets its missing keys completed by NormalisePeriods).
void LoadSettings(AppContext& ctx);
// Completes the keys 貸借統一 and 期首金額更新 of the period sections 1 .. ctx.Seti.CurrentPeriod
// that exist, and removes the files of old versions ("set.*", "Kakunin.*", "内容.*", "Yosan.*")
// from a data set folder that still holds "set.ini".
void NormalisePeriods(AppContext& ctx);
// Writes "KankyoSet.ini" from the legacy "KankyoTable.dat" (a store file holding the table
// KankyoTable). Throws FileError when the table cannot be read or holds a data set name that is
// not a plain folder name; nothing is written then.
void ConvertOldSettings(AppContext& ctx);
// Whether "KankyoTable.dat" is a settings table this program can convert: a store file holding
// the table KankyoTable (a damaged one counts, so that the conversion reports the damage). A
// file of any other kind (the old engine's own format) is not touched: the user is told once
// that it is left as it is, and false is returned.
bool OldSettingsConvertible(AppContext& ctx);
// The backup options of "CkSet.ini" [BackUp設定]: AutoBackUp "0" = on, AutoBackUp種別 "0" = one
// backup per day, 履歴数 = number of backups kept.
void LoadBackupOptions(AppContext& ctx);
// Writes the "KankyoSet.ini" of the initial set-up (period 1 from ctx.Seti, replacing any file),
// followed by the organisation name section. Throws FileError when the data set name is empty
// or not a plain folder name, a date is invalid, or the file cannot be written.
void WriteInitialSettings(AppContext& ctx, bool simpleInput);
// Writes the organisation name lines into the section the initial set-up writes them to, and
// into ctx.Seti once written. Throws FileError for control characters or a failed write (the
// file and ctx then stay as they were).
void WriteOrgNames(AppContext& ctx, const QString& org1, const QString& org2);

} // namespace sora
