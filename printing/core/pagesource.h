#pragma once
// A report as a source of pages composed on demand. The long layouts (the general ledger, the
// journal book) compose any one page from the state kept at its start (the row it begins with
// and the amount carried onto it), so a page is drawn without the pages before it and none is
// kept; finding where every page starts is cheap and can run ahead on another thread. The other
// layouts compose the whole report at once behind the same interface.
//
// Every member may be called from any thread; a TextMeasurer passed in must be safe to share
// (FontTextMeasurer and FixedPitchMeasurer are).

#include "books/core/context.h"
#include "printing/core/compose.h"

#include <QDeadlineTimer>
#include <QMutex>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace sora {

class PageComposer;

// Where a page begins in a layout composed page by page.
struct PageStart {
    int number = 0;     // 0-based page index
    int row = 0;        // the first row (line, grid row) the page prints
    qint64 carried = 0; // the amount carried onto the page
};

// A layout that draws any one page from the state at its start.
class PagedLayout {
public:
    virtual ~PagedLayout() = default;
    // Sets the document's caption, page numbers, page setup and face on a composer that has not
    // begun yet.
    virtual void Start(PageComposer& pc) const = 0;
    virtual PageStart First() const = 0;
    // Draws the page beginning at `at` on the composer's current page; the start of the next page,
    // or nothing when this page ends the report.
    virtual std::optional<PageStart> Draw(PageComposer& pc, const PageStart& at) const = 0;
    // The start of the next page without drawing anything.
    virtual std::optional<PageStart> Next(const PageStart& at) const = 0;
};

class PageSource {
public:
    // The report the hand-over values describe (copied: the source keeps what it needs).
    PageSource(const HandOver& hand, const Seti_r& seti, const ComposeOptions& options = {});
    explicit PageSource(const AppContext& ctx, const ComposeOptions& options = {});
    // A document already composed.
    explicit PageSource(ReportDocument doc);
    ~PageSource();
    PageSource(const PageSource&) = delete;
    PageSource& operator=(const PageSource&) = delete;

    QString caption() const;
    bool pageNumbers() const;
    int pageNumberLeft() const;

    // The pages found so far; all of them once counted().
    int knownPages() const;
    bool counted() const;
    // Finds pages ahead until at least upTo are known (all of them when upTo < 0), cancel is set
    // or the deadline has passed; returns counted().
    bool Count(int upTo = -1, const std::atomic_bool* cancel = nullptr,
               QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

    // Page index (0-based) of the known pages, composed now (an empty page outside them).
    Page ComposePage(int index) const;
    // What to draw of that page: its operations and, when the document asks for them, the page
    // number of the whole count (known pages so far when not counted yet).
    QVector<DrawOp> ViewOps(const Page& page, int index) const;

    // The whole report composed (tests and short reports).
    ReportDocument Document();

private:
    void init();

    HandOver hand_;
    Seti_r seti_;
    ComposeOptions options_;
    std::unique_ptr<PagedLayout> paged_;
    // a layout composed at once (nullptr with paged_: no layout, no pages)
    std::function<void(PageComposer&)> whole_;

    mutable QMutex mutex_;
    QVector<PageStart> starts_;        // paged: the start of every page found
    ReportDocument doc_;               // whole: the composed document; paged: caption and numbers
    std::atomic_bool counted_ = false; // all pages found
    std::atomic_int known_ = 0;
};

} // namespace sora
