#include <gtest/gtest.h>

#include <enet/enet.h>

#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "service/transport/socket_batch.h"

using namespace fintide::net;

namespace {

// A UDP socket on 127.0.0.1, non-blocking like ENet's, with room for a few hundred datagrams.
struct Udp {
    int fd = -1;
    ENetAddress address{};
    Udp() {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int buffer = 4 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in sin{};
        sin.sin_family = AF_INET;
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&sin), sizeof sin);
        socklen_t len = sizeof sin;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&sin), &len);
        address.host = sin.sin_addr.s_addr;
        address.port = ntohs(sin.sin_port);
    }
    ~Udp() { ::close(fd); }
};

// Sends `text` in two parts, as ENet gathers a header and its commands.
int send_text(const Udp& from, const Udp& to, const std::string& text) {
    const std::size_t half = text.size() / 2;
    ENetBuffer parts[2] = {{const_cast<char*>(text.data()), half},
                           {const_cast<char*>(text.data()) + half, text.size() - half}};
    return enet_socket_send(from.fd, &to.address, parts, 2);
}

// What `at` has waiting, read as ENet reads it; stops at the first empty read.
std::vector<std::string> read_all(const Udp& at, std::vector<ENetAddress>* senders = nullptr) {
    std::vector<std::string> out;
    std::vector<char> buffer(ENET_PROTOCOL_MAXIMUM_MTU);
    ::poll(std::vector<pollfd>{{at.fd, POLLIN, 0}}.data(), 1, 200);
    while (true) {
        ENetBuffer part{buffer.data(), buffer.size()};
        ENetAddress from{};
        const int got = enet_socket_receive(at.fd, &from, &part, 1);
        if (got <= 0) {
            break;
        }
        out.emplace_back(buffer.data(), static_cast<std::size_t>(got));
        if (senders) {
            senders->push_back(from);
        }
    }
    return out;
}

std::vector<std::string> numbered(int count, std::size_t size = 40) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string text = std::to_string(i) + ":";
        text.resize(size, static_cast<char>('a' + i % 26));
        out.push_back(text);
    }
    return out;
}

}  // namespace

TEST(SocketBatchIntegration, SendsQueueUntilTheScopeClosesAndKeepTheirOrder) {
    Udp server, client;
    SocketBatch batch(server.fd);
    // More than a queue's worth, with one datagram too long for a slot in the middle.
    std::vector<std::string> sent = numbered(static_cast<int>(SocketBatch::send_slots) + 40);
    sent[100] = std::string(SocketBatch::send_slot_bytes + 200, 'L');
    {
        SocketBatch::Scope scope(batch);
        for (std::size_t i = 0; i < 10; ++i) {
            EXPECT_EQ(send_text(server, client, sent[i]), static_cast<int>(sent[i].size()));
        }
        EXPECT_TRUE(read_all(client).empty()) << "nothing leaves before the scope closes";
        for (std::size_t i = 10; i < sent.size(); ++i) {
            send_text(server, client, sent[i]);
        }
    }
    EXPECT_EQ(read_all(client), sent);

    // Without a scope, and for another socket while one is open: one datagram per call.
    EXPECT_EQ(send_text(server, client, "alone"), 5);
    EXPECT_EQ(read_all(client), std::vector<std::string>{"alone"});
    {
        SocketBatch::Scope scope(batch);
        send_text(client, server, "other socket");
        char raw[64];
        ::poll(std::vector<pollfd>{{server.fd, POLLIN, 0}}.data(), 1, 200);
        EXPECT_EQ(::recv(server.fd, raw, sizeof raw, MSG_DONTWAIT), 12)
            << "a socket without a scope sends at once";
    }
}

TEST(SocketBatchIntegration, ReadsAreHandedOutOneByOneWithTheirSender) {
    Udp server, client, stranger;
    SocketBatch batch(server.fd);
    const std::vector<std::string> sent = numbered(static_cast<int>(SocketBatch::read_slots) * 3);
    for (const std::string& text : sent) {
        send_text(client, server, text);
    }
    // Longer than any ENet datagram: dropped and counted, the ones around it still come.
    const std::string huge(SocketBatch::datagram_max_bytes + 100, 'x');
    send_text(stranger, server, huge);
    send_text(stranger, server, "after");

    SocketBatch::Scope scope(batch);
    std::vector<ENetAddress> senders;
    std::vector<std::string> got = read_all(server, &senders);
    ASSERT_EQ(got.size(), sent.size() + 1);
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.end() - 1), sent);
    EXPECT_EQ(got.back(), "after");
    EXPECT_EQ(senders.front().port, client.address.port);
    EXPECT_EQ(senders.front().host, client.address.host);
    EXPECT_EQ(senders.back().port, stranger.address.port);
    EXPECT_EQ(batch.oversized(), 1u);
    EXPECT_FALSE(batch.reads_waiting());
}

TEST(SocketBatchIntegration, ReadAheadWaitsForTheNextScope) {
    Udp server, client;
    SocketBatch batch(server.fd);
    const std::vector<std::string> sent = numbered(5);
    for (const std::string& text : sent) {
        send_text(client, server, text);
    }
    ::poll(std::vector<pollfd>{{server.fd, POLLIN, 0}}.data(), 1, 200);
    std::vector<char> buffer(ENET_PROTOCOL_MAXIMUM_MTU);
    ENetBuffer part{buffer.data(), buffer.size()};
    ENetAddress from{};
    {
        SocketBatch::Scope scope(batch);
        EXPECT_GT(enet_socket_receive(server.fd, &from, &part, 1), 0);
    }
    // The other four were read from the kernel with the first: the socket looks empty.
    EXPECT_TRUE(batch.reads_waiting());
    EXPECT_EQ(enet_socket_receive(server.fd, &from, &part, 1), 0);
    SocketBatch::Scope scope(batch);
    const std::vector<std::string> all = numbered(5);
    EXPECT_EQ(read_all(server), std::vector<std::string>(all.begin() + 1, all.end()));
}

TEST(SocketBatchIntegration, HeldOrLimitedReadsFindNothingAndEveryEmptyReadIsReported) {
    Udp server, client;
    SocketBatch batch(server.fd);
    int empties = 0;
    batch.on_empty([](void* count) { ++*static_cast<int*>(count); }, &empties);
    const std::vector<std::string> sent = numbered(5);
    for (const std::string& text : sent) {
        send_text(client, server, text);
    }
    ::poll(std::vector<pollfd>{{server.fd, POLLIN, 0}}.data(), 1, 200);
    SocketBatch::Scope scope(batch);
    std::vector<char> buffer(ENET_PROTOCOL_MAXIMUM_MTU);
    ENetBuffer part{buffer.data(), buffer.size()};
    ENetAddress from{};
    batch.hold_reads(true);
    EXPECT_EQ(enet_socket_receive(server.fd, &from, &part, 1), 0);
    EXPECT_EQ(empties, 1);
    batch.hold_reads(false);
    // A limit ends a read as an empty socket would, and keeps the rest for the next one.
    batch.limit_takes(2);
    EXPECT_EQ(read_all(server), std::vector<std::string>(sent.begin(), sent.begin() + 2));
    EXPECT_EQ(empties, 2);
    batch.limit_takes(SocketBatch::no_limit);
    // Nothing held back is lost; the read that finds the socket empty reports it too.
    EXPECT_EQ(read_all(server), std::vector<std::string>(sent.begin() + 2, sent.end()));
    EXPECT_EQ(empties, 3);
}
