#pragma once
// Page navigation of the print preview: the current page, the four page buttons' states and the
// page indicator ("3/12"). Pages count from 1; a document without pages has page 0 of 0.

#include <QString>

namespace sora {

class PreviewPager {
public:
    // Sets the page count and returns to the first page.
    void SetPageCount(int count);
    int pageCount() const { return count_; }
    // The count grows while the pages are still being found (the indicator then ends in "…");
    // the current page stays.
    void SetFoundPages(int count, bool all);
    bool allFound() const { return all_; }
    int current() const { return current_; }

    void First();
    void Prior();
    void Next();
    void Last();
    // Moves to page p when it exists; returns whether it does.
    bool GoTo(int p);

    // First and previous only when not on page 1; next and last only when not on the last page.
    bool firstEnabled() const { return current_ > 1; }
    bool priorEnabled() const { return current_ > 1; }
    bool nextEnabled() const { return current_ < count_; }
    bool lastEnabled() const { return current_ < count_; }
    QString indicator() const;

private:
    int count_ = 0;
    int current_ = 0;
    bool all_ = true;
};

} // namespace sora
