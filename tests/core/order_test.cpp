/*
 * Tests the online order form. ParseOrderDefinition reads one named product section of a
 * definition into field keys, captions, products and prices. OrderFields turns the keys into
 * controls. OrderModel, built over an AppContext, derives the price summary, payment note, order
 * text and draft from the user's choices and the online ini settings. The last tests fetch the
 * definition through a supplied download function and send a finished order to a local SMTP
 * server.
 */
#include "books/core/context.h"
#include "books/core/ini.h"
#include "books/core/textfile.h"
#include "core/smtp_server.h"
#include "online/core/onlinesettings.h"
#include "online/core/order.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace sora;

namespace {

// Only the section named in the call is read, up to its [END]; the section before it and the line
// after it are ignored. Under each product, "1:" and "2:" lines open a customer type, and each
// "a=" or "b=" line gives price, tax and fee, stored as prices[type][row].
const QStringList kDefinition{
    "[ほかの商品]",
    "項目=namae",
    "[END]",
    "[ソラマメ会計]",
    "項目=hojin,namae,tel,postcode,jyusyo,mail,syu1,syu2,pay,memo,naiyou,biko",
    "項目名=団体名,お名前,電話番号,郵便番号,住所,メール,商品,区分,支払方法,備考,金額,ご案内",
    "①=①スタンダード版",
    "1:個人",
    "a=10000,1000,300",
    "b=10000,1000,500",
    "2:団体",
    "a=20000,2000,330",
    "b=20000,2000,550",
    "②=1.プロ版",
    "1:個人",
    "a=30000,3000,300",
    "[END]",
    "①=①後ろの行は読まない",
};

// ctx is declared after dir and prompter and before model, because members are built in that order
// and the model needs the context.
struct OrderFixture {
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    AppContext ctx{dir.path(), &prompter};
    OrderModel model{ctx, ParseOrderDefinition(kDefinition, "ソラマメ会計", "tyumonkihon.dat")};

    // Finds a field by key with a linear scan and returns -1 when no field has that key.
    int field(const QString& key) const {
        for (int i = 0; i < model.fields().size(); ++i)
            if (model.fields()[i].key == key)
                return i;
        return -1;
    }
    // Fills the six line fields an order requires, after which missingFieldsText is empty.
    void fill() {
        const QStringList texts{"そらまめ会", "豆田 花子",         "03-1234-5678",
                                "100-0001",   "東京都千代田区1-1", "hanako@example.jp"};
        const QStringList keys{"hojin", "namae", "tel", "postcode", "jyusyo", "mail"};
        for (int i = 0; i < keys.size(); ++i)
            model.setText(field(keys[i]), texts[i]);
    }
};

} // namespace

TEST(OrderDefinition, ReadsTheProductsSectionUpToItsEnd) {
    const OrderDefinition d = ParseOrderDefinition(kDefinition, "ソラマメ会計", "f");
    EXPECT_EQ(d.keys.size(), 12);
    EXPECT_EQ(d.keys.first(), "hojin");
    EXPECT_EQ(d.captions.last(), "ご案内");
    ASSERT_EQ(d.products.size(), 2);
    EXPECT_EQ(d.products[0].shownText(), "スタンダード版");
    EXPECT_EQ(d.products[1].shownText(), "プロ版"); // two single-byte characters skipped
    const OrderPrice& b2 = d.products[0].prices[1][1];
    EXPECT_EQ(b2.price, 20000);
    EXPECT_EQ(b2.tax, 2000);
    EXPECT_EQ(b2.fee, 550);
    EXPECT_EQ(d.products[1].prices[0][0].price, 30000);
    EXPECT_EQ(d.products[1].prices[1][1].price, 0); // not in the file

    // noEnd runs from the section header through the first customer type line and has no [END].
    // Each of the three inputs must throw FileError: a missing section, a section with no end, and
    // the price "1-0", which is not a number.
    const QStringList noEnd = kDefinition.mid(3, 5);
    const QStringList badPrice{"[ソラマメ会計]", "①=①x", "1:個人", "a=1-0,0,0", "[END]"};
    for (const QStringList& lines : {QStringList{"[ほか]", "[END]"}, noEnd, badPrice})
        EXPECT_THROW(ParseOrderDefinition(lines, "ソラマメ会計", "f"), FileError)
            << lines.join('|').toStdString();
}

// Each key maps to a fixed control kind, width and input mode. syu1 lists the products' shown
// texts, while syu2 and pay get fixed lists. An unknown key such as "other" becomes a caption of
// width 0.
TEST(OrderDefinition, EachKeyGetsItsControl) {
    OrderDefinition d;
    d.keys = QString("hojin,tel,jyusyo,postcode,syu1,syu2,pay,memo,naiyou,other").split(',');
    d.products.resize(1);
    d.products[0].text = "①A";
    struct Want {
        OrderFieldKind kind;
        int width;
        bool japanese;
        QStringList items;
    };
    const Want want[] = {
        {OrderFieldKind::Line, 410, true, {}},
        {OrderFieldKind::Line, 210, false, {}},
        {OrderFieldKind::Line, 600, true, {}},
        {OrderFieldKind::Line, 600, false, {}},
        {OrderFieldKind::List, 210, false, {"A"}},
        {OrderFieldKind::List, 281, false, {"個人", "団体"}},
        {OrderFieldKind::List, 210, false, {"郵便局代引", "銀行振り込み", "郵便局振込み"}},
        {OrderFieldKind::Memo, 600, true, {}},
        {OrderFieldKind::Summary, 600, false, {}},
        {OrderFieldKind::Caption, 0, false, {}},
    };
    const QVector<OrderField> f = OrderFields(d);
    ASSERT_EQ(f.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(f[i].kind, want[i].kind) << i;
        EXPECT_EQ(f[i].width, want[i].width) << i;
        EXPECT_EQ(f[i].japaneseInput, want[i].japanese) << i;
        EXPECT_EQ(f[i].items, want[i].items) << i;
    }
}

// The summary takes prices[type][row] of the chosen product. Payment 0 uses row a and labels its
// fee differently from the postage that payment 1 adds from row b. For example, 10000+1000 plus
// fee 300 gives 11,000 and 11,300, and 20000+2000 plus 550 gives 22,550. The accounts and company
// name in the note come from the online ini section, and prices missing from the definition show
// as 0.
TEST(OrderModel, PriceSummaryAndPaymentNoteFollowTheChoices) {
    OrderFixture f;
    WriteIniValues(f.ctx.path(files::CkSet), kOnlineSection,
                   {{"BankAccount", "まめ銀行 普通 111"},
                    {"PostalAccount", "振替 00-1"},
                    {"CompanyName", "豆社"}});
    struct Case {
        int product, type, pay;
        QString summary, note;
    };
    const Case cases[] = {
        {0, 0, 0, "スタンダード版価格\r\n税込価格　11,000円 + 代引き手数料 300円 = 11,300円",
         "郵便局代引です、商品受け取り時に 11,300円を　お支払い下さい。"},
        {0, 1, 1, "スタンダード版価格\r\n税込価格　22,000円 + 送料550円 = 22,550円",
         "まめ銀行 普通 111　豆社に\r\n22,550円を御振込下さい。\r\n"
         "御入金を確認後商品を発送いたします。(振り込み手数料はお客様ご負担)"},
        {1, 1, 2, "プロ版価格\r\n税込価格　0円 + 送料0円 = 0円",
         "振替 00-1　豆社に\r\n0円を御振込下さい。\r\n"
         "御入金を確認後商品を発送いたします。(振り込み手数料はお客様ご負担)"},
    };
    for (const Case& c : cases) {
        f.model.setChoice(f.field("syu1"), c.product);
        f.model.setChoice(f.field("syu2"), c.type);
        f.model.setChoice(f.field("pay"), c.pay);
        EXPECT_EQ(f.model.summary(), c.summary);
        EXPECT_EQ(f.model.paymentNote(), c.note);
        // The summary field puts the product and type names before the summary and appends the
        // note after a CRLF.
        EXPECT_EQ(f.model.summaryFieldText(), QString("ソラマメ会計 ") +
                                                  (c.type ? "団体" : "個人") + " " + c.summary +
                                                  "\r\n" + c.note);
    }
}

// missingFieldsText numbers fields from 1 in key order and lists the empty required ones; a lone
// space counts as empty. orderText lists every caption with its value, then the memo under its own
// heading with its line breaks turned into CRLF, then the summary. A note block that
// OrderTextToSend cuts off comes last.
TEST(OrderModel, OrderTextListsTheFieldsAndTheCutDropsTheNote) {
    OrderFixture f;
    EXPECT_EQ(f.model.missingFieldsText(), "1:団体名\r\n2:お名前\r\n3:電話番号\r\n4:郵便番号\r\n"
                                           "5:住所\r\n6:メール\r\n以上の項目が入力されていません");
    f.fill();
    f.model.setText(f.field("tel"), " ");
    EXPECT_EQ(f.model.missingFieldsText(), "3:電話番号\r\n以上の項目が入力されていません");
    f.model.setText(f.field("tel"), "03-1234-5678");
    EXPECT_EQ(f.model.missingFieldsText(), "");
    f.model.setChoice(f.field("pay"), 1);
    f.model.setText(f.field("memo"), "領収書をください\n宛名は団体名で");

    const QString text = f.model.orderText(QDate(2026, 1, 5));
    const QString sent =
        "注文日　2026年1月5日\r\n商品名　ソラマメ会計\r\n"
        "\r\n団体名 : そらまめ会\r\nお名前 : 豆田 花子\r\n電話番号 : 03-1234-5678\r\n"
        "郵便番号 : 100-0001\r\n住所 : 東京都千代田区1-1\r\nメール : hanako@example.jp\r\n"
        "商品 : スタンダード版\r\n区分 : 個人\r\n支払方法 : 銀行振り込み\r\n"
        "[備考]\r\n領収書をください\r\n宛名は団体名で\r\n"
        "スタンダード版価格\r\n税込価格　11,000円 + 送料500円 = 11,500円\r\n";
    EXPECT_EQ(text, sent +
                        "\r\n{注釈}\r\nここから下は送信されません\r\n"
                        "この内容でよろしければ、注文ボタンをクリックするとメールを送信します。\r\n"
                        "やり直す場合は、元へ戻るボタンをクリックしてください。");
    // The cut drops the line holding the mark and the line break before it, so the sent text ends
    // with the summary's own CRLF.
    EXPECT_EQ(OrderTextToSend(text), sent);
    // the cut is at the first line holding the mark, wherever the user moved it
    EXPECT_EQ(OrderTextToSend("a\nb {注釈} c\nd"), "a");
}

// The draft stores each filled line field as key=value in field order, the memo's further lines
// bare after it, and [END] last; choices are not stored. A new model over the same definition
// reloads equal texts and counts as unchanged.
TEST(OrderModel, DraftKeepsLineFieldsAndTheMemoAcrossOpenings) {
    OrderFixture f;
    f.fill();
    f.model.setText(f.field("memo"), "一行目\n二行目");
    f.model.saveDraft();
    EXPECT_EQ(ReadTextLines(f.ctx.path(kOrderDraftFile)),
              QStringList({"hojin=そらまめ会", "namae=豆田 花子", "tel=03-1234-5678",
                           "postcode=100-0001", "jyusyo=東京都千代田区1-1",
                           "mail=hanako@example.jp", "memo=一行目", "二行目", "[END]"}));
    OrderModel again(f.ctx, f.model.definition());
    again.loadDraft();
    for (int i = 0; i < f.model.fields().size(); ++i)
        EXPECT_EQ(again.text(i), f.model.text(i)) << i;
    EXPECT_FALSE(again.changed());
}

// The download URL is the WebFolder setting with "/" and the definition's file name appended, and
// a successful download replaces the old file with no prompt. A failing or empty download function
// deletes the old file, returns nullopt and prompts that there is no data, which makes two prompts
// in all.
TEST(OrderDefinition, FetchReplacesTheOldFileOrSaysThereIsNoData) {
    OrderFixture f;
    WriteIni(f.ctx.path(files::CkSet), kOnlineSection, "WebFolder", "http://127.0.0.1:1/maker");
    const QString path = f.dir.filePath(kOrderDefinitionFile);
    WriteTextLines(path, {"old"});
    QString askedUrl;
    const auto gives = [&](const QString& url, const QString& target) {
        askedUrl = url;
        WriteTextLines(target, kDefinition);
        return true;
    };
    EXPECT_EQ(FetchOrderDefinition(f.ctx, gives), path);
    EXPECT_EQ(askedUrl, "http://127.0.0.1:1/maker/tyumonkihon.dat");
    EXPECT_EQ(ReadOrderDefinition(path, "ソラマメ会計").products.size(), 2);
    EXPECT_TRUE(f.prompter.prompts().isEmpty());

    const auto fails = [](const QString&, const QString&) { return false; };
    EXPECT_EQ(FetchOrderDefinition(f.ctx, fails), std::nullopt);
    EXPECT_FALSE(QFile::exists(path)) << "the old definition is gone";
    EXPECT_EQ(FetchOrderDefinition(f.ctx, {}), std::nullopt);
    ASSERT_EQ(f.prompter.prompts().size(), 2);
    EXPECT_EQ(f.prompter.lastText(), "データがありません");
    EXPECT_EQ(f.prompter.prompts().last().caption, "確認");
}

// MakeOrderJob uses port 587 until OrderPort is set, here to the local server's port. The server
// must receive only the text above the note, with CRLF read back as LF, while the sent-order file
// keeps the whole window text plus a CRLF. A failed send shows the error and then a general
// failure message, and it writes no file.
TEST(OrderMail, TheServerGetsTheTextAboveTheNoteAndTheWholeTextIsKept) {
    soratest::LocalSmtpServer smtp;
    OrderFixture f;
    WriteIniValues(f.ctx.path(files::CkSet), kOnlineSection,
                   {{"MailServer", "127.0.0.1"}, {"SupportAddress", "order@example.jp"}});
    f.fill();
    const QString window = f.model.orderText(QDate(2026, 2, 3)) + "\r\n追記の行";
    OrderJob job = MakeOrderJob(f.ctx, window);
    EXPECT_EQ(job.server.port, 587);
    EXPECT_EQ(job.mail.subject, "ソラマメ会計注文");
    WriteIni(f.ctx.path(files::CkSet), kOnlineSection, "OrderPort", QString::number(smtp.port()));
    job = MakeOrderJob(f.ctx, window);
    const SmtpResult r = SendSmtp(job.server, job.mail.fromAddress, {job.mail.toAddress},
                                  ComposeMail(job.mail, QDateTime::currentDateTime()).bytes);
    ASSERT_TRUE(FinishOrder(f.ctx, r, window)) << r.error.toStdString();
    EXPECT_EQ(f.prompter.lastText(), "メールの送信が完了しました");

    const QJsonObject m = smtp.message(1);
    EXPECT_EQ(m["headers"].toObject()["Subject"].toString(), "ソラマメ会計注文");
    EXPECT_EQ(m["rcpt_tos"].toArray().first().toString(), "order@example.jp");
    const QString got = soratest::PartText(m["parts"].toArray()[0]);
    EXPECT_EQ(got, QString(OrderTextToSend(window)).replace("\r\n", "\n"));
    EXPECT_FALSE(got.contains("{注釈}"));
    EXPECT_EQ(ReadText(f.ctx.path(kOrderSentFile)), window + "\r\n");

    // a failed send keeps nothing and says so
    QFile::remove(f.ctx.path(kOrderSentFile));
    EXPECT_FALSE(FinishOrder(f.ctx, SmtpResult{false, false, "Couldn't connect"}, window));
    EXPECT_EQ(f.prompter.prompts()[f.prompter.prompts().size() - 2].text,
              "Error: Couldn't connect");
    EXPECT_EQ(f.prompter.lastText(), "何らかの理由で送信出来ませんでした");
    EXPECT_FALSE(QFile::exists(f.ctx.path(kOrderSentFile)));
}
