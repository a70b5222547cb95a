#pragma once
// The actions of the main menu and what the menu sets up before it opens the form of an action.

#include <QString>

namespace sora {

class AppContext;

enum class MenuAction {
    // Picture buttons and the "操作" menu.
    Ledger,       // 元帳
    Maintenance,  // メンテナンス
    Settings,     // 環境設定
    TransferSlip, // 振替伝票
    ReceiptSlip,  // 入金伝票
    PaymentSlip,  // 出金伝票
    Aggregation,  // 各集計
    // "操作" ▸ "集計".
    JournalBook,     // 仕訳日記帳
    AggregationList, // 集計一覧
    ByAccount,       // 科目別
    Settlement,      // NPO決算
    // "ｲﾝﾌｫﾒｰｼｮﾝ".
    HomePage,       // ホームページを開く
    VersionUp,      // プログラムバージョンアップ
    HelpUpdate,     // 最新ヘルプに更新
    Contact,        // 開発元に問い合わせ
    Order,          // ソラマメ会計の注文
    Optimise,       // データ最適化
    DataManagement, // データ管理
    TidyUp,         // 仕訳データ管理 ▸ データ整理
    EmptyTrash,     // 仕訳データ管理 ▸ ゴミ箱を空にする
};
inline constexpr int kMenuActionCount = static_cast<int>(MenuAction::EmptyTrash) + 1;

// The tag the action carries in the main menu (the number the dispatch is keyed on): picture
// buttons and "操作" items 0..6, the "集計" items 1..4, the online items by their own numbers.
// -1 for items without a tag.
int MenuActionTag(MenuAction action);

// Sets the hand-over values the opened form reads, and reloads what the form needs fresh:
// every form of the picture buttons and of "操作" learns that it was opened from the menu; the
// slip form gets its slip kind (tag - 2), a new slip and the date of the last period chosen in a
// report; the general ledger starts on the cash account; the environment settings get the
// department cache reloaded.
void PrepareMenuAction(AppContext& ctx, MenuAction action);

} // namespace sora
