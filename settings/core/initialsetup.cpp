#include "settings/core/initialsetup.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/fileops.h"
#include "books/core/seed.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace sora {

namespace {

constexpr int kMinFiscalYear = 1;
constexpr int kMaxFiscalYear = 300;

const QString kConfirm = QStringLiteral("確認");
const QString kSettingConfirm = QStringLiteral("設定確認");
// A data set being made lies in "dat/" + this prefix + its name until it is complete.
const QString kStagingPrefix = QStringLiteral(".new-");

} // namespace

InitialSetupModel::InitialSetupModel(AppContext& ctx) : ctx_(ctx) {}

void InitialSetupModel::activate(const QDate& today) {
    if (activated_)
        return;
    activated_ = true;
    ctx_.Seti.PeriodStart = 0;
    ctx_.Seti.PeriodEnd = 0;
    ctx_.Seti.CurrentPeriod = 1;
    ctx_.Seti.FiscalYear = 1;
    start_ = today;
    end_ = today;
    fiscalYear_ = 1;
    dataName_ = ctx_.Seti.DataSetName;
    style_ = ctx_.Seti.SimpleEditMode ? InputStyle::SimpleInput : InputStyle::TransferOnly;
    orgName1_ = ctx_.Seti.OrgName1;
    orgName2_ = ctx_.Seti.OrgName2;
    registerEnabled_ = false;
}

QString InitialSetupModel::eraName() const {
    return start_.isValid() ? EraName(IntFromDate(start_)) : QString();
}

void InitialSetupModel::setStart(const QDate& date) {
    if (!date.isValid())
        return;
    start_ = date;
    const QDate end = DateFromInt(MonthsAheadEnd(IntFromDate(date), 12));
    end_ = end.isValid() ? end : date;
    proposeFromStart();
}

void InitialSetupModel::setEnd(const QDate& date) {
    if (!date.isValid())
        return;
    end_ = date;
    proposeFromStart();
}

void InitialSetupModel::proposeFromStart() {
    registerEnabled_ = true;
    dataName_ = QString::number(start_.year());
    setFiscalYear(EraYear(IntFromDate(start_)));
}

void InitialSetupModel::setFiscalYear(int year) {
    fiscalYear_ = qBound(kMinFiscalYear, year, kMaxFiscalYear);
}

bool InitialSetupModel::orgNameAcceptable(const QString& text, const QString& label) {
    try {
        EncodeCp932(text, label);
    } catch (const FileError&) {
        ctx_.prompter().message(QStringLiteral("%1に使えない文字が含まれています").arg(label),
                                kSettingConfirm);
        return false;
    }
    if (Cp932Length(text) > kOrgNameBytes) {
        ctx_.prompter().message(QStringLiteral("%1は全角%2文字（半角%3文字）以内で入力してください")
                                    .arg(label)
                                    .arg(kOrgNameBytes / 2)
                                    .arg(kOrgNameBytes),
                                kSettingConfirm);
        return false;
    }
    return true;
}

InitialSetupModel::RegisterResult InitialSetupModel::registerPeriod() {
    Prompter& prompter = ctx_.prompter();

    orgName1_ = orgName1_.trimmed();
    orgName2_ = orgName2_.trimmed();
    if (!orgNameAcceptable(orgName1_, QStringLiteral("団体名1")) ||
        !orgNameAcceptable(orgName2_, QStringLiteral("団体名2")))
        return RegisterResult::Stay;
    if (!start_.isValid() || !end_.isValid() || end_ < start_) {
        prompter.message(QStringLiteral("終了年月日は開始年月日より後の日付にしてください"),
                         kSettingConfirm);
        return RegisterResult::Stay;
    }
    // The data name becomes a folder below "dat": it must be one plain folder name. Without a
    // name the tables would land in "dat" itself, and the settings could name no data set.
    if (dataName_.isEmpty()) {
        prompter.message(QStringLiteral("年月日を設定してください"), kSettingConfirm);
        return RegisterResult::Stay;
    }
    if (!IsSafeDataSetName(dataName_)) {
        prompter.message(QStringLiteral("データ名「%1」はフォルダー名に使えません").arg(dataName_),
                         kSettingConfirm);
        return RegisterResult::Stay;
    }
    // Broken seed files are refused before anything is asked or made.
    CheckSeedFiles(ctx_);

    // The folder the registration will use: dat/<data name>.
    const QString dat = ctx_.path(files::DatFolder);
    const QString existing = FindPath(dat, dataName_);
    const bool replacing = QFileInfo(existing).isDir();
    if (replacing) {
        const Answer a =
            prompter.askWithDefault(QStringLiteral("同じデータ名がありますが上書きしますか\r\n"
                                                   "上書きするとデータは消去されます"),
                                    kConfirm, Buttons::YesNo, Answer::No);
        if (a != Answer::Yes)
            return RegisterResult::Stay;
    }

    const QString question =
        QStringLiteral("会計年度 %1年\r\n開始年月日 %2\r\n終了年月日 %3\r\n\r\n"
                       "以上の設定でデータを作成しますか")
            .arg(fiscalYear_)
            .arg(JapaneseDateText(IntFromDate(start_)), JapaneseDateText(IntFromDate(end_)));
    const Answer a = prompter.ask(question, kSettingConfirm, Buttons::YesNoCancel);
    if (a == Answer::Cancel)
        return RegisterResult::Stay;
    if (a != Answer::Yes)
        return RegisterResult::Closed;

    // The data set is built in a hidden folder beside its place and moved into place only when
    // it is complete, so that an interrupted or failed registration leaves no half-made data
    // set behind (a folder left by an earlier interruption is removed first). The folder it
    // replaces is moved to the backups, never deleted.
    const QString stagingName = kStagingPrefix + dataName_;
    const QString staging = QDir(dat).filePath(stagingName);
    const QString finalPath = QDir(dat).filePath(dataName_);
    const Seti_r savedSeti = ctx_.Seti;
    const QVector<KaikiType> savedPeriods = ctx_.Periods;
    QString movedTo;
    bool placed = false;
    try {
        if (!DeleteFiles(staging))
            throw FileError(
                QStringLiteral("作りかけのデータのフォルダを消せません: %1").arg(staging));
        Seti_r& s = ctx_.Seti;
        s.PeriodStart = IntFromDate(start_);
        s.PeriodEnd = IntFromDate(end_);
        s.NextPeriodStart = IntFromDate(end_.addDays(1));
        s.FiscalYear = fiscalYear_;
        s.OrgName1 = orgName1_;
        s.OrgName2 = orgName2_;
        s.DataSetName = stagingName;
        OpenBooks(ctx_);
        ctx_.books.endSession();

        if (replacing)
            movedTo = moveToBackups(existing);
        if (!QDir().rename(staging, finalPath))
            throw FileError(QStringLiteral("データのフォルダを %1 に置けません").arg(finalPath));
        placed = true;
        s.DataSetName = dataName_;

        KaikiType period;
        period.FiscalYear = s.FiscalYear;
        period.DataSetName = s.DataSetName;
        period.Start = s.PeriodStart;
        period.End = s.PeriodEnd;
        period.Updatable = true;
        period.UnifiedBalanceSheet = false;
        period.OpeningEditable = true;
        ctx_.Periods = {period};
        s.CurrentPeriod = 1;
        s.DataEditable = true;
        s.SimpleEditMode = style_ == InputStyle::SimpleInput;
        WriteInitialSettings(ctx_, s.SimpleEditMode);
    } catch (...) {
        ctx_.books.endSession();
        ctx_.Seti = savedSeti;
        ctx_.Periods = savedPeriods;
        // Undo in reverse: the new data set goes, the old folder comes back to its place.
        if (placed)
            DeleteFiles(finalPath);
        DeleteFiles(staging);
        if (!movedTo.isEmpty() && !QFileInfo::exists(finalPath) &&
            QDir().rename(movedTo, existing)) {
            // The folders made for the move go again when they are left empty.
            QDir stamps(QFileInfo(movedTo).path());
            for (int up = 0; up < 3 && stamps.rmdir(stamps.path()); ++up)
                stamps.setPath(QFileInfo(stamps.path()).path());
        }
        throw;
    }
    registered_ = true;
    if (!movedTo.isEmpty())
        prompter.message(QStringLiteral("以前のデータは次のフォルダに移しました\r\n%1")
                             .arg(QDir::toNativeSeparators(movedTo)),
                         QStringLiteral("完了確認"));
    return RegisterResult::Closed;
}

QString InitialSetupModel::moveToBackups(const QString& folder) {
    // Laid out as a backup: DataBak/<data name>/<stamp>/dat.
    const QString name = QFileInfo(folder).fileName();
    const QString root =
        QDir(ctx_.appDir()).filePath(files::DataBakFolder + QLatin1Char('/') + name);
    const QDateTime now = QDateTime::currentDateTime();
    QString stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmm")));
    if (QFileInfo::exists(stamped))
        stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmmss")));
    for (int n = 2; QFileInfo::exists(stamped); ++n)
        stamped = QDir(root).filePath(now.toString(QStringLiteral("yyyyMMddHHmmss")) +
                                      QStringLiteral("_%1").arg(n));
    ForceFolder(stamped);
    const QString target = QDir(stamped).filePath(files::DatFolder);
    if (!QDir().rename(folder, target))
        throw FileError(
            QStringLiteral("以前のデータのフォルダ %1 を %2 に移せません").arg(folder, target));
    return target;
}

} // namespace sora
