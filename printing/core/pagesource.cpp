/*
 * Chooses a layout for the hand-over values and serves pages from it. A paged layout starts with
 * one page known, and Count walks Next from the last start found, appending each new start;
 * ComposePage then redraws any page from its start on a fresh composer. A whole layout is composed
 * entirely on the first Count and its pages are copied out. mutex_ guards starts_ and doc_, while
 * counted_ and known_ are atomics read without it. A source built from a finished document is
 * counted from the outset.
 */
#include "printing/core/pagesource.h"

#include "printing/core/composer.h"
#include "printing/core/layouts.h"

namespace sora {

namespace {

using WholeLayout = void (*)(PageComposer&, const layouts::Input&);
using PagedFactory = std::unique_ptr<PagedLayout> (*)(const layouts::Input&);

struct Choice {
    WholeLayout whole = nullptr;
    PagedFactory paged = nullptr;
};

// The layout of a report family and kind; neither for any other family (nothing to compose).
Choice ChooseLayout(const HandOver& hand) {
    // A family not named here, or a FormMode its family does not list, yields an empty choice;
    // init then marks the source counted with no pages.
    const QString& family = hand.ReportFamily;
    if (family == QStringLiteral("元帳"))
        return {nullptr, layouts::GeneralLedger};
    if (family == QStringLiteral("振替"))
        return {layouts::Slip, nullptr};
    if (family == QStringLiteral("仕訳日記帳"))
        return {nullptr, layouts::JournalBook};
    if (family == QStringLiteral("月次")) {
        if (hand.FormMode == 1 || hand.FormMode == 2)
            return {layouts::MonthlyStatement, nullptr};
        if (hand.FormMode == 3)
            return {nullptr, layouts::ListByAccount};
        if (hand.FormMode == 4)
            return {layouts::TrialBalance, nullptr};
        return {};
    }
    if (family == QStringLiteral("一覧表"))
        return {layouts::AggregationList, nullptr};
    if (family == QStringLiteral("年間一覧表"))
        return {layouts::AnnualList, nullptr};
    if (family == QStringLiteral("表紙"))
        return {layouts::SettlementCover, nullptr};
    if (family == QStringLiteral("決算")) {
        if (hand.FormMode >= 1 && hand.FormMode <= 5)
            return {layouts::SettlementStatement, nullptr};
        if (hand.FormMode == 6 || hand.FormMode == 8)
            return {layouts::DocumentPage, nullptr};
        if (hand.FormMode == 7)
            return {layouts::BusinessReport, nullptr};
        if (hand.FormMode == 9)
            return {layouts::Activity2012, nullptr};
        if (hand.FormMode == 10)
            return {layouts::Notes2012, nullptr};
    }
    return {};
}

} // namespace

PageSource::PageSource(const HandOver& hand, const Seti_r& seti, const ComposeOptions& options)
    : hand_(hand), seti_(seti), options_(options) {
    // An invalid date in the options means today, read once here, so every page composed later
    // uses the same date.
    if (!options_.today.isValid())
        options_.today = QDate::currentDate();
    init();
}

PageSource::PageSource(const AppContext& ctx, const ComposeOptions& options)
    : PageSource(ctx.hand, ctx.Seti, options) {}

PageSource::PageSource(ReportDocument doc) : doc_(std::move(doc)) {
    known_ = doc_.pageCount();
    counted_ = true;
}

PageSource::~PageSource() = default;

void PageSource::init() {
    const Choice choice = ChooseLayout(hand_);
    const layouts::Input in{hand_, seti_, options_.today};
    if (choice.paged) {
        paged_ = choice.paged(in);
        // the caption and the page numbers, from a composer that draws nothing
        PageComposer pc(options_.measurer);
        // Start runs without BeginDoc, so the composer only records document settings; one page is
        // known before any counting.
        paged_->Start(pc);
        doc_ = pc.takeDocument();
        starts_.append(paged_->First());
        known_ = 1;
        return;
    }
    if (choice.whole) {
        const WholeLayout layout = choice.whole;
        // The lambda reads hand_, seti_ and options_ when Count calls it, not when it is created.
        whole_ = [this, layout](PageComposer& pc) {
            layout(pc, layouts::Input{hand_, seti_, options_.today});
        };
        return;
    }
    counted_ = true; // nothing to compose
}

QString PageSource::caption() const {
    QMutexLocker lock(&mutex_);
    return doc_.caption;
}

bool PageSource::pageNumbers() const {
    QMutexLocker lock(&mutex_);
    return doc_.pageNumbers;
}

int PageSource::pageNumberLeft() const {
    QMutexLocker lock(&mutex_);
    return doc_.pageNumberLeft;
}

int PageSource::knownPages() const {
    return known_;
}

bool PageSource::counted() const {
    return counted_;
}

bool PageSource::Count(int upTo, const std::atomic_bool* cancel, QDeadlineTimer deadline) {
    if (counted_)
        return true;
    if (whole_) {
        // short reports: all pages at once
        PageComposer pc(options_.measurer);
        whole_(pc);
        pc.EndDoc();
        QMutexLocker lock(&mutex_);
        // The document is composed outside the lock; if another thread finished first and set
        // counted_, its result is kept and this one is discarded.
        if (!counted_) {
            doc_ = pc.takeDocument();
            known_ = doc_.pageCount();
            counted_ = true;
        }
        return true;
    }
    // Paged: from the last start found, a batch at a time so that other threads get their turn.
    constexpr int kBatch = 256;
    // upTo is checked only between batches, so the count can pass it: from 1 known page with upTo
    // 300, two batches bring it to 513 unless the report ends sooner. Cancellation and the
    // deadline are likewise seen only between batches.
    while (!counted_ && (upTo < 0 || known_ < upTo)) {
        if ((cancel && *cancel) || deadline.hasExpired())
            return false;
        // The lock is held for one batch and released between batches, letting ComposePage and
        // ViewOps on other threads read starts_ and doc_.
        QMutexLocker lock(&mutex_);
        PageStart at = starts_.last();
        for (int n = 0; n < kBatch; ++n) {
            const std::optional<PageStart> next = paged_->Next(at);
            if (!next) {
                counted_ = true;
                break;
            }
            at = *next;
            starts_.append(at);
            // known_ rises only after the start is appended, so every index below it has its start
            // in starts_.
            known_ = int(starts_.size());
        }
    }
    // Returns false when stopped early, or when upTo was reached before the report ended.
    return counted_;
}

Page PageSource::ComposePage(int index) const {
    // known_ bounds the index for both kinds; a whole layout not yet counted has 0 known pages and
    // gives empty pages until Count runs.
    if (index < 0 || index >= known_)
        return {};
    if (!paged_) {
        QMutexLocker lock(&mutex_);
        return doc_.pages.value(index);
    }
    PageStart at;
    {
        QMutexLocker lock(&mutex_);
        // The start is copied under the lock because Count may be appending to starts_ at the same
        // time; composing then runs without the lock.
        at = starts_[index];
    }
    PageComposer pc(options_.measurer);
    paged_->Start(pc);
    pc.BeginDoc();
    paged_->Draw(pc, at);
    pc.EndDoc();
    // Each page gets a fresh composer that begins a document, draws only that page and hands it
    // back as page 0, so no page depends on another.
    return pc.takeDocument().pages.value(0);
}

QVector<DrawOp> PageSource::ViewOps(const Page& page, int index) const {
    QVector<DrawOp> ops = page.ops;
    QMutexLocker lock(&mutex_);
    if (doc_.pageNumbers)
        ops.append(PageNumberOp(doc_.pageNumberLeft, index, known_));
    return ops;
}

ReportDocument PageSource::Document() {
    if (!paged_) {
        // Counts with no limit, then returns a copy of the stored document.
        Count();
        QMutexLocker lock(&mutex_);
        return doc_;
    }
    // Page after page on one composer, as the layout runs when it composes the whole report.
    PageComposer pc(options_.measurer);
    paged_->Start(pc);
    pc.BeginDoc();
    // The report is composed afresh from the first start, independent of the starts Count found; a
    // new page opens only when Draw returns another start, so no empty page follows the last.
    std::optional<PageStart> at = paged_->First();
    while (at) {
        at = paged_->Draw(pc, *at);
        if (at)
            pc.NewPage();
    }
    pc.EndDoc();
    return pc.takeDocument();
}

} // namespace sora
