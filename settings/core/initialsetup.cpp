#include "settings/core/initialsetup.h"

#include "books/core/books.h"
#include "books/core/context.h"
#include "books/core/dates.h"
#include "books/core/settings.h"
#include "books/core/textfile.h"

#include <QFileInfo>

namespace sora {

namespace {

constexpr int kMinFiscalYear = 1;
constexpr int kMaxFiscalYear = 300;

const QString kConfirm = QStringLiteral("確認");
const QString kSettingConfirm = QStringLiteral("設定確認");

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
    // The data name becomes a folder below "dat": it must be one plain folder name (the empty
    // name means the "dat" folder itself).
    if (!dataName_.isEmpty() && !IsSafeDataSetName(dataName_)) {
        prompter.message(QStringLiteral("データ名「%1」はフォルダー名に使えません").arg(dataName_),
                         kSettingConfirm);
        return RegisterResult::Stay;
    }

    // The folder the registration will use: dat/<data name>.
    const QString dat = ctx_.path(files::DatFolder);
    const QString target = dataName_.isEmpty() ? dat : FindPath(dat, dataName_);
    if (QFileInfo(target).isDir()) {
        const Answer a = prompter.ask(QStringLiteral("同じデータ名がありますが上書きしますか\r\n"
                                                     "上書きするとデータは消去されます"),
                                      kConfirm, Buttons::YesNo);
        if (a != Answer::Yes)
            return RegisterResult::Stay;
    } else if (dataName_.isEmpty()) {
        prompter.message(QStringLiteral("年月日を設定してください"), kSettingConfirm);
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

    const Seti_r savedSeti = ctx_.Seti;
    const QVector<KaikiType> savedPeriods = ctx_.Periods;
    try {
        Seti_r& s = ctx_.Seti;
        s.PeriodStart = IntFromDate(start_);
        s.PeriodEnd = IntFromDate(end_);
        s.NextPeriodStart = IntFromDate(end_.addDays(1));
        s.FiscalYear = fiscalYear_;
        s.DataSetName = dataName_;
        s.OrgName1 = orgName1_;
        s.OrgName2 = orgName2_;
        OpenBooks(ctx_);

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
        throw;
    }
    registered_ = true;
    return RegisterResult::Closed;
}

} // namespace sora
