/*
 * Handles product orders. ParseOrderDefinition reads one product's block of a definition file,
 * from its [name] line to [END], into product lines, price tables and field keys and captions.
 * OrderFields turns those keys into form fields. OrderModel keeps one text and one choice per
 * field at the same index and derives from them the price, summary, payment note and the order
 * text shown in the window. It also saves and restores a draft of the typed fields. MakeOrderJob
 * mails the window text up to kOrderNoteMark, and FinishOrder reports the result and keeps a copy.
 */
#include "online/core/order.h"

#include "books/core/context.h"
#include "books/core/csv.h"
#include "books/core/textfile.h"
#include "books/core/textutil.h"
#include "online/core/onlinesettings.h"

#include <QDir>
#include <QFile>

namespace sora {

namespace {

const QString kCaption = QStringLiteral("確認");
const QString kCrLf = QStringLiteral("\r\n");
const QString kMarks = QStringLiteral("①②③④");

// Without '=', both Key and Value return the whole line.
QString Key(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.left(eq);
}

QString Value(const QString& line) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq < 0 ? line : line.mid(eq + 1);
}

// Any std::exception from NumberFromText becomes a FileError naming the file and the offending
// line.
qint64 Number(const QString& text, const QString& fileName, const QString& line) {
    try {
        return NumberFromText(text);
    } catch (const std::exception&) {
        throw FileError(fileName + QStringLiteral(": 読めない行です: ") + line);
    }
}

// CR LF is replaced first and lone CR after, so CR LF does not become two line ends.
QString Lf(QString text) {
    text.replace(kCrLf, QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString CrLf(const QString& text) {
    return Lf(text).replace(QLatin1Char('\n'), kCrLf);
}

} // namespace

// Cp932Length gives each character's byte count, and a surrogate pair is taken as one character.
// The loop stops once two bytes are skipped, so "①会計" and "12会計" both give "会計".
QString OrderProduct::shownText() const {
    // skip the first two Shift-JIS bytes: one double-byte mark, or two single-byte characters
    int bytes = 0;
    qsizetype i = 0;
    while (i < text.size() && bytes < 2) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        bytes += Cp932Length(text.mid(i, n));
        i += n;
    }
    return text.mid(i);
}

OrderDefinition ParseOrderDefinition(const QStringList& lines, const QString& productName,
                                     const QString& fileName) {
    // The heading is matched after trimming and without regard to case. If it is missing, or no
    // [END] follows it, a FileError is thrown.
    const QString head = QLatin1Char('[') + productName + QLatin1Char(']');
    qsizetype at = 0;
    while (at < lines.size() && lines[at].trimmed().compare(head, Qt::CaseInsensitive) != 0)
        ++at;
    if (at == lines.size())
        throw FileError(fileName + QStringLiteral(": ") + head + QStringLiteral(" がありません"));
    OrderDefinition def;
    // row is the price row, 1 or 2, that the next a and b lines fill. A product line resets it to
    // 0, so price lines before a customer-type line are dropped.
    int row = 0;
    for (qsizetype i = at + 1;; ++i) {
        if (i == lines.size())
            throw FileError(fileName + QStringLiteral(": ") + head +
                            QStringLiteral(" の後に [END] がありません"));
        const QString& line = lines[i];
        if (line.trimmed().compare(QStringLiteral("[END]"), Qt::CaseInsensitive) == 0)
            break;
        const QString key = Key(line).trimmed();
        // A line starting with one of the four marks starts a product; only the first four
        // products are kept.
        if (!line.isEmpty() && kMarks.contains(line[0])) {
            if (def.products.size() < 4) {
                OrderProduct p;
                p.text = Value(line).trimmed();
                def.products.append(p);
            }
            row = 0;
        } else if (key == QStringLiteral("項目")) {
            def.keys.clear();
            for (const QString& k : Value(line).split(QLatin1Char(',')))
                def.keys << k.trimmed();
        } else if (key == QStringLiteral("項目名")) {
            def.captions.clear();
            for (const QString& c : Value(line).split(QLatin1Char(',')))
                def.captions << c.trimmed();
        } else if (line.contains(QStringLiteral("1:個人")) ||
                   line.contains(QStringLiteral("2:団体"))) {
            // The whole line is read as a number: 2 picks the second price row, any other value
            // the first.
            row = Number(line, fileName, line) == 2 ? 2 : 1;
        } else if (line.startsWith(QLatin1Char('a')) || line.startsWith(QLatin1Char('b'))) {
            if (def.products.isEmpty() || row == 0)
                continue; // a price line outside a product's row has no place
            const QStringList parts = Value(line).split(QLatin1Char(','));
            OrderPrice price;
            price.price = Number(parts.value(0), fileName, line);
            price.tax = Number(parts.value(1), fileName, line);
            price.fee = Number(parts.value(2), fileName, line);
            // An a line fills column 0 of the row and a b line column 1. Values missing after the
            // commas reach Number as empty text.
            def.products.last().prices[row - 1][line.startsWith(QLatin1Char('a')) ? 0 : 1] = price;
        }
    }
    return def;
}

OrderDefinition ReadOrderDefinition(const QString& path, const QString& productName) {
    return ParseOrderDefinition(ReadTextLines(path), productName, QDir::toNativeSeparators(path));
}

// Fields follow the order of def.keys. A caption is empty when 項目名 lists fewer entries than 項目,
// and keys not named here keep OrderField's default kind and width. The syu1 list shows the
// products in definition order, so its choice index is also an index into def.products.
QVector<OrderField> OrderFields(const OrderDefinition& def) {
    QVector<OrderField> out;
    for (int i = 0; i < def.keys.size(); ++i) {
        OrderField f;
        f.key = def.keys[i];
        f.caption = def.captions.value(i);
        const QString& k = f.key;
        if (k == QStringLiteral("hojin") || k == QStringLiteral("hojiname") ||
            k == QStringLiteral("furigana") || k == QStringLiteral("namae")) {
            f.kind = OrderFieldKind::Line;
            f.width = 410;
            f.japaneseInput = true;
        } else if (k == QStringLiteral("tel")) {
            f.kind = OrderFieldKind::Line;
            f.width = 210;
        } else if (k == QStringLiteral("jyusyo")) {
            f.kind = OrderFieldKind::Line;
            f.width = 600;
            f.japaneseInput = true;
        } else if (k == QStringLiteral("postcode") || k == QStringLiteral("mail")) {
            f.kind = OrderFieldKind::Line;
            f.width = 600;
        } else if (k == QStringLiteral("syu1")) {
            f.kind = OrderFieldKind::List;
            f.width = 210;
            for (const OrderProduct& p : def.products)
                f.items << p.shownText();
        } else if (k == QStringLiteral("syu2")) {
            f.kind = OrderFieldKind::List;
            f.width = 281;
            f.items = {QStringLiteral("個人"), QStringLiteral("団体")};
        } else if (k == QStringLiteral("pay")) {
            f.kind = OrderFieldKind::List;
            f.width = 210;
            f.items = {QStringLiteral("郵便局代引"), QStringLiteral("銀行振り込み"),
                       QStringLiteral("郵便局振込み")};
        } else if (k == QStringLiteral("memo")) {
            f.kind = OrderFieldKind::Memo;
            f.width = 600;
            f.japaneseInput = true;
        } else if (k == QStringLiteral("naiyou")) {
            f.kind = OrderFieldKind::Summary;
            f.width = 600;
        }
        out.append(f);
    }
    return out;
}

// The copy under ctx.path is deleted first, so an old definition there is never used. The download
// writes into the application folder, and only whether that file exists afterwards decides the
// result. When download is empty, nothing is fetched.
std::optional<QString> FetchOrderDefinition(AppContext& ctx, const OrderDownload& download) {
    const QString path = ctx.path(kOrderDefinitionFile);
    if (QFile::exists(path))
        QFile::remove(path);
    const QString target = QDir(ctx.appDir()).filePath(kOrderDefinitionFile);
    if (download)
        download(ReadOnlineSettings(ctx).webFolder + kOrderDefinitionFile, target);
    if (!QFile::exists(target)) {
        ctx.prompter().message(QStringLiteral("データがありません"), kCaption);
        return std::nullopt;
    }
    return target;
}

OrderModel::OrderModel(AppContext& ctx, OrderDefinition def)
    : ctx_(ctx), def_(std::move(def)), fields_(OrderFields(def_)) {
    // texts_ and choices_ are sized to fields_, so one field index addresses all three.
    texts_.resize(fields_.size());
    choices_.resize(fields_.size());
}

void OrderModel::setText(int field, const QString& text) {
    // Indexes out of range are ignored, and changed_ is set only when the value really differs.
    if (field < 0 || field >= texts_.size() || texts_[field] == text)
        return;
    texts_[field] = text;
    changed_ = true;
}

void OrderModel::setChoice(int field, int index) {
    if (field < 0 || field >= choices_.size() || choices_[field] == index)
        return;
    choices_[field] = index;
    changed_ = true;
}

// Linear search by key; returns -1 when the definition has no such field.
int OrderModel::fieldIndex(const QString& key) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].key == key)
            return i;
    return -1;
}

// Without a syu1 field, the first product is assumed. The choice is returned unchecked, and
// price() checks its range.
int OrderModel::product() const {
    const int f = fieldIndex(QStringLiteral("syu1"));
    return f < 0 ? 0 : choices_[f];
}

int OrderModel::customerType() const {
    const int f = fieldIndex(QStringLiteral("syu2"));
    // The value is clamped to 0 or 1, so it always indexes one of the two price rows.
    return f < 0 ? 0 : qBound(0, choices_[f], 1);
}

int OrderModel::payment() const {
    const int f = fieldIndex(QStringLiteral("pay"));
    return f < 0 ? 0 : choices_[f];
}

// A product out of range gives a default OrderPrice. Payment 0 reads column 0, the a line; any
// other payment reads column 1. For example, product 1, customer type 1 and payment 2 read
// def_.products[1].prices[1][1].
OrderPrice OrderModel::price() const {
    const int p = product();
    if (p < 0 || p >= def_.products.size())
        return {};
    return def_.products[p].prices[customerType()][payment() == 0 ? 0 : 1];
}

// For example, price 10000, tax 1000 and fee 500 show a tax-inclusive 11000, a fee of 500 and a
// total of 11500, each formatted by CountText. The fee is labelled as the cash-on-delivery charge
// for payment 0 and as postage otherwise.
QString OrderModel::summary() const {
    const OrderPrice pr = price();
    const qint64 total = pr.price + pr.tax + pr.fee;
    const int p = product();
    const QString name =
        p >= 0 && p < def_.products.size() ? def_.products[p].shownText() : QString();
    return name + QStringLiteral("価格") + kCrLf + QStringLiteral("税込価格　") +
           CountText(pr.price + pr.tax, true) + QStringLiteral("円 + ") +
           (payment() == 0 ? QStringLiteral("代引き手数料 ") : QStringLiteral("送料")) +
           CountText(pr.fee, true) + QStringLiteral("円 = ") + CountText(total, true) +
           QStringLiteral("円");
}

// Payment 0 asks for the total on delivery. Payment 1 names the bank account and any other value
// the postal account, both read from the settings on each call.
QString OrderModel::paymentNote() const {
    const OrderPrice pr = price();
    const QString total = CountText(pr.price + pr.tax + pr.fee, true);
    if (payment() == 0)
        return QStringLiteral("郵便局代引です、商品受け取り時に ") + total +
               QStringLiteral("円を　お支払い下さい。");
    const OnlineSettings s = ReadOnlineSettings(ctx_);
    return (payment() == 1 ? s.bankAccount : s.postalAccount) + QStringLiteral("　") +
           s.companyName + QStringLiteral("に") + kCrLf + total +
           QStringLiteral("円を御振込下さい。") + kCrLf +
           QStringLiteral("御入金を確認後商品を発送いたします。(振り込み手数料はお客様ご負担)");
}

QString OrderModel::summaryFieldText() const {
    return ctx_.Seti.ProductName + QLatin1Char(' ') +
           (customerType() == 0 ? QStringLiteral("個人") : QStringLiteral("団体")) +
           QLatin1Char(' ') + summary() + kCrLf + paymentNote();
}

// Only Line fields are required. Each empty one is listed with its 1-based position and caption,
// and an empty result means all are filled.
QString OrderModel::missingFieldsText() const {
    QString out;
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].kind == OrderFieldKind::Line && texts_[i].trimmed().isEmpty())
            out += QString::number(i + 1) + QLatin1Char(':') + fields_[i].caption + kCrLf;
    if (!out.isEmpty())
        out += QStringLiteral("以上の項目が入力されていません");
    return out;
}

// The date has no zero padding. A List field shows its chosen item, or nothing when the choice is
// out of range. A Memo field appears only when not empty, with CR LF line ends. The note mark and
// the instructions after the summary are what OrderTextToSend cuts off.
QString OrderModel::orderText(const QDate& today) const {
    QString t = QStringLiteral("注文日　") + QString::number(today.year()) + QStringLiteral("年") +
                QString::number(today.month()) + QStringLiteral("月") +
                QString::number(today.day()) + QStringLiteral("日") + kCrLf +
                QStringLiteral("商品名　") + ctx_.Seti.ProductName + kCrLf;
    for (int i = 0; i < fields_.size(); ++i) {
        const OrderField& f = fields_[i];
        if (f.kind == OrderFieldKind::Line)
            t += kCrLf + f.caption + QStringLiteral(" : ") + texts_[i];
        else if (f.kind == OrderFieldKind::List)
            t += kCrLf + f.caption + QStringLiteral(" : ") + f.items.value(choices_[i]);
        else if (f.kind == OrderFieldKind::Memo && !texts_[i].isEmpty())
            t += kCrLf + QLatin1Char('[') + f.caption + QLatin1Char(']') + kCrLf + CrLf(texts_[i]);
    }
    t += kCrLf + summary() + kCrLf + kCrLf + kOrderNoteMark + kCrLf +
         QStringLiteral("ここから下は送信されません") + kCrLf +
         QStringLiteral("この内容でよろしければ、注文ボタンをクリックするとメールを送信します。") +
         kCrLf + QStringLiteral("やり直す場合は、元へ戻るボタンをクリックしてください。");
    return t;
}

// A missing draft file leaves the texts as they are. Each Line or Memo field takes the first line
// whose key before '=' matches; a Memo also takes every later line up to [END], joined with LF.
void OrderModel::loadDraft() {
    bool exists = false;
    const QStringList lines = ReadTextLines(ctx_.path(kOrderDraftFile), &exists);
    if (!exists)
        return;
    for (int i = 0; i < fields_.size(); ++i) {
        const OrderFieldKind kind = fields_[i].kind;
        if (kind != OrderFieldKind::Line && kind != OrderFieldKind::Memo)
            continue;
        for (qsizetype l = 0; l < lines.size(); ++l) {
            if (lines[l].indexOf(QLatin1Char('=')) < 0 || Key(lines[l]) != fields_[i].key)
                continue;
            QString text = Value(lines[l]);
            if (kind == OrderFieldKind::Memo)
                for (qsizetype m = l + 1; m < lines.size() && lines[m] != QStringLiteral("[END]");
                     ++m)
                    text += QLatin1Char('\n') + lines[m];
            texts_[i] = text;
            break;
        }
    }
}

void OrderModel::saveDraft() const {
    QStringList lines;
    // the one-line fields first: a memo's further lines run up to "[END]"
    for (OrderFieldKind kind : {OrderFieldKind::Line, OrderFieldKind::Memo})
        for (int i = 0; i < fields_.size(); ++i)
            if (fields_[i].kind == kind)
                lines << fields_[i].key + QLatin1Char('=') + Lf(texts_[i]);
    // Example: a memo "a\r\nb" is saved as the lines memo=a and b, then [END], and loadDraft gives
    // back "a\nb".
    lines << QStringLiteral("[END]");
    // a memo's line ends become lines of the file
    WriteTextLines(ctx_.path(kOrderDraftFile),
                   lines.join(QLatin1Char('\n')).split(QLatin1Char('\n')));
}

// Keeps the lines before the first one containing kOrderNoteMark, joined with CR LF; without the
// mark, the whole text is kept.
QString OrderTextToSend(const QString& windowText) {
    QStringList out;
    for (const QString& line : Lf(windowText).split(QLatin1Char('\n'))) {
        if (line.contains(kOrderNoteMark))
            break;
        out << line;
    }
    return out.join(kCrLf);
}

// The mail goes from and to the support address, through the mail server on OrderPort rather than
// MailPort, with the window text cut at the note mark.
OrderJob MakeOrderJob(const AppContext& ctx, const QString& windowText) {
    const OnlineSettings s = ReadOnlineSettings(ctx);
    OrderJob job;
    job.server.host = s.mailServer;
    job.server.port = s.orderPort;
    job.server.timeoutSeconds = s.timeoutSeconds;
    job.mail.fromName = s.senderName;
    job.mail.fromAddress = s.supportAddress;
    job.mail.toAddress = s.supportAddress;
    job.mail.subject = ctx.Seti.ProductName + QStringLiteral("注文");
    job.mail.text = OrderTextToSend(windowText);
    return job;
}

// On failure, the error text is shown only when the send was not cancelled and the error is not
// empty; the general failure message and false follow. After a send, the whole window text, notes
// included, is written to the sent file. A write error is only reported, and the result stays true
// because the mail has gone.
bool FinishOrder(AppContext& ctx, const SmtpResult& result, const QString& windowText) {
    Prompter& p = ctx.prompter();
    if (!result.sent) {
        if (!result.cancelled && !result.error.isEmpty())
            p.message(QStringLiteral("Error: ") + result.error, QStringLiteral("エラー"));
        p.message(QStringLiteral("何らかの理由で送信出来ませんでした"), kCaption);
        return false;
    }
    p.message(QStringLiteral("メールの送信が完了しました"), kCaption);
    try {
        WriteTextLines(ctx.path(kOrderSentFile), Lf(windowText).split(QLatin1Char('\n')));
    } catch (const FileError& e) {
        p.message(e.message(), QStringLiteral("エラー"));
    }
    return true;
}

} // namespace sora
