#include "platform/web/start_marks.h"

#include <emscripten.h>

namespace fintide {

void mark_start(const char* name) {
    EM_ASM({ performance.mark(UTF8ToString($0)); }, name);
}

}  // namespace fintide
