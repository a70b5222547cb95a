#pragma once
// Composing a report from the hand-over values: the layout is chosen by ReportFamily and FormMode,
// and the whole report is composed at once. An unknown family (or a kind outside a family's
// values) gives a document without pages.

#include "books/core/context.h"
#include "printing/core/page.h"

#include <QDate>

namespace sora {

struct ComposeOptions {
    // The print date of the headers; invalid = today.
    QDate today;
    // Text measurement for wrapping and clipping; nullptr = fixed pitch.
    const TextMeasurer* measurer = nullptr;
};

ReportDocument ComposeReport(const HandOver& hand, const Seti_r& seti,
                             const ComposeOptions& options = {});
ReportDocument ComposeReport(const AppContext& ctx, const ComposeOptions& options = {});

} // namespace sora
