/*
 * Implements the input dialog model. The constructor picks description mode or several-value mode
 * from the caller, and enter, leaveField and pressButton then move the focus and confirm the
 * input. valuesUsable checks the values before anything is handed back. Every accepted path writes
 * ctx.hand.HandOverText and sets closed_. Once closed_ is set, enter and pressButton do nothing.
 */
#include "slips/core/inputdialog.h"

#include "books/core/context.h"
#include "books/core/textutil.h"
#include "slips/core/dictionary.h"

namespace sora {

namespace {
const QString kEnvironmentCaller = QStringLiteral("環境");
const QString kConfirm = QStringLiteral("確認");
} // namespace

InputDialogModel::InputDialogModel(AppContext& ctx, InputRequest request)
    : ctx_(ctx), several_(request.caller == kEnvironmentCaller), addMode_(request.addMode) {
    if (several_) {
        labels_ = request.labels.split(QLatin1Char(','));
        // Labels past the third are dropped, so "a,b,c,d" gives three fields labelled a, b and c.
        while (labels_.size() > 3)
            labels_.removeLast();
        for (int i = 0; i < labels_.size(); ++i)
            fields_.push_back(QString());
        // When correcting, only the first field starts with the given text; the other fields start
        // empty.
        if (!addMode_)
            fields_[0] = request.text;
    } else {
        labels_ = QStringList{request.labels};
        fields_ = QStringList{request.text};
    }
}

QString InputDialogModel::caption() const {
    if (!several_)
        return QStringLiteral("摘要編集");
    return addMode_ ? QStringLiteral("追加 ") : QStringLiteral("訂正 ");
}

void InputDialogModel::setField(int field, const QString& text) {
    if (field >= 0 && field < fields_.size())
        fields_[field] = text;
}

int InputDialogModel::windowHeight(int fieldHeight) const {
    // A field height of 24 gives a 104-high window for one field; two or three fields always use
    // kHeight.
    return fieldCount() == 1 ? fieldHeight + 80 : kHeight;
}

bool InputDialogModel::buttonEnabled() const {
    if (!buttonVisible())
        return false;
    for (const QString& f : fields_)
        if (f.isEmpty())
            return false;
    return true;
}

int InputDialogModel::enter(int field) {
    if (closed_)
        return -1;
    if (!several_) {
        // In description mode, an empty text or a dictionary problem shows a message and keeps the
        // dialog open; every path returns -1.
        const QString text = fields_.value(0);
        if (text.isEmpty()) {
            ctx_.prompter().message(QStringLiteral("入力がありません"), kConfirm);
            return -1;
        }
        if (const QString problem = DictionaryTextProblem(text); !problem.isEmpty()) {
            ctx_.prompter().message(problem, kConfirm);
            return -1;
        }
        confirmed_ = true;
        ctx_.hand.HandOverText = text;
        closed_ = true;
        return -1;
    }
    if (fieldCount() == 1) {
        const QString text = fields_.value(0);
        if (!valuesUsable())
            return -1;
        const Answer a = ctx_.prompter().ask(labels_.value(0) + QStringLiteral("を") + text +
                                                 caption() + QStringLiteral("しますか"),
                                             kConfirm, Buttons::YesNo);
        // Any answer other than No hands the text over, and confirmed_ stays false in this mode.
        if (a != Answer::No) {
            ctx_.hand.HandOverText = text;
            closed_ = true;
        }
        return -1;
    }
    // With two or three fields, the copy rules run before the focus moves. Enter in the last field
    // presses the button only when every field has text.
    leaveField(field);
    if (field + 1 < fieldCount())
        return field + 1;
    if (buttonEnabled())
        pressButton();
    return -1;
}

void InputDialogModel::leaveField(int field) {
    if (!several_)
        return;
    // The second of two fields is filled only while empty, but the third of three is always
    // overwritten from the second.
    if (fieldCount() == 2 && field == 0 && fields_[1].isEmpty())
        fields_[1] = fields_[0];
    else if (fieldCount() == 3 && field == 1)
        fields_[2] = fields_[1];
}

void InputDialogModel::pressButton() {
    if (closed_ || !buttonEnabled())
        return;
    if (!valuesUsable())
        return;
    QString question;
    for (int i = 0; i < fieldCount(); ++i)
        question += labels_.at(i) + QStringLiteral("=") + fields_.at(i) + QStringLiteral("\r\n");
    question += QStringLiteral("追加しますか");
    if (ctx_.prompter().ask(question, kConfirm, Buttons::YesNo) == Answer::Yes) {
        // Fields "x" and "y" go back as "x,y". The comma check in valuesUsable keeps this list
        // splittable.
        ctx_.hand.HandOverText = fields_.join(QLatin1Char(','));
        closed_ = true;
    }
}

bool InputDialogModel::valuesUsable() {
    for (int i = 0; i < fieldCount(); ++i) {
        const QString problem = TextInputProblem(fields_.at(i), 0, labels_.at(i));
        // Only the first field with a problem is reported, and checking stops there.
        if (!problem.isEmpty()) {
            ctx_.prompter().message(problem, kConfirm);
            return false;
        }
    }
    // With two or three fields the values go back as one comma list, so a value may not hold a
    // comma itself.
    for (const QString& f : fields_) {
        if (fieldCount() > 1 && f.contains(QLatin1Char(','))) {
            ctx_.prompter().message(QStringLiteral("「,」は入力できません"), kConfirm);
            return false;
        }
    }
    return true;
}

void InputDialogModel::escape() {
    // Closes without touching HandOverText or confirmed_.
    closed_ = true;
}

} // namespace sora
