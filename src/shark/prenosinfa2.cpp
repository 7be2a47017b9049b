#include "shark/prenosinfa2.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "shark/score_transfer.h"

namespace fintide {

void prenosinfa2::operations(OperationTable& table) {
    table.add("prenos", &prenosinfa2::prenos);
    table.add_remote("doSkore", &prenosinfa2::doSkore);
}

void prenosinfa2::prenos(int skore) {
    send_score_transfer(*this, skore);
}

void prenosinfa2::doSkore(Value args) {
    const std::optional<int> transfer = own_score_transfer(*this, args);
    if (!transfer) {
        return;
    }
    const int skore = *transfer;
    Network& net = engine().service<Network>();
    set_own_score(net, own_score(net) + skore);
}

}  // namespace fintide
