#include "shark/destroy.h"

#include "platform/core/engine.h"
#include "platform/network/network.h"

namespace fintide {

void destroy::operations(OperationTable& table) {
    table.add("konec", &destroy::konec);
}

void destroy::on_start() {
    invoke("konec", 5.0);
}

void destroy::konec() {
    const NetworkView* view = object().get<NetworkView>();
    if (view && view->is_mine()) {
        engine().service<Network>().destroy(object());
    }
}

}  // namespace fintide
