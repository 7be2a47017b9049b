// The ceiling for the relay benchmark: an ENet host that only forwards bytes. A client's
// first reliable packet names its room (4 bytes); every unreliable packet after it goes, as
// the same ENet packet, to the others of that room. No decoding, no checks, no rooms' rules.
//
//   bare_relay port=P [hosts=N] [seconds=S]
#include <enet/enet.h>

#include <poll.h>

#include <csignal>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "load_common.h"
#include "service/transport/enet_transport.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void on_stop(int) {
    g_stop = 1;
}

using Rooms = std::unordered_map<std::uint32_t, std::vector<ENetPeer*>>;

void relay(ENetEvent& event, Rooms& rooms) {
    if (event.type == ENET_EVENT_TYPE_CONNECT) {
        // The same peer settings as fintide-server's, so both pay the same pings.
        fintide::net::configure_peer(event.peer, fintide::net::EnetTimeouts{});
        event.peer->data = nullptr;
    } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        ENetPacket* packet = event.packet;
        if (event.channelID == 0 && packet->dataLength == 4 && !event.peer->data) {
            std::uint32_t room = 0;
            std::memcpy(&room, packet->data, 4);
            rooms[room].push_back(event.peer);
            event.peer->data = reinterpret_cast<void*>(std::uintptr_t{room} + 1);
        } else if (event.channelID == 1 && event.peer->data) {
            const auto room =
                static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.peer->data) - 1);
            for (ENetPeer* other : rooms[room]) {
                if (other != event.peer && other->state == ENET_PEER_STATE_CONNECTED) {
                    enet_peer_send(other, 1, packet);
                }
            }
        }
        if (packet->referenceCount == 0) {
            enet_packet_destroy(packet);
        }
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT && event.peer->data) {
        const auto room =
            static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(event.peer->data) - 1);
        std::erase(rooms[room], event.peer);
        event.peer->data = nullptr;
    }
}

}  // namespace

int main(int argc, char** argv) {
    using namespace fintide::bench;
    const Args args(argc, argv);
    std::signal(SIGTERM, on_stop);
    std::signal(SIGINT, on_stop);
    if (enet_initialize() != 0) {
        return 1;
    }
    // Several hosts on this one thread when the rooms need more than one host's 4,095 peers:
    // host i on port + i, serviced in turn.
    const int host_count = static_cast<int>(std::max<std::int64_t>(1, args.num("hosts", 1)));
    std::vector<ENetHost*> hosts;
    std::vector<pollfd> fds;
    for (int i = 0; i < host_count; ++i) {
        ENetAddress address{};
        enet_address_set_host_ip(&address, "127.0.0.1");
        address.port = static_cast<enet_uint16>(args.num("port", 6055) + i);
        ENetHost* host = enet_host_create(&address, 4095, 2, 0, 0);
        if (!host) {
            std::fprintf(stderr, "bare_relay: cannot bind 127.0.0.1:%u\n", address.port);
            return 1;
        }
        enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, 4 << 20);
        enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, 4 << 20);
        hosts.push_back(host);
        fds.push_back({host->socket, POLLIN, 0});
    }
    std::fprintf(stderr, "bare_relay: listening on 127.0.0.1:%lld, %d hosts\n",
                 static_cast<long long>(args.num("port", 6055)), host_count);
    std::fflush(stderr);
    const std::int64_t end = mono_ms() + args.num("seconds", 600) * 1000;
    std::unordered_map<std::uint32_t, std::vector<ENetPeer*>> rooms;
    ENetEvent event;
    while (!g_stop && mono_ms() < end) {
        if (host_count > 1) {
            poll(fds.data(), fds.size(), 5);
        }
        for (ENetHost* host : hosts) {
            int got = enet_host_service(host, &event, host_count > 1 ? 0 : 5);
            while (got > 0) {
                relay(event, rooms);
                got = enet_host_check_events(host, &event);
            }
            enet_host_flush(host);
        }
    }
    for (ENetHost* host : hosts) {
        enet_host_destroy(host);
    }
    return 0;
}
