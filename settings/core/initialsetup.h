#pragma once
// The initial set-up of the first fiscal period, without any window: the values of the form
// "初期会期設定", what a change of either date proposes, and the registration that creates the
// data set and writes a new "KankyoSet.ini" with period 1.

#include <QDate>
#include <QString>

namespace sora {

class AppContext;

class InitialSetupModel {
public:
    enum class InputStyle { TransferOnly, SimpleInput }; // 振替伝票のみ / 簡易入力
    enum class RegisterResult { Closed, Stay };          // the form closes / stays open

    // Longest organisation name line, in CP932 bytes.
    static constexpr int kOrgNameBytes = 60;

    explicit InitialSetupModel(AppContext& ctx);

    // The first activation of the form: clears the period dates, sets the period number and the
    // fiscal year to 1 and fills the fields (both dates today). Later calls change nothing.
    void activate(const QDate& today = QDate::currentDate());

    QDate start() const { return start_; }
    QDate end() const { return end_; }
    int fiscalYear() const { return fiscalYear_; }
    QString dataName() const { return dataName_; }
    QString period() const { return QStringLiteral("1"); }
    InputStyle inputStyle() const { return style_; }
    QString orgName1() const { return orgName1_; }
    QString orgName2() const { return orgName2_; }
    bool registerEnabled() const { return registerEnabled_; }
    // The era name of the start date ("令和"), shown beside the fiscal year.
    QString eraName() const;

    // A changed start date proposes the end (the day before the same day twelve months later);
    // either change proposes the data name (the start's year) and the fiscal year (the start's
    // year within its Japanese era), and enables the registration.
    void setStart(const QDate& date);
    void setEnd(const QDate& date);
    void setFiscalYear(int year); // kept within 1..300
    // The data name is proposed from the start date; scripts may name the data set themselves.
    void setDataName(const QString& name) { dataName_ = name; }
    void setInputStyle(InputStyle style) { style_ = style; }
    void setOrgName1(const QString& text) { orgName1_ = text; }
    void setOrgName2(const QString& text) { orgName2_ = text; }

    // "会期登録": checks the entries and the seed files, asks the questions and, when confirmed,
    // creates the data set and writes the settings. The data set is made in a hidden folder
    // "dat/.new-<name>" and moved into place when complete; a folder of the same name that the
    // user agreed to overwrite is moved to "DataBak/<name>/<stamp>/dat" (and the user is told
    // where). On an error of the seed files, the store or the files nothing is left changed: the
    // settings in memory and on disk are as they were, the old folder is back in its place, and
    // the error reaches the caller. The books session is left ended: the start-up opens it.
    RegisterResult registerPeriod();
    // Whether a period was registered.
    bool registered() const { return registered_; }

private:
    void proposeFromStart();
    QString moveToBackups(const QString& folder);
    bool orgNameAcceptable(const QString& text, const QString& label);

    AppContext& ctx_;
    bool activated_ = false;
    bool registered_ = false;
    QDate start_;
    QDate end_;
    int fiscalYear_ = 1;
    QString dataName_;
    InputStyle style_ = InputStyle::TransferOnly;
    QString orgName1_;
    QString orgName2_;
    bool registerEnabled_ = false;
};

} // namespace sora
