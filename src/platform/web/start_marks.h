#pragma once

namespace fintide {

// A named moment of the page's start on the browser's performance timeline
// (performance.mark), beside the page's own marks and its downloads: what the start bench
// reads to say where the time to the first frame went.
void mark_start(const char* name);

}  // namespace fintide
