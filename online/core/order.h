#pragma once
// The product order ("商品注文"): the maker's order definition "tyumonkihon.dat" (fetched from
// its web folder, Shift-JIS), the fields it asks for, the price summary and payment note, the
// order text shown for confirmation, the entries kept in "tyumonitiji.txt" between openings, the
// mail of the order (the text above its "{注釈}" line) and the copy kept in "tyumonsumi.dat".

#include "online/core/mailmessage.h"
#include "online/core/smtp.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

namespace sora {

class AppContext;

inline const QString kOrderDefinitionFile = QStringLiteral("tyumonkihon.dat");
inline const QString kOrderDraftFile = QStringLiteral("tyumonitiji.txt");
inline const QString kOrderSentFile = QStringLiteral("tyumonsumi.dat");
inline const QString kOrderNoteMark = QStringLiteral("{注釈}");

// One price line: the price without tax, the tax, and the fee (the cash-on-delivery fee for
// payment on delivery, the shipping charge for payment by transfer).
struct OrderPrice {
    qint64 price = 0;
    qint64 tax = 0;
    qint64 fee = 0;
};

struct OrderProduct {
    QString text; // as in the file; its first two Shift-JIS bytes (the mark) are not shown
    // [customer type 0 = 個人, 1 = 団体][0 = on delivery ("a"), 1 = by transfer ("b")]
    std::array<std::array<OrderPrice, 2>, 2> prices{};
    QString shownText() const;
};

struct OrderDefinition {
    QStringList keys;               // 項目
    QStringList captions;           // 項目名
    QVector<OrderProduct> products; // ① .. ④
};

// Reads the section "[" + productName + "]" of the definition's lines up to its "[END]".
// Throws FileError (naming `fileName`) when the section or its "[END]" is missing or a price
// line cannot be read.
OrderDefinition ParseOrderDefinition(const QStringList& lines, const QString& productName,
                                     const QString& fileName);
OrderDefinition ReadOrderDefinition(const QString& path, const QString& productName);

enum class OrderFieldKind { Line, List, Memo, Summary, Caption };

struct OrderField {
    QString key;
    QString caption;
    OrderFieldKind kind = OrderFieldKind::Caption;
    int width = 0; // pixels
    bool japaneseInput = false;
    QStringList items; // the entries of a list
};

QVector<OrderField> OrderFields(const OrderDefinition& def);

// Fetches the definition: an injected download of url to path, true when the file came.
using OrderDownload = std::function<bool(const QString& url, const QString& path)>;
// Removes the old definition file, downloads the maker's one into the data folder and gives its
// path; says "データがありません" and gives nothing when no file came.
std::optional<QString> FetchOrderDefinition(AppContext& ctx, const OrderDownload& download);

// The order form's model: the fields with their entries, the summary, the checks and the text.
class OrderModel {
public:
    OrderModel(AppContext& ctx, OrderDefinition def);

    const OrderDefinition& definition() const { return def_; }
    const QVector<OrderField>& fields() const { return fields_; }
    // The text of a one-line or memo field; the chosen index of a list.
    QString text(int field) const { return texts_.value(field); }
    int choice(int field) const { return choices_.value(field); }
    void setText(int field, const QString& text);
    void setChoice(int field, int index);
    bool changed() const { return changed_; }

    // The price summary and the payment note of the chosen product, customer type and payment.
    QString summary() const;
    QString paymentNote() const;
    // What every "naiyou" field shows.
    QString summaryFieldText() const;

    // The empty one-line fields as "position:caption" lines, followed by
    // "以上の項目が入力されていません"; empty when every one-line field is filled.
    QString missingFieldsText() const;
    // The order text shown for confirmation (CR LF line ends).
    QString orderText(const QDate& today) const;

    // "tyumonitiji.txt": the one-line fields' and memos' texts.
    void loadDraft();
    void saveDraft() const;

private:
    int fieldIndex(const QString& key) const;
    OrderPrice price() const;
    int product() const;
    int customerType() const; // 0 個人, 1 団体
    int payment() const;      // 0 郵便局代引, 1 銀行振り込み, 2 郵便局振込み

    AppContext& ctx_;
    OrderDefinition def_;
    QVector<OrderField> fields_;
    QStringList texts_;
    QVector<int> choices_;
    bool changed_ = false;
};

// The lines of the text up to, not including, the first line holding "{注釈}".
QString OrderTextToSend(const QString& windowText);

// The order's mail: the text above "{注釈}", the order port (587 unless the online settings
// name another), subject product name + "注文".
struct OrderJob {
    MailMessage mail;
    SmtpServer server;
};
OrderJob MakeOrderJob(const AppContext& ctx, const QString& windowText);
// Tells the outcome; when sent, keeps the whole window text in "tyumonsumi.dat". True when sent.
bool FinishOrder(AppContext& ctx, const SmtpResult& result, const QString& windowText);

} // namespace sora
