/*
 * Sets the object's label from the network's connection state on every update, writing only a
 * changed text; without a label or network it does nothing.
 */
#include "lobby/connecting_caption.h"

#include "platform/core/engine.h"
#include "platform/gui/widgets.h"
#include "platform/network/network.h"

namespace fintide {

void ConnectingCaption::on_update() {
    Label* label = object().get<Label>();
    const Network* net = engine().find_service<Network>();
    if (!label || !net) {
        return;
    }
    const std::string& text = net->connected() ? connected : connecting;
    if (label->text() != text) {
        label->set_text(text);
    }
}

}  // namespace fintide
