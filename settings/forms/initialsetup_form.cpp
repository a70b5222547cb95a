/*
 * Modal dialog for setting the first accounting period over InitialSetupModel. The model is
 * activated with `today` and shown before any control signal is connected, so the first writes
 * reach no handler. Later, showModel writes the model back into the controls with `showing_` set
 * so those writes are not taken as input. Date changes re-read the whole model; the year and style
 * changes only set it. Registering re-shows the model and, when the model reports Closed, ends the
 * dialog as Accepted or Rejected according to whether a period was registered.
 */
#include "settings/forms/initialsetup_form.h"

#include "books/core/context.h"
#include "books/core/textfile.h"
#include "books/forms/help.h"
#include "books/forms/pictures.h"
#include "settings/forms/entry_widgets.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace sora {

namespace {

// The field takes focus only from a click, so Tab skips it. Its Window-coloured base sets it apart
// from the editable fields.
QLineEdit* MakeReadOnly(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::ClickFocus);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    e->setPalette(pal);
    return e;
}

} // namespace

TSyokisetF::TSyokisetF(AppContext& ctx, QWidget* parent, const QDate& today)
    : QDialog(parent), ctx_(ctx), model_(ctx) {
    setObjectName(QStringLiteral("SyokisetF"));
    setWindowTitle(QStringLiteral("初期会期設定"));
    // The title bar's "?" button is turned off. Help comes from the help button and F1.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* intro = new QLabel(QStringLiteral("最初の会計期間（会期）を設定します。\n"
                                            "開始年月日を選び、「会期登録」を押してください。"),
                             this);

    start_ = MakeDateEdit(this, QStringLiteral("StartDate"));
    end_ = MakeDateEdit(this, QStringLiteral("EndDate"));
    year_ = new QSpinBox(this);
    year_->setObjectName(QStringLiteral("FiscalYear"));
    year_->setRange(1, 300);
    year_->setSuffix(QStringLiteral(" 年"));
    year_->setMinimumWidth(110);
    dataName_ = MakeReadOnly(this, QStringLiteral("DataName"));
    period_ = MakeReadOnly(this, QStringLiteral("Period"));

    auto* style = new QGroupBox(QStringLiteral("入力方式"), this);
    transferOnly_ = new QRadioButton(QStringLiteral("振替伝票のみ"), style);
    transferOnly_->setToolTip(QStringLiteral("仕訳は伝票（振替・入金・出金）で入力します"));
    simpleInput_ = new QRadioButton(QStringLiteral("簡易入力"), style);
    simpleInput_->setToolTip(QStringLiteral("伝票のほかに、元帳から仕訳を直接入力できます"));
    auto* styleGroup = new QButtonGroup(this);
    styleGroup->addButton(transferOnly_);
    styleGroup->addButton(simpleInput_);
    auto* styleLayout = new QHBoxLayout(style);
    styleLayout->addWidget(transferOnly_);
    styleLayout->addSpacing(16);
    styleLayout->addWidget(simpleInput_);
    styleLayout->addStretch();

    org1_ = new QLineEdit(this);
    org1_->setObjectName(QStringLiteral("OrgName1"));
    org1_->setPlaceholderText(QStringLiteral("例）特定非営利活動法人"));
    org1_->setValidator(new Cp932LengthValidator(InitialSetupModel::kOrgNameBytes, org1_));
    org2_ = new QLineEdit(this);
    org2_->setObjectName(QStringLiteral("OrgName2"));
    org2_->setPlaceholderText(QStringLiteral("例）そらまめ子ども食堂"));
    org2_->setValidator(new Cp932LengthValidator(InitialSetupModel::kOrgNameBytes, org2_));

    register_ = new QPushButton(QStringLiteral("会期登録"), this);
    register_->setObjectName(QStringLiteral("KaikiButton"));
    register_->setMinimumWidth(110);
    helpButton_ = new QToolButton(this);
    helpButton_->setObjectName(QStringLiteral("HelpButton"));
    helpButton_->setIcon(QIcon(DrawPicture(Picture::Help, 20, devicePixelRatioF())));
    helpButton_->setIconSize(QSize(20, 20));
    helpButton_->setAutoRaise(true);
    helpButton_->setToolTip(QStringLiteral("ヘルプを開く"));
    // With TabFocus, a click on the help button leaves focus in the field the user was in.
    helpButton_->setFocusPolicy(Qt::TabFocus);
    // Enter in a field never registers by accident: no button is a default button.
    register_->setAutoDefault(false);
    register_->setDefault(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    int row = 0;
    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    grid->addWidget(label(QStringLiteral("開始年月日")), row, 0);
    grid->addWidget(start_, row, 1);
    grid->addWidget(label(QStringLiteral("会期")), row, 2);
    grid->addWidget(period_, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("終了年月日")), row, 0);
    grid->addWidget(end_, row, 1);
    grid->addWidget(label(QStringLiteral("データ名")), row, 2);
    grid->addWidget(dataName_, row, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("会計年度")), row, 0);
    grid->addWidget(year_, row, 1, Qt::AlignLeft);
    ++row;
    grid->addWidget(style, row, 0, 1, 4);
    ++row;
    grid->addWidget(label(QStringLiteral("団体名1")), row, 0);
    grid->addWidget(org1_, row, 1, 1, 3);
    ++row;
    grid->addWidget(label(QStringLiteral("団体名2")), row, 0);
    grid->addWidget(org2_, row, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    period_->setMaximumWidth(60);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(helpButton_);
    buttons->addStretch();
    buttons->addWidget(register_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setMinimumWidth(500);

    setTabOrder(start_, end_);
    setTabOrder(end_, year_);
    setTabOrder(year_, transferOnly_);
    setTabOrder(transferOnly_, simpleInput_);
    setTabOrder(simpleInput_, org1_);
    setTabOrder(org1_, org2_);
    setTabOrder(org2_, register_);
    setTabOrder(register_, helpButton_);

    // The default help handler opens the help topic over this dialog. The window-wide F1 shortcut
    // works from any field.
    help_ = [this](int topic) { ShowHelp(this, topic); };
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &TSyokisetF::HelpClick);
    connect(helpButton_, &QToolButton::clicked, this, &TSyokisetF::HelpClick);

    // Activation and the first showModel run before the connections below, so these first writes
    // raise no model calls.
    model_.activate(today);
    showModel();

    // After a date change the whole model is shown again, so any end date, year, data name or
    // period the model changes along with it appears at once.
    connect(start_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (showing_)
            return;
        model_.setStart(d);
        showModel();
    });
    connect(end_, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (showing_)
            return;
        model_.setEnd(d);
        showModel();
    });
    connect(year_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!showing_)
            model_.setFiscalYear(v);
    });
    // toggled fires for both radios on each switch. Only the one turning on sets the style.
    connect(transferOnly_, &QRadioButton::toggled, this, [this](bool on) {
        if (!showing_ && on)
            model_.setInputStyle(InitialSetupModel::InputStyle::TransferOnly);
    });
    connect(simpleInput_, &QRadioButton::toggled, this, [this](bool on) {
        if (!showing_ && on)
            model_.setInputStyle(InitialSetupModel::InputStyle::SimpleInput);
    });
    // textChanged also fires for setText. showModel therefore writes a name only when it differs,
    // which keeps the caret in place while typing.
    connect(org1_, &QLineEdit::textChanged, this,
            [this](const QString& t) { model_.setOrgName1(t); });
    connect(org2_, &QLineEdit::textChanged, this,
            [this](const QString& t) { model_.setOrgName2(t); });
    connect(register_, &QPushButton::clicked, this, &TSyokisetF::KaikiButtonClick);

    start_->setFocus();
}

void TSyokisetF::showModel() {
    showing_ = true;
    start_->setDate(model_.start());
    end_->setDate(model_.end());
    year_->setValue(model_.fiscalYear());
    // The era is shown once the year has been proposed from a picked date.
    const QString era = model_.registerEnabled() ? model_.eraName() : QString();
    year_->setPrefix(era.isEmpty() ? QString() : era + QLatin1Char(' '));
    dataName_->setText(model_.dataName());
    period_->setText(model_.period());
    const bool simple = model_.inputStyle() == InitialSetupModel::InputStyle::SimpleInput;
    simpleInput_->setChecked(simple);
    transferOnly_->setChecked(!simple);
    if (org1_->text() != model_.orgName1())
        org1_->setText(model_.orgName1());
    if (org2_->text() != model_.orgName2())
        org2_->setText(model_.orgName2());
    register_->setEnabled(model_.registerEnabled());
    showing_ = false;
}

// The model is shown again after every attempt. Closed ends the dialog as Accepted when a period
// was registered and as Rejected otherwise. An exception is shown, and the dialog stays open.
void TSyokisetF::KaikiButtonClick() {
    try {
        const InitialSetupModel::RegisterResult r = model_.registerPeriod();
        showModel();
        if (r == InitialSetupModel::RegisterResult::Closed)
            done(model_.registered() ? QDialog::Accepted : QDialog::Rejected);
    } catch (const std::exception& e) {
        ctx_.prompter().message(QString::fromUtf8(e.what()), QStringLiteral("エラー"));
    }
}

void TSyokisetF::HelpClick() {
    if (help_)
        help_(helptopics::InitialSetup);
}

} // namespace sora
