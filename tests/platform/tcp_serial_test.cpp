/*
 * Tests a serial port carried over TCP, using real sockets on the loopback interface. Peer and
 * Listener play the far side, TcpLine holds the connection and TcpSerial is the device that reads
 * and writes through it. A line makes progress while it is serviced, so the tests call
 * connected_within before they exchange bytes. The remaining tests cover the text form of
 * endpoints, the port options and the hub that shares one line between openings of a port.
 */
#include "platform/tcp_serial.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/cable_test_support.h"
#include "platform/host_port_hub.h"

namespace crv::platform {
namespace {

using testing::read_bytes;
using testing::read_within;

// A ceiling, not a delay: the polls below return as soon as something arrives.
constexpr int kWaitMs = 5000;

// A plain socket on the far side of the line, with bounded waits.
class Peer {
 public:
  // Takes over the descriptor and closes it at the end, which is why copying is disabled. A failed
  // connect or accept may be passed in as -1; ok() then reports it.
  explicit Peer(int fd) : fd_(fd) {}
  ~Peer() {
    if (fd_ >= 0) ::close(fd_);
  }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  static int connect_to(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return -1;
    }
    return fd;
  }

  bool ok() const { return fd_ >= 0; }
  void send(const std::vector<uint8_t>& bytes) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error; otherwise SIGPIPE would end
    // the whole test program. The ASSERT leaves this method, not the calling test.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // Up to `count` bytes, stopping when none comes for the wait.
  std::vector<uint8_t> receive(size_t count) {
    std::vector<uint8_t> out;
    while (out.size() < count) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, kWaitMs) <= 0) break;
      uint8_t buf[256];
      // Reads no more than was asked for, so later bytes stay in the socket for the next call.
      ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, count - out.size()), 0);
      if (n <= 0) break;
      out.insert(out.end(), buf, buf + n);
    }
    return out;
  }
  // True when the line closed this end (recv gives 0) within the wait.
  bool closed_by_line() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, kWaitMs) <= 0) return false;
    uint8_t b = 0;
    // poll also reports a closed connection as readable. A data byte gives 1 and a reset gives -1,
    // so both count as not closed.
    return ::recv(fd_, &b, 1, 0) == 0;
  }
  void close() {
    ::close(fd_);
    // Keeps the destructor from closing the number again, which may belong to another socket by
    // then.
    fd_ = -1;
  }

 private:
  int fd_;
};

// A listening socket on a port the system chose.
class Listener {
 public:
  // Port 0 lets the system choose a free port at bind, and getsockname reads it back. The socket
  // does not listen yet, so a test can decide when connects begin to succeed.
  Listener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd_ >= 0) ::close(fd_);
  }
  uint16_t port() const { return port_; }
  void listen() { ::listen(fd_, 4); }
  // The caller owns the returned descriptor; -1 means that nobody connected in time.
  int accept_within(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return -1;
    return ::accept(fd_, nullptr, nullptr);
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// A device's line that a peer reaches through `line.bound_port()`.
std::shared_ptr<TcpLine> listening_line() {
  std::string error;
  // Port 0 avoids clashes between tests running at once. The EXPECT does not stop the test, so
  // callers check the pointer before using it.
  auto line = TcpLine::open({.listen = true, .host = "127.0.0.1", .port = 0}, error);
  EXPECT_TRUE(line) << error;
  return line;
}

// Services the line until it is connected, within the wait.
bool connected_within(TcpLine& line, int ms) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (line.state() != TcpLineState::kConnected) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    line.service(10'000);
  }
  return true;
}

TEST(TcpSpec, ParsesConnectAndListenForms) {
  struct Case {
    const char* text;
    TcpEndpoint want;
  };
  // Brackets keep the colons of an IPv6 address apart from the one before the port, and they are
  // not part of the stored host.
  const Case good[] = {
      {"tcp:localhost:2323", {false, "localhost", 2323}},
      {"tcp:192.168.1.9:4001", {false, "192.168.1.9", 4001}},
      {"tcp:[::1]:5000", {false, "::1", 5000}},
      {"tcp-listen:5000", {true, "127.0.0.1", 5000}},  // loopback unless told
      {"tcp-listen:0.0.0.0:5000", {true, "0.0.0.0", 5000}},
      {"tcp-listen:[::]:65535", {true, "::", 65535}},
  };
  for (const Case& c : good) {
    std::string error;
    auto e = parse_tcp_spec(c.text, error);
    ASSERT_TRUE(e) << c.text << ": " << error;
    EXPECT_EQ(*e, c.want) << c.text;
    EXPECT_TRUE(is_tcp_spec(c.text));
  }
  // The faults are a missing or empty port, an empty host, a port of 0 or above 65535, characters
  // after the number, an IPv6 address without brackets and no colon after the closing bracket.
  for (const char* bad :
       {"tcp:host", "tcp::5000", "tcp:h:0", "tcp:h:65536", "tcp:h:12x",
        "tcp-listen:", "tcp:::1:5000", "tcp:[::1]5000", "tcp:[]:5", "tcp-listen:h:"}) {
    std::string error;
    EXPECT_FALSE(parse_tcp_spec(bad, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  EXPECT_FALSE(is_tcp_spec("/dev/ttyS0"));
  EXPECT_FALSE(is_tcp_spec("cable:tcp:A"));
}

TEST(TcpSpec, PortOptionsTakeTcpLinesForComOnly) {
  PortConfig config;
  std::string error;
  EXPECT_TRUE(apply_port_option(config, false, "2=tcp:localhost:4001", error)) << error;
  EXPECT_EQ(config.com[1], "tcp:localhost:4001");
  EXPECT_TRUE(apply_port_option(config, false, "2A8=tcp-listen:7000", error)) << error;
  // The first text is a valid endpoint and fails because it is meant for a parallel port; the
  // others are malformed.
  for (auto [lpt, text] :
       {std::pair{true, "1=tcp:localhost:4001"}, std::pair{false, "1=tcp:localhost"},
        std::pair{false, "1=tcp-listen:x"}}) {
    error.clear();
    EXPECT_FALSE(apply_port_option(config, lpt, text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(TcpSerial, ListeningLineCarriesRawBytesBothWaysWithoutModemLines) {
  auto line = listening_line();
  ASSERT_TRUE(line);
  ASSERT_NE(line->bound_port(), 0);
  TcpSerial dev(line);
  EXPECT_FALSE(dev.data_ready());
  Peer peer(Peer::connect_to(line->bound_port()));
  ASSERT_TRUE(peer.ok());
  ASSERT_TRUE(connected_within(*line, kWaitMs));

  // With all 256 values, a byte given special treatment on the way, such as CR, NUL or 0xFF, would
  // show up as a difference.
  const std::vector<uint8_t> all = [] {
    std::vector<uint8_t> v;
    for (int b = 0; b < 256; ++b) v.push_back(static_cast<uint8_t>(b));
    return v;
  }();
  peer.send(all);
  EXPECT_EQ(read_bytes(dev, all.size(), kWaitMs), all);

  ASSERT_TRUE(dev.set_speed(115200));
  dev.write_modem_control(kMcrDtr | kMcrRts);  // nothing on the wire
  for (uint8_t b : all) {
    // The device paces its output, so the loop waits for room before the next byte. At 115200 baud
    // and ten bits a character, 256 bytes take about 22 ms.
    while (!dev.transmitter_empty()) {
    }
    dev.write_byte(b);
  }
  EXPECT_EQ(peer.receive(all.size()), all);
  EXPECT_EQ(dev.read_modem_status(), 0);
  EXPECT_FALSE(dev.data_ready());
}

TEST(TcpSerial, ListeningLineServesOnePeerAtATimeAndTakesTheNext) {
  auto line = listening_line();
  ASSERT_TRUE(line);
  TcpSerial dev(line);
  Peer first(Peer::connect_to(line->bound_port()));
  ASSERT_TRUE(connected_within(*line, kWaitMs));
  Peer second(Peer::connect_to(line->bound_port()));
  // The connect succeeds although the line is taken, because the system completes it from the
  // listen queue. The line must then accept the connection and close it, which the service call
  // gives it time to do.
  ASSERT_TRUE(second.ok());
  line->service(50'000);
  EXPECT_TRUE(second.closed_by_line()) << "a second peer must find the line taken";

  first.send({'a'});
  EXPECT_EQ(read_within(dev, kWaitMs), 'a');
  first.close();
  // The line notices the hang-up, then waits for the next peer without
  // pretending that anything arrived.
  EXPECT_FALSE(dev.wait_event(0, 200'000));
  EXPECT_EQ(line->state(), TcpLineState::kWaiting);
  dev.write_byte('x');  // nobody there: lost
  EXPECT_EQ(line->lost_bytes(), 1u);

  Peer third(Peer::connect_to(line->bound_port()));
  ASSERT_TRUE(connected_within(*line, kWaitMs));
  third.send({'b'});
  EXPECT_EQ(read_within(dev, kWaitMs), 'b');
  dev.write_byte('c');
  // Receiving 'c' first also shows that the lost 'x' was not saved up for the next peer.
  EXPECT_EQ(third.receive(1), std::vector<uint8_t>{'c'});
}

TEST(TcpSerial, ConnectingLineRetriesUntilThePeerListens) {
  Listener listener;  // bound, not yet listening: connects are refused
  std::string error;
  auto line = TcpLine::open({.listen = false, .host = "127.0.0.1", .port = listener.port()}, error);
  ASSERT_TRUE(line) << error;
  TcpSerial dev(line);
  line->service(100'000);
  EXPECT_NE(line->state(), TcpLineState::kConnected);

  listener.listen();
  ASSERT_TRUE(connected_within(*line, kWaitMs)) << "no retry";
  // The connection was completed by the listen queue, so the line can be connected before accept
  // is called here.
  Peer peer(listener.accept_within(kWaitMs));
  ASSERT_TRUE(peer.ok());
  dev.write_byte(0x5A);
  EXPECT_EQ(peer.receive(1), std::vector<uint8_t>{0x5A});
  peer.send({0xA5});
  EXPECT_EQ(read_within(dev, kWaitMs), 0xA5);

  // The peer goes and comes back: the line connects again.
  peer.close();
  EXPECT_FALSE(dev.wait_event(0, 200'000));
  ASSERT_TRUE(connected_within(*line, kWaitMs)) << "no reconnect";
  Peer again(listener.accept_within(kWaitMs));
  ASSERT_TRUE(again.ok());
  again.send({'z'});
  EXPECT_EQ(read_within(dev, kWaitMs), 'z');
}

TEST(TcpSerial, SendingIsPacedAtTheProgrammedSpeed) {
  auto line = listening_line();
  ASSERT_TRUE(line);
  TcpSerial dev(line);
  ASSERT_TRUE(dev.set_speed(1200));  // 8.3 ms a character
  EXPECT_TRUE(dev.transmitter_empty());
  // Written without waiting in between, ten characters of ten bits at 1200 baud need 83 ms, far
  // longer than the loop takes. No peer is connected, so the pacing does not depend on one.
  for (int i = 0; i < 10; ++i) dev.write_byte('.');
  EXPECT_FALSE(dev.transmitter_empty()) << "ten characters at 1200 baud take 83 ms";
  EXPECT_FALSE(dev.set_speed(0));
}

TEST(TcpSerial, PortHubKeepsTheConnectionWhenThePortIsOpenedAgain) {
  Listener listener;
  listener.listen();
  PortConfig config;
  // Setting every port to no device first keeps the hub from opening real ports of the machine.
  config.com.fill(std::string(kNoDevice));
  config.lpt.fill(std::string(kNoDevice));
  config.com[0] = "tcp:127.0.0.1:" + std::to_string(listener.port());
  CableHub cables;
  HostPortHub hub(config, cables);
  EXPECT_EQ(hub.bios_com_address(0), 0x3F8);  // the line opens: COM1 is there
  Peer peer(listener.accept_within(kWaitMs));
  ASSERT_TRUE(peer.ok());

  auto first = hub.open_serial(0x3F8);
  ASSERT_TRUE(first);
  peer.send({'1'});
  EXPECT_EQ(read_within(*first, kWaitMs), '1');
  // Gives up the device while the hub stays alive. The same peer socket must then serve the second
  // device, and no further connect may be waiting at the listener.
  first.reset();
  auto second = hub.open_serial(0x3F8);
  ASSERT_TRUE(second);
  peer.send({'2'});
  EXPECT_EQ(read_within(*second, kWaitMs), '2');
  EXPECT_EQ(listener.accept_within(100), -1) << "the hub connected a second time";
  EXPECT_FALSE(hub.open_parallel(0x378));
}

TEST(TcpSerial, ListeningOnAnAddressInUseFails) {
  auto line = listening_line();
  ASSERT_TRUE(line);
  std::string error;
  // The first line must still be open here, as it is what holds the port.
  EXPECT_FALSE(
      TcpLine::open({.listen = true, .host = "127.0.0.1", .port = line->bound_port()}, error));
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

}  // namespace
}  // namespace crv::platform
